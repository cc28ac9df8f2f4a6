/*
 * Checks that saving on exit writes the list snapshot Exit.db and the ini file at iniFilePath()
 * (whose error message names Doda.ini) as one unit. If any write step fails, both files keep their
 * old bytes and no stray files are left in the work folder or the config folder. The fixture
 * removes the ini before the base setup, so each test starts with no saved configuration. It
 * clears injected write failures afterwards so none reaches the next test. The save helper builds
 * a new ExitSave on each call, so every save reads the list as it is at that moment.
 */
#include "worklist/ExitSave.h"
#include "core/Configuration.h"
#include "platform/SafeFileWriter.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/OkvedSuite.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zedo;
using Step = SafeFileWriter::Step;

namespace {

class ExitSaveTest : public OkvedSuite {
protected:
    void SetUp() override {
        // Must run before the base setup. AFirstSaveThatFailsLeavesNoExitSnapshot relies on no ini
        // existing at the start.
        QFile::remove(inst->iniFilePath());
        OkvedSuite::SetUp();
    }
    void TearDown() override {
        // Injected failures are static state of SafeFileWriter, so a failure left set by one test
        // would break saves in the next.
        SafeFileWriter::clearInjectedFailures();
        OkvedSuite::TearDown();
    }

    // Returns the result of ExitSave::save() and, when asked, the error text the same object
    // reports.
    bool save(QString* error = nullptr) {
        ExitSave exit(session.work, config, QStringLiteral("OKVED"));
        const bool ok = exit.save();
        if (error)
            *error = exit.error();
        return ok;
    }
    QString exitPath() const { return session.work.exitPath(); }

    // Declared before config because config is built from it, and members are initialised in
    // declaration order.
    SettingsStore settings = inst->settings();
    Configuration config{settings, inst->iniFilePath()};
};

} // namespace

TEST_F(ExitSaveTest, WhenDodaCannotBeWrittenBothFilesStayAsTheyWere) {
    session.show({"01", "02"}, {"02"});
    ASSERT_TRUE(save());
    const QByteArray oldExit = readFile(exitPath());
    const QByteArray oldIni = readFile(inst->iniFilePath());
    ASSERT_TRUE(oldIni.contains("Select=('02')"));

    session.show({"01", "01.1", "16"}, {"16"});
    // From the first write of Doda.ini to putting it in place after Exit.db.
    for (Step step : {Step::Write, Step::Sync, Step::Close, Step::Rename}) {
        SCOPED_TRACE(int(step));
        // Each pass breaks a single step. The save after the loop must succeed without clearing,
        // so each injected failure is spent by the save it breaks.
        SafeFileWriter::injectFailure(step);
        QString error;
        EXPECT_FALSE(save(&error));
        // The error must name the ini file, even though Exit.db is written in the same save.
        EXPECT_TRUE(error.contains(QStringLiteral("Doda.ini"))) << error.toStdString();
        EXPECT_EQ(readFile(exitPath()), oldExit);
        EXPECT_EQ(readFile(inst->iniFilePath()), oldIni);
        // Only Exit.db may remain in the work folder; any temporary file from the broken write
        // would show up here.
        EXPECT_EQ(filesIn(session.folder.path()), QStringList{"Exit.db"});
        EXPECT_EQ(filesIn(inst->configDir()), QStringList({"Doda.ini", "ZEDO.ini"}));
    }

    // Saved at last: the next start finds the new list with its marks.
    ASSERT_TRUE(save());
    EXPECT_TRUE(readFile(inst->iniFilePath()).contains("Select=('16')"));
    // Reopens the top level first, so the codes and marks checked below come from the snapshot
    // rather than from the list still in memory.
    session.work.OpenTopLevel();
    ASSERT_TRUE(session.work.RestoreExitSnapshot());
    EXPECT_EQ(session.codes(), QStringList({"01", "01.1", "16"}));
    EXPECT_EQ(session.marked(), QStringList{"16"});
    EXPECT_EQ(filesIn(session.folder.path()), QStringList{"Exit.db"});
}

TEST_F(ExitSaveTest, AFirstSaveThatFailsLeavesNoExitSnapshot) {
    // A failing rename on the very first save, when neither file exists yet, must not leave a
    // half-written file behind.
    SafeFileWriter::injectFailure(Step::Rename);
    EXPECT_FALSE(save());
    EXPECT_FALSE(QFile::exists(exitPath()));
    EXPECT_FALSE(QFile::exists(inst->iniFilePath()));
    EXPECT_TRUE(filesIn(session.folder.path()).isEmpty());
}

TEST_F(ExitSaveTest, AFolderInPlaceOfExitDbIsNamedAndNothingChanges) {
    session.show({"01"}, {});
    ASSERT_TRUE(save());
    const QByteArray oldIni = readFile(inst->iniFilePath());
    ASSERT_TRUE(QFile::remove(exitPath()));
    // A directory now takes the place of Exit.db, so the snapshot cannot be written there.
    ASSERT_TRUE(QDir().mkpath(exitPath()));
    QString error;
    EXPECT_FALSE(save(&error));
    // The message gives the path in native separators, as the user sees it.
    EXPECT_EQ(error, QStringLiteral("Не удалось записать файл %1: на его месте папка.")
                         .arg(QDir::toNativeSeparators(exitPath())));
    EXPECT_TRUE(QFileInfo(exitPath()).isDir());
    EXPECT_EQ(readFile(inst->iniFilePath()), oldIni);
    EXPECT_TRUE(filesIn(session.folder.path()).isEmpty());
    // Cleans up the directory so it cannot disturb later tests that use the same path.
    QDir(exitPath()).removeRecursively();
}
