// The report view: a report document shown in place of the panels, saved under a
// new name with its catalogue entry; and the names panel printed and copied.
#include "browse/ui/TextViewForm.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/ui/Commentary.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "details/NamesPanelModel.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/ReportDocumentLoader.h"
#include "reports/ui/ZanReport.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"
#include "tools/DemoReports.h"
#include "worklist/CodeSet.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>

using namespace zedo;

class ReportViewWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKVED"), QStringLiteral("OKVED.csv")}});
        showMainWindow();
        QDir().mkpath(inst->root() + QStringLiteral("/отчеты"));
        report = inst->root() + QStringLiteral("/отчеты/ОКВЭД отчет.rtf");
        writeFile(report,
                  DemoReports::document(
                      QStringLiteral("ОКВЭД"),
                      {{QStringLiteral("A"), QStringLiteral("СЕЛЬСКОЕ, ЛЕСНОЕ")},
                       {QStringLiteral("01"), QStringLiteral("Растениеводство и охота (≥2)")}}));
    }
    void cleanup() { finishWindow(); }

    // The document in place of the panels; a right click brings the panels back,
    // with the grid focused and the text windows that were open shown again.
    void rightClickReturnsFromTheShownReport() {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        for (int i : {0, 3}) {
            inside(form).TextWindowOpened()[i] = true;
            inside(form).TextViews()[i]->show();
        }
        QVERIFY(inside(form).OpenReportFile(report));
        QVERIFY(inside(form).reportViewShown());
        QCOMPARE(inside(form).session().ReportFile, report);
        checkReportView(true);
        QVERIFY(inside(form).OleContainer1()->toPlainText().contains(
            QStringLiteral("ОКВЭД: образец отчета")));
        QCOMPARE(tableCells(), QStringList({"Код", "Наименование", "A", "СЕЛЬСКОЕ, ЛЕСНОЕ", "01",
                                            "Растениеводство и охота (≥2)"}));
        // Showing a report leaves the text windows as they were; the catalogue's
        // opening hides them, as here.
        QVERIFY(!inside(form).TextViews()[0]->isHidden());
        inside(form).ShowTextWindows(false);
        QVERIFY(inside(form).TextViews()[0]->isHidden());
        QVERIFY(!inside(form).TextViews()[3]->isHidden()); // not one of the windows the view hides

        QTest::mouseClick(inside(form).OleContainer1()->viewport(), Qt::RightButton);
        QVERIFY(!inside(form).reportViewShown());
        checkReportView(false);
        QVERIFY(inside(form).OleContainer1()->toPlainText().isEmpty());
        QVERIFY(!inside(form).TextViews()[0]->isHidden());
        QTRY_VERIFY(inside(form).RxDBGrid1()->hasFocus());
        QCOMPARE(inside(form).session().ReportFile, report); // kept after leaving
        QVERIFY(fake->errors.isEmpty());
    }

    void unreadableReportIsToldAndNotShown() {
        QVERIFY(!inside(form).OpenReportFile(inst->root() + QStringLiteral("/нет.rtf")));
        QCOMPARE(fake->errors.size(), 1);
        QVERIFY(fake->errors[0].contains(QStringLiteral("нет.rtf")));
        QVERIFY(!inside(form).reportViewShown());
        checkReportView(false);
        QVERIFY(inside(form).session().ReportFile.isEmpty());
    }

    // The view holds the document's text and nothing that reaches outside it: no
    // picture, no link, and markup in the text stays text.
    void theViewShowsTextOnly() {
        const QString hostile = inst->root() + QStringLiteral("/отчеты/чужой.rtf");
        writeFile(hostile, "{\\rtf1\\ansi{\\fonttbl{\\f0 <img src=\"/dev/zero\">;}}\\f0 "
                           "<img src=\"/dev/zero\"> <a href=\"file:///etc/passwd\">x</a>\\par "
                           "{\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}"
                           "{\\fldrslt link}}{\\pict\\pngblip 89504e47}\\par}");
        QVERIFY(inside(form).OpenReportFile(hostile));
        QCOMPARE(inside(form).OleContainer1()->toPlainText(),
                 QStringLiteral("<img src=\"/dev/zero\"> <a href=\"file:///etc/passwd\">x</a>\n"
                                "link"));
        const QTextDocument* document = inside(form).OleContainer1()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY(!format.isImageFormat());
                QVERIFY(!format.isAnchor());
            }
        }
        QVERIFY(document->allFormats().size() > 0);
        QVERIFY(fake->errors.isEmpty());
    }

    // A table too long to lay out as a table in good time comes as lines, the
    // cells at tab stops, so that showing it does not hold the window.
    void aLongTableComesAsLines() {
        const QString longReport = inst->root() + QStringLiteral("/отчеты/длинный.rtf");
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
                         "\\b \\'ce\\'f2\\'f7\\'e5\\'f2\\b0\\par\n";
        for (int i = 0; i < 2001; ++i)
            rtf += "\\trowd\\cellx1000\\cellx5000\\pard\\intbl " + QByteArray::number(i) +
                   "\\cell \\'eb\\'e5\\'f1\\cell\\row\n";
        rtf += "\\pard \\'ca\\'ee\\'ed\\'e5\\'f6\\par}";
        writeFile(longReport, rtf);
        QVERIFY(inside(form).OpenReportFile(longReport));
        const QStringList lines = inside(form).OleContainer1()->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 2003);
        QCOMPARE(lines.first(), QStringLiteral("Отчет"));
        QCOMPARE(lines[1], QStringLiteral("0\tлес"));
        QCOMPARE(lines[2001], QStringLiteral("2000\tлес"));
        QCOMPARE(lines.last(), QStringLiteral("Конец"));
        QVERIFY(tableCells().isEmpty());
    }

    // A long reading says so in the status line and stops at Esc; the view stays as
    // it was and nothing is told.
    void readingStopsAtEsc() {
        const QString big = inst->root() + QStringLiteral("/отчеты/большой.rtf");
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\\rtf1\\ansi ");
            const QByteArray line = "\\pard\\intbl 01.11.1\\cell "
                                    "Выращивание зерновых культур\\cell\\row\n";
            for (int i = 0; i < 400000; ++i)
                file.write(line);
            file.write("}");
        }
        QString status;
        QTimer::singleShot(0, form.get(), [&] {
            status = inside(form).statusText(2);
            QTest::keyClick(form.get(), Qt::Key_Escape);
        });
        QVERIFY(!inside(form).OpenReportFile(big));
        QCOMPARE(status, ReportDocumentLoader::WaitText);
        QVERIFY(inside(form).statusText(2).isEmpty());
        QVERIFY(!inside(form).reportViewShown());
        QVERIFY(inside(form).session().ReportFile.isEmpty());
        QVERIFY(fake->errors.isEmpty());
        QCOMPARE(fake->waitDepth, 0);
    }

    void wordOpensTheReportFile() {
        QVERIFY(inside(form).OpenReportFile(report));
        inside(form).MWord()->trigger();
        QCOMPARE(fake->openedUrls, QStringList{QUrl::fromLocalFile(report).toString()});
    }

    // Saved into another folder: copied there, the comment asked, the entry
    // registered with that folder; saved again onto itself, the file stays whole
    // and the one entry is updated.
    void saveCopiesAndRegisters() {
        QVERIFY(inside(form).OpenReportFile(report));
        const QString folder = inst->root() + QStringLiteral("/архив");
        QDir().mkpath(folder);
        const QString copy = folder + QStringLiteral("/копия.rtf");
        writeFile(copy, "old");
        QCOMPARE(save(copy, QStringLiteral("  первый  ")), int(QDialog::Accepted));
        QCOMPARE(fake->dialogs, QStringList{"Комментарий"});
        QCOMPARE(readFile(copy), readFile(report));
        QCOMPARE(inside(form).session().ReportFile, copy);
        QVERIFY(inside(form).reportViewShown());
        auto entries = inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ReportType);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].Path, folder);
        QCOMPARE(entries[0].Name, QStringLiteral("копия"));
        QCOMPARE(entries[0].Ext, QStringLiteral("rtf"));
        QCOMPARE(entries[0].Comment, QStringLiteral("первый"));
        QCOMPARE(entries[0].CodeNum, 0); // no report produced in this run
        QCOMPARE(entries[0].SelCodeNum, 0);

        QCOMPARE(save(copy, QStringLiteral("второй")), int(QDialog::Accepted));
        QCOMPARE(readFile(copy), readFile(report));
        entries = inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ReportType);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].Comment, QStringLiteral("второй"));
        QCOMPARE(filesIn(folder), QStringList{"копия.rtf"});
        QVERIFY(fake->errors.isEmpty());
    }

    // A report made, then one that came out empty: the document saved afterwards is
    // registered with the rows of the report the user has, not with none.
    void aSaveAfterAnEmptyReportCountsTheLastReportMade() {
        inside(form).ReportClass()->generator().folder = inst->root() + QStringLiteral("/книги");
        const int ofCodes[] = {0, 1}; // every code of the list (A and C), then the marked: none
        for (const int codes : ofCodes) {
            fake->onDialog = [&](QDialog* dialog) {
                auto* d = qobject_cast<TReportClass*>(dialog);
                d->setResult(0);
                d->show();
                d->RGCodes->setItemIndex(codes);
                QTest::mouseClick(d->BRightAll, Qt::LeftButton);
                QTest::mouseClick(d->FormButton, Qt::LeftButton);
                const int result = d->result();
                d->hide();
                return result;
            };
            inside(form).MReportForm()->trigger();
        }
        fake->onDialog = nullptr;
        QCOMPARE(fake->openedUrls.size(), 1);
        QCOMPARE(fake->messages.size(), 1); // the empty report
        QVERIFY(inside(form).OpenReportFile(report));
        const QString copy = inst->root() + QStringLiteral("/итог.rtf");
        QCOMPARE(save(copy, QStringLiteral("итог")), int(QDialog::Accepted));
        const auto entries =
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ReportType);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].CodeNum, 2);
    }

    // Cancelled at the file dialog, or a copy that cannot be made: no comment is
    // asked, nothing registered, the view stays on the same file.
    void saveThatDoesNotHappenChangesNothing_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("no folder") << QStringLiteral("/нет такой папки/копия.rtf")
                                   << QStringLiteral("Файл отчета не скопирован: ");
    }
    void saveThatDoesNotHappenChangesNothing() {
        QFETCH(QString, target);
        QFETCH(QString, error);
        QVERIFY(inside(form).OpenReportFile(report));
        const QByteArray before = readFile(report);
        QCOMPARE(save(target, QStringLiteral("x")), -1);
        QVERIFY(fake->dialogs.isEmpty());
        QCOMPARE(inside(form).session().ReportFile, report);
        QVERIFY(inside(form).reportViewShown());
        QCOMPARE(readFile(report), before);
        QVERIFY(
            inside(form).catalogue().SelectEntries("OKVED", CatalogueEntry::ReportType).empty());
        if (error.isEmpty()) {
            QVERIFY(fake->errors.isEmpty());
        } else {
            QCOMPARE(fake->errors.size(), 1);
            QVERIFY2(fake->errors[0].startsWith(error), qPrintable(fake->errors[0]));
        }
    }

    // Two codes on the panel: four lines, code and name, CR LF between.
    void clipboardTakesThePanelLines() {
        showTwoCodes();
        fake->clipboard = QStringLiteral("прежнее");
        inside(form).TBClip()->trigger();
        QCOMPARE(
            fake->clipboard,
            QStringLiteral("  \u2022  A\r\n   СЕЛЬСКОЕ, ЛЕСНОЕ ХОЗЯЙСТВО, ОХОТА, РЫБОЛОВСТВО И "
                           "РЫБОВОДСТВО\r\n  \u2022  C\r\n   ОБРАБАТЫВАЮЩИЕ ПРОИЗВОДСТВА"));
    }

    // Without a printer: "Ошибка принтера", then the same pages into a PDF file
    // when the user wants them, titled with the classifier's name.
    void printingWithoutPrinterOffersPdf() {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here");
        showTwoCodes();
        const QString pdf = inst->root() + QStringLiteral("/панель.pdf");
        fake->answers = {Platform::Answer::No};
        inside(form).TBPrint()->trigger();
        QCOMPARE(fake->errors, QStringList{"Ошибка принтера"});
        QCOMPARE(fake->questions, QStringList{"Сохранить страницы в файл PDF?"});
        QVERIFY(!QFile::exists(pdf));

        fake->answers = {Platform::Answer::Yes};
        fake->fileNames = {pdf};
        inside(form).TBPrint()->trigger();
        QCOMPARE(fake->errors.size(), 2);
        QVERIFY(fake->fileNames.empty());
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const QString& line : {QStringLiteral("СЕЛЬСКОЕ, ЛЕСНОЕ ХОЗЯЙСТВО"),
                                    QStringLiteral("ОБРАБАТЫВАЮЩИЕ ПРОИЗВОДСТВА")})
            QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY(text.indexOf(QStringLiteral("СЕЛЬСКОЕ")) <
                text.indexOf(QStringLiteral("ОБРАБАТЫВАЮЩИЕ")));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title: +ОКВЭД\\n"))),
                 qPrintable(info));

        // A file that cannot be written is told, not taken for printed pages.
        fake->answers = {Platform::Answer::Yes};
        fake->fileNames = {inst->root() + QStringLiteral("/нет/панель.pdf")};
        inside(form).TBPrint()->trigger();
        QCOMPARE(fake->errors.size(), 4);
        QVERIFY2(fake->errors[3].startsWith(QStringLiteral("Файл ")), qPrintable(fake->errors[3]));
    }

private:
    // The menus, the tool bar and the panels of one view or the other.
    void checkReportView(bool on) {
        for (QAction* a : {inside(form).MReturn(), inside(form).MWord(), inside(form).MRSave()})
            QCOMPARE(a->isVisible(), on);
        for (QMenu* m : {inside(form).MView(), inside(form).MAction(), inside(form).MList()})
            QCOMPARE(m->menuAction()->isVisible(), !on);
        for (QMenu* m : {inside(form).MReport(), inside(form).MHelp()})
            QVERIFY(m->menuAction()->isVisible());
        for (QWidget* w : {static_cast<QWidget*>(inside(form).ToolBar1()),
                           static_cast<QWidget*>(inside(form).Panel1()),
                           static_cast<QWidget*>(inside(form).Panel2()),
                           static_cast<QWidget*>(inside(form).Panel3())})
            QCOMPARE(w->isVisible(), !on);
        QCOMPARE(inside(form).OleContainer1()->isVisible(), on);
    }

    // The cells of the first table of the shown document, row by row.
    QStringList tableCells() const {
        QStringList cells;
        for (QTextFrame* frame :
             inside(form).OleContainer1()->document()->rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table)
                continue;
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    QTextCursor cursor = cell.firstCursorPosition();
                    cursor.setPosition(cell.lastCursorPosition().position(),
                                       QTextCursor::KeepAnchor);
                    cells << cursor.selectedText().simplified();
                }
            }
            break;
        }
        return cells;
    }

    // Runs "Сохранить" of the report view with this file chosen and this comment;
    // how the comment dialog ended, -1 when it was not shown.
    int save(const QString& file, const QString& comment) {
        int result = -1;
        fake->fileNames = {file};
        fake->onDialog = [&](QDialog* dialog) {
            result = answerCommentDialog(dialog, comment);
            return result;
        };
        inside(form).MRSaveClick();
        return result;
    }

    void showTwoCodes() {
        inside(form).work().setCodeSets(CodeSet::fromLiteral(QStringLiteral("('A','C')")),
                                        inside(form).work().MarkedCodes());
        inside(form).work().RebuildList();
        QTRY_COMPARE(inside(form).NamesPanel()->codeCount(), 2);
    }

    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return QStringLiteral("(%1 did not run)").arg(program);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString report;
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    ReportViewWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ReportViewWindowTest.moc"
