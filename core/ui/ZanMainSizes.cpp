// Sizes of the main window's columns, rows and panels, taken from the fonts in use
// and from the longest texts the open classifier can put into them: a code, a level
// name, a count. Nothing here is a design pixel value, so a larger font or a
// classifier with longer codes never clips a text.
#include "core/ui/ZanMain.h"

#include "worklist/WorkingListModel.h"
#include "worklist/ui/RowIndicatorHeader.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTableWidget>

namespace zedo {

namespace {

int widest(const QFontMetrics& fm, const QStringList& texts) {
    int width = 0;
    for (const QString& t : texts)
        width = std::max(width, fm.horizontalAdvance(t));
    return width;
}

// What a cell needs beside its text: the item view's text margins on both sides,
// the grid line and a pixel of air.
int cellPadding(const QWidget* view) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return 2 * margin + 2;
}

// The list grid packs its rows; the level grids leave room around their text.
int listRowHeight(const QFontMetrics& fm) {
    return fm.height() + std::max(4, fm.height() / 3);
}

int levelRowHeight(const QFontMetrics& fm) {
    return fm.height() + std::max(8, fm.height() * 3 / 4);
}

// The width the label needs to show the text whole, frame and margins included.
int labelWidthFor(QLabel* label, const QString& text) {
    const QString shown = label->text();
    label->setText(text);
    const int width = label->sizeHint().width();
    label->setText(shown);
    return width;
}

} // namespace

void TZanForm::FitSizesToContent() {
    fitListGrid();
    fitLevelGrids();
    fitStatusLine();
    applyPanelHeights();
}

void TZanForm::fitListGrid() {
    const QFontMetrics fm(RxDBGrid1->font());
    QHeaderView* rows = RxDBGrid1->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(listRowHeight(fm));

    const int codeWidth = widest(fm, m_extent.LongestCodes) + cellPadding(RxDBGrid1);
    RxDBGrid1->setColumnWidth(0, codeWidth);
    // Row numbers take the width of the largest the classifier can reach, so the
    // code column never shrinks as a long list scrolls into four-digit rows.
    int numbersWidth = 0;
    if (!rows->isHidden()) {
        const int largest = std::max(m_extent.CodeCount, DataSource1->rowCount());
        if (const auto* indicator = qobject_cast<const RowIndicatorHeader*>(rows))
            numbersWidth = indicator->numberWidth(int(QString::number(largest).size())) +
                           indicator->indicatorWidth();
        rows->setMinimumWidth(numbersWidth);
    }
    const int scrollBar = RxDBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                          RxDBGrid1->verticalScrollBar());
    RxDBGrid1->setMinimumWidth(2 * RxDBGrid1->frameWidth() + numbersWidth + codeWidth + scrollBar);

    // The panel around the grid keeps it whole; its layouts know their margins.
    GroupBox1->layout()->invalidate();
    GroupBox1->updateGeometry();
    Panel2->layout()->invalidate();
    const int panelWidth = Panel2->minimumSizeHint().width();
    Panel2->setMinimumWidth(panelWidth);
    QList<int> sizes = RxSplitter5->sizes();
    if (sizes.size() >= 2 && sizes[0] < panelWidth) {
        sizes[1] = std::max(0, sizes[1] - (panelWidth - sizes[0]));
        sizes[0] = panelWidth;
        RxSplitter5->setSizes(sizes);
    }
}

void TZanForm::fitLevelGrids() {
    const ClassifierInfo& info = classifierInfo(m_session.ClassifierIndex);
    const QFontMetrics fm1(StringGrid1->font());
    const int pad1 = cellPadding(StringGrid1);
    StringGrid1->setColumnWidth(0, widest(fm1, info.LevelNames) + pad1);
    StringGrid1->setColumnWidth(1, widest(fm1, m_extent.LongestCodes) + pad1);
    const int height1 = levelRowHeight(fm1);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(height1);
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        StringGrid1->setRowHeight(r, height1);
    m_grid1Height = StringGrid1->rowCount() * height1 + 2 * StringGrid1->frameWidth();

    const QFontMetrics fm2(StringGrid2->font());
    StringGrid2->setColumnWidth(0, widest(fm2, info.DescriptionNames) + cellPadding(StringGrid2));
    const int height2 = levelRowHeight(fm2);
    StringGrid2->verticalHeader()->setMinimumSectionSize(1);
    StringGrid2->verticalHeader()->setDefaultSectionSize(height2);
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        StringGrid2->setRowHeight(r, height2);
    m_grid2Height = StringGrid2->rowCount() * height2 + 2 * StringGrid2->frameWidth();
}

void TZanForm::fitStatusLine() {
    // The counters can show at most every code of the classifier.
    const QString count = QString::number(std::max(m_extent.CodeCount, DataSource1->rowCount()));
    const int widths[3] = {
        labelWidthFor(StatusPanels[0], QStringLiteral("Кодов: ") + count),
        labelWidthFor(StatusPanels[1], QStringLiteral("Выделено: ") + count),
        // The longest of the texts that long operations show.
        labelWidthFor(StatusPanels[2], QStringLiteral("Формируется список. Ждите...")),
    };
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i]->setFixedWidth(widths[i]);
        total += widths[i];
    }
    total += 2 * StatusBar1->layout()->spacing();
    StatusBar1->setFixedWidth(total);
    RxClock1->setFixedWidth(labelWidthFor(RxClock1, QStringLiteral("00:00:00")));
    const QMargins m = Panel3->layout()->contentsMargins();
    Panel3->setFixedHeight(StatusPanels[0]->sizeHint().height() + m.top() + m.bottom());
}

} // namespace zedo
