#pragma once

#include <QStyledItemDelegate>

namespace zedo {

// Draws the list grid: a marked row on the selection background, its code in yellow
// while the grid has the focus. The current row is not a mark: it gets a frame in the
// colour of its text instead, so a marked current row and an unmarked one both show
// which they are, with the focus or without.
class MarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    static void paintMarked(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index, bool focused);
    static void paintFrame(QPainter* painter, const QStyleOptionViewItem& option,
                           const QColor& colour);
};

} // namespace zedo
