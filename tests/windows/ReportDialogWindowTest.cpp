// The report settings dialog opened from the main window, offscreen.
#include "core/ClassifierInfo.h"
#include "core/Query.h"
#include "core/ResultSet.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/ZanReport.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"
#include "worklist/CodeSet.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <algorithm>

using namespace zedo;

namespace {

// Column captions as the dialog lists them. Code and Name are offered for every classifier,
// Description and Exclusions appear for OKVED, and EmptyReport is the text expected from the
// message box when a report has no rows.
const QString Code = QStringLiteral("Код");
const QString Name = QStringLiteral("Наименование группировки");
const QString Description = QStringLiteral("Описание группировки");
const QString Exclusions = QStringLiteral("Исключения");
const QString EmptyReport = QStringLiteral("Отчет пустой... Проверьте Ваши установки.");

// Returns the item texts in row order, so one QCOMPARE checks both the content and the order of a
// list widget.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Keeps only items whose state is exactly Qt::Checked, so partially checked items are left out.
// Comparing the result with texts() of the same list proves that every item is ticked.
QStringList checkedItems(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Sends real press and release events to the widget's centre instead of calling its slots, so the
// widget's own mouse handling decides what happens.
void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// visualItemRect gives the row's rectangle in viewport coordinates, so the click goes to the
// viewport and selects that row as a user's click would.
void clickItem(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

} // namespace

// Each test opens the main window on one classifier CSV, runs the report-form command, and acts on
// the report dialog inside a whileOpen callback while the fake platform holds it open.
class ReportDialogWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    // QTest calls this after every test function, so the next open() starts from a new window.
    void cleanup() { finishWindow(true); }

    // For OKP the Levels list holds the four levels followed by the attribute items. The
    // Parameters list offers Code and Name plus one entry per ticked attribute.
    void okpOffersTheTickedAttributesInOrder() {
        open(QStringLiteral("OKP"), QStringLiteral("expansion/OKP.csv"));
        const QStringList all = {Code,
                                 Name,
                                 QStringLiteral("Примечание"),
                                 QStringLiteral("ПП РФ N 908"),
                                 QStringLiteral("ПП РФ N 19"),
                                 QStringLiteral("ПП РФ N 766")};
        whileOpen([&](TReportClass* d) {
            QCOMPARE(texts(d->Levels),
                     QStringList({"Класс", "Подкласс", "Группа", "Подгруппа/вид", "Примечание",
                                  "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"}));
            // Equal lists mean every item is ticked by default.
            QCOMPARE(checkedItems(d->Levels), texts(d->Levels));
            QCOMPARE(texts(d->Parameters), all);
            QCOMPARE(d->Parameters->currentRow(), 0);

            // A level item is read only when the report is made: the columns stay.
            click(d->BRight);
            // Row 0 is the "Класс" level. Unticking it after a column was chosen leaves the chosen
            // column in place.
            d->Levels->item(0)->setCheckState(Qt::Unchecked);
            QCOMPARE(texts(d->ReportParameters), QStringList{Code});

            // An attribute item rebuilds the offer and drops the chosen columns.
            d->Levels->item(6)->setCheckState(Qt::Unchecked); // ПП РФ N 19
            // Only the unticked attribute is gone, and the rest keep the order they have in `all`.
            QCOMPARE(texts(d->Parameters),
                     QStringList({Code, Name, QStringLiteral("Примечание"),
                                  QStringLiteral("ПП РФ N 908"), QStringLiteral("ПП РФ N 766")}));
            // All three column lists are emptied together. With no columns, nothing can be moved
            // left and no report can be formed, while the full offer can still be moved right.
            QVERIFY(d->ReportParameters->count() == 0 && d->ColumnsName->count() == 0 &&
                    d->ColumnsWidth->count() == 0);
            QVERIFY(!d->BLeft->isEnabled() && !d->FormButton->isEnabled());
            QVERIFY(d->BRight->isEnabled() && d->BRightAll->isEnabled());
        });
        // The next showing starts from the defaults again.
        whileOpen([&](TReportClass* d) {
            // This is a second run of the menu command and a new showing, which must not carry
            // over the unticked items from the first.
            QCOMPARE(checkedItems(d->Levels), texts(d->Levels));
            QCOMPARE(texts(d->Parameters), all);
        });
    }

    void okonxHasNoLevelItems() {
        open(QStringLiteral("OKONX"), QStringLiteral("expansion/OKONX.csv"));
        whileOpen([&](TReportClass* d) {
            // With no level items the offer shrinks to the two columns every classifier has.
            QCOMPARE(d->Levels->count(), 0);
            QCOMPARE(texts(d->Parameters), QStringList({Code, Name}));
        });
    }

    void columnsMoveTogetherAndRoundTheEnds() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        whileOpen([&](TReportClass* d) {
            // BRightAll moves every offered parameter in offer order. Titles copy the parameter
            // names, and widths start at 20 for the code and 50 for each other column.
            click(d->BRightAll);
            QCOMPARE(texts(d->ReportParameters),
                     QStringList({Code, Name, Description, Exclusions}));
            QCOMPARE(texts(d->ColumnsName), texts(d->ReportParameters));
            QCOMPARE(texts(d->ColumnsWidth), QStringList({"20", "50", "50", "50"}));
            QCOMPARE(d->Parameters->count(), 0);
            QVERIFY(!d->BRight->isEnabled() && !d->BRightAll->isEnabled());
            QVERIFY(d->BLeft->isEnabled() && d->BUp->isEnabled() && d->BDown->isEnabled() &&
                    d->FormButton->isEnabled());
            QCOMPARE(d->ReportParameters->currentRow(), 0);
            // The first column becomes current, and its title and width are loaded into the
            // editors.
            QCOMPARE(d->frComboEdit1->text(), Code);
            QCOMPARE(d->RxSpinEdit1->value(), 20);

            // Up on the first column: it becomes the last.
            click(d->BUp);
            QCOMPARE(texts(d->ReportParameters),
                     QStringList({Name, Description, Exclusions, Code}));
            QCOMPARE(texts(d->ColumnsName), texts(d->ReportParameters));
            QCOMPARE(texts(d->ColumnsWidth), QStringList({"50", "50", "50", "20"}));
            // Down on the last column: it becomes the first.
            clickItem(d->ReportParameters, 3);
            // Selecting a row in the parameters list makes the same row current in the widths
            // list.
            QCOMPARE(d->ColumnsWidth->currentRow(), 3);
            // Down on the last row wraps it to the front and restores the original order, but the
            // current row stays at 3 instead of following Code.
            click(d->BDown);
            QCOMPARE(texts(d->ReportParameters),
                     QStringList({Code, Name, Description, Exclusions}));
            QCOMPARE(texts(d->ColumnsWidth), QStringList({"20", "50", "50", "50"}));
            QCOMPARE(d->ReportParameters->currentRow(), 3);
            // An inner column moves one place.
            clickItem(d->ReportParameters, 1);
            // For an inner row the move is a swap: Name at row 1 trades places with Description.
            // The current row follows it to 2, and the editor shows Name.
            click(d->BDown);
            QCOMPARE(texts(d->ReportParameters),
                     QStringList({Code, Description, Name, Exclusions}));
            QCOMPARE(d->ReportParameters->currentRow(), 2);
            QCOMPARE(d->frComboEdit1->text(), Name);

            // The title editor changes the title and the width, never the parameter.
            clickItem(d->ColumnsName, 2);
            // A selection in the titles list disables the arrows, so columns are moved only from
            // the parameters list.
            QVERIFY(!d->BUp->isEnabled() && !d->BDown->isEnabled());
            d->frComboEdit1->setText(QStringLiteral("Название"));
            d->RxSpinEdit1->setValue(70);
            // Applying the editor changes row 2's title and width. The parameters list is
            // untouched, so the column still reports Name.
            d->frComboEdit1Button->trigger();
            QCOMPARE(texts(d->ColumnsName),
                     QStringList({Code, Description, QStringLiteral("Название"), Exclusions}));
            QCOMPARE(texts(d->ColumnsWidth), QStringList({"20", "50", "70", "50"}));
            QCOMPARE(texts(d->ReportParameters),
                     QStringList({Code, Description, Name, Exclusions}));
            // Enter in the editor does the same and does not produce the report.
            d->frComboEdit1->setText(QStringLiteral("Имя"));
            // Return applies the editor as the button does. The visibility check that follows
            // shows the dialog did not take Return as its form command.
            QTest::keyClick(d->frComboEdit1, Qt::Key_Return);
            QCOMPARE(d->ColumnsName->item(2)->text(), QStringLiteral("Имя"));
            QVERIFY(d->isVisible());
            // request() combines the three lists row by row: the parameter from ReportParameters,
            // the title from ColumnsName and the width from ColumnsWidth.
            const ReportRequest r = d->request();
            QCOMPARE(int(r.columns.size()), 4);
            QCOMPARE(r.columns[2].parameter, Name);
            QCOMPARE(r.columns[2].title, QStringLiteral("Имя"));
            QCOMPARE(r.columns[2].width, 70);
            // A double click loads the editors and leaves the arrows alone.
            clickItem(d->ReportParameters, 0);
            // A double click on row 3 of the widths list makes row 3 current in the titles list
            // and loads its title, Exclusions, into the editor.
            QTest::mouseDClick(d->ColumnsWidth->viewport(), Qt::LeftButton, {},
                               d->ColumnsWidth->visualItemRect(d->ColumnsWidth->item(3)).center());
            QCOMPARE(d->ColumnsName->currentRow(), 3);
            QCOMPARE(d->frComboEdit1->text(), Exclusions);
        });
        // None of the steps above left anything in the fake platform's allTexts().
        QVERIFY(fake->allTexts().isEmpty());
    }

    void leftOnTheOnlyColumnResetsTheColumnControls() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        whileOpen([&](TReportClass* d) {
            // BRight moves only the current offer row, row 0, which is Code.
            click(d->BRight);
            QCOMPARE(texts(d->ReportParameters), QStringList{Code});
            QCOMPARE(texts(d->Parameters), QStringList({Name, Description, Exclusions}));
            QCOMPARE(d->RxSpinEdit1->value(), 20);
            click(d->BLeft);
            // A column moved back goes to the end of the offer, not to the place it came from.
            QCOMPARE(texts(d->Parameters), QStringList({Name, Description, Exclusions, Code}));
            QVERIFY(d->ReportParameters->count() == 0 && d->ColumnsName->count() == 0 &&
                    d->ColumnsWidth->count() == 0);
            for (QPushButton* b : {d->BLeft, d->BUp, d->BDown, d->FormButton})
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QVERIFY(d->BRight->isEnabled() && d->BRightAll->isEnabled());
            // With no column left, the editors fall back to width 5 and an empty title.
            QCOMPARE(d->RxSpinEdit1->value(), 5);
            QVERIFY(d->frComboEdit1->text().isEmpty());
            QCOMPARE(d->Parameters->currentRow(), 0);
        });
    }

    void theOptionForEveryCodeDisablesTheChoiceOfCodesAndLevels() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        // The setting is checked both ways, each time before a new showing. This proves each
        // showing reads the current value rather than keeping the previous one.
        for (const bool on : {true, false}) {
            inside(form).SetReportAllCodes(on);
            whileOpen([&](TReportClass* d) {
                QCOMPARE(d->RGCodes->isEnabled(), !on);
                QCOMPARE(d->Levels->isEnabled(), !on);
                QCOMPARE(d->request().allCodesOption, on);
            });
        }
    }

    // The dialog and the working list read the classifier from the main window's
    // session: whichever one opened, they agree on it.
    void theDialogAndTheListSeeTheClassifierTheWindowOpened() {
        // These are two classifiers with different table names, so an index that stayed from the
        // first window would fail the second case.
        const QList<QPair<QString, QString>> cases = {
            {QStringLiteral("OKP"), QStringLiteral("expansion/OKP.csv")},
            {QStringLiteral("TNVD"), QStringLiteral("TNVD.csv")}};
        for (const auto& [table, csv] : cases) {
            open(table, csv);
            // The session, the working list's table and the dialog's request must all point at the
            // same classifier index.
            const int index = ClassifierIndexOf(table);
            QCOMPARE(inside(form).session().ClassifierIndex, index);
            QCOMPARE(inside(form).work().tableName(), classifierInfo(index).TableName);
            whileOpen([&](TReportClass* d) { QCOMPARE(d->request().classifierIndex, index); });
            // The window is finished inside the loop, so the second classifier gets a new window.
            // cleanup still runs after the test.
            finishWindow(true);
        }
    }

    void aMessageBoxBringsBackTheDefaults() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        int result = -1;
        whileOpen([&](TReportClass* d) {
            // The type choice is hidden yet set to item 1. Format item 1 and orientation item 0
            // are the other defaults that the empty report must restore.
            QVERIFY(!d->RGType->isVisible());
            QCOMPARE(d->RGType->itemIndex(), 1); // MS Excel
            QCOMPARE(d->RGFormat->itemIndex(), 1);
            QCOMPARE(d->RGOrientation->itemIndex(), 0);
            // The page orientations are named in the user's language.
            QCOMPARE(d->RGOrientation->itemText(0).trimmed(), QStringLiteral("Книжная"));
            QCOMPARE(d->RGOrientation->itemText(1).trimmed(), QStringLiteral("Альбомная"));
            // These three changes move away from the defaults. The marked-codes choice, with
            // nothing marked, makes the report come out empty.
            d->Levels->item(1)->setCheckState(Qt::Unchecked);
            d->RGCodes->setItemIndex(1); // marked codes, and none is marked
            d->RGFormat->setItemIndex(0);
            click(d->BRightAll);
            click(d->FormButton);
            // whileOpen set the result to 0 before the showing, so reading Rejected here means the
            // empty report did not accept the dialog.
            result = d->result();
            QVERIFY(d->isVisible());
            // After the message the dialog stays open and is back at its defaults: every level
            // ticked, all codes, format 1, no columns, the full offer in its first order, and the
            // form button disabled.
            QCOMPARE(checkedItems(d->Levels), texts(d->Levels));
            QCOMPARE(d->RGCodes->itemIndex(), 0);
            QCOMPARE(d->RGFormat->itemIndex(), 1);
            QCOMPARE(d->ReportParameters->count(), 0);
            QCOMPARE(texts(d->Parameters), QStringList({Code, Name, Description, Exclusions}));
            QVERIFY(!d->FormButton->isEnabled());
        });
        // Exactly one message is shown, and it is the empty-report text. The status line and the
        // progress bar stay clear.
        QCOMPARE(fake->messages, QStringList{EmptyReport});
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(inside(form).statusText(2), QString());
        QCOMPARE(inside(form).ProgressBar1()->value(), 0);
    }

    void helpOpensTheReportTopic() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        whileOpen([&](TReportClass* d) { click(d->BHelp); });
        // The expected topic path is built from the session's help file and topic 4.
        const QString topic = THelpWindow::topicPath(inside(form).session().HelpFile, 4);
        QVERIFY(inside(form).HelpWindow());
        const QString shown = inside(form).HelpWindow()->Browser->source().toLocalFile();
        // The test passes either when the help browser shows that topic or when a fake-platform
        // message names its path.
        QVERIFY2(shown == topic || fake->messages.join('\n').contains(topic),
                 qPrintable(shown + " / " + fake->messages.join('\n')));
        inside(form).HelpWindow()->close();
    }

    // The whole command: marks in the grid, the dialog, the workbook handed over.
    void markedCodesGiveAnOpenedWorkbook() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        // Pressing Insert on the grid marks the current first row, A, so the marked-codes choice
        // yields one row.
        markFirstRow(); // A
        // The clipboard is set beforehand and compared at the end, which proves that making the
        // report leaves it untouched.
        fake->clipboard = QStringLiteral("скопировано раньше");
        QStringList statuses;
        QList<int> percents;
        int result = -1;
        int rows = -1;
        whileOpen([&](TReportClass* d) {
            // The callbacks are wrapped before FormButton is clicked, so every status text and
            // percent set during the report is recorded.
            watch(d, statuses, percents);
            d->RGCodes->setItemIndex(1);
            click(d->BRightAll);
            click(d->FormButton);
            result = d->result();
            rows = d->ReportRowCount();
            // A report with rows accepts and hides the dialog, the opposite of the empty case.
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(rows, 1);
        QVERIFY2(fake->allTexts().isEmpty(), qPrintable(fake->allTexts().join('\n')));
        // The workbook is handed to the platform to open exactly once. It must be a non-empty
        // .xlsx under the folder set in open().
        QCOMPARE(fake->openedUrls.size(), 1);
        const QString file = QUrl(fake->openedUrls[0]).toLocalFile();
        QVERIFY2(file.endsWith(".xlsx") && QFileInfo(file).size() > 0, qPrintable(file));
        QVERIFY(file.startsWith(reportFolder()));
        // The first status is the waiting text. After the report, status slot 2 is cleared and the
        // bar goes back to 0 once it has reached 100.
        QCOMPARE(statuses.value(0), QStringLiteral("Формируется отчет. Ждите..."));
        QCOMPARE(inside(form).statusText(2), QString());
        QVERIFY2(percents.contains(100), qPrintable(QString::number(percents.size())));
        QCOMPARE(inside(form).ProgressBar1()->value(), 0);
        QCOMPARE(fake->clipboard, QStringLiteral("скопировано раньше"));
    }

    void aWorkbookNoProgramOpensIsNamedToTheUser() {
        open(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        // The fake now fails to open a URL, so handing the workbook over fails after the file has
        // been written.
        fake->openUrlWorks = false;
        int result = -1;
        whileOpen([&](TReportClass* d) {
            click(d->BRightAll);
            click(d->FormButton); // every code, every level: the whole list
            result = d->result();
        });
        // The failed opening shows one error, which contains the file path in native separators.
        QCOMPARE(result, int(QDialog::Accepted)); // the report exists all the same
        QCOMPARE(fake->openedUrls.size(), 1);
        const QString file = QUrl(fake->openedUrls[0]).toLocalFile();
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(fake->errors.size(), 1);
        QVERIFY2(fake->errors[0].contains(QDir::toNativeSeparators(file)),
                 qPrintable(fake->errors[0]));
        // The count is read after the dialog has closed, through the main window's dialog object,
        // so it outlives the showing.
        QCOMPARE(inside(form).ReportClass()->ReportRowCount(), 2); // A and C
    }

    // A report of every code of the real classifier: the bar moves while the rows
    // are written, and the workbook grows on the disk as it does, not all at the end.
    void theProgressBarMovesWhileTheWorkbookIsWritten() {
        // A classifier of a few thousand codes with long descriptions of random
        // letters: the workbook is compressed as it is written and reaches the disk in
        // chunks, so only text that compresses little is on the disk half way.
        QTemporaryDir dir;
        // Each field of the CSV must be free of commas. The letters table holds none, so the
        // random descriptions cannot split a row.
        QVERIFY(dir.isValid());
        const QString csv = dir.filePath(QStringLiteral("OKVED.csv"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QTextStream out(&file);
        out << "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\n";
        out << "A,Раздел,,1,,\n";
        const QByteArray letters = "abcdefghijklmnopqrstuvwxyz0123456789 ";
        // A fixed seed gives the same pseudo-random text on every run, so the sizes seen on the
        // disk can be repeated.
        quint32 seed = 12345;
        QByteArray text(1500, ' ');
        for (int i = 1; i <= 3000; ++i) {
            for (char& c : text) {
                seed = seed * 1664525u + 1013904223u;
                // The higher bits of the seed pick one of the 37 characters in letters. Only the
                // higher bits are used because the lowest bits of such a generator repeat after a
                // short period.
                c = letters[int((seed >> 16) % quint32(letters.size()))];
            }
            // Both %1 take i padded to four digits: i = 7 gives code A.0007 and name "Группировка
            // 0007". Each row is a level-2 child of A, with the trimmed text as its description.
            out << QStringLiteral("A.%1,Группировка %1,A,2,%2,\n")
                       .arg(i, 4, 10, QChar(u'0'))
                       .arg(QString::fromLatin1(text).trimmed());
        }
        out.flush();
        file.close();
        // The absolute path to the generated CSV replaces a file of the test installation.
        open(QStringLiteral("OKVED"), csv);
        // This puts all 3001 codes in the list with none marked, so the report covers the whole
        // classifier.
        showEveryCode();
        QStringList statuses;
        QList<int> percents;
        QList<qint64> written; // bytes of the workbook on the disk at each step
        int rows = -1;
        whileOpen([&](TReportClass* d) {
            watch(d, statuses, percents);
            // This wraps watch's wrapper in turn. Each percent is first appended to percents, then
            // the folder size is appended to written, so both lists share indexes.
            d->progress = [&, shown = d->progress](int percent) {
                shown(percent);
                written << bytesUnder(reportFolder());
            };
            click(d->BRightAll);
            click(d->FormButton);
            rows = d->ReportRowCount();
        });
        // More than 2000 of the 3001 codes must reach the workbook.
        QVERIFY2(rows > 2000, qPrintable(QString::number(rows)));
        const QSet<int> distinct(percents.begin(), percents.end());
        QVERIFY2(distinct.size() > 2, qPrintable(QString::number(distinct.size())));
        // The last recorded value is the reset to 0, so only the values before it must rise. The
        // value just before the reset must be 100.
        QVERIFY(std::is_sorted(percents.begin(), percents.end() - 1));
        QCOMPARE(percents.value(percents.size() - 2), 100);
        QCOMPARE(inside(form).ProgressBar1()->value(), 0);
        // Half way through, part of the workbook is on the disk already.
        const qsizetype half = percents.indexOf(50);
        QVERIFY(half > 0);
        QVERIFY2(written[half] > 0 && written[half] < written[percents.size() - 2],
                 qPrintable(QString::number(written[half])));
    }

private:
    // Starts a window on one classifier, waits until it is active, and points the report generator
    // at reportFolder(). This keeps workbooks inside the test installation, where the tests look
    // for them.
    void open(const QString& table, const QString& csv) {
        startWindow({{table, csv}});
        showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(inside(form).ReportClass());
        inside(form).ReportClass()->generator().folder = reportFolder();
    }

    QString reportFolder() const { return inst->root() + QStringLiteral("/reports"); }

    // Every code of the classifier in the list, none marked.
    void showEveryCode() {
        // The query runs on the session's own connection and reads every code of OKVED. These
        // codes become the list, and the marked set is passed empty.
        Query all(&inside(form).session().ADOConnection1);
        all.addLine(QStringLiteral("SELECT K_O_D FROM OKVED"));
        all.open();
        QStringList codes;
        for (int r = 0; r < all.rows()->rowCount(); ++r)
            codes << all.rows()->text(r, 0);
        all.close();
        inside(form).work().setCodeSets(CodeSet::fromCodes(codes), CodeSet());
        inside(form).work().RebuildAndShow();
    }

    // The size of the files directly in the folder, hidden ones included. Subfolders are not
    // entered, because the iterator is not given the Subdirectories flag.
    static qint64 bytesUnder(const QString& folder) {
        qint64 bytes = 0;
        QDirIterator files(folder, QDir::Files | QDir::Hidden);
        while (files.hasNext())
            bytes += QFileInfo(files.next()).size();
        return bytes;
    }

    void markFirstRow() {
        QTableView* grid = inside(form).RxDBGrid1();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        // Status slot 1 confirms that exactly one row is marked.
        QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 1"));
    }

    // Records what reaches the main window's status line and progress bar, as it
    // stands there after each call.
    void watch(TReportClass* d, QStringList& statuses, QList<int>& percents) {
        // Each wrapper calls the dialog's own callback first, captured by value as shown, and then
        // reads the main window. So the recorded value is what the window shows after the dialog
        // has handled the call.
        d->status = [this, &statuses, shown = d->status](const QString& text) {
            shown(text);
            statuses << inside(form).statusText(2);
        };
        d->progress = [this, &percents, shown = d->progress](int percent) {
            shown(percent);
            percents << inside(form).ProgressBar1()->value();
        };
    }

    // Runs "Формировать отчет"; `work` acts on the dialog while it is open.
    template <class Work> void whileOpen(Work work) {
        // The list of dialog titles from before is kept, so the end check requires exactly one new
        // dialog, the report one.
        const QStringList before = fake->dialogs;
        // The fake platform calls this in place of running the dialog modally. Any dialog that is
        // not the report dialog is rejected at once.
        fake->onDialog = [&](QDialog* dialog) {
            auto* d = qobject_cast<TReportClass*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            // The result is reset to 0 (Rejected), so a result left from an earlier showing of the
            // same dialog cannot pass for this one's.
            d->setResult(0);
            // show() makes the dialog visible, so the clicks and isVisible checks inside work
            // behave as on screen.
            d->show();
            work(d);
            // The result is read before hide(), and that value is what the menu command sees as
            // the dialog's outcome.
            const int result = d->result();
            d->hide();
            return result;
        };
        inside(form).MReportForm()->trigger();
        // The handler captures work by reference. It is removed so that later dialogs in the test
        // do not reach it after this call returns.
        fake->onDialog = nullptr;
        QCOMPARE(fake->dialogs, before + QStringList{QStringLiteral("Формирование отчета")});
    }
};

int main(int argc, char** argv) {
    // The application object must exist before the test creates any widget.
    ZedoApplication app(argc, argv);
    ReportDialogWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ReportDialogWindowTest.moc"
