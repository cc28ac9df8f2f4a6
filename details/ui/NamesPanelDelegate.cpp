#include "details/ui/NamesPanelDelegate.h"

#include "details/NamesPanelModel.h"

namespace zedo {

QSize NamesPanelDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(option.fontMetrics.height() + 2);
    return size;
}

void NamesPanelDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QColor colour = index.data(NamesPanelModel::CodeLineRole).toBool()
                              ? QColor(255, 0, 0)
                              : option->palette.color(QPalette::WindowText);
    option->palette.setColor(QPalette::Text, colour);
}

} // namespace zedo
