#pragma once

#include <QStyledItemDelegate>

namespace zedo {

// Draws the list grid: a marked row, like the current one, on the selection
// background; while the grid has the focus their codes are written in yellow.
class MarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace zedo
