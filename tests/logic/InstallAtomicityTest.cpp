/*
 * Checks that installing and importing classifiers either succeed whole or leave the data folder
 * and the settings file byte for byte as they were, and that a change cut short by a killed
 * process is finished or undone by the next recovery. Snapshots map each file path to its bytes,
 * and one snapshot is compared with another. The ImportedOkved fixture starts each test with OKVED
 * already imported together with a page. Failures are provoked with settings paths that cannot be
 * written, inputs that are missing or are folders, injected SafeFileWriter rename failures, and a
 * forked child that exits without clearing up. A last test damages the OKVED database in several
 * ways and checks the health report.
 */
#include "platform/DefaultSettings.h"
#include "platform/SafeFileWriter.h"
#include "platform/SettingsStore.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"
#include "tools/StagedFiles.h"
#include "tools/StagingJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zedo;

namespace {

// Gives a marker instead of an empty array when the file cannot be opened, so an unreadable file
// never compares equal to an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE inside a void helper returns only from this helper and not from the calling test;
// the result of write is not checked.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Every file under the folder with its contents, hidden and temporary ones included.
QMap<QString, QByteArray> tree(const QString& folder) {
    // QMap keeps the paths sorted, so the key lists of two snapshots compare in the same order
    // whatever order the directory walk used.
    QMap<QString, QByteArray> files;
    // Directories themselves are not listed, so a snapshot shows only files; an empty folder left
    // behind does not appear in it.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readAll(path));
    }
    return files;
}

void expectSameFiles(const QMap<QString, QByteArray>& before,
                     const QMap<QString, QByteArray>& after) {
    // Comparing the key lists first catches files that were added or removed, such as staged
    // copies or set-aside originals, and prints both listings; the loop after it checks only the
    // contents.
    EXPECT_EQ(before.keys(), after.keys())
        << "before: " << QStringList(before.keys()).join(u' ').toStdString()
        << "\nafter: " << QStringList(after.keys()).join(u' ').toStdString();
    // A file that is missing afterwards is already reported by the key check; this loop names each
    // file whose bytes changed.
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << "changed: " << it.key().toStdString();
}

// An installation with OKVED imported together with its documentation page, and a
// different classifier file and page to import over them.
class ImportedOkved : public ::testing::Test {
protected:
    // new.csv holds a header and one level-1 row, which is enough for a valid import over OKVED;
    // old.html becomes the installed page, and new.html is offered in the failing cases.
    void SetUp() override {
        m_inst.install();
        writeFile(file(QStringLiteral("old.html")), "<p>old page</p>");
        writeFile(file(QStringLiteral("new.html")), "<p>new page</p>");
        writeFile(file(QStringLiteral("new.csv")),
                  "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\nA,Раздел,,1,,\n");
        SettingsStore s = m_inst.settings();
        Installer installer(s, m_inst.dataDir());
        // An ASSERT failure in SetUp stops the test, so no test body runs without OKVED and its
        // page in place.
        ASSERT_TRUE(installer.importClassifier(QStringLiteral("OKVED"),
                                               testData(QStringLiteral("OKVED.csv")), {},
                                               file(QStringLiteral("old.html"))))
            << installer.error().toStdString();
    }

    QString file(const QString& name) const { return m_inst.root() + u'/' + name; }
    QString installedPage() const { return m_inst.dataDir() + QStringLiteral("/docs/OKVED.html"); }
    // The settings file is added separately, so it is compared even when it lies outside the data
    // folder.
    QMap<QString, QByteArray> state() const {
        QMap<QString, QByteArray> s = tree(m_inst.dataDir());
        s.insert(m_inst.settingsPath(), readAll(m_inst.settingsPath()));
        return s;
    }
    // Imports new.csv over OKVED, which must fail and leave every file as it was.
    void expectRefused(const QString& settingsPath, const QMap<QString, QString>& aux,
                       const QString& doc) {
        // The snapshot is taken before the store is even loaded, so anything the failed import
        // writes is caught, and so is anything loading writes.
        const QMap<QString, QByteArray> before = state();
        SettingsStore s(settingsPath);
        s.load();
        Installer installer(s, m_inst.dataDir());
        EXPECT_FALSE(installer.importClassifier(QStringLiteral("OKVED"),
                                                file(QStringLiteral("new.csv")), aux, doc));
        // A refusal must always carry a message; a false result with an empty error would fail
        // here.
        EXPECT_FALSE(installer.error().isEmpty());
        expectSameFiles(before, state());
    }

    TestInstallation m_inst;
};

} // namespace

TEST_F(ImportedOkved, AFailedImportChangesNoFile) {
    // mkpath makes ZEDO.ini itself a folder, so the settings path exists but cannot be replaced by
    // a file; doc-folder likewise stands where a page file is expected.
    QDir().mkpath(file(QStringLiteral("ini-folder/ZEDO.ini")));
    QDir().mkpath(file(QStringLiteral("doc-folder")));
    struct Case {
        const char* what;
        QString settings;
        QMap<QString, QString> aux;
        QString doc;
    };
    const Case cases[] = {
        // /proc passes the permission check for root yet takes no new file.
        {"settings cannot be saved",
         QStringLiteral("/proc/ZEDO.ini"),
         {},
         file(QStringLiteral("new.html"))},
        {"settings file is a folder",
         file(QStringLiteral("ini-folder/ZEDO.ini")),
         {},
         file(QStringLiteral("new.html"))},
        {"documentation missing", m_inst.settingsPath(), {}, file(QStringLiteral("none.html"))},
        {"documentation is a folder",
         m_inst.settingsPath(),
         {},
         file(QStringLiteral("doc-folder"))},
        {"auxiliary file missing",
         m_inst.settingsPath(),
         {{QStringLiteral("TNVD_UNIT"), file(QStringLiteral("none.csv"))}},
         file(QStringLiteral("new.html"))},
    };
    // Every case shares one fixture. Because each case must leave all files unchanged, each one
    // starts from the same state as the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.settings, c.aux, c.doc);
    }
    {
        // The settings fail to save only after the new files are in place: they must
        // go back. The renames before it are the journal's, one per staged file and
        // one as placing begins.
        SCOPED_TRACE("settings rename fails");
        // This makes one particular rename call fail, counted as the comment above describes. The
        // failures are cleared at once afterwards so that the read-only case below runs without
        // them.
        SafeFileWriter::injectFailure(SafeFileWriter::Step::Rename, 4);
        expectRefused(m_inst.settingsPath(), {}, file(QStringLiteral("new.html")));
        SafeFileWriter::clearInjectedFailures();
    }
    // Root ignores mode bits, so under root the read-only settings would still be written and the
    // import would succeed.
    if (geteuid() != 0) {
        // Permissions bind everyone but root.
        SCOPED_TRACE("settings file read-only");
        QFile::setPermissions(m_inst.settingsPath(), QFile::ReadOwner);
        expectRefused(m_inst.settingsPath(), {}, file(QStringLiteral("new.html")));
        // Owner write is given back so that later code can still write the installation's
        // settings.
        QFile::setPermissions(m_inst.settingsPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(ImportedOkved, AReimportWithoutAPageKeepsTheOneItHad) {
    SettingsStore s = m_inst.settings();
    Installer installer(s, m_inst.dataDir());
    // No page argument is passed. The Help setting must still point at the installed page, and the
    // page must keep its old bytes.
    ASSERT_TRUE(
        installer.importClassifier(QStringLiteral("OKVED"), file(QStringLiteral("new.csv")), {}))
        << installer.error().toStdString();
    EXPECT_EQ(m_inst.settings().classifierValue(QStringLiteral("OKVED"), QStringLiteral("Help")),
              installedPage());
    EXPECT_EQ(readAll(installedPage()), "<p>old page</p>");
    // A classifier imported for the first time without one has none.
    ASSERT_TRUE(installer.importClassifier(QStringLiteral("TNVD"),
                                           testData(QStringLiteral("TNVD.csv")), {}))
        << installer.error().toStdString();
    EXPECT_EQ(m_inst.settings().classifierValue(QStringLiteral("TNVD"), QStringLiteral("Help")),
              QString());
}

// The installed page is offered as its own source in three forms: its exact path, a path through a
// symlinked docs folder, and a hard link to the same file. In each case the page must keep its
// bytes, so copying a file onto itself must not empty it.
TEST_F(ImportedOkved, TheInstalledPageGivenAsItsOwnSourceIsKept) {
    const QByteArray page = readAll(installedPage());
    ASSERT_EQ(page, QByteArray("<p>old page</p>"));
    // ::link makes a hard link, while QFile::link below makes a symbolic link.
    ASSERT_EQ(::link(QFile::encodeName(installedPage()).constData(),
                     QFile::encodeName(file(QStringLiteral("hard.html"))).constData()),
              0);
    ASSERT_TRUE(
        QFile::link(m_inst.dataDir() + QStringLiteral("/docs"), file(QStringLiteral("docs-link"))));
    for (const QString& doc : {installedPage(), file(QStringLiteral("docs-link/OKVED.html")),
                               file(QStringLiteral("hard.html"))}) {
        SCOPED_TRACE(doc.toStdString());
        SettingsStore s = m_inst.settings();
        Installer installer(s, m_inst.dataDir());
        EXPECT_TRUE(installer.importClassifier(QStringLiteral("OKVED"),
                                               testData(QStringLiteral("OKVED.csv")), {}, doc))
            << installer.error().toStdString();
        EXPECT_EQ(readAll(installedPage()), page);
        EXPECT_EQ(
            m_inst.settings().classifierValue(QStringLiteral("OKVED"), QStringLiteral("Help")),
            installedPage());
    }
}

// The help is reinstalled three times from the folder it was installed into, and both pages must
// survive every run unchanged.
TEST(InstallAtomicity, InstallingHelpFromTheInstalledHelpKeepsEveryPage) {
    TestInstallation inst;
    const QString source = inst.root() + QStringLiteral("/help-source");
    QDir().mkpath(source);
    writeFile(source + QStringLiteral("/index.html"), "<p>index</p>");
    writeFile(source + QStringLiteral("/keys.html"), "<p>keys</p>");
    SettingsStore s = inst.settings();
    Installer installer(s, inst.dataDir());
    ASSERT_TRUE(installer.install(source)) << installer.error().toStdString();
    const QMap<QString, QByteArray> pages = tree(installer.helpFolder());
    // Two pages go in, so exactly two must be found before the runs start, or the comparisons
    // below would prove nothing.
    ASSERT_EQ(pages.size(), 2);
    for (int run = 0; run < 3; ++run) {
        EXPECT_TRUE(installer.install(installer.helpFolder())) << installer.error().toStdString();
        expectSameFiles(pages, tree(installer.helpFolder()));
    }
}

// a starts with old content and b does not exist. Revert must give a back its old bytes and remove
// b; finish must keep both new files and leave no staged or set-aside copy behind.
TEST(StagedFiles, CommitThenRevertOrFinishAndAFailedCommitLeaveNoTrace) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    const QString source = dir.filePath(QStringLiteral("source"));
    writeFile(source, "new");
    // Each round rewrites a and removes b, so finish and revert start from the same files.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "finish" : "revert");
        writeFile(a, "old a");
        QFile::remove(b);
        const QMap<QString, QByteArray> before = tree(dir.path());
        StagedFiles files;
        ASSERT_TRUE(files.stageCopy(source, a));
        ASSERT_TRUE(files.stageCopy(source, b));
        ASSERT_TRUE(files.commit()) << files.error().toStdString();
        EXPECT_EQ(readAll(a), "new");
        EXPECT_EQ(readAll(b), "new");
        if (keep) {
            files.finish();
            expectSameFiles({{a, "new"}, {b, "new"}, {source, "new"}}, tree(dir.path()));
        } else {
            files.revert();
            expectSameFiles(before, tree(dir.path()));
        }
    }
    // A target that cannot be replaced (a folder) stops the commit half way: the
    // files already placed go back.
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    writeFile(dir.filePath(QStringLiteral("folder/inside")), "kept");
    const QMap<QString, QByteArray> before = tree(dir.path());
    StagedFiles files;
    ASSERT_TRUE(files.stageCopy(source, a));
    // Staging onto the folder succeeds, but the commit fails there after a has already been
    // placed, so a must be put back as it was.
    ASSERT_TRUE(files.stageCopy(source, dir.filePath(QStringLiteral("folder"))));
    EXPECT_FALSE(files.commit());
    EXPECT_FALSE(files.error().isEmpty());
    expectSameFiles(before, tree(dir.path()));
}

// A command killed while changing files leaves its journal; the next command undoes
// the change (the settings were not saved yet) or finishes it (they were), and no
// staged or set-aside file stays.
TEST(StagedFiles, TheNextCommandFinishesOrUndoesAKilledChange) {
    enum class KilledAfter { Staging, Placing, SavingSettings };
    const struct {
        const char* what;
        KilledAfter at;
    } cases[] = {
        {"staged", KilledAfter::Staging},
        {"placed", KilledAfter::Placing},
        {"settings saved", KilledAfter::SavingSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("ZEDO.ini"));
        const QString a = dir.filePath(QStringLiteral("data/a.db"));
        const QString b = dir.filePath(QStringLiteral("data/b.html"));
        const QString source = dir.filePath(QStringLiteral("source"));
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        writeFile(settings, "[ZEDO]\n");
        writeFile(a, "old a");
        writeFile(source, "new");
        const QMap<QString, QByteArray> before = tree(dir.path());
        // A fork lets the child end with _exit, so no destructor or clearing up runs and the
        // journal stays behind as if the process had been killed.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The StagedFiles object is given the settings path, and its journal is expected next
            // to that file as settings plus ".journal".
            StagedFiles files(settings);
            bool ok = files.stageCopy(source, a) && files.stageCopy(source, b);
            if (ok && c.at != KilledAfter::Staging)
                ok = files.commit();
            if (ok && c.at == KilledAfter::SavingSettings)
                ok = SafeFileWriter::writeFile(settings, "[ZEDO]\nsaved\n");
            // Killed: nothing of the object's own clearing up runs.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An exit status of 0 means the child reached the intended point. Any later failure is
        // then about recovery and not a setup that went wrong.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(QFile::exists(settings + QStringLiteral(".journal")));

        // The first recovery must report that it did something; the second must find nothing left
        // to do.
        EXPECT_FALSE(StagingJournal::recover(settings).isEmpty());
        // Only when the settings were saved must the new files stay; in the other two cases every
        // file goes back to the snapshot taken before the fork.
        if (c.at == KilledAfter::SavingSettings)
            expectSameFiles(
                {{settings, "[ZEDO]\nsaved\n"}, {a, "new"}, {b, "new"}, {source, "new"}},
                tree(dir.path()));
        else
            expectSameFiles(before, tree(dir.path()));
        EXPECT_TRUE(StagingJournal::recover(settings).isEmpty());
    }
}

// A change still going on in this process is not taken for a killed one.
TEST(StagedFiles, ARunningChangeIsLeftAlone) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("ZEDO.ini"));
    const QString source = dir.filePath(QStringLiteral("source"));
    writeFile(settings, "[ZEDO]\n");
    writeFile(source, "new");
    // The change is committed in this very process, so recovery must report nothing and touch
    // nothing, journal and staged files included.
    StagedFiles files(settings);
    ASSERT_TRUE(files.stageCopy(source, dir.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(files.commit());
    const QMap<QString, QByteArray> during = tree(dir.path());
    EXPECT_TRUE(StagingJournal::recover(settings).isEmpty());
    expectSameFiles(during, tree(dir.path()));
    files.finish();
    // Once finish has run, only the settings, the source and the placed file remain.
    expectSameFiles(
        {{settings, "[ZEDO]\n"}, {source, "new"}, {dir.filePath(QStringLiteral("a")), "new"}},
        tree(dir.path()));
}

TEST(InstallStatus, MissingDamagedAndWrongKeyDatabasesAreNamed) {
    struct Case {
        const char* what;
        std::function<void(TestInstallation&)> damage;
        const char* okvedProblem; // expected part of the message; empty: sound
        bool tnvdSound;
    };
    const Case cases[] = {
        {"sound", [](TestInstallation&) {}, "", true},
        {"one byte changed in the middle",
         [](TestInstallation& inst) {
             QFile f(inst.databasePath(QStringLiteral("OKVED")));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // XOR with a non-zero mask always changes the byte, so the database is sure to differ
             // from what was imported.
             const qint64 at = f.size() / 2;
             f.seek(at);
             char byte = 0;
             ASSERT_TRUE(f.getChar(&byte));
             f.seek(at);
             f.putChar(char(byte ^ 0x5A));
         },
         "база повреждена", true},
        {"database missing",
         [](TestInstallation& inst) {
             ASSERT_TRUE(QFile::remove(inst.databasePath(QStringLiteral("OKVED"))));
         },
         "нет файла базы", true},
        {"another password in the settings",
         [](TestInstallation& inst) {
             SettingsStore s = inst.settings();
             // The test expects a wrong password to affect TNVD as well, so that case marks TNVD
             // as not sound.
             s.setProgramValue(QString::fromUtf16(setting::DatabasePassword),
                               QStringLiteral("not the key"));
             ASSERT_TRUE(s.save());
         },
         "не открывается паролем", false},
    };
    // Each case gets a fresh installation with both classifiers imported, so the damage from one
    // case never reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestInstallation inst;
        inst.install();
        inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        inst.importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD.csv"));
        c.damage(inst);
        SettingsStore s = inst.settings();
        const Installer installer(s, inst.dataDir());
        const std::vector<Installer::ClassifierHealth> health = installer.checkClassifiers();
        // Exactly one report per imported classifier is expected, whatever the damage.
        ASSERT_EQ(health.size(), 2u);
        for (const Installer::ClassifierHealth& h : health) {
            SCOPED_TRACE(h.problem.toStdString());
            const bool okved = h.table == QLatin1String("OKVED");
            EXPECT_EQ(h.path, inst.databasePath(h.table));
            // For TNVD the expected text is always empty. TNVD must then have no problem when it
            // is sound and some problem otherwise, with no particular wording checked. OKVED must
            // have no problem or must mention the expected text.
            const QString expected = QString::fromUtf8(okved ? c.okvedProblem : "");
            if (expected.isEmpty() && (okved || c.tnvdSound))
                EXPECT_TRUE(h.problem.isEmpty());
            else if (okved)
                EXPECT_TRUE(h.problem.contains(expected));
            else
                EXPECT_FALSE(h.problem.isEmpty());
        }
    }
}
