#pragma once

#include <QStyledItemDelegate>

class QTextLayout;

namespace zedo {

// Draws the names panel: code lines in red, name lines in the window-text colour.
// A long line wraps at word boundaries (anywhere in a word too long for the panel),
// so the panel never scrolls sideways and a row is as high as its wrapped text.
class NamesPanelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of the line's text wrapped to the width of the view's viewport.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int textWidth(const QStyleOptionViewItem& option) const;
    // Lays the text out in lines of `width` pixels; returns the height of the lines.
    static int layOut(QTextLayout& layout, int width);
};

} // namespace zedo
