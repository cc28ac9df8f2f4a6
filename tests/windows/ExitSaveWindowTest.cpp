/*
 * Checks that a save at exit which cannot write Doda.ini keeps the window open and leaves Exit.db
 * and Doda.ini exactly as the last successful save left them. A first window marks A and is closed
 * with Yes. A second window then replaces the unmarked codes, and the next write is made to fail,
 * either through a sync failure injected into SafeFileWriter or by filling a small file system
 * mounted over the configuration folder. The close with Yes must be refused with one error. A
 * later No closes the window without writing.
 */
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/SafeFileWriter.h"
#include "support/FakePlatform.h"
#include "support/FullFileSystem.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace zedo;

namespace {} // namespace

// Saving at exit when Doda.ini cannot be written: the error is shown, the window
// stays, and the list and the sets of the last successful save stay in force.
class ExitSaveWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    // false leaves the installation undone until the test has mounted the file system.
    void init() { startWindow({}, false); }
    void cleanup() {
        // Injected failures are cleared before the window is torn down, so they cannot reach the
        // next test.
        SafeFileWriter::clearInjectedFailures();
        finishWindow();
    }

    void failedDodaKeepsTheWindowAndTheLastSave_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("failure at the sync") << false;
        QTest::newRow("full configuration folder") << true;
    }
    void failedDodaKeepsTheWindowAndTheLastSave() {
        QFETCH(bool, fullDisk);
        // The configuration folder on its own small file system, when one can be had.
        FullFileSystem fs(inst->configDir());
        // Only the full-disk row needs the mount; the sync row runs anywhere.
        if (fullDisk && !fs.mounted())
            QSKIP("SKIPPED: cannot mount a tmpfs here (needs root)");
        // Installing after the mount places the configuration files on the small file system.
        inst->install();
        inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        const QString exitPath = inst->workFolder() + QStringLiteral("Exit.db");
        {
            TZanForm form;
            inside(form).work().setCodeSets(inside(form).work().UnmarkedCodes(),
                                            CodeSet::fromLiteral(QStringLiteral("('A')")));
            inside(form).work().RestoreMarks();
            fake->answers = {Platform::Answer::Yes};
            QVERIFY(form.close());
        }
        const QByteArray oldExit = readFile(exitPath);
        const QByteArray oldIni = readFile(inst->iniFilePath());
        QVERIFY(oldIni.contains("Select=('A')"));

        TZanForm form;
        form.show();
        inside(form).work().setCodeSets(CodeSet::fromLiteral(QStringLiteral("('01','02')")),
                                        inside(form).work().MarkedCodes());
        inside(form).work().RebuildList();
        if (fullDisk)
            QVERIFY(fs.fill());
        else
            SafeFileWriter::injectFailure(SafeFileWriter::Step::Sync);
        fake->answers = {Platform::Answer::Yes};
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(fake->errors.size(), 1);
        QVERIFY2(fake->errors[0].contains(QStringLiteral("Doda.ini")), qPrintable(fake->errors[0]));
        QCOMPARE(readFile(exitPath), oldExit);
        QCOMPARE(readFile(inst->iniFilePath()), oldIni);
        // Hidden files are listed too, so a leftover temporary or backup file would show here.
        QStringList left = QDir(inst->workFolder()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("Undo.db"));
        left.removeAll(QStringLiteral("OKVED.lock")); // held by the running window
        QCOMPARE(left, QStringList{"Exit.db"});       // neither the new list nor a backup left

        // No closes without saving, and the files must still match the first save.
        fake->answers = {Platform::Answer::No};
        QVERIFY(form.close());
        QCOMPARE(readFile(exitPath), oldExit);
        QCOMPARE(readFile(inst->iniFilePath()), oldIni);
    }
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    ExitSaveWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ExitSaveWindowTest.moc"
