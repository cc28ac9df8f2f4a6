#pragma once

#include <QStyledItemDelegate>

namespace zedo {

// Draws the names panel: code lines in red, name lines in the window-text colour,
// and no selection, as in a read-only text box.
class NamesPanelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One text line a row, so the panel knows how many lines fit.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace zedo
