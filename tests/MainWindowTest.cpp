/*
 * Qt Test suite for the main window TZanForm. Each test runs against a fresh test installation
 * with the OKVED and TNVD classifiers imported, and a FakePlatform that records messages,
 * questions, errors and dialogs and plays back prepared answers. init builds both before every
 * test, and cleanup resets the fake first and then the installation. The tests cover the first
 * start, restoring the work state from the ini file, ending on a missing or broken classifier, a
 * missing catalogue, the save question on close, the logging of uncaught errors, and the About
 * box.
 */
#include "core/ClassifierInfo.h"
#include "core/ZanMain.h"
#include "core/ZedoApplication.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace zedo;

namespace {

// An unreadable or missing file reads as an empty array, so a comparison against it fails instead
// of throwing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Throws from its event handler, as a faulty command would.
class Faulty : public QObject {
public:
    // Only QEvent::User throws; every other event goes to QObject as usual.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("сбой команды");
        return QObject::event(e);
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        inst = std::make_unique<TestInstallation>();
        inst->install();
        inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD.csv"));
        QDir::setCurrent(inst->root()); // Error.log goes to the current folder
        fake = std::make_unique<FakePlatform>();
    }
    void cleanup() {
        fake.reset();
        inst.reset();
    }

    void firstStartOpensTheFirstInstalledClassifierAtTheTop() {
        TZanForm form;
        QVERIFY(!form.terminated());
        QCOMPARE(form.ClassifierTable, QStringLiteral("OKVED")); // OKVED (4) comes before TNVD (9)
        QCOMPARE(form.windowTitle(), classifierInfo(4).Title);
        QCOMPARE(form.DeepestLevel, 4);
        // The query and the grid hold the same two rows at the start.
        QCOMPARE(form.ADOQuery1->recordCount(), 2);
        QCOMPARE(form.RxDBGrid1->model()->rowCount(), 2);
        QCOMPARE(form.statusText(1), QStringLiteral("Выделено: 0"));
        form.show();
        // The checks below depend on the window having been activated, so the test waits for that
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!form.FirstActivation);
        QCOMPARE(form.statusText(0), QStringLiteral("Кодов: 2"));
        QVERIFY(form.catalogueOpen());
        QVERIFY(form.MList->menuAction()->isVisible());
        QVERIFY(form.NavigationReady);
        // A normal first start sends no text of any kind through the fake.
        QVERIFY(fake->allTexts().isEmpty());
        QCOMPARE(form.WorkFolder, inst->workFolder());
    }

    void dodaChoosesTheClassifierAndItsSets() {
        QFile f(inst->iniFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The ini is written with CR LF endings, choosing TNVD and giving both a list and a marked
        // set; the form must read them back unchanged.
        f.write("[Work]\r\nBase=TNVD\r\nList=('01')\r\nSelect=('0101')\r\n");
        f.close();
        TZanForm form;
        QCOMPARE(form.ClassifierTable, QStringLiteral("TNVD"));
        QCOMPARE(form.windowTitle(), classifierInfo(9).Title);
        QCOMPARE(form.UnmarkedCodes, QStringLiteral("('01')"));
        QCOMPARE(form.MarkedCodes, QStringLiteral("('0101')"));
        QCOMPARE(form.ADOQuery1->recordCount(), 1); // no exit snapshot: the top level
    }

    void missingOrDamagedClassifierEndsTheProgramWithoutAsking_data() {
        QTest::addColumn<QString>("how");
        // Four ways for the start to fail, each expected to end the program the same way.
        QTest::newRow("missing file") << "missing";
        QTest::newRow("damaged file") << "damaged";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("nothing installed") << "none";
    }
    void missingOrDamagedClassifierEndsTheProgramWithoutAsking() {
        QFETCH(QString, how);
        SettingsStore s = inst->settings();
        const QString okved = inst->databasePath(QStringLiteral("OKVED"));
        if (how == QLatin1String("missing")) {
            QFile::remove(okved);
        } else if (how == QLatin1String("damaged")) {
            QFile f(okved);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Filler bytes replace the database, so it exists but is no usable database.
            f.write(QByteArray(5000, '\x7f'));
        } else if (how == QLatin1String("password")) {
            s.setProgramValue(QStringLiteral("Password"), QStringLiteral("не тот"));
        } else {
            s.removeClassifier(QStringLiteral("OKVED"));
            s.removeClassifier(QStringLiteral("TNVD"));
        }
        // The changed settings are saved before the form starts, so the form reads them.
        QVERIFY(s.save());
        {
            TZanForm form;
            // Exactly one message, starting with the termination text, is expected, and closing
            // asks no question.
            QVERIFY(form.terminated());
            QCOMPARE(fake->messages.size(), 1);
            QVERIFY(fake->messages[0].startsWith(QStringLiteral("Завершение работы.")));
            form.close(); // no question is asked
        }
        QVERIFY(fake->questions.isEmpty());
        // A terminated start writes no ini file.
        QVERIFY(!QFile::exists(inst->iniFilePath()));
    }

    void missingCatalogueHidesListAndReportMenus() {
        QFile::remove(inst->cataloguePath());
        TZanForm form;
        QVERIFY(!form.terminated());
        // The missing catalogue is reported as one error, hides the list and report menus, and
        // leaves the action menu and the records intact.
        QCOMPARE(fake->errors, QStringList{QStringLiteral("База данных Catalog.mdb не найдена")});
        QVERIFY(!form.MList->menuAction()->isVisible());
        QVERIFY(!form.MReport->menuAction()->isVisible());
        QVERIFY(form.MAction->menuAction()->isVisible());
        QCOMPARE(form.ADOQuery1->recordCount(), 2);
    }

    void closingAsksAndFollowsTheAnswer() {
        const QString undo = inst->workFolder() + QStringLiteral("Undo.db");
        // An empty Undo.db is created so the test can see whether closing removes it.
        auto touchUndo = [&] {
            QFile f(undo);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        TZanForm form;
        form.show();
        touchUndo();

        // Cancel refuses the close: the window stays, Undo.db stays, and no ini is written.
        fake->answers = {Platform::Answer::Cancel};
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QVERIFY(QFile::exists(undo));
        QVERIFY(!QFile::exists(inst->iniFilePath()));

        fake->answers = {Platform::Answer::Yes};
        form.UnmarkedCodes = QStringLiteral("('01','02')");
        QVERIFY(form.close());
        // Two questions, one for the cancelled close and one for this close. After Yes, Undo.db is
        // gone and the ini holds the base, the list and an empty marked set.
        QCOMPARE(fake->questions, QStringList(2, QStringLiteral("Сохранить текущий список?")));
        QVERIFY(!QFile::exists(undo));
        QCOMPARE(readFile(inst->iniFilePath()),
                 QByteArray("[Work]\r\nBase=OKVED\r\nList=('01','02')\r\nSelect=\r\n"));
        // The fake's wait depth never went above one, and every wait begun was ended.
        QCOMPARE(fake->maxWaitDepth, 1);
        QCOMPARE(fake->waitDepth, 0);
    }

    // Yes saves the marked set 'A', and the next start reads it back. No after a change leaves the
    // ini byte for byte as the last Yes wrote it.
    void answeringNoKeepsTheStateOfTheLastYes() {
        {
            TZanForm form;
            form.MarkedCodes = QStringLiteral("('A')");
            fake->answers = {Platform::Answer::Yes};
            QVERIFY(form.close());
        }
        const QByteArray saved = readFile(inst->iniFilePath());
        {
            TZanForm form;
            QCOMPARE(form.MarkedCodes, QStringLiteral("('A')"));
            form.MarkedCodes = QStringLiteral("('C')");
            fake->answers = {Platform::Answer::No};
            QVERIFY(form.close());
        }
        QCOMPARE(readFile(inst->iniFilePath()), saved);
    }

    void uncaughtErrorsAreLoggedAndTheProgramGoesOn() {
        TZanForm form;
        Faulty faulty;
        // Two faulty events are sent. Each throw is expected to be caught and logged rather than
        // end the test.
        for (int i = 0; i < 2; ++i) {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&faulty, &e);
        }
        const QStringList lines =
            QString::fromUtf8(readFile(inst->root() + QStringLiteral("/Error.log")))
                .split(QStringLiteral("\r\n"));
        // The second line holds the error text and the third a day.month.year time stamp.
        QCOMPARE(lines.size(), 5); // four lines and the empty rest after the last CR LF
        QCOMPARE(lines[1], QStringLiteral("сбой команды"));
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$"))
                .match(lines[2])
                .hasMatch());
        // Still usable.
        form.RxDBGrid1->setFocus();
        QCOMPARE(form.ADOQuery1->recordCount(), 2);
    }

    void unwritableErrorLogDoesNotCrash() {
        QDir::setCurrent(inst->root());
        // A folder named Error.log blocks the log file; the test passes if the form still works
        // after the error.
        QDir().mkpath(QStringLiteral("Error.log")); // a folder where the log should be
        TZanForm form;
        Faulty faulty;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&faulty, &e);
        QCOMPARE(form.ADOQuery1->recordCount(), 2);
    }

    void aboutBoxOpensTheMakersAddresses() {
        TZanForm form;
        // Every dialog is answered with 1 at once, so only its title is checked.
        fake->onDialog = [](QDialog*) { return 1; };
        form.MAbout->trigger();
        QCOMPARE(fake->dialogs, QStringList{QStringLiteral("О программе")});
    }

private:
    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<FakePlatform> fake;
};

int main(int argc, char** argv) {
    // The application object exists before the test object and the run.
    ZedoApplication app(argc, argv);
    MainWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "MainWindowTest.moc"
