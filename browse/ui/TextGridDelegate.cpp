/*
 * Paints each cell as black display text on the palette's base brush, and never calls the styled
 * delegate's own painting.
 */
#include "browse/ui/TextGridDelegate.h"

#include <QPainter>

namespace zedo {

void TextGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    // A two-pixel inset on the left, top and right, and none at the bottom.
    painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
}

} // namespace zedo
