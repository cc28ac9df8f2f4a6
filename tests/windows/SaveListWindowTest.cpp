#include "catalogue/CatalogueStore.h"
#include "catalogue/ui/Commentary.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/SafeFileWriter.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

using namespace zedo;

namespace {

QByteArray cp1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

} // namespace

// "Сохранить": the file name from the save dialog, the comment from the comment
// dialog, then the list file on disk and its entry in the catalogue.
class SaveListWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")}});
        showMainWindow();
        // Three codes, the first marked.
        inside(form).work().setCodeSets(CodeSet::fromLiteral(QStringLiteral("('A','01','C')")), {});
        inside(form).work().RebuildList();
        inside(form).work().setCodeSets(inside(form).work().UnmarkedCodes(),
                                 CodeSet::fromLiteral(QStringLiteral("('01')")));
        inside(form).work().RestoreMarks();
        listPath = inst->root() + QStringLiteral("/мои списки/Выборка.lst");
        QDir().mkpath(inst->root() + QStringLiteral("/мои списки"));
    }
    void cleanup() {
        SafeFileWriter::clearInjectedFailures();
        finishWindow();
    }

    void savesFileAndEntry() {
        save(QStringLiteral("  Для отчёта  "));
        QCOMPARE(fake->dialogs, QStringList{"Комментарий"});
        const QByteArray bytes = readFile(listPath);
        const QByteArray date = cp1251(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(bytes, "[List]\r\nBase=OKVED\r\nDate=" + date +
                            "\r\nComment=" + cp1251(QStringLiteral("  Для отчёта  ")) +
                            "\r\nUnselect=('A','C')\r\nSelect=('01')\r\n");
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(entries.size(), std::size_t(1));
        const CatalogueEntry& e = entries[0];
        QCOMPARE(e.fullFileName(), listPath); // a folder of the user's choice is registered
        QCOMPARE(e.Comment, QStringLiteral("Для отчёта"));
        QCOMPARE(e.CodeNum, 3);
        QCOMPARE(e.SelCodeNum, 1);

        // Saving over it: the file's keys replaced, the one entry updated.
        inside(form).work().UnmarkAll();
        save(QStringLiteral("второй раз"));
        QVERIFY(readFile(listPath).contains("Unselect=('01','A','C')\r\nSelect=\r\n"));
        const auto again =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(again.size(), std::size_t(1));
        QCOMPARE(again[0].Comment, QStringLiteral("второй раз"));
        QCOMPARE(again[0].SelCodeNum, 0);
    }

    void cancellingWritesNothing() {
        fake->fileNames = {QString()}; // the save dialog cancelled
        inside(form).MLSaveClick();
        QVERIFY(fake->dialogs.isEmpty());
        fake->fileNames = {listPath};
        fake->onDialog = [](QDialog*) { return int(QDialog::Rejected); }; // comment dialog closed
        inside(form).MLSaveClick();
        QVERIFY(!QFile::exists(listPath));
        QVERIFY(inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType).empty());
    }

    // A failed file write leaves the old file and the catalogue as they were and
    // keeps the comment dialog open; a comment the file cannot hold is refused.
    void fileNotWrittenTouchesNothing_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("diskFails");
        QTest::newRow("disk") << QStringLiteral("обычный") << true;
        QTest::newRow("comment") << QStringLiteral("смайлик 😀") << false;
    }
    void fileNotWrittenTouchesNothing() {
        QFETCH(QString, comment);
        QFETCH(bool, diskFails);
        QFile old(listPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[List]\r\nBase=OKVED\r\n");
        old.close();
        if (diskFails)
            SafeFileWriter::injectFailure(SafeFileWriter::Step::Sync);
        QCOMPARE(save(comment), int(QDialog::Rejected));
        QCOMPARE(readFile(listPath), QByteArray("[List]\r\nBase=OKVED\r\n"));
        QVERIFY(inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType).empty());
        const QStringList told = fake->errors + fake->messages;
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(diskFails ? QStringLiteral("Выборка.lst") : QStringLiteral("😀")),
                 qPrintable(told[0]));
    }

    // The catalogue refusing the entry (as a read-only Catalog.db does) is told with
    // its message (the reason logged), and the list file is put back as it was, so that file and
    // entry still agree: a new file goes again, an older one keeps its bytes. The comment dialog
    // stays open for another try.
    void refusedEntryPutsTheFileBack_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("older file") << true;
    }
    void refusedEntryPutsTheFileBack() {
        QFETCH(bool, existing);
        const QByteArray old = "[List]\r\nBase=OKVED\r\nComment=old\r\n";
        if (existing) {
            save(QStringLiteral("прежний"));
            writeFile(listPath, old);
        }
        inside(form).session().ADOConnection2.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Catalogue "
                           "BEGIN SELECT RAISE(ABORT, 'no'); END")
                .arg(existing ? QStringLiteral("UPDATE") : QStringLiteral("INSERT")));
        QCOMPARE(save(QStringLiteral("новый")), int(QDialog::Rejected));
        const QString told =
            existing ? CatalogueChange::UpdateFailed : CatalogueChange::InsertFailed;
        QCOMPARE(fake->errors, QStringList{told});
        // The database's reason goes to the log.
        const QString log = inst->takeErrorLog();
        QVERIFY2(log.contains(told) && log.contains(QStringLiteral("no")), qPrintable(log));
        QCOMPARE(fake->messages.size(), 1);
        QVERIFY2(fake->messages[0].contains(QStringLiteral("Выборка.lst")),
                 qPrintable(fake->messages[0]));
        if (existing)
            QCOMPARE(readFile(listPath), old);
        else
            QVERIFY(!QFile::exists(listPath));
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        QCOMPARE(entries.size(), std::size_t(existing ? 1 : 0));
        if (existing)
            QCOMPARE(entries[0].Comment, QStringLiteral("прежний"));
    }

    // A list file the user protected from writing is replaced only when the user
    // says so, and stays protected; "Нет" changes neither the file nor the catalogue.
    void protectedFileIsReplacedOnlyWhenTheUserAgrees_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void protectedFileIsReplacedOnlyWhenTheUserAgrees() {
        QFETCH(bool, agree);
        const QByteArray old = "[List]\r\nBase=OKVED\r\nComment=old\r\n";
        writeFile(listPath, old);
        const QFileDevice::Permissions readOnly =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(listPath, readOnly));
        fake->answers = {agree ? Platform::Answer::Yes : Platform::Answer::No};
        QCOMPARE(save(QStringLiteral("новый")), int(agree ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(fake->questions.size(), 1);
        QVERIFY2(fake->questions[0].contains(QStringLiteral("Выборка.lst")),
                 qPrintable(fake->questions[0]));
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ListType);
        if (agree) {
            QVERIFY(readFile(listPath).contains("Select=('01')\r\n"));
            QCOMPARE(entries.size(), std::size_t(1));
        } else {
            QCOMPARE(readFile(listPath), old);
            QVERIFY(entries.empty());
        }
        // Owner, group and others; not what this process may do.
        QCOMPARE(int(QFile::permissions(listPath) & 0x7077), int(readOnly));
        QVERIFY(fake->errors.isEmpty());
    }

private:
    // Runs "Сохранить" with the list file name and the comment typed; returns how
    // the comment dialog ended.
    int save(const QString& comment) {
        int result = -1;
        fake->fileNames = {listPath};
        fake->onDialog = [&](QDialog* dialog) {
            result = answerCommentDialog(dialog, comment);
            return result;
        };
        inside(form).MLSaveClick();
        return result;
    }

    QString listPath;
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    SaveListWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "SaveListWindowTest.moc"
