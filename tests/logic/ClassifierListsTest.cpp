// Each classifier keeps its own saved list; the plain Doda.ini and Exit.db keep naming
// the classifier saved last; two copies of the program on different classifiers keep
// both lists; a run holds its classifier with a lock.
#include "core/Configuration.h"
#include "platform/ConfigFolder.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "worklist/ClassifierExitSave.h"
#include "worklist/ClassifierLock.h"
#include "worklist/ExitRestore.h"
#include "worklist/ExitSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace zedo;

namespace {

// One run of the program, as far as its list goes: the start-up choice of the
// classifier and its saved list, and the save at exit.
class ProgramRun {
public:
    ProgramRun(const TestInstallation& inst, const QString& requested)
        : m_inst(inst), m_settings(inst.settings()) {
        Configuration config(m_settings, inst.iniFilePath());
        choice = config.ChooseClassifier(config.DetectInstalledClassifiers(), requested);
        m_session.open(inst, choice.ClassifierTable);
        m_session.state.WorkFolder = inst.workFolder();
        m_session.work.setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                                   CodeSet::fromLiteral(choice.MarkedCodes));
        if (!choice.WorkStateRead)
            return;
        const QString exitPath = choice.OwnState
                                     ? classifierExitPath(inst.workFolder(), choice.ClassifierTable)
                                     : QString();
        ExitRestore restore(m_session.work, choice.IniFilePath, choice.Generation, exitPath);
        result = restore.restore();
    }

    // Answers Yes at exit with this list.
    bool save(const QStringList& unmarked, const QStringList& marked) {
        m_session.show(unmarked, marked);
        ClassifierExitSave exit(m_session.work, m_settings, m_inst.iniFilePath(),
                                m_inst.workFolder(), choice.ClassifierTable);
        const bool saved = exit.save();
        error = exit.error();
        return saved;
    }
    // Saves the plain pair only, as the program did before classifiers kept their own.
    void saveAsBefore(const QStringList& unmarked, const QStringList& marked) {
        m_session.show(unmarked, marked);
        const Configuration config(m_settings, m_inst.iniFilePath());
        ExitSave exit(m_session.work, config, choice.ClassifierTable);
        ASSERT_TRUE(exit.save()) << exit.error().toStdString();
    }

    QStringList codes() const { return m_session.codes(); }
    QStringList marked() const { return m_session.marked(); }

    ClassifierChoice choice;
    std::optional<ExitRestore::Result> result; // none: the top level of a first start
    QString error;

private:
    const TestInstallation& m_inst;
    SettingsStore m_settings;
    ListSession m_session;
};

class ClassifierListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_inst = new TestInstallation();
        s_inst->install();
        s_inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        s_inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD.csv"));
        s_folder = new CurrentFolder(s_inst->root());
    }
    static void TearDownTestSuite() {
        delete s_folder;
        delete s_inst;
    }
    void TearDown() override {
        // Each test starts without any saved list.
        QFile::remove(inst().iniFilePath());
        for (const char* table : {"OKVED", "TNVD"})
            QDir(inst().configDir() + u'/' + QLatin1String(table)).removeRecursively();
        QDir(inst().workFolder()).removeRecursively();
        QDir().mkpath(inst().workFolder());
        EXPECT_EQ(inst().takeErrorLog(), QString());
        EXPECT_EQ(fake.allTexts(), QStringList());
    }

    static const TestInstallation& inst() { return *s_inst; }
    // Base of the plain Doda.ini.
    static QString lastSaved() {
        return Configuration::savedTable(inst().iniFilePath()).value_or(QStringLiteral("?"));
    }

    FakePlatform fake;

private:
    static TestInstallation* s_inst;
    static CurrentFolder* s_folder;
};

TestInstallation* ClassifierListsTest::s_inst = nullptr;
CurrentFolder* ClassifierListsTest::s_folder = nullptr;

const QStringList OkvedList{"01", "01.1", "16"};
const QStringList OkvedMarked{"01.1"};
const QStringList TnvdList{"01", "0101"};
const QStringList TnvdMarked{"0101"};

} // namespace

TEST_F(ClassifierListsTest, SwitchingBackAndForthBringsEachClassifiersListBack) {
    {
        ProgramRun first(inst(), {});
        EXPECT_EQ(first.choice.ClassifierTable, QStringLiteral("OKVED")); // the first installed
        ASSERT_TRUE(first.save(OkvedList, OkvedMarked)) << first.error.toStdString();
    }
    {
        ProgramRun tnvd(inst(), QStringLiteral("TNVD"));
        EXPECT_FALSE(tnvd.result) << "ТН ВЭД has no list of its own yet";
        EXPECT_EQ(tnvd.codes(), QStringList{"01"});
        ASSERT_TRUE(tnvd.save(TnvdList, TnvdMarked)) << tnvd.error.toStdString();
    }
    EXPECT_EQ(lastSaved(), QStringLiteral("TNVD"));
    {
        ProgramRun okved(inst(), QStringLiteral("OKVED"));
        EXPECT_EQ(okved.result, ExitRestore::Result::Restored);
        EXPECT_EQ(okved.codes(), OkvedList);
        EXPECT_EQ(okved.marked(), OkvedMarked);
        ASSERT_TRUE(okved.save({"A"}, {}));
    }
    // Without a name the classifier saved last opens, with its list.
    ProgramRun last(inst(), {});
    EXPECT_EQ(last.choice.ClassifierTable, QStringLiteral("OKVED"));
    EXPECT_EQ(last.codes(), QStringList{"A"});
    ProgramRun tnvd(inst(), QStringLiteral("TNVD"));
    EXPECT_EQ(tnvd.result, ExitRestore::Result::Restored);
    EXPECT_EQ(tnvd.codes(), TnvdList);
    EXPECT_EQ(tnvd.marked(), TnvdMarked);

    // The plain Doda.ini is the one the earlier program reads: the last classifier
    // with its sets.
    IniFile plain(inst().iniFilePath(), IniFile::Encoding::Windows1251, true);
    ASSERT_TRUE(plain.load());
    EXPECT_EQ(plain.text(QStringLiteral("Work"), QStringLiteral("Base")), QStringLiteral("OKVED"));
    EXPECT_EQ(plain.text(QStringLiteral("Work"), QStringLiteral("List")), QStringLiteral("('A')"));
    // Nothing staged or backed up is left behind.
    EXPECT_EQ(filesIn(inst().configDir()), QStringList({"Doda.ini", "ZEDO.ini"}));
    EXPECT_EQ(filesIn(inst().workFolder()), QStringList{"Exit.db"});
    for (const QString table : {"OKVED", "TNVD"}) {
        EXPECT_EQ(filesIn(inst().configDir() + u'/' + table), QStringList{"Doda.ini"});
        EXPECT_EQ(filesIn(inst().workFolder() + table), QStringList{"Exit.db"});
    }
}

TEST_F(ClassifierListsTest, AnInstallationWithOnlyThePlainPairStartsAsBeforeAndKeepsItsList) {
    ProgramRun(inst(), {}).saveAsBefore(OkvedList, OkvedMarked);
    ASSERT_EQ(filesIn(inst().workFolder()), QStringList{"Exit.db"});
    {
        ProgramRun old(inst(), {});
        EXPECT_EQ(old.choice.ClassifierTable, QStringLiteral("OKVED"));
        EXPECT_FALSE(old.choice.OwnState);
        EXPECT_EQ(old.choice.IniFilePath, inst().iniFilePath());
        EXPECT_EQ(old.result, ExitRestore::Result::Restored);
        EXPECT_EQ(old.codes(), OkvedList);
        EXPECT_EQ(old.marked(), OkvedMarked);
    }
    {
        // Another classifier opens at its top level and saves: ОКВЭД's list, until now
        // only in the plain pair, moves to ОКВЭД's own pair first.
        ProgramRun tnvd(inst(), QStringLiteral("TNVD"));
        EXPECT_FALSE(tnvd.result);
        ASSERT_TRUE(tnvd.save(TnvdList, TnvdMarked));
    }
    EXPECT_EQ(lastSaved(), QStringLiteral("TNVD"));
    ProgramRun okved(inst(), QStringLiteral("OKVED"));
    EXPECT_TRUE(okved.choice.OwnState);
    EXPECT_EQ(okved.result, ExitRestore::Result::Restored);
    EXPECT_EQ(okved.codes(), OkvedList);
    EXPECT_EQ(okved.marked(), OkvedMarked);
}

TEST_F(ClassifierListsTest, APlainPairSavedLaterThanTheOwnOneIsTaken) {
    // The earlier program run once more after this one: its save is the newer.
    ASSERT_TRUE(ProgramRun(inst(), {}).save(OkvedList, OkvedMarked));
    ProgramRun(inst(), {}).saveAsBefore({"C"}, {"C"});
    for (const QString& requested : {QString(), QStringLiteral("OKVED")}) {
        ProgramRun okved(inst(), requested);
        EXPECT_FALSE(okved.choice.OwnState);
        EXPECT_EQ(okved.codes(), QStringList{"C"});
    }
    // Moved aside before another classifier takes the plain pair, it is not lost.
    ASSERT_TRUE(ProgramRun(inst(), QStringLiteral("TNVD")).save(TnvdList, TnvdMarked));
    EXPECT_EQ(ProgramRun(inst(), QStringLiteral("OKVED")).codes(), QStringList{"C"});
}

TEST_F(ClassifierListsTest, TwoCopiesOnDifferentClassifiersKeepBothLists) {
    ProgramRun(inst(), {}).saveAsBefore(OkvedList, OkvedMarked);
    struct Case {
        const char* name;
        bool okvedSaves;
        bool okvedFirst;
        QStringList okvedNew;
        QStringList tnvdNew;
    };
    const Case cases[] = {
        {"ОКВЭД answers No", false, false, {}, {"01"}},
        {"ОКВЭД saves first", true, true, {"02"}, {"0101"}},
        {"ТН ВЭД saves first", true, false, {"16"}, {"010121"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies are open before either saves.
        ProgramRun okved(inst(), QStringLiteral("OKVED"));
        ProgramRun tnvd(inst(), QStringLiteral("TNVD"));
        const QStringList okvedBefore = okved.codes();
        const QStringList& okvedNew = c.okvedNew;
        const QStringList& tnvdNew = c.tnvdNew;
        if (c.okvedSaves && c.okvedFirst) {
            ASSERT_TRUE(okved.save(okvedNew, okvedNew));
        }
        ASSERT_TRUE(tnvd.save(tnvdNew, {}));
        if (c.okvedSaves && !c.okvedFirst) {
            ASSERT_TRUE(okved.save(okvedNew, okvedNew));
        }

        const QStringList okvedNow = c.okvedSaves ? okvedNew : okvedBefore;
        EXPECT_EQ(ProgramRun(inst(), QStringLiteral("OKVED")).codes(), okvedNow);
        EXPECT_EQ(ProgramRun(inst(), QStringLiteral("TNVD")).codes(), tnvdNew);
        EXPECT_EQ(lastSaved(),
                  c.okvedSaves && !c.okvedFirst ? QStringLiteral("OKVED") : QStringLiteral("TNVD"));
    }
}

TEST(ClassifierLock, OneRunPerClassifierAndAKilledRunDoesNotBlock) {
    QTemporaryDir dir;
    const QString okved = classifierLockPath(dir.path() + u'/', QStringLiteral("OKVED"));
    const QString tnvd = classifierLockPath(dir.path() + u'/', QStringLiteral("TNVD"));
    {
        ClassifierLock first(okved);
        ASSERT_EQ(first.lock(), ClassifierLock::Result::Locked);
        EXPECT_EQ(ClassifierLock(okved).lock(), ClassifierLock::Result::Held);
        EXPECT_EQ(ClassifierLock(tnvd).lock(), ClassifierLock::Result::Locked);
    }
    EXPECT_EQ(ClassifierLock(okved).lock(), ClassifierLock::Result::Locked);

    // A run killed while it holds the lock leaves the file behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ClassifierLock held(okved);
        ::_exit(held.lock() == ClassifierLock::Result::Locked ? 0 : 1); // no unlocking
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(okved));
    ClassifierLock next(okved);
    EXPECT_EQ(next.lock(), ClassifierLock::Result::Locked);

    // A folder that cannot take the lock file does not stop the run.
    EXPECT_EQ(ClassifierLock(dir.path() + QStringLiteral("/missing/OKVED.lock")).lock(),
              ClassifierLock::Result::Unusable);
}
