// The context search dialog opened from the main window, offscreen.
#include "catalogue/CatalogueStore.h"
#include "catalogue/ui/Commentary.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "search/FoundCodesModel.h"
#include "search/ui/ZanFindContext.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"
#include "worklist/WorkingListModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace zedo;

namespace {

// Message expected when an intersection leaves no codes. The CR LF is part of the message text.
const QString EmptyResult =
    QStringLiteral("Результирующий список пуст.\r\nБудет восстановлен текущий");

} // namespace

// Each test opens the main window on `context/OKVED.csv`, whose top list shows A and C, and drives
// the context search dialog through the fake platform's dialog hook.
class ContextSearchWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("context/OKVED.csv")}});
        showMainWindow();
        // The window must be active before key clicks are sent to its widgets. The search dialog
        // already exists at this point, created with the main window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(inside(form).ContextFinding());
    }
    void cleanup() { finishWindow(true); }

    // Pressing Return in the search field runs the search, here finding 02, 02.1, 02.2 and A.
    // Replace puts exactly those codes in the list with no marks, and undo restores A and C.
    void replaceGivesExactlyTheFoundCodesAndUndoBringsTheListBack() {
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QVERIFY(!inside(form).MUndo()->isEnabled());
        QStringList found;
        QString count;
        bool execEnabled = false;
        // Values are read inside the callback while the dialog is shown, and checked after it
        // returns.
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            type(d, QStringLiteral("лес"));
            QTest::keyClick(d->ContextString, Qt::Key_Return);
            found = d->foundModel()->codes();
            count = d->Label2->text();
            execEnabled = d->MFExec->menuAction()->isEnabled();
            d->MFRepl->trigger();
        });
        // `fake->dialogs` records the title of each dialog opened through the fake.
        QCOMPARE(fake->dialogs, QStringList{QStringLiteral("Контекстный поиск")});
        QCOMPARE(found, QStringList({"02", "02.1", "02.2", "A"}));
        QCOMPARE(count, QStringLiteral("4"));
        QVERIFY(execEnabled);
        QVERIFY(!dialog()->isVisible()); // a non-empty result closes it
        QCOMPARE(codes(), found);
        QVERIFY(inside(form).work().MarkedCodes().isEmpty());
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 0"));
        QVERIFY(fake->messages.isEmpty());

        QVERIFY(inside(form).MUndo()->isEnabled());
        inside(form).MUndo()->trigger();
        QCOMPARE(codes(), QStringList({"A", "C"}));
    }

    // With C marked, "50%" finds only 20.1, which the list does not contain. The intersection is
    // empty, so the message shows and the dialog stays open with count 0 and execute disabled,
    // while the list and its mark stay.
    void anEmptyIntersectionKeepsTheListAndTheDialog() {
        markRow(1); // C
        bool stillOpen = false;
        QString count;
        bool execEnabled = true;
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            type(d, QStringLiteral("50%"));
            d->BSearch->click();
            QCOMPARE(d->foundModel()->codes(), QStringList{"20.1"});
            d->MFCross->trigger();
            stillOpen = d->isVisible();
            count = d->Label2->text();
            execEnabled = d->MFExec->menuAction()->isEnabled();
            d->MFExit->trigger();
        });
        QCOMPARE(fake->messages, QStringList{EmptyResult});
        QVERIFY(stillOpen);
        QCOMPARE(count, QStringLiteral("0"));
        QVERIFY(!execEnabled);
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QCOMPARE(inside(form).work().MarkedCodes().codes(), QStringList{"C"});
    }

    // Return on the grid descends twice, from A to 02 and then to 02's children. Searching within
    // the list with 02.1 marked finds only 02.2. Adding a code the list already holds leaves the
    // list and its mark unchanged.
    void searchInTheFoundSkipsMarkedCodes() {
        QTest::keyClick(inside(form).RxDBGrid1(), Qt::Key_Return); // A: down to 02
        QTest::keyClick(inside(form).RxDBGrid1(), Qt::Key_Return); // 02: its children
        QCOMPARE(codes(), QStringList({"02.1", "02.2", "02.3"}));
        markRow(0);
        QStringList found;
        whileOpen(inside(form).MSearchC(), [&](TContextFinding* d) {
            type(d, QStringLiteral("лес"));
            d->BSearch->click();
            found = d->foundModel()->codes();
            d->MFAdd->trigger();
        });
        QCOMPARE(fake->dialogs, QStringList{QStringLiteral("Поиск в найденном")});
        QCOMPARE(found, QStringList{"02.2"}); // 02.1 matches, but is marked
        QCOMPARE(codes(), QStringList({"02.1", "02.2", "02.3"}));
        QCOMPARE(inside(form).work().MarkedCodes().codes(), QStringList{"02.1"});
    }

    // The button needs three characters once spaces are trimmed: "  ab  " keeps it off, and
    // Backspace from "abc" turns it off again.
    void theSearchButtonNeedsThreeCharacters() {
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            QLineEdit* edit = d->ContextString;
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("ab"));
            QVERIFY(!d->BSearch->isEnabled());
            QTest::keyClick(edit, Qt::Key_Return); // does nothing while the button is off
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("  ab  "));
            QVERIFY(!d->BSearch->isEnabled());
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("abc"));
            QVERIFY(d->BSearch->isEnabled());
            QTest::keyClick(edit, Qt::Key_Backspace);
            QVERIFY(!d->BSearch->isEnabled());
            d->MFExit->trigger();
        });
        QVERIFY(fake->messages.isEmpty());
        // Opening and leaving the dialog is no change of the list to undo.
        QVERIFY(!inside(form).MUndo()->isEnabled());
        QCOMPARE(codes(), QStringList({"A", "C"}));
    }

    // The last checked region cannot be unchecked. Group and Excl can both be on, and reopening
    // resets the regions to Group alone while the chosen method, MFPer, stays.
    void oneRegionAlwaysStaysCheckedAndEachShowingResetsThem() {
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            QCOMPARE(checked(d), QStringList{"MSRGroup"});
            QCOMPARE(d->MSRDescription->text(), QStringLiteral("Описание группировки"));
            QVERIFY(d->MSRDescription->isVisible() && d->MSRExcl->isVisible());
            QVERIFY(!d->MSRIncl->isVisible() && !d->MSRPost->isVisible());
            d->MSRGroup->trigger();
            QCOMPARE(checked(d), QStringList{"MSRGroup"});
            d->MSRExcl->trigger();
            QCOMPARE(checked(d), QStringList({"MSRGroup", "MSRExcl"}));
            d->MSRGroup->trigger();
            QCOMPARE(checked(d), QStringList{"MSRExcl"});
            d->MSRExcl->trigger();
            QCOMPARE(checked(d), QStringList{"MSRExcl"});
            d->MFPer->trigger();
            d->MFExit->trigger();
        });
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            QCOMPARE(checked(d), QStringList{"MSRGroup"});
            QVERIFY(d->MFPer->isChecked() && !d->MFOb->isChecked()); // the method is kept
            d->MFExit->trigger();
        });
    }

    // A search that finds nothing leaves nothing to execute; "Заменить" reached all
    // the same refuses, and the list survives even without undo.
    void aSecondSearchFindingNothingOffersNoCommandAndKeepsTheList() {
        markRow(1); // C
        // With undo off, the kept list cannot come from an undo.
        inside(form).SetUndoEnabled(false);
        bool stillOpen = false;
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            type(d, QStringLiteral("удобрения"));
            d->BSearch->click();
            QCOMPARE(d->foundModel()->codes(), QStringList({"20.1", "20.2"}));
            // The first search found codes, so execute was enabled. The second finding nothing
            // must turn it off again.
            QVERIFY(d->MFExec->menuAction()->isEnabled());
            type(d, QStringLiteral("нет такого"));
            d->BSearch->click();
            QCOMPARE(d->Label2->text(), QStringLiteral("0"));
            QVERIFY(!d->MFExec->menuAction()->isEnabled());
            d->MFRepl->trigger();
            stillOpen = d->isVisible();
            d->MFExit->trigger();
        });
        QCOMPARE(fake->messages,
                 QStringList({QStringLiteral("Нет кодов, соответствующих заданным условиям поиска"),
                              QStringLiteral("Нет найденных кодов для замены")}));
        QVERIFY(stillOpen);
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QCOMPARE(inside(form).work().MarkedCodes().codes(), QStringList{"C"});
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
    }

    // With no queued file name, the fake's save prompt gives nothing. The dialog still closes, the
    // found list is emptied to 0 and execute is disabled, while the working list stays.
    void writingToDiskClosesTheDialogEvenWhenTheSaveIsCancelled() {
        bool execEnabled = true;
        int count = -1;
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            type(d, QStringLiteral("краски"));
            d->BSearch->click();
            d->MFSave->trigger(); // no file name is given: the save is cancelled
            execEnabled = d->MFExec->menuAction()->isEnabled();
            count = d->foundModel()->count();
        });
        QVERIFY(!dialog()->isVisible());
        QVERIFY(!execEnabled);
        QCOMPARE(count, 0);
        QCOMPARE(codes(), QStringList({"A", "C"}));
    }

    // The codes are built with a two-digit padded prefix and unpadded suffix, so i = 1234 gives
    // "12.34" and i = 5 gives "00.5". Together with the wide code there are 100001 codes over
    // `FoundCodesModel::Columns` columns, and 20001 rows means five columns, since 100001 / 5
    // rounded up is 20001.
    void aHundredThousandCodesShowUncut() {
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            QStringList many;
            for (int i = 0; i < 100000; ++i)
                many << QStringLiteral("%1.%2").arg(i / 100, 2, 10, QChar(u'0')).arg(i % 100);
            const QString widest = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
            many << widest;
            d->foundModel()->setCodes(many);
            QCOMPARE(d->DList->model()->rowCount(), 20001);
            const QFontMetrics fm = d->DList->fontMetrics();
            for (int c = 0; c < FoundCodesModel::Columns; ++c)
                QVERIFY(d->DList->columnWidth(c) > fm.horizontalAdvance(widest));
            // All five columns fit beside the scroll bar.
            QVERIFY(d->DList->horizontalHeader()->length() <= d->DList->viewport()->width());
            // The last row, with the last code in its first cell, scrolls into view.
            d->DList->scrollToBottom();
            // A valid index at the viewport's top-left after scrolling to the bottom means rows,
            // not blank space, fill the view there.
            QCOMPARE(d->DList->indexAt(d->DList->viewport()->rect().topLeft()).isValid(), true);
            d->MFExit->trigger();
        });
    }

    // "Записать на диск" saves the found codes, all unmarked, as a list file with its
    // catalogue entry, and leaves the working list as it was.
    void writingToDiskSavesTheFoundCodesWithTheirEntry() {
        // With C marked, the save writes all four found codes unmarked. The comment typed into the
        // second dialog becomes the catalogue entry's comment, and CodeNum 4 and SelCodeNum 0
        // follow from that list.
        markRow(1); // C
        const QString file = inst->root() + QStringLiteral("/найдено.lst");
        fake->fileNames = {file};
        QStringList found;
        // One hook serves both dialogs: the search dialog first, then the comment dialog that the
        // save opens.
        fake->onDialog = [&](QDialog* d) {
            if (auto* comment = qobject_cast<TComment*>(d)) {
                comment->Edit1->setText(QStringLiteral("лесное"));
                comment->Button1->click();
                return comment->result();
            }
            auto* f = qobject_cast<TContextFinding*>(d);
            f->show();
            type(f, QStringLiteral("лес"));
            f->BSearch->click();
            found = f->foundModel()->codes();
            f->MFSave->trigger();
            const int result = f->result();
            f->hide();
            return result;
        };
        inside(form).MSearch()->trigger();
        fake->onDialog = nullptr;
        QCOMPARE(found, QStringList({"02", "02.1", "02.2", "A"}));
        QCOMPARE(fake->dialogs, QStringList({"Контекстный поиск", "Комментарий"}));
        // Only ASCII parts of the file are checked, so reading it as Latin-1 is enough for the
        // match.
        const QString text = QString::fromLatin1(readFile(file));
        QVERIFY2(text.contains(QStringLiteral("Unselect=('02','02.1','02.2','A')\r\n")) &&
                     text.contains(QStringLiteral("Select=\r\n")),
                 qPrintable(text));
        const auto entry =
            inside(form).catalogue().SelectEntry(QStringLiteral("OKVED"), inst->root(),
                                                 QStringLiteral("найдено"), QStringLiteral("lst"));
        QVERIFY(entry.has_value());
        QCOMPARE(entry->Comment, QStringLiteral("лесное"));
        QCOMPARE(entry->CodeNum, 4);
        QCOMPARE(entry->SelCodeNum, 0);
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(codes(), QStringList({"A", "C"}));
        QCOMPARE(inside(form).work().MarkedCodes().codes(), QStringList{"C"});
    }

    // "Исключить" drops the found codes from the list, which keeps its other codes
    // with their marks, and closes the dialog.
    void excludingDropsTheFoundCodes() {
        // Excluding the four codes found for "лес" leaves only C, and its mark survives.
        markRow(1); // C
        whileOpen(inside(form).MSearch(), [&](TContextFinding* d) {
            type(d, QStringLiteral("лес"));
            d->BSearch->click();
            d->MFExcl->trigger();
        });
        QVERIFY(!dialog()->isVisible());
        QVERIFY(fake->messages.isEmpty());
        QCOMPARE(codes(), QStringList{"C"});
        QCOMPARE(inside(form).work().MarkedCodes().codes(), QStringList{"C"});
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
    }

private:
    // The main window keeps one search dialog, so its visibility can still be checked after
    // `whileOpen` returns.
    TContextFinding* dialog() const { return inside(form).ContextFinding(); }
    // Opens the dialog by the main window's command and runs `work` while it is shown.
    template <class Work> void whileOpen(QAction* command, Work work) {
        // The fake calls this in place of running the dialog modally. Showing it makes visibility
        // and widget checks behave as when it is open, and the returned result is whatever the
        // dialog's commands set.
        fake->onDialog = [&](QDialog* d) {
            auto* f = qobject_cast<TContextFinding*>(d);
            f->show();
            work(f);
            const int result = f->result();
            f->hide();
            return result;
        };
        // The trigger runs the hook before returning, so the captured `work` is still alive.
        // Resetting the hook afterwards keeps later dialogs from calling a lambda whose captures
        // are gone.
        command->trigger();
        fake->onDialog = nullptr;
    }
    // Types the text into a cleared ContextString, Cyrillic included.
    static void type(TContextFinding* d, const QString& text) {
        // Each character is sent as a key event with no key code but carrying the character as
        // text, so the line edit inserts letters that `keyClicks` could not map to keys.
        d->ContextString->clear();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, d->ContextString, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    // Returns the names of the checked regions in a fixed order: Group, Description, Excl, Incl,
    // Post.
    static QStringList checked(TContextFinding* d) {
        QStringList out;
        for (QAction* a : {d->MSRGroup, d->MSRDescription, d->MSRExcl, d->MSRIncl, d->MSRPost}) {
            if (a->isChecked())
                out << a->objectName();
        }
        return out;
    }
    void markRow(int row) {
        // The grid has focus while the mark toggles. `setRecNo` counts from 1, hence `row + 1`.
        inside(form).RxDBGrid1()->setFocus();
        inside(form).work().list().setRecNo(row + 1);
        inside(form).work().ToggleMark(false);
    }
    // Reads the first column of every grid row, in shown order.
    QStringList codes() const {
        QStringList out;
        QAbstractItemModel* m = inside(form).RxDBGrid1()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
};

int main(int argc, char** argv) {
    // The application is created first because the dialogs and the main window need it.
    ZedoApplication app(argc, argv);
    ContextSearchWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ContextSearchWindowTest.moc"
