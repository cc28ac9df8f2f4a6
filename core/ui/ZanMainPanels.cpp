// The hierarchy panel, the names panel and the text windows.
#include "core/ui/ZanMain.h"

#include "browse/LevelChain.h"
#include "browse/ui/TextGridDelegate.h"
#include "browse/ui/TextViewForm.h"
#include "core/Query.h"
#include "details/NamesPanelModel.h"
#include "details/ui/DescriptionGridDelegate.h"
#include "details/ui/NamesPanelDelegate.h"
#include "details/ui/NamesPanelView.h"
#include "platform/Platform.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>

namespace zedo {

namespace {

// Ctrl+C and the context menu of the names panel copy its selected lines as plain text.
void createNamesCopy(NamesPanelView* view, const NamesPanelModel* model) {
    auto* copy = new QAction(QStringLiteral("Копировать"), view);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, view, [view, model] {
        std::vector<std::pair<int, int>> ranges;
        for (const QItemSelectionRange& r : view->selectionModel()->selection())
            ranges.emplace_back(r.top(), r.bottom());
        platform().setClipboardText(model->lines(std::move(ranges)));
    });
    view->addAction(copy);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Whole codes from the current one, as many as their wrapped lines leave room for:
// first at most a screenful of one-line codes, then cut to what their heights allow.
void fillQuickNames(NamesPanelView* view, NamesPanelModel* model, const Query& list) {
    const int available = view->viewport()->height();
    const int lineHeight = std::max(1, QFontMetrics(view->font()).height());
    const int remaining = list.recordCount() - list.recNo() + 1;
    const int most = std::min(remaining, available / (2 * lineHeight) + 1);
    model->fillFrom(list.rows(), list.currentRow(), most);
    std::vector<int> heights(std::size_t(model->rowCount()));
    for (int i = 0; i < int(heights.size()); ++i)
        heights[std::size_t(i)] = view->sizeHintForRow(i);
    model->keepFirst(NamesPanelModel::codesThatFit(available, heights));
    view->scrollToTop();
}

} // namespace

void TZanForm::createPanels() {
    NamesPanel = new NamesPanelModel(this);
    RichEdit1->setModel(NamesPanel);
    RichEdit1->setItemDelegate(new NamesPanelDelegate(RichEdit1));
    RichEdit1->viewport()->installEventFilter(this);
    createNamesCopy(RichEdit1, NamesPanel);
    for (QTableWidget* grid : {StringGrid1, StringGrid2}) {
        // A click must not scroll the very wide text column to its end, nor mark a
        // cell of the fixed columns.
        grid->setAutoScroll(false);
        grid->setSelectionMode(QAbstractItemView::NoSelection);
    }
    StringGrid1->setItemDelegateForColumn(2, new TextGridDelegate(StringGrid1));
    // Descriptions run to thousands of characters: their rows wrap at the visible width
    // and share the grid's height, so a taller panel shows more of each.
    StringGrid2->setItemDelegateForColumn(1, new DescriptionGridDelegate(StringGrid2));
    StringGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int column) { StringGrid1SelectCell(column, row); });
    connect(StringGrid2, &QTableWidget::cellClicked, this,
            [this](int row, int column) { StringGrid2SelectCell(column, row); });
    m_chain = std::make_unique<LevelChain>(QStringList());
}

// ---- Hierarchy panel ------------------------------------------------------------

void TZanForm::ArrangeHierarchyPanel() {
    const ClassifierInfo& info = classifierInfo(m_session.ClassifierIndex);
    const PanelGeometry& g = info.Geometry;
    m_chain = std::make_unique<LevelChain>(info.LevelNames);
    int panel2 = px(115);
    if (g.panel2Width >= 0)
        panel2 = px(g.panel2Width);
    QList<int> outer = RxSplitter5->sizes();
    const int outerTotal = std::max(outer.value(0) + outer.value(1), px(640));
    RxSplitter5->setSizes({panel2, outerTotal - panel2, 0});

    if (g.grid1Rows >= 0)
        StringGrid1->setRowCount(g.grid1Rows);
    if (g.grid2Rows >= 0)
        StringGrid2->setRowCount(g.grid2Rows);
    // Column widths, row heights and the heights of both grids come from the font
    // and from the classifier's level names and codes, not from the design sizes.
    FitSizesToContent();
    SetLevelNames();
}

void TZanForm::applyPanelHeights() {
    // The splitter spreads sizes given before it is laid out; they are given again
    // once the window is on the screen.
    const QList<int> inner = RxSplitter3->sizes();
    const int total = std::max(inner.value(0) + inner.value(1) + inner.value(2), px(400));
    RxSplitter3->setSizes(
        {m_grid1Height, m_grid2Height, std::max(total - m_grid1Height - m_grid2Height, px(100))});
}

void TZanForm::SetLevelNames() {
    m_chain->SetLevelNames();
    const ClassifierInfo& info = classifierInfo(m_session.ClassifierIndex);
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        auto* item = new QTableWidgetItem(info.LevelNames.value(r));
        StringGrid1->setItem(r, 0, item);
    }
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        StringGrid2->setItem(r, 0, new QTableWidgetItem(info.DescriptionNames.value(r)));
}

void TZanForm::ShowLevelChain() {
    if (m_session.ADOQuery1.isEmpty()) {
        SetLevelNames();
        UpdateLevelCommands();
        FillDescriptionPanel();
        ShowAdditionalUnits();
        return;
    }
    ChainRecord current;
    current.found = true;
    current.code = m_session.ADOQuery1.fieldText(QStringLiteral("K_O_D"));
    current.name = m_session.ADOQuery1.fieldText(QStringLiteral("INTERPRET"));
    current.parent = m_session.ADOQuery1.fieldText(QStringLiteral("REL_KOD"));
    current.level = int(m_session.ADOQuery1.fieldInt(QStringLiteral("NUM_UR")));
    m_chain->ShowLevelChain(
        current, LevelChain::lookupIn(m_session.parentsQuery, m_session.ClassifierIndex));
    const auto& rows = m_chain->rows();
    for (int r = 0; r < StringGrid1->rowCount() && r < int(rows.size()); ++r) {
        StringGrid1->setItem(r, 0, new QTableWidgetItem(rows[r].levelName));
        StringGrid1->setItem(r, 1, new QTableWidgetItem(rows[r].code));
        StringGrid1->setItem(r, 2, new QTableWidgetItem(rows[r].name));
    }
    if (m_chain->CurrentLevelRow() >= 0)
        CurrentLevelRow = m_chain->CurrentLevelRow();
    UpdateLevelCommands();
    FillDescriptionPanel(); // and the open text windows
    ShowAdditionalUnits();
}

void TZanForm::UpdateLevelCommands() {
    if (m_session.ADOQuery1.isEmpty()) {
        MGDown->setEnabled(false);
        MGUp->setEnabled(false);
        return;
    }
    const qint64 level = m_session.ADOQuery1.fieldInt(QStringLiteral("NUM_UR"));
    MGDown->setEnabled(level != m_work->DeepestLevel);
    MGUp->setEnabled(level != 1);
}

void TZanForm::StringGrid1SelectCell(int column, int row) {
    if (column != 2)
        return;
    CurrentLevelRow = row;
    openTextWindow(0, StringGrid1);
    ShowLevelText(row);
    TextWindowOpened[0] = true;
    RxDBGrid1->setFocus();
}

void TZanForm::StringGrid2SelectCell(int column, int row) {
    if (column != 1 || row < 0 || row > 3)
        return;
    openTextWindow(row + 1, StringGrid2);
    ShowDescriptionText(row + 1);
    TextWindowOpened[row + 1] = true;
    RxDBGrid1->setFocus();
}

// Under the grid it comes from, clear of the list on the left, so the list and the
// current code stay in sight while the text is read.
void TZanForm::openTextWindow(int n, const QWidget* source) {
    const QRect anchor(source->mapToGlobal(QPoint(0, 0)), source->size());
    const int listRight = Panel2->mapToGlobal(QPoint(Panel2->width() - 1, 0)).x();
    TextViews[n]->open(anchor, listRight, n > 0 ? n - 1 : 0);
}

static QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void TZanForm::ShowLevelText(int row) {
    TextViews[0]->showText(cellText(StringGrid1, row, 0) + QStringLiteral("  ") +
                               cellText(StringGrid1, row, 1),
                           cellText(StringGrid1, row, 2));
}

void TZanForm::ShowDescriptionText(int n) {
    TextViews[n]->showText(cellText(StringGrid2, n - 1, 0) + QStringLiteral("   ") +
                               m_work->currentCode(),
                           cellText(StringGrid2, n - 1, 1));
}

// ---- Names panel ------------------------------------------------------------------

void TZanForm::FillNamesPanel() {
    setStatusText(0, QStringLiteral("Кодов: %1").arg(m_session.ADOQuery1.recordCount()));
    const auto rows = m_session.ADOQuery1.rows();
    if (m_session.NamesQuickMode) {
        fillQuickNames(RichEdit1, NamesPanel, m_session.ADOQuery1);
        m_namesCaretLine = 0;
    } else {
        NamesPanel->fillAll(rows);
        // The panel is drawn on demand, so there is no long fill to show progress for;
        // the list ends on its first record.
        m_session.ADOQuery1.first();
        m_namesCaretLine = 0;
        RichEdit1->scrollToTop();
    }
    ProgressBar1->setValue(0);
}

void TZanForm::ScrollNamesPanel(const QString& code) {
    // The current code, as it almost always is, is found by its row at once; another
    // code, or a panel filled from an earlier list, by a walk through the panel.
    int line = NamesPanel->lineOfRow(m_session.ADOQuery1.currentRow());
    if (line < 0 || NamesPanel->line(line) != NamesPanelModel::codeLine(code))
        line = NamesPanel->lineOfCode(code);
    if (line >= 0)
        m_namesCaretLine = line;
    if (NamesPanel->rowCount() > 0)
        RichEdit1->scrollTo(NamesPanel->index(m_namesCaretLine), QAbstractItemView::PositionAtTop);
}

void TZanForm::ShowCurrentCode() {
    if (m_session.NamesQuickMode)
        FillNamesPanel();
    else
        ScrollNamesPanel(m_work->currentCode());
    ShowLevelChain();
}

} // namespace zedo
