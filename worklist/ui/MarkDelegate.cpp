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
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
}

} // namespace zedo
