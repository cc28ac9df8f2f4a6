// A classifier database that opens but cannot be read: at start-up and during a run.
#include "core/ClassifierDatabase.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace zedo;

namespace {

// Serves as the classifier key given to startWindow and inst->rootPage, and as the table name in
// the SQL of opensButTopLevelFails, so the damage and the check hit the same table.
const QString Table = QStringLiteral("OKVED");

} // namespace

// Each test starts a window installation holding only this classifier, imported from OKVED.csv.
// Each one breaks reading either by damaging pages of the database file or by closing the open
// connection.
class DamagedDatabaseWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { startWindow({{Table, QStringLiteral("OKVED.csv")}}); }
    void cleanup() { finishWindow(); }

    // The first row damages only the root page of the table on a first start. The second first
    // saves a list, then damages every page but the first.
    void damagedPageAtStartUpEndsTheProgram_data() {
        QTest::addColumn<bool>("everyPage");
        QTest::addColumn<bool>("savedBefore");
        QTest::newRow("the table's page, first start") << false << false;
        QTest::newRow("every page after the first, a list saved before") << true << true;
    }
    void damagedPageAtStartUpEndsTheProgram() {
        QFETCH(bool, everyPage);
        QFETCH(bool, savedBefore);
        if (savedBefore)
            saveListInAnEarlierRun();
        // The bytes of Exit.db and the ini file are taken after any earlier save and before the
        // damage, so the comparisons below show that the failed start writes neither.
        const QByteArray oldExit = readFile(exitPath());
        const QByteArray oldIni = readFile(inst->iniFilePath());

        if (everyPage) {
            QList<int> pages;
            // Page 1 is left alone so that the file still opens, which opensButTopLevelFails
            // requires.
            for (int p = 2; p <= pageCount(); ++p)
                pages << p;
            damagePages(pages);
        } else {
            damagePages({inst->rootPage(Table, Table)});
        }
        // The file still opens, but the rows every start reads do not.
        QVERIFY(opensButTopLevelFails());

        // Questions from saveListInAnEarlierRun are already recorded, so only the growth from this
        // baseline counts.
        const int questionsBefore = int(fake->questions.size());
        {
            // The inner scope destroys the form before the files are compared, so anything written
            // during destruction would show up.
            TZanForm form;
            QVERIFY(form.terminated());
            QCOMPARE(fake->messages, QStringList{classifierMissingMessage()});
            QVERIFY(fake->errors.isEmpty());
            form.close(); // no question is asked
        }
        QCOMPARE(int(fake->questions.size()), questionsBefore);
        QCOMPARE(readFile(exitPath()), oldExit);
        QCOMPARE(readFile(inst->iniFilePath()), oldIni);
        // The engine's own words stay in the log for whoever restores the file.
        QVERIFY(!inst->takeErrorLog().isEmpty());
    }

    // The list saved with A marked shows codes A and C at the top level. Reads then fail through
    // the form's own connection, not through damaged pages.
    void readFailureDuringARunIsToldAndKeepsTheSavedList() {
        saveListInAnEarlierRun();
        const QByteArray oldExit = readFile(exitPath());
        const QByteArray oldIni = readFile(inst->iniFilePath());

        TZanForm form;
        QVERIFY(!form.terminated());
        form.show();
        QCOMPARE(listCodes(*inside(form).ADOQuery1()), QStringList({"A", "C"}));
        inside(form)
            .session()
            .ADOConnection1.close(); // every read of the classifier fails from here on

        // The level step fails at its first read; the list stays what it was.
        inside(form).MGDown()->trigger();
        // Each failed command adds exactly one error box, so the count tracks the commands.
        QCOMPARE(fake->errors.size(), 1);
        QVERIFY2(fake->errors[0].startsWith(QStringLiteral("Ошибка базы данных:\n")),
                 qPrintable(fake->errors[0]));
        QCOMPARE(listCodes(*inside(form).ADOQuery1()), QStringList({"A", "C"}));
        // readFailed stays false while the grid still holds the old rows. It turns true only after
        // the top-level re-read leaves the grid empty.
        QVERIFY(!inside(form).work().readFailed());

        // Going to the top level re-reads the list itself: the grid is left empty.
        inside(form).MGTop()->trigger();
        QCOMPARE(fake->errors.size(), 2);
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 0);
        QVERIFY(inside(form).work().readFailed());
        // The log holds one engine message per failed command, two so far.
        QCOMPARE(inst->takeErrorLog().count(QStringLiteral("База данных не открыта")), 2);

        // "Да" tells the user and closes, leaving the list saved before.
        fake->answers = {Platform::Answer::Yes};
        QVERIFY(form.close());
        QCOMPARE(fake->errors.size(), 3);
        QVERIFY2(fake->errors[2].startsWith(QStringLiteral("Список не сохранен")),
                 qPrintable(fake->errors[2]));
        QCOMPARE(readFile(exitPath()), oldExit);
        QCOMPARE(readFile(inst->iniFilePath()), oldIni);
        QVERIFY(!QFile::exists(inst->workFolder() + QStringLiteral("Undo.db")));
    }

    // An exception thrown while the error box is shown must be caught and logged with the database
    // error, not carried out of the action's trigger.
    void aFailingErrorBoxDoesNotEscapeTheCommand() {
        TZanForm form;
        form.show();
        inside(form).session().ADOConnection1.close();
        fake->onText = [](const QString& text) {
            if (text.startsWith(QStringLiteral("Ошибка базы данных")))
                throw std::runtime_error("окно сообщения не открылось");
        };
        inside(form).MGDown()->trigger(); // would end the program if the box's error escaped
        const QString log = inst->takeErrorLog();
        QVERIFY2(log.contains(QStringLiteral("База данных не открыта")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("окно сообщения не открылось")), qPrintable(log));
        // The hooks are reset before the form is destroyed, so its close shows boxes normally and
        // a No answer leaves the files unsaved.
        fake->onText = nullptr;
        fake->answers = {Platform::Answer::No};
    }

private:
    QString exitPath() const { return inst->workFolder() + QStringLiteral("Exit.db"); }
    QString databasePath() const { return inst->databasePath(Table); }

    // A run that ends with "Да": Exit.db and Doda.ini hold the top level, A marked.
    void saveListInAnEarlierRun() {
        TZanForm form;
        QVERIFY(!form.terminated());
        inside(form).work().setCodeSets(inside(form).work().UnmarkedCodes(),
                                CodeSet::fromLiteral(QStringLiteral("('A')")));
        inside(form).work().RestoreMarks();
        fake->answers = {Platform::Answer::Yes};
        QVERIFY(form.close());
        QVERIFY(readFile(inst->iniFilePath()).contains("Select=('A')"));
        QVERIFY(QFile::exists(exitPath()));
    }

    // Integer division drops a trailing partial page, e.g. a file 10.5 pages long counts as 10, so
    // the last page damaged is always a whole one.
    int pageCount() const { return int(QFile(databasePath()).size() / Connection::CipherPageSize); }

    void damagePages(const QList<int>& pages) const {
        QVERIFY(damageDatabasePages(databasePath(), pages));
    }

    // Returns true only when opening succeeds and the top-level query then throws. A failure to
    // open, or a query that runs, both give false.
    bool opensButTopLevelFails() const {
        Connection db;
        try {
            db.open(databasePath(), Connection::Mode::ReadOnly,
                    inst->settings().databasePassword());
        } catch (const DbError&) {
            return false;
        }
        Query q(&db);
        q.addLine(QStringLiteral("SELECT * FROM ") + Table +
                  QStringLiteral(" WHERE NUM_UR = 1 ORDER BY K_O_D"));
        try {
            q.open();
        } catch (const DbError&) {
            return true;
        }
        return false;
    }
};

// The application object is built before the test object, so windows created in the tests have
// their application.
int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    DamagedDatabaseWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "DamagedDatabaseWindowTest.moc"
