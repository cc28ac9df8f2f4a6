// The list grid driven by keys and mouse, offscreen.
#include "browse/LevelChain.h"
#include "browse/ui/TextViewForm.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "details/NamesPanelModel.h"
#include "search/ui/SearchCode.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"
#include "worklist/WorkingListModel.h"
#include "worklist/ui/MarkDelegate.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace zedo;

// Each test function below runs on a window of its own, because QTest calls init before it and
// cleanup after it. The helpers at the end read the working list from RxDBGrid1 and the level
// chain from StringGrid1.
class WorkingListWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    // The window is opened on the single OKVED table and waits until it is active, so that the key
    // clicks reach it. Focus then goes to the working list, which most tests type into.
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")}});
        showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        grid()->setFocus();
    }
    // Called after every test, so no window, list or mark carries over into the next one.
    void cleanup() { finishWindow(true); }

    // The top level holds A and C. Return on A opens 01 and 02, and StringGrid1 row i, column 1,
    // shows the code chosen at level i. Backspace climbs back one level and makes the parent code
    // current again. One more Backspace at the top level only reports and beeps.
    void enterAndBackspaceWalkTheLevels() {
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(codes(), QStringList({"01", "02"}));
        QCOMPARE(inside(form).statusText(0), QStringLiteral("Кодов: 2"));
        QCOMPARE(cell(0, 1), QStringLiteral("A"));
        QCOMPARE(cell(1, 1), QStringLiteral("01"));
        QVERIFY(inside(form).MGUp()->isEnabled() && inside(form).MGDown()->isEnabled());
        // Down reaches 02 and Return opens its children. The next Down makes 02.20 current.
        QTest::keyClick(grid(), Qt::Key_Down);
        QTest::keyClick(grid(), Qt::Key_Return); // 02 -> 02.1, 02.20
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02.20"));
        // Level 3 is skipped on this branch: its row is empty, level name included.
        QCOMPARE(cell(3, 1), QStringLiteral("02.20"));
        // Row 2 of StringGrid1 has no item at all, so cell() returns the empty string there.
        QCOMPARE(cell(2, 0), QString());
        QCOMPARE(cell(1, 1), QStringLiteral("02"));
        QCOMPARE(cell(0, 1), QStringLiteral("A"));
        QVERIFY(!inside(form).MGDown()->isEnabled()); // the deepest level
        QTest::keyClick(grid(), Qt::Key_Backspace);
        QCOMPARE(codes(), QStringList({"01", "02"}));
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02"));
        QTest::keyClick(grid(), Qt::Key_Backspace);
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QVERIFY(!inside(form).MGUp()->isEnabled());
        QTest::keyClick(grid(), Qt::Key_Backspace);
        // The fake platform records each message and beep instead of showing them.
        QCOMPARE(fake->messages, QStringList{QStringLiteral("Выше уровней нет")});
        QCOMPARE(fake->beeps, 1);
    }

    // Insert marks the current row and then steps down. Keypad * inverts the marks, so {01}
    // becomes {02]. Keypad + marks every row and keypad - clears them all, as the counts in status
    // panel 1 show.
    void keysAndClicksMark() {
        QTest::keyClick(grid(), Qt::Key_Return); // 01, 02
        QTest::keyClick(grid(), Qt::Key_Insert); // marks 01, moves to 02
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02"));
        QTest::keyClick(grid(), Qt::Key_Asterisk, Qt::KeypadModifier); // invert
        QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('02')"));
        QTest::keyClick(grid(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 2"));
        QTest::keyClick(grid(), Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 0"));

        // Ctrl+left click toggles; a plain left click changes no mark.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
        QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('01')"));
        // The plain click only moves the current row to 02, as the next two checks show.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rowCentre(1));
        QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('01')"));
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02"));
        // The mark is also exposed through the model's MarkRole, which is what the delegate reads
        // to draw it.
        QVERIFY(grid()->model()->index(0, 0).data(WorkingListModel::MarkRole).toBool());
        QVERIFY(qobject_cast<MarkDelegate*>(grid()->itemDelegate())); // draws the marks
        // Shift+right click twice: a range.
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, Qt::ShiftModifier, rowCentre(0));
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, Qt::ShiftModifier, rowCentre(1));
        QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('02')"));
        // A plain right click goes up, keeping the mark of 02 in the new list.
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, {}, rowCentre(0));
        QCOMPARE(codes(), QStringList({"02", "A", "C"}));
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
    }

    // The current row is not a mark: each of the four states of a row (marked or not,
    // current or not) looks different from the other three, with the focus in the grid
    // and without; the row number of the current row carries a pointer.
    void currentRowIsDrawnApartFromMarks() {
        QTest::keyClick(grid(), Qt::Key_Return); // 01, 02
        // The same checks run twice: once with the grid focused and once with the focus elsewhere.
        for (const bool focused : {true, false}) {
            const QString where =
                focused ? QStringLiteral("focused") : QStringLiteral("not focused");
            QImage looks[2][2]; // [marked][current], of row 1
            QImage numbers[2];  // [current], of row 1
            for (const bool marked : {false, true}) {
                // Row 1 (02) is Ctrl+clicked only when its mark differs from the state wanted,
                // because Ctrl+click toggles the mark.
                if (inside(form).work().MarkedCodes().contains(QStringLiteral("02")) != marked)
                    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      rowCentre(1));
                for (const bool current : {false, true}) {
                    // A plain click sets the current row without touching the marks. Row 1 is
                    // current when current is true, otherwise row 0.
                    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                                      rowCentre(current ? 1 : 0));
                    QCOMPARE(inside(form).work().currentCode(),
                             current ? QStringLiteral("02") : QStringLiteral("01"));
                    // The click has just focused the grid, so the focus is moved away after it for
                    // the unfocused round.
                    if (!focused)
                        inside(form).RichEdit1()->setFocus();
                    QCOMPARE(grid()->hasFocus(), focused);
                    looks[marked][current] = rowImage(1);
                    numbers[current] = numberImage(1);
                }
            }
            // The four images are laid out in the order marked*2+current. The loops then compare
            // all six pairs, and a failure names the two states.
            const QImage all[] = {looks[0][0], looks[0][1], looks[1][0], looks[1][1]};
            for (int a = 0; a < 4; ++a) {
                for (int b = a + 1; b < 4; ++b)
                    QVERIFY2(all[a] != all[b],
                             qPrintable(
                                 QStringLiteral("%1: states %2 and %3").arg(where).arg(a).arg(b)));
            }
            QVERIFY2(numbers[0] != numbers[1], qPrintable(where));
            // The inner loops end with 02 marked. Focus comes back first, so the next round starts
            // from a focused grid, and then 02 is unmarked.
            grid()->setFocus();
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              rowCentre(1)); // unmarked again for the next round
        }
    }

    // With 01 marked, jumping to the top level clears the marks. A single Ctrl+Z brings back the
    // 01/02 list with its mark and then disables Undo, so exactly one step was recorded.
    void topLevelAndUndo() {
        QTest::keyClick(grid(), Qt::Key_Return);
        QTest::keyClick(grid(), Qt::Key_Insert);
        // Only a key release is sent, and the level change still happens.
        QTest::keyRelease(grid(), Qt::Key_Up, Qt::ControlModifier); // Ctrl+Up: the top level
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 0"));
        QVERIFY(inside(form).MUndo()->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(codes(), QStringList({"01", "02"}));
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
        QVERIFY(!inside(form).MUndo()->isEnabled());
    }

    // The Yes queued in answers is taken by the question asked on close. That close writes Exit.db
    // into the work folder. A new form, made after the old one is destroyed, rebuilds the list and
    // the mark of 02 from that file.
    void exitWithYesBringsTheListBack() {
        QTest::keyClick(grid(), Qt::Key_Return);
        QTest::keyClick(grid(), Qt::Key_Down);
        QTest::keyClick(grid(), Qt::Key_Insert);
        fake->answers = {Platform::Answer::Yes};
        QVERIFY(form->close());
        form.reset();
        QVERIFY(QFile::exists(inst->workFolder() + QStringLiteral("Exit.db")));
        form = std::make_unique<TZanForm>();
        QCOMPARE(codes(), QStringList({"01", "02"}));
        QCOMPARE(inside(form).work().MarkedCodes().literal(), QStringLiteral("('02')"));
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
    }

    // Row 1 of StringGrid1 is the level of 01, and column 2 holds its name. Clicking the name
    // opens text view 0, titled with the code. Closing that view clears TextWindowOpened[0], which
    // lets the later click on the code column prove that nothing opens.
    void aNameOpensItsTextWindow() {
        QTest::keyClick(grid(), Qt::Key_Return);
        QTableWidget* g = inside(form).StringGrid1();
        const QRect r = g->visualRect(g->model()->index(1, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(inside(form).TextWindowOpened()[0]);
        QVERIFY(inside(form).TextViews()[0]->isVisible());
        QCOMPARE(inside(form).TextViews()[0]->windowTitle(), QStringLiteral("Класс  01"));
        // A click on a level name or a code does nothing.
        inside(form).TextViews()[0]->close();
        QVERIFY(!inside(form).TextWindowOpened()[0]);
        const QRect code = g->visualRect(g->model()->index(0, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, code.center());
        QVERIFY(!inside(form).TextWindowOpened()[0]);
    }

    // In quick mode the first line of the names panel follows the current code. Refilling in full
    // mode gives 4 rows for the two listed codes and leaves 01 as the current code.
    void namesPanelFollowsTheList() {
        QCOMPARE(inside(form).NamesPanel()->line(0), QStringLiteral("  •  A"));
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(inside(form).NamesPanel()->line(0), QStringLiteral("  •  01"));
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(inside(form).NamesPanel()->line(0),
                 QStringLiteral("  •  02")); // quick mode starts at the current code
        inside(form).SetNamesQuickMode(false);
        inside(form).FillNamesPanel();
        QCOMPARE(inside(form).NamesPanel()->rowCount(), 4);
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("01"));
    }

    // Delete removes the current code, and the full-mode names panel and the code count follow.
    // Deleting the last remaining code is refused with a message, and Ctrl+Z restores both codes.
    void deleteKeysRemoveCodes() {
        QTest::keyClick(grid(), Qt::Key_Return); // 01, 02
        inside(form).SetNamesQuickMode(false);
        inside(form).FillNamesPanel();
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(codes(), QStringList{"02"});
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02"));
        QCOMPARE(inside(form).NamesPanel()->text(),
                 QStringLiteral("  •  02\n   Лесоводство и лесозаготовки\n"));
        QCOMPARE(inside(form).statusText(0), QStringLiteral("Кодов: 1"));
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(fake->messages, QStringList{QStringLiteral("Все коды из списка удалить нельзя")});
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(codes(), QStringList({"01", "02"}));
        // Del while another widget has the focus does nothing.
        inside(form).StringGrid1()->setFocusPolicy(Qt::StrongFocus);
        inside(form).StringGrid1()->setFocus();
        QTest::keyClick(inside(form).StringGrid1(), Qt::Key_Delete);
        QCOMPARE(codes(), QStringList({"01", "02"}));
        // Ctrl+Del and Alt+Del from the grid.
        grid()->setFocus();
        // Insert marks 01 and makes 02 current. With that state, Alt+Del leaves only 01, and after
        // an undo Ctrl+Del leaves only 02.
        QTest::keyClick(grid(), Qt::Key_Insert);
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::AltModifier);
        QCOMPARE(codes(), QStringList{"01"});
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(codes(), QStringList{"02"});
    }

    void searchesFromTheGrid() {
        // The dialog is answered with a typed text.
        QString typed;
        // The lambda captures typed by reference, so each later assignment changes the answer
        // given to the next search dialog.
        fake->onDialog = [&typed](QDialog* d) {
            auto* search = qobject_cast<TSearch*>(d);
            search->Edit1->setText(typed);
            return int(QDialog::Accepted);
        };
        typed = QStringLiteral("02.20"); // ОКВЭД2 codes carry no blank
        // Alt+F7 is the code search. The code it finds is added to the list and becomes current,
        // and level chain row 3 shows it.
        QTest::keyClick(grid(), Qt::Key_F7, Qt::AltModifier);
        QCOMPARE(fake->dialogs, QStringList{QStringLiteral("Поиск кода")});
        QCOMPARE(codes(), QStringList({"02.20", "A", "C"}));
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02.20"));
        QCOMPARE(inside(form).levelChain().rows()[3].code, QStringLiteral("02.20"));
        QVERIFY(fake->messages.isEmpty());

        // Ctrl+F8 searches names. Each F3 moves to the next match, and a match that is not yet in
        // the list is added to it. After Escape, F3 reports that nothing was found.
        typed = QStringLiteral("лес"); // Ctrl+F8: names everywhere
        QTest::keyClick(grid(), Qt::Key_F8, Qt::ControlModifier);
        QCOMPARE(inside(form).work().currentCode(),
                 QStringLiteral("02.20")); // ЛЕСОМАТЕРИАЛЫ, in the list
        QTest::keyClick(grid(), Qt::Key_F3);
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("A")); // ...ЛЕСНОЕ ХОЗЯЙСТВО
        QTest::keyClick(grid(), Qt::Key_F3); // not listed yet: added from the classifier
        QCOMPARE(codes(), QStringList({"02", "02.20", "A", "C"}));
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("02"));
        QTest::keyClick(grid(), Qt::Key_Escape);
        QTest::keyClick(grid(), Qt::Key_F3);
        QCOMPARE(fake->messages, QStringList{QStringLiteral("Код не найден")});
        // One undo takes back what the search added.
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(codes(), QStringList({"02.20", "A", "C"}));
    }

private:
    // The working list itself: column 0 of each row holds the code.
    QTableView* grid() const { return inside(form).RxDBGrid1(); }
    QStringList codes() const {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, 0).data().toString();
        return out;
    }
    // A StringGrid1 cell that has no item reads as an empty string, so skipped levels compare
    // equal to QString().
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = inside(form).StringGrid1()->item(row, column);
        return item ? item->text() : QString();
    }
    // The row's cell and its row number as the grid draws them now.
    QImage rowImage(int row) const {
        return grid()
            ->viewport()
            ->grab(grid()->visualRect(grid()->model()->index(row, 0)))
            .toImage();
    }
    // The part of the vertical header that holds the row's number, taken in the header viewport's
    // own coordinates.
    QImage numberImage(int row) const {
        const QHeaderView* numbers = grid()->verticalHeader();
        return numbers->viewport()
            ->grab(QRect(0, numbers->sectionViewportPosition(row), numbers->viewport()->width(),
                         numbers->sectionSize(row)))
            .toImage();
    }
    // The click point in grid viewport coordinates, at the centre of the row's column 0 cell.
    QPoint rowCentre(int row) const {
        return grid()->visualRect(grid()->model()->index(row, 0)).center();
    }
};

int main(int argc, char** argv) {
    // The application object exists before the test object, so the test's windows have an
    // application to live in.
    ZedoApplication app(argc, argv);
    WorkingListWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "WorkingListWindowTest.moc"
