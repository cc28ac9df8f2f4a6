/*
 * Tests the main window TZanForm as a whole: what a first start opens, how the settings and the
 * work file choose the classifier and its code sets, how missing, damaged or unreachable databases
 * end or limit the program, and how closing, error logging, layout, options, fonts and help
 * behave. Before every test, init installs the OKVED and TNVD classifiers, and cleanup tears the
 * installation down again. Each test builds its own form, reaches its members through
 * inside(form), and talks to it through fake. fake records the texts, messages, errors, questions
 * and dialogs the window produces and supplies the answers and the font it is given.
 */
#include "catalogue/CatalogueEntry.h"
#include "catalogue/CatalogueStore.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/PgTestSchema.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include "browse/ui/TextViewForm.h"
#include "core/ui/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>

using namespace zedo;

namespace {

// Throws from its event handler, as a faulty command would.
class Faulty : public QObject {
public:
    // Only a QEvent::User event throws; every other event goes on to QObject::event. The tests
    // send a User event with sendEvent and then expect the error in the log and the test to keep
    // running, so the application must catch what escapes here.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("сбой команды");
        return QObject::event(e);
    }
};

} // namespace

// Most forms here are locals in a block or a test body, so their destructors run before cleanup
// and before the next form reads the same installation.
class MainWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    // OKVED and TNVD are imported from their CSV files before every test. The first-start test
    // relies on OKVED's index (4) coming before TNVD's (9).
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")},
                     {QStringLiteral("TNVD"), QStringLiteral("TNVD.csv")}});
    }
    void cleanup() { finishWindow(); }

    // The status line names the open classifier's edition; a database imported before
    // editions were kept opens all the same and names the classifier only.
    void theStatusLineNamesTheEdition() {
        {
            // A freshly imported database keeps its edition, so the tooltip starts with the
            // classifier's name and today's date as dd.MM.yyyy. The block destroys the form before
            // the database is changed underneath it.
            TZanForm form;
            QVERIFY(inside(form).StatusBar1()->toolTip().startsWith(
                QStringLiteral("ОКВЭД, загружен %1")
                    .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))));
        }
        {
            // Drops the edition table from OKVED's database, opened read-write with the stored
            // password, to stand for a database imported before editions were kept. The connection
            // closes at the end of the block, before the form opens the file.
            Connection db;
            db.open(inst->databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadWrite,
                    inst->settings().databasePassword());
            db.exec(QStringLiteral("DROP TABLE zedo_edition"));
        }
        TZanForm form;
        QVERIFY(!form.terminated());
        QCOMPARE(inside(form).StatusBar1()->toolTip(), QStringLiteral("ОКВЭД"));
    }

    void firstStartOpensTheFirstInstalledClassifierAtTheTop() {
        TZanForm form;
        QVERIFY(!form.terminated());
        // The first start chooses the installed classifier with the lowest index, which sets the
        // title from classifierInfo(4) and shows the two top-level records.
        QCOMPARE(inside(form).session().ClassifierTable,
                 QStringLiteral("OKVED")); // OKVED (4) comes before TNVD (9)
        QCOMPARE(form.windowTitle(), classifierInfo(4).Title);
        QCOMPARE(inside(form).work().DeepestLevel, 4);
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 2);
        QCOMPARE(inside(form).RxDBGrid1()->model()->rowCount(), 2);
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 0"));
        // Only showing and activation run the first-activation step. After it the code counter is
        // filled, the catalogue is open, the list menu shows, navigation is ready and nothing has
        // been said to the user.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!inside(form).FirstActivation());
        QCOMPARE(inside(form).statusText(0), QStringLiteral("Кодов: 2"));
        QVERIFY(inside(form).catalogueOpen());
        QVERIFY(inside(form).MList()->menuAction()->isVisible());
        QVERIFY(inside(form).work().NavigationReady);
        QVERIFY(fake->allTexts().isEmpty());
        QCOMPARE(inside(form).session().WorkFolder, inst->workFolder());
    }

    void dodaChoosesTheClassifierAndItsSets() {
        QFile f(inst->iniFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The work file uses CR LF lines. Base picks TNVD over the first-installed OKVED; List
        // becomes UnmarkedCodes and Select becomes MarkedCodes, each kept as its literal text.
        f.write("[Work]\r\nBase=TNVD\r\nList=('01')\r\nSelect=('0101')\r\n");
        f.close();
        TZanForm form;
        QCOMPARE(inside(form).session().ClassifierTable, QStringLiteral("TNVD"));
        QCOMPARE(form.windowTitle(), classifierInfo(9).Title);
        QCOMPARE(inside(form).work().UnmarkedCodes().literal(), QStringLiteral("('01')"));
        QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('0101')"));
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 1); // no exit snapshot: the top level
    }

    // Four ways for the classifier to be unusable: its file gone, its bytes overwritten, a wrong
    // stored password, or no classifier in the settings at all.
    void missingOrDamagedClassifierEndsTheProgramWithoutAsking_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("damaged file") << "damaged";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("nothing installed") << "none";
    }
    // In every case the form is built but terminated, shows exactly one message starting with
    // "Завершение работы.", asks no question when closed and writes no work file.
    void missingOrDamagedClassifierEndsTheProgramWithoutAsking() {
        QFETCH(QString, how);
        SettingsStore s = inst->settings();
        const QString okved = inst->databasePath(QStringLiteral("OKVED"));
        if (how == QLatin1String("missing")) {
            QFile::remove(okved);
        } else if (how == QLatin1String("damaged")) {
            QFile f(okved);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Overwrites the whole file with 5000 copies of one byte, so a file exists but cannot
            // be opened as a classifier database.
            f.write(QByteArray(5000, '\x7f'));
        } else if (how == QLatin1String("password")) {
            s.setProgramValue(QStringLiteral("Password"), QStringLiteral("не тот"));
        } else {
            s.removeClassifier(QStringLiteral("OKVED"));
            s.removeClassifier(QStringLiteral("TNVD"));
        }
        // Saved before the form is built, because the form reads the settings when it is
        // constructed.
        QVERIFY(s.save());
        {
            TZanForm form;
            QVERIFY(form.terminated());
            QCOMPARE(fake->messages.size(), 1);
            QVERIFY(fake->messages[0].startsWith(QStringLiteral("Завершение работы.")));
            form.close(); // no question is asked
        }
        QVERIFY(fake->questions.isEmpty());
        QVERIFY(!QFile::exists(inst->iniFilePath()));
        // The engine's words on a file that is there, for whoever restores it.
        QCOMPARE(inst->takeErrorLog().isEmpty(), how == "missing" || how == "none");
    }

    // Without the catalogue file the program still runs: one error names Catalog.mdb, the list and
    // report menus are hidden, the action menu stays, and OKVED's two records load.
    void missingCatalogueHidesListAndReportMenus() {
        QFile::remove(inst->cataloguePath());
        TZanForm form;
        QVERIFY(!form.terminated());
        QCOMPARE(fake->errors, QStringList{QStringLiteral("База данных Catalog.mdb не найдена")});
        QVERIFY(!inside(form).MList()->menuAction()->isVisible());
        QVERIFY(!inside(form).MReport()->menuAction()->isVisible());
        QVERIFY(inside(form).MAction()->menuAction()->isVisible());
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 2);
    }

    // Each row gives a catalogue connection string, in keyword or address form, and the part of
    // the error message that must name it. For rows that carry a password, the expected text is
    // the database name or the word "пароль", never the secret itself.
    void unreachableCatalogueServerIsLikeAMissingCatalogue_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("named");
        QTest::newRow("no server there") << "host=/nonexistent-zedo-server port=5432 dbname=team"
                                         << "/nonexistent-zedo-server";
        QTest::newRow("address form") << "postgresql://%2Fnonexistent-zedo-server:5432/team"
                                      << "/nonexistent-zedo-server";
        QTest::newRow("password in ZEDO.ini")
            << "host=/nonexistent-zedo-server dbname=team password=secret"
            << "team";
        QTest::newRow("key password")
            << "host=/nonexistent-zedo-server dbname=team sslpassword=secret"
            << "пароль";
        QTest::newRow("password spelt with an escape, cut by a bad one")
            << "postgresql://%2Fnonexistent-zedo-server/team?pass%77ord=secret%zz"
            << "пароль";
    }
    // The unreachable server is stored as the program's Catalogue value. The form reports exactly
    // one error and goes on without the catalogue, as it does when the catalogue file is missing.
    void unreachableCatalogueServerIsLikeAMissingCatalogue() {
        QFETCH(QString, server);
        QFETCH(QString, named);
        SettingsStore s = inst->settings();
        s.setProgramValue(QStringLiteral("Catalogue"), server);
        QVERIFY(s.save());
        TZanForm form;
        QVERIFY(!form.terminated());
        QCOMPARE(fake->errors.size(), 1);
        const QString& message = fake->errors[0];
        // The server is named: there is no file to look for.
        QVERIFY2(message.startsWith(QStringLiteral("Каталог на сервере недоступен: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("secret")), qPrintable(message));
        QVERIFY(!inside(form).catalogueOpen());
        QVERIFY(!inside(form).MList()->menuAction()->isVisible());
        QVERIFY(!inside(form).MReport()->menuAction()->isVisible());
        // Everything that does not need the catalogue works.
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 2);
        // Going a level down needs no catalogue and still produces records.
        inside(form).MGDownClick();
        QVERIFY(inside(form).ADOQuery1()->recordCount() > 0);
    }

    // Needs a PostgreSQL test server and is skipped when none is configured. PgTestSchema provides
    // a schema whose connection string becomes the Catalogue value.
    void catalogueServerThatAnswersIsUsed() {
        if (PgTestSchema::server().isEmpty())
            QSKIP(PgTestSchema::NoServer);
        PgTestSchema schema;
        SettingsStore s = inst->settings();
        s.setProgramValue(QStringLiteral("Catalogue"), schema.connection());
        QVERIFY(s.save());
        QFile::remove(inst->cataloguePath()); // the local file plays no part
        TZanForm form;
        QVERIFY(!form.terminated());
        QVERIFY2(fake->errors.isEmpty(), qPrintable(fake->errors.join(u'\n')));
        QVERIFY(inside(form).catalogueOpen());
        QVERIFY(inside(form).MList()->menuAction()->isVisible());
        QVERIFY(inside(form).MReport()->menuAction()->isVisible());
        // Registering an entry built from "/общая папка/список.lst" writes one row to the schema's
        // catalogue table, named "список": the folder and the .lst extension are dropped from the
        // name.
        CatalogueEntry e = CatalogueEntry::fromFileName(QStringLiteral("/общая папка/список.lst"));
        e.Keyword = QStringLiteral("OKVED");
        e.Type = CatalogueEntry::ListType;
        QVERIFY(inside(form).catalogue().registerEntry(e));
        const auto rows =
            schema.admin().exec(QStringLiteral("SELECT name FROM %1.catalogue").arg(schema.name()));
        QCOMPARE(rows.values.size(), std::size_t(1));
        QCOMPARE(rows.values[0][0], QStringLiteral("список"));
    }

    // Closing asks whether to save the current list. Cancel keeps the window, the Undo.db file and
    // the absence of a work file. Yes writes the work file and removes Undo.db.
    void closingAsksAndFollowsTheAnswer() {
        const QString undo = inst->workFolder() + QStringLiteral("Undo.db");
        // Creates an empty Undo.db in the work folder, so the test can see whether closing removes
        // it.
        auto touchUndo = [&] {
            QFile f(undo);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        TZanForm form;
        form.show();
        touchUndo();

        fake->answers = {Platform::Answer::Cancel};
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QVERIFY(QFile::exists(undo));
        QVERIFY(!QFile::exists(inst->iniFilePath()));

        fake->answers = {Platform::Answer::Yes};
        inside(form).work().setCodeSets(CodeSet::fromLiteral(QStringLiteral("('01','02')")),
                                        inside(form).work().MarkedCodes());
        QVERIFY(form.close());
        // The question appears twice, once for each close attempt.
        QCOMPARE(fake->questions, QStringList(2, QStringLiteral("Сохранить текущий список?")));
        QVERIFY(!QFile::exists(undo));
        // The saved file has CR LF lines: the new list, an empty selection and Generation=1.
        QCOMPARE(readFile(inst->iniFilePath()),
                 QByteArray("[Work]\r\nBase=OKVED\r\nList=('01','02')\r\nSelect=\r\n"
                            "Generation=1\r\n"));
        // fake's wait depth went no deeper than 1 and is back at 0 once closing has finished.
        QCOMPARE(fake->maxWaitDepth, 1);
        QCOMPARE(fake->waitDepth, 0);
    }

    // A Yes saves the marks ('A'), and the next form reads them back. A No after changing the
    // marks to ('C') leaves the work file byte for byte as the Yes wrote it.
    void answeringNoKeepsTheStateOfTheLastYes() {
        {
            TZanForm form;
            inside(form).work().setCodeSets(inside(form).work().UnmarkedCodes(),
                                            CodeSet::fromLiteral(QStringLiteral("('A')")));
            inside(form).work().RestoreMarks();
            fake->answers = {Platform::Answer::Yes};
            QVERIFY(form.close());
        }
        const QByteArray saved = readFile(inst->iniFilePath());
        {
            TZanForm form;
            QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('A')"));
            inside(form).work().setCodeSets(inside(form).work().UnmarkedCodes(),
                                            CodeSet::fromLiteral(QStringLiteral("('C')")));
            inside(form).work().RestoreMarks();
            fake->answers = {Platform::Answer::No};
            QVERIFY(form.close());
        }
        QCOMPARE(readFile(inst->iniFilePath()), saved);
    }

    // Two failures give four log lines, and splitting on CR LF adds an empty fifth piece. With the
    // message at index 1 and a d.m.yyyy h:mm:ss time stamp at index 2, each failure takes two
    // lines, time stamp first, then message.
    void uncaughtErrorsAreLoggedAndTheProgramGoesOn() {
        TZanForm form;
        Faulty faulty;
        for (int i = 0; i < 2; ++i) {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&faulty, &e);
        }
        const QStringList lines = inst->takeErrorLog().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5); // four lines and the empty rest after the last CR LF
        QCOMPARE(lines[1], QStringLiteral("сбой команды"));
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$"))
                .match(lines[2])
                .hasMatch());
        // Still usable.
        inside(form).RxDBGrid1()->setFocus();
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 2);
    }

    // A failing command, grid key or close stops at its handler: the error is
    // logged, nothing escapes into the event loop, and the window stays usable.
    void errorsStopAtTheHandler_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu command") << "command";
        QTest::newRow("grid key") << "key";
        QTest::newRow("close") << "close";
    }
    // fake->onText throws on any text the window tries to show, so the command's message, the
    // key's message or the closing question fails inside its handler. In the "close" case, close
    // must return false and the window stays visible.
    void errorsStopAtTheHandler() {
        QFETCH(QString, how);
        TZanForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fake->onText = [](const QString& text) {
            throw std::runtime_error("сбой: " + text.toStdString());
        };
        if (how == QLatin1String("command")) {
            inside(form).MGUp()->setEnabled(true);
            // MGUp is enabled by hand because at the top level the command would otherwise be off.
            // Running it there has to show a text, which throws.
            inside(form).MGUp()->trigger(); // at the top: "Выше уровней нет" fails
        } else if (how == QLatin1String("key")) {
            QTest::keyClick(inside(form).RxDBGrid1(), Qt::Key_Backspace);
        } else {
            QVERIFY(!form.close()); // the question fails: the window must stay
            QVERIFY(form.isVisible());
        }
        // The hook is cleared before the checks, so that answering No can let the final close
        // succeed.
        fake->onText = nullptr;
        QVERIFY(inst->takeErrorLog().contains(QStringLiteral("сбой: ")));
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 2);
        fake->answers = {Platform::Answer::No};
        QVERIFY(form.close());
    }

    // A "… Ждите..." text is on the screen while the long step runs, not only after.
    void waitTextIsPaintedBeforeTheWork() {
        // A watch on status panel 2 records the label's text at every paint. The command runs
        // within the trigger call, so the wait text can only be recorded if the panel is repainted
        // before the long step starts. The panel is empty again afterwards.
        TZanForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Handles the paints pending from showing the window before the watch is installed, so
        // they are not recorded.
        QApplication::processEvents();
        struct PaintWatch : QObject {
            QStringList painted;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    painted << static_cast<QLabel*>(o)->text();
                // Returning false lets the label paint as usual; the watch only records.
                return false;
            }
        } watch;
        inside(form).StatusPanels()[2]->installEventFilter(&watch);
        inside(form).MAllDownCodes()->trigger(); // the list of everything below the current code
        QVERIFY2(watch.painted.contains(QStringLiteral("Формируется список. Ждите...")),
                 qPrintable(watch.painted.join(u'|')));
        QVERIFY(inside(form).statusText(2).isEmpty());
    }

    // A folder named Error.log in the current folder, set to the installation root, takes the
    // place of the log file. A failing command must then leave the form running with its two
    // records.
    void unwritableErrorLogDoesNotCrash() {
        QDir::setCurrent(inst->root());
        QDir().mkpath(QStringLiteral("Error.log")); // a folder where the log should be
        TZanForm form;
        Faulty faulty;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&faulty, &e);
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 2);
    }

    void aboutBoxOpensTheMakersAddresses() {
        TZanForm form;
        // Every dialog is answered with 1 instead of being shown, and fake records its title.
        fake->onDialog = [](QDialog*) { return 1; };
        inside(form).MAbout()->trigger();
        QCOMPARE(fake->dialogs, QStringList{QStringLiteral("О программе")});
    }

    // Checks the form as constructed: which panels and actions are hidden, which view options are
    // checked, the shortcuts, the list box title and a clock text of the form h:mm:ss.
    void layoutAndCommandsAsDesigned() {
        TZanForm form;
        QVERIFY(inside(form).StringGrid2()->isHidden());
        QVERIFY(inside(form).GBTree()->isHidden());
        QVERIFY(inside(form).OleContainer1()->isHidden());
        QVERIFY(!inside(form).StringGrid1()->isHidden());
        QVERIFY(!inside(form).GroupBox2()->isHidden());
        for (QAction* a : {inside(form).MReturn(), inside(form).MWord(), inside(form).MRSave()})
            QVERIFY(!a->isVisible());
        QVERIFY(!inside(form).MUndo()->isEnabled());
        QVERIFY(inside(form).MVI()->isChecked() && inside(form).MVO()->isChecked());
        QVERIFY(!inside(form).MVE()->isChecked() && !inside(form).MTreeView()->isChecked());
        QCOMPARE(inside(form).MFCont()->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(inside(form).MFind()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F7));
        QCOMPARE(inside(form).MUndo()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(inside(form).GroupBox1()->title(), QStringLiteral("Список"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d$"))
                    .match(inside(form).RxClock1()->text())
                    .hasMatch());

        // Every tool button: its command, its hint, an icon of its own.
        const QStringList buttons = {"TBOpen",      "TBSave",   "TBPrint",    "TBClip",
                                     "TBTop",       "TBPrior",  "TBNext",     "TBAllDown",
                                     "TBAllDownUn", "TBFind",   "TBContext",  "TBF3",
                                     "TBCSearch",   "TBSelect", "TBUnselect", "TBReverse",
                                     "TBDelete",    "TBSelDel", "TBUnSelDel", "TBExit"};
        // Each button's 16×16 icon image is hashed into a set. A set as large as the button list
        // means no two buttons share an image, barring a hash collision.
        QSet<qint64> icons;
        for (const QString& name : buttons) {
            QToolButton* b = inside(form).toolButton(name);
            QVERIFY2(b, qPrintable(name));
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(name));
            QVERIFY2(!b->icon().isNull(), qPrintable(name));
            const QImage image = b->icon().pixmap(16, 16).toImage();
            icons.insert(qHashBits(image.constBits(), image.sizeInBytes()));
        }
        QCOMPARE(icons.size(), buttons.size());
        QCOMPARE(inside(form).toolButton("TBNext")->toolTip(), QStringLiteral("Следующий уровень"));
        QCOMPARE(inside(form).toolButton("TBAllDown")->toolTip(),
                 QStringLiteral("Показать и отметить все\nкоды ниже по иерерхии"));
        // The hint stays when the command is disabled and enabled again.
        inside(form).MGDown()->setEnabled(false);
        inside(form).MGDown()->setEnabled(true);
        QCOMPARE(inside(form).toolButton("TBNext")->toolTip(), QStringLiteral("Следующий уровень"));
        QCOMPARE(inside(form).MGDown()->text(), QStringLiteral("Перейти на следующий уровень"));
        // The exit button runs the exit command.
        fake->answers = {Platform::Answer::Cancel};
        form.show();
        inside(form).toolButton("TBExit")->click();
        QCOMPARE(fake->questions, QStringList{QStringLiteral("Сохранить текущий список?")});
        QVERIFY(form.isVisible());
    }

    // Each row gives the classifier's stored Options value and the expected panel and mode states.
    // A null value means nothing is stored, and that row expects the same states as "39".
    void optionsDecideThePanels_data() {
        QTest::addColumn<QString>("options"); // empty: no value stored
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("hierarchy");
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("descriptions");
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("report");
        QTest::newRow("missing") << QString() << true << true << true << false << false << true
                                 << false;
        QTest::newRow("0") << "0" << false << false << false << false << false << false << false;
        QTest::newRow("39") << "39" << true << true << true << false << false << true << false;
        QTest::newRow("all") << "255" << true << true << true << true << true << true << true;
        QTest::newRow("panels off, report on")
            << "65" << true << false << false << false << false << false << true;
    }
    void optionsDecideThePanels() {
        QFETCH(QString, options);
        QFETCH(bool, quick);
        QFETCH(bool, hierarchy);
        QFETCH(bool, names);
        QFETCH(bool, descriptions);
        QFETCH(bool, tree);
        QFETCH(bool, undo);
        QFETCH(bool, report);
        // The value is written only when the row has one, so the "missing" row reads settings
        // without an Options key.
        if (!options.isNull()) {
            SettingsStore s = inst->settings();
            s.setClassifierValue(QStringLiteral("OKVED"), QStringLiteral("Options"), options);
            QVERIFY(s.save());
        }
        TZanForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(inside(form).session().NamesQuickMode, quick);
        // Quick mode turns the RichEdit1 vertical scroll bar off; otherwise it is always on.
        QCOMPARE(inside(form).RichEdit1()->verticalScrollBarPolicy(),
                 quick ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        QCOMPARE(!inside(form).StringGrid1()->isHidden(), hierarchy);
        QCOMPARE(inside(form).MVI()->isChecked(), hierarchy);
        QCOMPARE(!inside(form).GroupBox2()->isHidden(), names);
        QCOMPARE(inside(form).MVO()->isChecked(), names);
        QCOMPARE(!inside(form).StringGrid2()->isHidden(), descriptions);
        QCOMPARE(inside(form).MVE()->isChecked(), descriptions);
        QCOMPARE(!inside(form).GBTree()->isHidden(), tree);
        QCOMPARE(inside(form).MTreeView()->isChecked(), tree);
        QCOMPARE(inside(form).work().UndoEnabled, undo);
        QCOMPARE(inside(form).session().ReportAllCodes, report);
        // Options are applied once, not on every activation.
        inside(form).MVI()->trigger();
        QCOMPARE(!inside(form).StringGrid1()->isHidden(), !hierarchy);
        QCOMPARE(inside(form).MVI()->isChecked(), !hierarchy);
    }

    // ZEDO, at index 1, is imported and becomes the classifier opened first. It has no description
    // command and its deepest level is 2. Once ZEDO is removed from the settings, OKVED opens
    // again and shows the description command with its own text.
    void descriptionCommandFollowsTheClassifier() {
        inst->importClassifier(QStringLiteral("ZEDO"), QStringLiteral("ZEDO.csv"));
        {
            TZanForm form; // ZEDO (1) is now the first installed
            QCOMPARE(inside(form).session().ClassifierTable, QStringLiteral("ZEDO"));
            QVERIFY(!inside(form).MVE()->isVisible());
            QCOMPARE(inside(form).work().DeepestLevel, 2);
        }
        SettingsStore s = inst->settings();
        s.removeClassifier(QStringLiteral("ZEDO"));
        QVERIFY(s.save());
        TZanForm form;
        QCOMPARE(inside(form).session().ClassifierTable, QStringLiteral("OKVED"));
        QVERIFY(inside(form).MVE()->isVisible());
        QCOMPARE(inside(form).MVE()->text(), QStringLiteral("Описание группировки. Исключения"));
    }

    // The font fake returns from the dialog reaches the list grid, both string grids, RichEdit1
    // and the first three text views. The fourth text view keeps its whole font, and the fifth
    // keeps only its point size.
    void fontReachesGridsNamesAndThreeTextWindows() {
        TZanForm form;
        const QFont before = inside(form).TextViews()[3]->Memo1->font();
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(15);
        fake->nextFont = chosen;
        inside(form).MFont()->trigger();
        QCOMPARE(fake->fontDialogs, 1);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 inside(form).RxDBGrid1(), inside(form).StringGrid1(), inside(form).StringGrid2(),
                 inside(form).RichEdit1(), inside(form).TextViews()[0]->Memo1,
                 inside(form).TextViews()[1]->Memo1, inside(form).TextViews()[2]->Memo1})
            QCOMPARE(w->font().pointSize(), 15);
        QCOMPARE(inside(form).TextViews()[3]->Memo1->font(), before);
        QCOMPARE(inside(form).TextViews()[4]->Memo1->font().pointSize(), before.pointSize());
        // Cancelled: nothing changes.
        fake->nextFont.reset();
        inside(form).MFont()->trigger();
        QCOMPARE(inside(form).RxDBGrid1()->font().pointSize(), 15);
    }

    // Without help pages, the keyboard help shows a "not found" message and the documentation
    // command says it is not installed. With index.html and topic-1.html under the data folder's
    // help directory, the keyboard help opens topic-1 and the contents command opens index.
    void helpCommandsOpenTheirPages() {
        TZanForm form;
        // No pages installed: said so, nothing opens.
        inside(form).MKeyboard()->trigger();
        QCOMPARE(fake->messages.size(), 1);
        QVERIFY(fake->messages[0].startsWith(QStringLiteral("Файл справки не найден")));
        inside(form).MDoc()->trigger();
        QCOMPARE(fake->messages.last(),
                 QStringLiteral("Документация классификатора не установлена"));

        const QString help = inst->dataDir() + QStringLiteral("/help");
        for (const char* page : {"index.html", "topic-1.html"}) {
            QFile f(help + u'/' + QString::fromLatin1(page));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body>page</body></html>");
        }
        inside(form).MKeyboard()->trigger();
        QVERIFY(inside(form).HelpWindow() && inside(form).HelpWindow()->isVisible());
        QVERIFY(inside(form).HelpWindow()->Browser->source().toLocalFile().endsWith(
            QStringLiteral("/topic-1.html")));
        inside(form).MContent()->trigger();
        QVERIFY(inside(form).HelpWindow()->Browser->source().toLocalFile().endsWith(
            QStringLiteral("/index.html")));

        // The classifier's documentation is read from the settings each time.
        const QString doc = inst->root() + QStringLiteral("/okved.html");
        QFile d(doc);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("<html><body>ОКВЭД</body></html>");
        d.close();
        SettingsStore s = inst->settings();
        // The Help path is saved while the form is open, and the next documentation command opens
        // that file without a new message, so the path is read when the command runs.
        s.setClassifierValue(QStringLiteral("OKVED"), QStringLiteral("Help"), doc);
        QVERIFY(s.save());
        inside(form).MDoc()->trigger();
        QCOMPARE(inside(form).HelpWindow()->Browser->source().toLocalFile(), doc);
        QCOMPARE(fake->messages.size(), 2);
    }
};

// The application object is created first and lives through qExec, which runs every slot of the
// test object with the same arguments.
int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    MainWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "MainWindowTest.moc"
