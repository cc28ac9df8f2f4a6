#pragma once

#include <QAbstractItemView>
#include <vector>

namespace zedo {

// The names panel's view. It scrolls by lines of the panel and lays out only the
// lines on screen, each as high as its wrapped text, so a list of hundreds of
// thousands of codes fills and scrolls in the time of one screen and every name
// wraps whole at any list size. Lines off the screen count as one line of the font
// where a position has to be given for them.
class NamesPanelView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit NamesPanelView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void setModel(QAbstractItemModel* model) override;
    // The height of a line's wrapped text, measured once until the lines, the width or
    // the font change: a fill, its scroll range and its first paint ask for the same
    // lines several times.
    int sizeHintForRow(int row) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    int rows() const;
    int lineHeight() const;
    // The heights of the lines from the top one down to the first that ends below the
    // viewport (measured once per scroll position, size and content).
    const std::vector<int>& page() const;
    void invalidate();
    // The top line of the last screen: from it on, the lines end at the bottom.
    int lastTop() const;
    // The top a screen needs so that `row` ends at its bottom (at its middle for centre).
    int topShowingAtBottom(int row, int room) const;
    // The line at a height of the viewport; above or below the lines on screen, counted
    // in lines of the font.
    int rowAtY(int y) const;
    int yOfRow(int row) const;
    void setTop(int top);

    // The line heights measured so far (0: not yet).
    void forgetHeights();

    int m_top = 0;
    mutable std::vector<int> m_page;
    mutable bool m_pageValid = false;
    mutable std::vector<int> m_heights;
    mutable int m_heightsWidth = -1;
};

} // namespace zedo
