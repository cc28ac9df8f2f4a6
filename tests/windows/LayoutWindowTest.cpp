// Sizes of the main window's columns, rows and panels, the list grid's Home and
// End, the first activation without a window manager and Qt's own texts, offscreen.
#include "browse/LevelChain.h"
#include "core/ClassifierInfo.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "details/NamesPanelModel.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"
#include "tools/Installer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

using namespace zedo;

namespace {

const QString TnvdCodes[] = {QStringLiteral("0106 19 009 1"), QStringLiteral("0106 19 009 5"),
                             QStringLiteral("0106 19 009 9")};

// Swallows the window system's activation, as an X server without a window
// manager never sends it.
class NoActivation : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        return e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowActivate;
    }
};

int advance(const QWidget* w, const QString& text) {
    return QFontMetrics(w->font()).horizontalAdvance(text);
}

} // namespace

class LayoutWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { startWindow({}); }
    void cleanup() { finishWindow(true); }

    // Codes that differ only in their last character stay distinguishable.
    void tnvdCodesAndLevelNamesShowWhole() {
        inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD_sizes.csv"));
        open();
        QTest::keyClick(grid(), Qt::Key_Return); // 0106
        QTest::keyClick(grid(), Qt::Key_Return); // 0106 19 009 1 … 9
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 9);
        for (const QString& code : TnvdCodes)
            QVERIFY2(codeCellWidth() >= advance(grid(), code), qPrintable(code));
        QCOMPARE(inside(form).statusText(0), QStringLiteral("Кодов: 9"));
        checkLevelGrid();
        checkStatusPanels(11);
    }

    // Four-digit row numbers take room from the code column in a long list.
    void okpdLongListKeepsCodesAndCountsWhole() {
        const int count = importGeneratedOkpd();
        open();
        QTest::keyClick(grid(), Qt::Key_Return); // C -> 10 (level 2 is absent)
        inside(form).MAllDownCodes()->trigger(); // everything below 10
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), count - 1);
        QVERIFY(inside(form).ADOQuery1()->recordCount() >= 1000);
        QTest::keyClick(grid(), Qt::Key_End); // row numbers of four digits on the screen
        QVERIFY(codeCellWidth() >= advance(grid(), QStringLiteral("10.11.19.219")));
        QCOMPARE(inside(form).statusText(0), QStringLiteral("Кодов: %1").arg(count - 1));
        checkLevelGrid();
        checkStatusPanels(count);
        // The list panel is wide enough for the row numbers, the code and a scroll bar.
        const QFontMetrics fm(grid()->verticalHeader()->font());
        QVERIFY(grid()->verticalHeader()->width() >= fm.horizontalAdvance(QString::number(count)));
        QVERIFY(inside(form).Panel2()->width() >=
                grid()->verticalHeader()->width() +
                    advance(grid(), QStringLiteral("10.11.19.219")));
    }

    void aLargerFontGrowsRowsColumnsAndPanels() {
        inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD_sizes.csv"));
        open();
        QTest::keyClick(grid(), Qt::Key_Return);
        QTest::keyClick(grid(), Qt::Key_Return);
        const int listRowBefore = grid()->rowHeight(0);
        QFont big(QStringLiteral("DejaVu Sans"));
        big.setPointSize(14);
        fake->nextFont = big;
        inside(form).MFont()->trigger();
        QCoreApplication::processEvents();
        const QFontMetrics fm(big);
        QVERIFY(grid()->rowHeight(0) > listRowBefore);
        QVERIFY(grid()->rowHeight(0) >= fm.height());
        QVERIFY(grid()->verticalHeader()->defaultSectionSize() >= fm.height());
        for (int r = 0; r < inside(form).StringGrid1()->rowCount(); ++r)
            QVERIFY(inside(form).StringGrid1()->rowHeight(r) >= fm.height());
        // The level grid shows all its rows: its height follows the rows.
        QVERIFY(inside(form).StringGrid1()->height() >=
                inside(form).StringGrid1()->rowCount() * inside(form).StringGrid1()->rowHeight(0));
        for (const QString& code : TnvdCodes)
            QVERIFY2(codeCellWidth() >= fm.horizontalAdvance(code), qPrintable(code));
        checkLevelGrid();
        // The status line keeps the window's font and shows its counters whole.
        checkStatusPanels(11);
        QVERIFY(inside(form).Panel3()->height() >=
                inside(form).StatusPanels()[0]->fontMetrics().height());
    }

    // Home and End go to the ends of the list, and the current record follows.
    void homeAndEndMoveToTheEndsOfTheList() {
        inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD_sizes.csv"));
        open();
        QTest::keyClick(grid(), Qt::Key_Return);
        QTest::keyClick(grid(), Qt::Key_Return);
        struct {
            Qt::Key key;
            int recNo;
            QString code;
        } const cases[] = {{Qt::Key_End, 9, QStringLiteral("0106 19 009 9")},
                           {Qt::Key_Home, 1, QStringLiteral("0106 19 009 1")},
                           {Qt::Key_End, 9, QStringLiteral("0106 19 009 9")}};
        for (const auto& c : cases) {
            QTest::keyClick(grid(), c.key);
            QCOMPARE(grid()->currentIndex().row(), c.recNo - 1);
            QCOMPARE(inside(form).ADOQuery1()->recNo(), c.recNo);
            QCOMPARE(inside(form).work().currentCode(), c.code);
            QCOMPARE(inside(form).levelChain().rows()[3].code, c.code); // the panels followed
        }
        // End, then Del: the last code goes.
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 8);
        QCOMPARE(grid()->model()->index(0, 0).data().toString(), QStringLiteral("0106 19 009 1"));
        QCOMPARE(grid()->model()->index(7, 0).data().toString(), QStringLiteral("0106 19 009 8"));
    }

    // With no window manager the window is shown but never activated.
    void firstActivationRunsOnceShownWithoutActivation() {
        inst->importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD_sizes.csv"));
        form = std::make_unique<TZanForm>();
        NoActivation filter;
        form->installEventFilter(&filter);
        QVERIFY(inside(form).FirstActivation());
        QCOMPARE(inside(form).NamesPanel()->rowCount(), 0);
        form->show();
        QTRY_VERIFY(!inside(form).FirstActivation());
        QVERIFY(inside(form).NamesPanel()->rowCount() > 0);
        QCOMPARE(form->focusWidget(), grid());
        // The heights of the hierarchy panel were applied: every level row shows.
        QTRY_VERIFY(inside(form).StringGrid1()->height() >=
                    inside(form).StringGrid1()->rowCount() *
                        inside(form).StringGrid1()->rowHeight(0));
        // Shown again later: the options are not applied a second time.
        inside(form).work().UndoEnabled = false;
        form->hide();
        form->show();
        QCoreApplication::processEvents();
        QVERIFY(!inside(form).work().UndoEnabled);
        form->removeEventFilter(&filter);
    }

    // Qt's standard buttons and the font dialog, as the application starts them.
    void standardDialogsSpeakRussian() {
        const struct {
            const char* context;
            const char* text;
            QString russian;
        } cases[] = {
            {"QPlatformTheme", "Cancel", QStringLiteral("Отмена")},
            {"QFontDialog", "&Font", QStringLiteral("Шрифт")},
            {"QFontDialog", "&Size", QStringLiteral("Размер")},
        };
        for (const auto& c : cases)
            QCOMPARE(QCoreApplication::translate(c.context, c.text).remove(u'&'), c.russian);
    }

private:
    QTableView* grid() const { return inside(form).RxDBGrid1(); }

    void open() {
        showMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        grid()->setFocus();
    }

    // The room the grid leaves on the screen for the text of a code.
    int codeCellWidth() const {
        const int margin =
            grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1;
        const QRect cell = grid()->visualRect(grid()->currentIndex());
        return cell.intersected(grid()->viewport()->rect()).width() - 2 * margin;
    }

    // Level names and the longest code fit the hierarchy panel.
    void checkLevelGrid() const {
        const QTableWidget* g = inside(form).StringGrid1();
        const ClassifierInfo& info = classifierInfo(inside(form).session().ClassifierIndex);
        for (const QString& name : info.LevelNames)
            QVERIFY2(g->columnWidth(0) >= advance(g, name) + 4, qPrintable(name));
        for (int r = 0; r < g->rowCount(); ++r) {
            const QTableWidgetItem* code = g->item(r, 1);
            if (code)
                QVERIFY2(g->columnWidth(1) >= advance(g, code->text()) + 4,
                         qPrintable(code->text()));
        }
        QVERIFY(g->rowHeight(0) >= QFontMetrics(g->font()).height());
    }

    // Both counters fit their largest value: every code of the classifier.
    void checkStatusPanels(int classifierCodes) const {
        const QString texts[] = {QStringLiteral("Кодов: %1").arg(classifierCodes),
                                 QStringLiteral("Выделено: %1").arg(classifierCodes)};
        for (int i = 0; i < 2; ++i) {
            const QLabel* panel = inside(form).StatusPanels()[i];
            QVERIFY2(panel->contentsRect().width() >= advance(panel, texts[i]),
                     qPrintable(texts[i]));
        }
        QVERIFY(inside(form).StatusPanels()[0]->height() >=
                inside(form).StatusPanels()[0]->fontMetrics().height());
    }

    // An ОКПД2-like classifier of more than a thousand codes at levels 1 and 3 to 9.
    int importGeneratedOkpd() {
        const QString path = inst->root() + QStringLiteral("/OKPD.csv");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            qFatal("cannot write %s", qPrintable(path));
        QTextStream out(&file);
        int count = 0;
        auto row = [&](const QString& code, const QString& parent, int level) {
            out << QStringLiteral("%1,Продукция %1,%2,%3,,\n").arg(code, parent).arg(level);
            ++count;
        };
        out << "K_O_D,INTERPRET,REL_KOD,NUM_UR,Include,Exclude\n";
        row(QStringLiteral("C"), QString(), 1);
        row(QStringLiteral("10"), QStringLiteral("C"), 3);
        row(QStringLiteral("10.1"), QStringLiteral("10"), 4);
        row(QStringLiteral("10.11"), QStringLiteral("10.1"), 5);
        row(QStringLiteral("10.11.1"), QStringLiteral("10.11"), 6);
        for (int d = 1; d <= 9; ++d) {
            const QString kind = QStringLiteral("10.11.1%1").arg(d);
            row(kind, QStringLiteral("10.11.1"), 7);
            for (int k = 10; k <= 21; ++k) {
                const QString category = kind + QStringLiteral(".%1").arg(k);
                row(category + u'0', kind, 8);
                for (int j = 1; j <= 9; ++j)
                    row(category + QString::number(j), category + u'0', 9);
            }
        }
        file.close();
        SettingsStore s = inst->settings();
        Installer installer(s, inst->dataDir());
        if (!installer.importClassifier(QStringLiteral("OKPD"), path, {}))
            qFatal("%s", qPrintable(installer.error()));
        return count;
    }
};

int main(int argc, char** argv) {
    ZedoApplication app(argc, argv);
    LayoutWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "LayoutWindowTest.moc"
