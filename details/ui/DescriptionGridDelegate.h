#pragma once

#include <QStyledItemDelegate>

namespace zedo {

// Draws the text column of the description grid: window background and black text
// whatever the selection, wrapped at the visible width of the grid (the column
// itself is far wider), as many whole lines as the row holds. When the text goes
// on, the last line ends in "…"; a click on the row shows the whole text.
class DescriptionGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace zedo
