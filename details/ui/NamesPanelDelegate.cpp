#include "details/ui/NamesPanelDelegate.h"

#include "details/NamesPanelModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace zedo {

namespace {

// Room left and right of the text, as in a text box.
constexpr int Margin = 2;

} // namespace

int NamesPanelDelegate::textWidth(const QStyleOptionViewItem& option) const {
    // The view asks for sizes with no rectangle; the text runs to the viewport's edge.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent()))
        width = view->viewport()->width();
    return std::max(1, width - 2 * Margin);
}

int NamesPanelDelegate::layOut(QTextLayout& layout, int width) {
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.setCacheEnabled(true);
    // Lines after the first start under the text, not under its leading blanks.
    const QString& text = layout.text();
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == u' ')
        ++blanks;
    const int indent =
        std::min(width / 2,
                 int(std::ceil(QFontMetricsF(layout.font()).horizontalAdvance(text.left(blanks)))));
    qreal height = 0;
    int x = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - x);
        line.setPosition(QPointF(x, height));
        height += line.height();
        x = indent;
    }
    layout.endLayout();
    return int(std::ceil(height));
}

QSize NamesPanelDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = textWidth(option);
    const QFontMetrics& fm = option.fontMetrics;
    // Most lines fit on one line; measuring them is much cheaper than laying them out.
    if (fm.horizontalAdvance(text) <= width)
        return {width + 2 * Margin, fm.height()};
    QTextLayout layout(text, option.font);
    return {width + 2 * Margin, std::max(fm.height(), layOut(layout, width))};
}

void NamesPanelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    QColor colour = index.data(NamesPanelModel::CodeLineRole).toBool()
                        ? QColor(255, 0, 0)
                        : option.palette.color(QPalette::WindowText);
    if (selected) // red on the highlight would be hard to read
        colour = option.palette.color(QPalette::HighlightedText);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = textWidth(option);
    painter->save();
    painter->setPen(colour);
    // The view gives each line the height of its wrapped text: the whole name shows.
    QTextLayout layout(text, option.font);
    layOut(layout, width);
    painter->setClipRect(option.rect);
    layout.draw(painter, QPointF(option.rect.left() + Margin, option.rect.top()));
    painter->restore();
}

} // namespace zedo
