#include "worklist/ui/MarkDelegate.h"

#include "worklist/WorkingListModel.h"

#include <QAbstractItemView>
#include <QPainter>

namespace zedo {

void MarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool marked = index.data(WorkingListModel::MarkRole).toBool();
    const bool current = view && view->currentIndex().row() == index.row();
    const bool focused = view && view->hasFocus();
    if (marked) {
        paintMarked(painter, option, index, focused);
    } else {
        // The grid selects its current row and may have painted the row's background
        // as selected already; only marks are drawn as selected.
        painter->fillRect(
            option.rect,
            option.palette.brush(focused ? QPalette::Active : QPalette::Inactive, QPalette::Base));
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
    }
    if (!current)
        return;
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    if (!marked)
        paintFrame(painter, option, option.palette.color(group, QPalette::Text));
    else
        paintFrame(painter, option,
                   focused ? QColor(Qt::yellow)
                           : option.palette.color(group, QPalette::HighlightedText));
}

void MarkDelegate::paintMarked(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index, bool focused) {
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    painter->setPen(focused ? QColor(Qt::yellow)
                            : option.palette.color(group, QPalette::HighlightedText));
    painter->setFont(option.font);
    // A code that does not fit ends in "…" rather than passing for a shorter code.
    const QRect text = option.rect.adjusted(2, 0, -2, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideRight, text.width()));
}

// A frame inside the cell, as thick as the font's strokes doubled so it shows at any size.
void MarkDelegate::paintFrame(QPainter* painter, const QStyleOptionViewItem& option,
                              const QColor& colour) {
    const int width = std::max(2, 2 * option.fontMetrics.lineWidth());
    painter->save();
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal inset = width / 2.0;
    painter->drawRect(QRectF(option.rect).adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

} // namespace zedo
