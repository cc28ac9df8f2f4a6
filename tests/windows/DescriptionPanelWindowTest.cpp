// The description panel, its view command and the additional units on small
// classifiers with related tables, offscreen.
#include "browse/ui/TextViewForm.h"
#include "core/ClassifierInfo.h"
#include "core/ui/ZanMain.h"
#include "support/MainWindowProbe.h"
#include "support/WindowTest.h"
#include "tools/Installer.h"

#include <QAction>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace zedo;

// Each test opens a new window on one classifier through open, after init imported OKVED through
// startWindow, and OK_P and TNVDR through Installer.
class DescriptionPanelWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), fixture("OKVED")}});
        // OK_P and TNVDR are imported through Installer rather than startWindow because each one
        // comes with its auxiliary tables.
        for (const QString& table : {QStringLiteral("OK_P"), QStringLiteral("TNVDR")}) {
            QMap<QString, QString> aux;
            // Every auxiliary table that classifierInfo lists for the classifier is mapped to its
            // own CSV under description/.
            for (const AuxiliaryTable& a : classifierInfo(ClassifierIndexOf(table)).AuxiliaryTables)
                aux.insert(a.Name, testData(fixture(a.Name)));
            SettingsStore settings = inst->settings();
            Installer installer(settings, inst->dataDir());
            // The second argument of QVERIFY2 reports the installer's error text when an import
            // fails.
            QVERIFY2(installer.importClassifier(table, testData(fixture(table)), aux),
                     qPrintable(installer.error()));
        }
    }
    void cleanup() { finishWindow(true); }

    // Unticking hides the panel; ticking shows it filled for the code current now,
    // blanks and line breaks as stored.
    void toggleInOkved() {
        open(QStringLiteral("OKVED"));
        // Unticking first gives a known start state, whatever the stored setting was.
        untick();
        QVERIFY(inside(form).StringGrid2()->isHidden());
        inside(form).MVE()->trigger();
        QVERIFY(inside(form).MVE()->isChecked());
        QVERIFY(!inside(form).StringGrid2()->isHidden());
        // Row 0 of the panel holds the description and row 1 the exclusions. Leading and trailing
        // blanks must survive exactly as stored.
        QCOMPARE(text(0), QStringLiteral("  Эта группировка включает:\n- растениеводство;  "));
        QCOMPARE(text(1), QStringLiteral("Эта группировка не включает:\n- лесное хозяйство "));
        QTest::keyClick(grid(), Qt::Key_Return); // 01, without descriptions
        QCOMPARE(text(0), QString());
        inside(form).MVE()->trigger();
        QVERIFY(!inside(form).MVE()->isChecked());
        QVERIFY(inside(form).StringGrid2()->isHidden());
    }

    // A description window stays open with the panel hidden and follows the current
    // code; the panel, not refilled meanwhile, catches up when shown again.
    void anOpenWindowFollowsTheCodeWithThePanelHidden() {
        open(QStringLiteral("OKVED"));
        untick();
        inside(form).MVE()->trigger();
        QTableWidget* g = inside(form).StringGrid2();
        // Column 1 of row 1 is the exclusions text. Clicking its centre opens the window kept at
        // TextViews()[2].
        const QRect text = g->visualRect(g->model()->index(1, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, text.center());
        QVERIFY(inside(form).TextViews()[2]->isVisible());
        QCOMPARE(inside(form).TextViews()[2]->Memo1->toPlainText(),
                 QStringLiteral("Эта группировка не включает:\n- лесное хозяйство "));
        inside(form).MVE()->trigger();
        QVERIFY(g->isHidden());
        QTest::keyClick(grid(), Qt::Key_Return); // 01, without exclusions
        QCOMPARE(inside(form).TextViews()[2]->Memo1->toPlainText(), QString());
        // The title joins the caption and the current code with three spaces.
        QCOMPARE(inside(form).TextViews()[2]->windowTitle(), QStringLiteral("Исключения   01"));
        inside(form).TextViews()[2]->close();
        QTest::keyClick(grid(), Qt::Key_Backspace); // A again, nothing refilled
        // this-> is needed because the local QRect named text hides the member function.
        QCOMPARE(this->text(1), QString());
        inside(form).MVE()->trigger();
        QCOMPARE(this->text(1),
                 QStringLiteral("Эта группировка не включает:\n- лесное хозяйство "));
    }

    // The panel of ОКПДТР stays, showing the handbook issue while ticked and the
    // related ОКЗ code while unticked; it follows the current code either way.
    void toggleInOkpdtr() {
        open(QStringLiteral("OK_P"));
        untick();
        inside(form).MVE()->trigger();
        QVERIFY(!inside(form).StringGrid2()->isHidden());
        // In OK_P, row 0 is visible only while ticked and row 1 only while unticked, so the panel
        // never hides as a whole.
        QVERIFY(!inside(form).StringGrid2()->isRowHidden(0));
        QVERIFY(inside(form).StringGrid2()->isRowHidden(1));
        QCOMPARE(inside(form).ADOQuery1()->fieldText(QStringLiteral("K_O_D")),
                 QStringLiteral("11176 9 51"));
        QCOMPARE(text(0), QStringLiteral("ЕТКС, выпуск 51"));
        inside(form).MVE()->trigger();
        QVERIFY(!inside(form).MVE()->isChecked());
        QVERIFY(!inside(form).StringGrid2()->isHidden());
        QVERIFY(inside(form).StringGrid2()->isRowHidden(0));
        QVERIFY(!inside(form).StringGrid2()->isRowHidden(1));
        QCOMPARE(text(1), QStringLiteral("5132 - Бармены"));
        QTest::keyClick(grid(), Qt::Key_Down); // 13590 3 04, without an ОКЗ row
        // With no ОКЗ row, both parts on either side of " - " are empty, leaving only the
        // separator.
        QCOMPARE(text(1), QStringLiteral(" - "));
    }

    // What differs by classifier shows in the window: the description command's
    // caption, or no command at all, and the rows of the level and description grids.
    void eachClassifierHasItsOwnCommandAndGridRows() {
        inst->importClassifier(QStringLiteral("ZEDO"), QStringLiteral("ZEDO.csv"));
        inst->importClassifier(QStringLiteral("OKP"), fixture("OKP"));
        // levels is the row count of StringGrid1. descriptions is the row count of StringGrid2,
        // where 0 skips the check.
        struct Case {
            const char* table;
            const char* command; // empty: the command is hidden
            int levels;
            int descriptions;
        };
        const Case cases[] = {
            {"OKVED", "Описание группировки. Исключения", 6, 2},
            {"OKP", "Примечания", 4, 4},
            {"OK_P", "Описание группировки. Исключения", 1, 2},
            {"TNVDR", "Описание группировки. Исключения", 6, 1},
            {"ZEDO", "", 6, 0},
        };
        for (const Case& c : cases) {
            // Destroying the previous window first means each case reads its own ini file and
            // starts with a new form.
            form.reset();
            open(QString::fromLatin1(c.table));
            const QString command = QString::fromUtf8(c.command);
            // The table name is the failure message, showing which case broke.
            QVERIFY2(inside(form).MVE()->isVisible() == !command.isEmpty(), c.table);
            if (!command.isEmpty())
                QCOMPARE(inside(form).MVE()->text(), command);
            QCOMPARE(inside(form).StringGrid1()->rowCount(), c.levels);
            if (c.descriptions > 0)
                QCOMPARE(inside(form).StringGrid2()->rowCount(), c.descriptions);
        }
    }

    // The unit shows in status panel 2 at level 6 only.
    void unitsInTnvdr() {
        open(QStringLiteral("TNVDR"));
        // The first four presses of Return go down levels 2 to 5 with status panel 2 empty. The
        // fifth reaches a level-6 code that has a unit.
        for (int level = 2; level <= 5; ++level) {
            QTest::keyClick(grid(), Qt::Key_Return);
            QCOMPARE(inside(form).statusText(2), QString());
        }
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(inside(form).ADOQuery1()->fieldText(QStringLiteral("K_O_D")),
                 QStringLiteral("2402209001"));
        QCOMPARE(inside(form).statusText(2), QStringLiteral("Доп. ед. изм.: 1000 шт"));
        QTest::keyClick(grid(), Qt::Key_Backspace);
        QCOMPARE(inside(form).statusText(2), QString());
    }

private:
    // Maps a table name to its fixture path, e.g. OK_P gives description/OK_P.csv.
    static QString fixture(const char* name) {
        return QStringLiteral("description/") + QString::fromUtf8(name) + QStringLiteral(".csv");
    }
    static QString fixture(const QString& name) { return fixture(name.toUtf8().constData()); }

    // The ini file is overwritten with only a [Work] section naming the table, so the new window
    // starts on that classifier.
    void open(const QString& table) {
        QFile f(inst->iniFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Work]\r\nBase=" + table.toLatin1() + "\r\n");
        f.close();
        form = std::make_unique<TZanForm>();
        form->resize(800, 600);
        form->show();
        // Waiting for activation lets the key clicks that follow reach the focused grid.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        grid()->setFocus();
    }
    void untick() {
        // The trigger is pulled only when the command is checked, since each trigger flips the
        // state.
        if (inside(form).MVE()->isChecked())
            inside(form).MVE()->trigger();
        QVERIFY(!inside(form).MVE()->isChecked());
    }
    QString text(int row) const {
        // Column 1 of the panel; a row never filled has no item and reads as an empty string.
        const QTableWidgetItem* item = inside(form).StringGrid2()->item(row, 1);
        return item ? item->text() : QString();
    }
    QTableView* grid() const { return inside(form).RxDBGrid1(); }
};

QTEST_MAIN(DescriptionPanelWindowTest)
#include "DescriptionPanelWindowTest.moc"
