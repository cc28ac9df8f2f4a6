/*
 * Shows the names panel scrolled by lines: m_top, the first row on screen, is the vertical scroll
 * bar's value. Row heights come from the delegate through sizeHintForRow and are cached in
 * m_heights for one viewport width. page() caches the heights from m_top to the viewport's bottom
 * until invalidate() is called. Geometry uses those heights for rows on screen and one font line
 * for rows off it. Model signals, resizes and font changes call updateGeometries, which sets the
 * scroll range from the heights at the end of the list.
 */
#include "details/ui/NamesPanelView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace zedo {

NamesPanelView::NamesPanelView(QWidget* parent) : QAbstractItemView(parent) {
    setVerticalScrollMode(ScrollPerItem);
    setAutoScroll(true);
}

int NamesPanelView::rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int NamesPanelView::lineHeight() const {
    // At least 1, as rowAtY divides by it.
    return std::max(1, fontMetrics().height());
}

void NamesPanelView::invalidate() {
    m_pageValid = false;
}

void NamesPanelView::forgetHeights() {
    m_heights.clear();
    invalidate();
}

int NamesPanelView::sizeHintForRow(int row) const {
    if (row < 0 || row >= rows())
        return QAbstractItemView::sizeHintForRow(row);
    // Lines wrap at the viewport's width, which a scroll bar coming or going changes too.
    if (viewport()->width() != m_heightsWidth) {
        m_heightsWidth = viewport()->width();
        m_heights.clear();
    }
    // Rows added since the last call get 0, which means not yet measured; a delegate height of 0
    // is measured again each time.
    if (m_heights.size() != std::size_t(rows()))
        m_heights.resize(std::size_t(rows()), 0);
    int& height = m_heights[std::size_t(row)];
    if (height == 0)
        height = QAbstractItemView::sizeHintForRow(row);
    return height;
}

const std::vector<int>& NamesPanelView::page() const {
    if (m_pageValid)
        return m_page;
    m_page.clear();
    const int height = viewport()->height();
    int y = 0;
    // Stops at the first row starting at or below the viewport's bottom, so a partly shown last
    // row is kept. Every height is at least 1, so the loop ends.
    for (int row = m_top; row < rows() && y < height; ++row) {
        m_page.push_back(std::max(1, sizeHintForRow(row)));
        y += m_page.back();
    }
    m_pageValid = true;
    return m_page;
}

int NamesPanelView::lastTop() const {
    return std::max(0, topShowingAtBottom(rows() - 1, viewport()->height()));
}

// Walks up from `row` while the rows above still fit in `room`; the row itself always counts, even
// when taller. Heights of 20, room 50, row 10: 20, then 40 at row 9, then 60 is too much, so 9.
int NamesPanelView::topShowingAtBottom(int row, int room) const {
    if (row < 0)
        return 0;
    int top = row;
    int used = std::max(1, sizeHintForRow(row));
    while (top > 0) {
        const int above = std::max(1, sizeHintForRow(top - 1));
        if (used + above > room)
            break;
        used += above;
        --top;
    }
    return top;
}

int NamesPanelView::yOfRow(int row) const {
    // Rows above the top count one line each, not their own height.
    if (row < m_top)
        return -(m_top - row) * lineHeight();
    const std::vector<int>& heights = page();
    int y = 0;
    int i = 0;
    for (; i < int(heights.size()) && m_top + i < row; ++i)
        y += heights[std::size_t(i)];
    return y + (row - m_top - i) * lineHeight();
}

int NamesPanelView::rowAtY(int y) const {
    // Rounds away from the top: y = -1 gives row m_top - 1.
    if (y < 0)
        return m_top - (-y + lineHeight() - 1) / lineHeight();
    const std::vector<int>& heights = page();
    int top = 0;
    for (int i = 0; i < int(heights.size()); ++i) {
        if (y < top + heights[std::size_t(i)])
            return m_top + i;
        top += heights[std::size_t(i)];
    }
    return m_top + int(heights.size()) + (y - top) / lineHeight();
}

QRect NamesPanelView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows())
        return {};
    const int row = index.row();
    const std::vector<int>& heights = page();
    // Rows on screen take their height from the page, others are measured.
    const int height = row >= m_top && row < m_top + int(heights.size())
                           ? heights[std::size_t(row - m_top)]
                           : std::max(1, sizeHintForRow(row));
    return {0, yOfRow(row), viewport()->width(), height};
}

QModelIndex NamesPanelView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = rowAtY(point.y());
    // A point under the last row shown gives no index.
    if (row >= m_top + int(page().size()) || row >= rows())
        return {};
    return model()->index(row, 0, rootIndex());
}

void NamesPanelView::setTop(int top) {
    // The scroll bar clamps the value to its range, and its change reaches scrollContentsBy, which
    // sets m_top.
    verticalScrollBar()->setValue(top);
}

void NamesPanelView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    // The scroll range is brought up to date first, so setTop is not clamped to a stale one.
    updateGeometries();
    const int row = index.row();
    const int height = viewport()->height();
    switch (hint) {
    case PositionAtTop:
        setTop(row);
        break;
    case PositionAtBottom:
        setTop(topShowingAtBottom(row, height));
        break;
    case PositionAtCenter:
        // The room is half the viewport plus half the row: a viewport of 100 and a row of 20 give
        // 60, which puts the row's middle at 50.
        setTop(topShowingAtBottom(row, (height + sizeHintForRow(row)) / 2));
        break;
    case EnsureVisible: {
        if (row < m_top) {
            setTop(row);
            break;
        }
        const QRect rect = visualRect(index);
        // A row that starts at the top stays put even when it runs past the bottom.
        if (rect.bottom() >= height && rect.top() > 0)
            setTop(topShowingAtBottom(row, height));
        break;
    }
    }
}

int NamesPanelView::verticalOffset() const {
    // In lines times one line height: the scroll bar counts lines, not pixels.
    return m_top * lineHeight();
}

QModelIndex NamesPanelView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : m_top;
    // One less than the rows on screen, so the partly shown last row stays on screen after a page
    // step.
    const int screen = std::max(1, int(page().size()) - 1);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row -= 1;
        break;
    case MoveDown:
    case MoveNext:
        row += 1;
        break;
    case MovePageUp:
        row -= screen;
        break;
    case MovePageDown:
        row += screen;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    default:
        break;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void NamesPanelView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int count = rows();
    if (count == 0 || !selectionModel())
        return;
    const QRect r = rect.normalized();
    // rowAtY can give rows above the first or past the last.
    const int first = std::clamp(rowAtY(r.top()), 0, count - 1);
    const int last = std::clamp(rowAtY(r.bottom()), 0, count - 1);
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
        command);
}

QRegion NamesPanelView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int shown = int(page().size());
    for (const QItemSelectionRange& range : selection) {
        // Only the part of each range on screen is drawn.
        const int first = std::max(range.top(), m_top);
        const int last = std::min(range.bottom(), m_top + shown - 1);
        if (first > last)
            continue;
        const QRect top = visualRect(model()->index(first, 0, rootIndex()));
        const QRect bottom = visualRect(model()->index(last, 0, rootIndex()));
        region += top.united(bottom);
    }
    return region;
}

void NamesPanelView::updateGeometries() {
    invalidate();
    QScrollBar* bar = verticalScrollBar();
    const int last = lastTop();
    bar->setRange(0, last);
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, int(page().size()) - 1));
    // Lines wrap, so nothing scrolls sideways.
    horizontalScrollBar()->setRange(0, 0);
    // After rows are removed, a top past the new end moves back to it.
    if (m_top > last)
        setTop(last);
    QAbstractItemView::updateGeometries();
}

void NamesPanelView::scrollContentsBy(int, int) {
    // The scroll bar counts lines: the screen is laid out again from the new top one.
    m_top = verticalScrollBar()->value();
    invalidate();
    viewport()->update();
}

void NamesPanelView::reset() {
    // Back at the first line; every cached height is forgotten, as all rows may differ.
    m_top = 0;
    forgetHeights();
    QAbstractItemView::reset();
    updateGeometries();
}

void NamesPanelView::setModel(QAbstractItemModel* model) {
    forgetHeights();
    QAbstractItemView::setModel(model);
    if (!model)
        return;
    // The scroll range follows the lines at once, not at the next layout pass: the
    // panel is filled and scrolled within one command.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this] { updateGeometries(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        // Rows may have moved, so the cached heights no longer match their rows.
        forgetHeights();
        updateGeometries();
    });
}

void NamesPanelView::resizeEvent(QResizeEvent* event) {
    // The page depends on the viewport's height.
    invalidate();
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void NamesPanelView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetHeights();
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

void NamesPanelView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Inserts zeros so that cached heights stay with their rows and the new rows are measured when
    // asked for.
    if (!m_heights.empty() && start <= int(m_heights.size()))
        m_heights.insert(m_heights.begin() + start, std::size_t(end - start + 1), 0);
    invalidate();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void NamesPanelView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The lines that stay keep their heights.
    if (start < int(m_heights.size()))
        m_heights.erase(m_heights.begin() + start,
                        m_heights.begin() + std::min(end + 1, int(m_heights.size())));
    invalidate();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void NamesPanelView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    // New text may wrap to other heights; all of them are measured again.
    forgetHeights();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void NamesPanelView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const std::vector<int>& heights = page();
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() && current.isValid();
    int y = 0;
    for (int i = 0; i < int(heights.size()); ++i) {
        const QModelIndex index = model()->index(m_top + i, 0, rootIndex());
        option.rect = QRect(0, y, viewport()->width(), heights[std::size_t(i)]);
        y += heights[std::size_t(i)];
        // Rows outside the region are skipped, but y still moves down past them.
        if (!event->region().intersects(option.rect))
            continue;
        option.state = QStyle::State_Enabled;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        if (isActiveWindow())
            option.state |= QStyle::State_Active;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

} // namespace zedo
