// The names panel and the hierarchy panel's grids on data shaped like the real
// classifiers (long, wrapping names; codes with blanks), offscreen.
#include "browse/ui/TextViewForm.h"
#include "core/ui/ZanMain.h"
#include "details/NamesPanelModel.h"
#include "details/ui/NamesPanelDelegate.h"
#include "support/FakePlatform.h"
#include "support/MainWindowProbe.h"
#include "support/TestInstallation.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace zedo;

// Counts how many lines the panel measures.
class CountingDelegate : public NamesPanelDelegate {
public:
    using NamesPanelDelegate::NamesPanelDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++measured;
        return NamesPanelDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
};

class NamesPanelWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        startWindow({{QStringLiteral("OKPD"), QStringLiteral("OKPD_long.csv")},
                     {QStringLiteral("TNVD"), QStringLiteral("TNVD_long.csv")}});
    }
    void cleanup() { finishWindow(true); }

    // Every current code of the list, in panels narrow enough for long names to wrap
    // into several lines: the panel starts at the current code, shows whole codes
    // only, as many as fit, and never scrolls.
    void quickModeShowsWholeCodesFromTheCurrentOne_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("below84");
        QTest::newRow("OKPD sections, narrow") << "OKPD" << QSize(560, 420) << false;
        QTest::newRow("OKPD sections, wide") << "OKPD" << QSize(1000, 700) << false;
        QTest::newRow("TNVD groups") << "TNVD" << QSize(640, 480) << false;
        QTest::newRow("TNVD below 84, narrow") << "TNVD" << QSize(520, 460) << true;
        QTest::newRow("TNVD below 84, wide") << "TNVD" << QSize(900, 640) << true;
    }
    void quickModeShowsWholeCodesFromTheCurrentOne() {
        QFETCH(QString, table);
        QFETCH(QSize, size);
        QFETCH(bool, below84);
        open(table, size);
        if (below84) {
            QTest::keyClick(grid(), Qt::Key_End); // 84
            inside(form).MAllDownCodes()->trigger();
            QCOMPARE(inside(form).ADOQuery1()->recordCount(),
                     61); // 84, its 12 headings and 48 codes
        }
        QTest::keyClick(grid(), Qt::Key_Home);
        bool wrapped = false;
        const int count = inside(form).ADOQuery1()->recordCount();
        for (int row = 0; row < count; ++row) {
            const QString code = inside(form).work().currentCode();
            const QString where = QStringLiteral("%1, %2").arg(QTest::currentDataTag(), code);
            checkQuickPanel(where, count - row);
            for (int i = 0; i < names()->rowCount(); ++i)
                wrapped = wrapped || panel()->visualRect(names()->index(i)).height() > lineHeight();
            QTest::keyClick(grid(), Qt::Key_Down);
        }
        QVERIFY2(wrapped, "some long name wraps in these panels");
        // Up again: the panel follows, from the last code back to the first.
        QTest::keyClick(grid(), Qt::Key_End);
        checkQuickPanel(QStringLiteral("last code"), 1);
        QCOMPARE(names()->codeCount(), 1);
        QTest::keyClick(grid(), Qt::Key_Up);
        checkQuickPanel(QStringLiteral("last but one"), 2);
    }

    // The panel is refilled for its new height when the window is resized.
    void quickModeRefillsOnResize() {
        open(QStringLiteral("OKPD"), QSize(1000, 700));
        const int before = names()->codeCount();
        form->resize(560, 420);
        QTest::qWait(0);
        QVERIFY(names()->codeCount() < before);
        checkQuickPanel(QStringLiteral("after resize"), inside(form).ADOQuery1()->recordCount());
    }

    // Slow mode: every code, a vertical scroll bar, long names wrapped, never sideways.
    void slowModeWrapsAndScrollsVertically() {
        open(QStringLiteral("OKPD"), QSize(560, 420));
        panel()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        inside(form).SetNamesQuickMode(false);
        inside(form).FillNamesPanel();
        QTest::qWait(0);
        QCOMPARE(names()->codeCount(), 21);
        QCOMPARE(panel()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(panel()->verticalScrollBar()->maximum() > 0);
        const int t = names()->lineOfCode(QStringLiteral("T")) + 1; // the longest name
        QVERIFY(panel()->visualRect(names()->index(t)).height() >= 2 * lineHeight());
        inside(form).ScrollNamesPanel(QStringLiteral("T"));
        QCOMPARE(panel()->indexAt(QPoint(1, 1)).row(), t - 1);
    }

    // Each line's height is measured once and kept, but a name wraps anew at every new
    // width of the panel, also when nothing refills it: wider, it takes fewer lines;
    // narrower again, as many as before.
    void aNewWidthWrapsTheNamesAnew() {
        open(QStringLiteral("OKPD"), QSize(900, 420));
        inside(form).SetNamesQuickMode(false);
        inside(form).FillNamesPanel();
        const int t = names()->lineOfCode(QStringLiteral("T")) + 1; // the longest name
        auto shownHeight = [&](int width) {
            panel()->setFixedWidth(width);
            QTest::qWait(0);
            inside(form).ScrollNamesPanel(QStringLiteral("T"));
            const int height = panel()->visualRect(names()->index(t)).height();
            QStyleOptionViewItem option;
            option.initFrom(panel());
            option.font = panel()->font();
            option.fontMetrics = QFontMetrics(option.font);
            // What a fresh measure at this width gives.
            const int measured =
                panel()->itemDelegate()->sizeHint(option, names()->index(t)).height();
            return height == measured ? height : -measured;
        };
        const int narrow = shownHeight(250);
        QVERIFY2(narrow >= 2 * lineHeight(), qPrintable(QString::number(narrow)));
        const int wide = shownHeight(700);
        QVERIFY2(wide > 0 && wide < narrow,
                 qPrintable(QStringLiteral("%1 %2").arg(wide).arg(narrow)));
        QCOMPARE(shownHeight(250), narrow);
    }

    // Slow mode over a list of thousands of codes: every name wraps whole, also far down
    // the list and at its end, and filling or scrolling lays out only the lines on
    // screen, not every line of the list.
    void slowModeWrapsEveryNameOfALongList() {
        const int codes = 6000;
        const QString longCode = QStringLiteral("K4321");
        inst->importClassifier(QStringLiteral("OKVED"), longList(codes, longCode));
        open(QStringLiteral("OKVED"), QSize(640, 480));
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), codes);
        auto* counting = new CountingDelegate(panel());
        panel()->setItemDelegate(counting);
        panel()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        inside(form).SetNamesQuickMode(false);
        inside(form).FillNamesPanel();
        QCOMPARE(names()->codeCount(), codes);
        inside(form).ScrollNamesPanel(longCode);
        panel()->grab();
        QVERIFY2(counting->measured < codes / 2, qPrintable(QString::number(counting->measured)));

        const int nameLine = names()->lineOfCode(longCode) + 1;
        QCOMPARE(panel()->indexAt(QPoint(1, 1)).row(), nameLine - 1);
        const QRect name = panel()->visualRect(names()->index(nameLine));
        QVERIFY(name.height() >= 3 * lineHeight());
        QCOMPARE(name.height(), panel()->sizeHintForRow(nameLine));
        QCOMPARE(panel()->horizontalScrollBar()->maximum(), 0);

        // The end of the list scrolls into view whole: its last name ends on screen.
        inside(form).ScrollNamesPanel(QStringLiteral("K%1").arg(codes, 4, 10, QChar(u'0')));
        const QRect last = panel()->visualRect(names()->index(names()->rowCount() - 1));
        QVERIFY(last.top() >= 0 && last.bottom() < panel()->viewport()->height());
        QVERIFY(last.height() >= 2 * lineHeight()); // the last name is long too
        QVERIFY2(counting->measured < codes / 2, qPrintable(QString::number(counting->measured)));
    }

    // Slow mode follows the current code as the keys move it through a long list: its
    // code line is the top line, until the end of the list stops the scroll.
    void slowModeFollowsTheCurrentCodeWithTheKeys() {
        const int codes = 3000;
        inst->importClassifier(QStringLiteral("OKVED"), longList(codes, QStringLiteral("K0002")));
        open(QStringLiteral("OKVED"), QSize(640, 480));
        inside(form).SetNamesQuickMode(false);
        inside(form).FillNamesPanel();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up,
                                  Qt::Key_End, Qt::Key_Home}) {
            QTest::keyClick(grid(), key);
            const QString code = inside(form).work().currentCode();
            const int line = names()->lineOfCode(code);
            QVERIFY2(line >= 0, qPrintable(code));
            if (key == Qt::Key_End) // the last screen: the last name ends at the bottom
                QVERIFY(panel()->indexAt(QPoint(1, 1)).row() <= line);
            else
                QCOMPARE(panel()->indexAt(QPoint(1, 1)).row(), line);
        }
        QCOMPARE(inside(form).work().currentCode(), QStringLiteral("K0001"));
    }

    // A level the branch does not have stays empty with its name, also for a code whose
    // parent's chain is already shown (ОКПД has no level 2).
    void skippedLevelStaysCleared() {
        open(QStringLiteral("OKPD"), QSize(800, 600));
        QTest::keyClick(grid(), Qt::Key_Return); // 01, 02 below A, level 3
        QCOMPARE(inside(form).StringGrid1()->item(1, 0)->text(), QString());
        QTest::keyClick(grid(), Qt::Key_Return); // 01.1, level 4, below 01
        QCOMPARE(inside(form).StringGrid1()->item(3, 1)->text(), QStringLiteral("01.1"));
        QCOMPARE(inside(form).StringGrid1()->item(2, 1)->text(), QStringLiteral("01"));
        QCOMPARE(inside(form).StringGrid1()->item(1, 0)->text(), QString());
        QCOMPARE(inside(form).StringGrid1()->item(0, 1)->text(), QStringLiteral("A"));
    }

    // Text windows open under the grid they come from, clear of the list, cascaded so
    // that they do not hide each other; a window the user moved opens there again.
    void textWindowsOpenBesideTheirPanel() {
        open(QStringLiteral("OKPD"), QSize(900, 640));
        inside(form).MVE()->trigger(); // the description grid
        const QRect list(inside(form).Panel2()->mapToGlobal(QPoint(0, 0)),
                         inside(form).Panel2()->size());
        QTableWidget* level = inside(form).StringGrid1();
        QTableWidget* descriptions = inside(form).StringGrid2();
        QTest::mouseClick(level->viewport(), Qt::LeftButton, {}, textCell(level, 0, 2));
        QTest::mouseClick(descriptions->viewport(), Qt::LeftButton, {},
                          textCell(descriptions, 0, 1));
        QTest::mouseClick(descriptions->viewport(), Qt::LeftButton, {},
                          textCell(descriptions, 1, 1));
        const auto& views = inside(form).TextViews();
        for (int n : {0, 1, 2}) {
            QVERIFY(views[n]->isVisible());
            QVERIFY2(!views[n]->frameGeometry().intersects(list), qPrintable(QString::number(n)));
        }
        const auto below = [](const QWidget* w, const QWidget* grid) {
            return w->geometry().top() >= grid->mapToGlobal(QPoint(0, grid->height())).y();
        };
        QVERIFY(below(views[0], level));
        QVERIFY(below(views[1], descriptions) && below(views[2], descriptions));
        QVERIFY(views[2]->geometry().top() > views[1]->geometry().top());

        const QPoint moved = views[0]->pos() + QPoint(31, 47);
        views[0]->move(moved);
        views[0]->close();
        QVERIFY(!views[0]->isVisible());
        QTest::mouseClick(level->viewport(), Qt::LeftButton, {}, textCell(level, 0, 2));
        QVERIFY(views[0]->isVisible());
        QCOMPARE(views[0]->pos(), moved);
    }

    // A click on a name opens its text window and leaves the grid where it was; a
    // click on a code does nothing and marks nothing.
    void aClickInTheGridsKeepsThemInPlace() {
        open(QStringLiteral("OKPD"), QSize(700, 560));
        inside(form).MVE()->trigger(); // the description grid
        QVERIFY(inside(form).StringGrid2()->isVisible());
        QTest::keyClick(grid(), Qt::Key_Return); // 01, 02 below A
        for (QTableWidget* g : {inside(form).StringGrid1(), inside(form).StringGrid2()}) {
            const int textColumn = g == inside(form).StringGrid1() ? 2 : 1;
            const QRect code = g->visualRect(g->model()->index(0, textColumn - 1));
            const QRect text = g->visualRect(g->model()->index(0, textColumn));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, code.center());
            QVERIFY(g->selectionModel()->selectedIndexes().isEmpty());
            QVERIFY(
                !inside(form).TextViews()[g == inside(form).StringGrid1() ? 0 : 1]->isVisible());
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              QPoint(text.left() + 20, text.center().y()));
            QVERIFY(inside(form).TextViews()[g == inside(form).StringGrid1() ? 0 : 1]->isVisible());
            QCOMPARE(g->horizontalScrollBar()->value(), 0);
            QCOMPARE(g->visualRect(g->model()->index(0, 0)).left(), 0);
            QVERIFY(g->selectionModel()->selectedIndexes().isEmpty());
            QVERIFY(inside(form).RxDBGrid1()->hasFocus());
            // A hand that moves a little while pressing does not drag the column either.
            const QPoint at(text.left() + 40, text.center().y());
            QTest::mousePress(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseMove(g->viewport(), at + QPoint(g->viewport()->width(), 2));
            QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at + QPoint(3, 2));
            QCOMPARE(g->horizontalScrollBar()->value(), 0);
        }
        QCOMPARE(inside(form).TextViews()[0]->windowTitle(), QStringLiteral("Раздел  A"));
        // The panel keeps following the current code.
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(inside(form).StringGrid1()->item(2, 1)->text(), QStringLiteral("02"));
        QCOMPARE(inside(form).StringGrid1()->horizontalScrollBar()->value(), 0);
    }

    // A click puts the focus in the names panel: its lines can be selected and
    // copied, and the keys of the list do nothing there.
    void namesPanelSelectsCopiesAndIgnoresListKeys() {
        open(QStringLiteral("OKPD"), QSize(800, 600));
        NamesPanelView* p = panel();
        QTest::mouseClick(p->viewport(), Qt::LeftButton, {},
                          p->visualRect(names()->index(2)).center());
        QVERIFY(p->hasFocus());
        QTest::mouseClick(p->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          p->visualRect(names()->index(3)).center());
        QTest::keyClick(p, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(fake->clipboard,
                 QStringLiteral("  •  B\n   Продукция горнодобывающих производств\n"));
        for (auto [key, modifiers] :
             {std::pair{Qt::Key_Delete, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Insert, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Backspace, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Plus, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
            QTest::keyClick(p, key, modifiers);
            QCOMPARE(inside(form).ADOQuery1()->recordCount(), 21);
            QCOMPARE(inside(form).work().currentCode(), QStringLiteral("A"));
            QCOMPARE(inside(form).statusText(1), QStringLiteral("Выделено: 0"));
        }
        QVERIFY(fake->allTexts().isEmpty());
        // Back in the list grid, Del deletes again.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 0)).center());
        QVERIFY(grid()->hasFocus());
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(inside(form).ADOQuery1()->recordCount(), 20);
    }

private:
    void open(const QString& table, QSize size) {
        QFile f(inst->iniFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Work]\r\nBase=" + table.toLatin1() + "\r\n");
        f.close();
        form = std::make_unique<TZanForm>();
        form->resize(size);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(inside(form).session().ClassifierTable, table);
        QVERIFY(inside(form).session().NamesQuickMode);
        grid()->setFocus();
        inside(form).FillNamesPanel();
    }

    // The quick panel for the current code with `left` codes from it to the list's end.
    void checkQuickPanel(const QString& where, int left) {
        const QByteArray text = where.toUtf8();
        const char* at = text.constData();
        NamesPanelView* p = panel();
        QVERIFY2(names()->codeCount() >= 1, at);
        QCOMPARE(names()->line(0), NamesPanelModel::codeLine(inside(form).work().currentCode()));
        // Drawn from its first line, nothing scrolled away, nothing cut at the bottom.
        QCOMPARE(p->indexAt(QPoint(1, 1)).row(), 0);
        QVERIFY2(p->verticalScrollBar()->maximum() == 0, at);
        QVERIFY2(p->horizontalScrollBar()->maximum() == 0, at);
        QVERIFY2(!p->verticalScrollBar()->isVisible() && !p->horizontalScrollBar()->isVisible(),
                 at);
        const QRect last = p->visualRect(names()->index(names()->rowCount() - 1));
        const int height = p->viewport()->height();
        QVERIFY2(last.bottom() < height || names()->codeCount() == 1, at);
        // As many as fit: the next code's lines, wrapped, would not.
        if (names()->codeCount() < left)
            QVERIFY2(last.bottom() + 1 + nextCodeHeight() > height, at);
        else
            QCOMPARE(names()->codeCount(), left);
    }

    // The height of the two lines of the first code after those in the panel.
    int nextCodeHeight() const {
        NamesPanelModel next;
        next.fillFrom(inside(form).ADOQuery1()->rows(),
                      inside(form).ADOQuery1()->currentRow() + names()->codeCount(), 1);
        QStyleOptionViewItem option;
        option.initFrom(panel());
        option.font = panel()->font();
        option.fontMetrics = QFontMetrics(option.font);
        return panel()->itemDelegate()->sizeHint(option, next.index(0)).height() +
               panel()->itemDelegate()->sizeHint(option, next.index(1)).height();
    }
    int lineHeight() const { return QFontMetrics(panel()->font()).height(); }
    // A point in the text column of a row of a hierarchy panel grid.
    static QPoint textCell(const QTableWidget* g, int row, int column) {
        const QRect text = g->visualRect(g->model()->index(row, column));
        return {text.left() + 20, text.center().y()};
    }
    // An ОКВЭД-shaped table of `codes` codes of level 1 (all in the first list), whose
    // code `longCode` and last code have names that wrap into several lines.
    QString longList(int codes, const QString& longCode) const {
        const QString path = inst->root() + QStringLiteral("/long.csv");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\n");
        const QString longName =
            QStringLiteral("Производство прочих готовых изделий, не включенных в другие "
                           "группировки, ")
                .repeated(6);
        for (int i = 1; i <= codes; ++i) {
            const QString code = QStringLiteral("K%1").arg(i, 4, 10, QChar(u'0'));
            const QString name =
                code == longCode || i == codes ? longName : QStringLiteral("Группировка ") + code;
            f.write((code + QStringLiteral(",\"") + name + QStringLiteral("\",,1,,\n")).toUtf8());
        }
        return path;
    }
    NamesPanelView* panel() const { return inside(form).RichEdit1(); }
    const NamesPanelModel* names() const { return inside(form).NamesPanel(); }
    QTableView* grid() const { return inside(form).RxDBGrid1(); }
};

QTEST_MAIN(NamesPanelWindowTest)
#include "NamesPanelWindowTest.moc"
