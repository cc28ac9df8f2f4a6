#include "worklist/ui/MarkDelegate.h"

#include "worklist/WorkingListModel.h"

#include <QPainter>

namespace zedo {

void MarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool marked = index.data(WorkingListModel::MarkRole).toBool();
    const bool selected = marked || (option.state & QStyle::State_Selected);
    const bool focused = option.widget && option.widget->hasFocus();
    if (!selected) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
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

} // namespace zedo
