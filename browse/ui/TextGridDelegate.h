#pragma once

#include <QStyledItemDelegate>

namespace zedo {

// Draws the text column of the hierarchy panel's grids: window background and
// black text whatever the selection, so a clicked name looks like any other.
class TextGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace zedo
