/*
 * Paints one description cell: its text is wrapped with QTextLayout to the visible width, as many
 * whole lines as the cell holds are drawn, and the text left over is elided into the last line.
 */
#include "details/ui/DescriptionGridDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>

namespace zedo {

namespace {

// The part of the cell on screen, inside the cell's margins.
QRect textArea(const QStyleOptionViewItem& option) {
    QRect area = option.rect;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        area = area.intersected(view->viewport()->rect());
    return area.adjusted(2, 2, -2, -2);
}

} // namespace

void DescriptionGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
    const QRect area = textArea(option);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QString text = index.data(Qt::DisplayRole).toString();
    // Line breaks become line separators, which QTextLayout breaks at inside the one paragraph.
    text.remove(u'\r');
    text.replace(u'\n', QChar::LineSeparator);

    const QFontMetrics fm(option.font);
    const int lineHeight = std::max(1, fm.lineSpacing());
    // At least one line, even in a row lower than a line.
    const int maxLines = std::max(1, area.height() / lineHeight);
    QTextLayout layout(text, option.font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    int lines = 0;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // One line past the limit is only created to learn that the text goes on. With room for 3
        // lines, 3 are laid out, `more` is set, 2 are drawn and the third shows the elided rest.
        if (lines == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, lines * lineHeight));
        ++lines;
    }
    layout.endLayout();

    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    const int drawn = more ? lines - 1 : lines;
    for (int i = 0; i < drawn; ++i)
        layout.lineAt(i).draw(painter, area.topLeft());
    if (more) {
        // The last line that fits shows as much of the rest as its width allows.
        QString rest = text.mid(layout.lineAt(lines - 1).textStart());
        // Spaces instead of separators keep the elided rest on one line.
        rest.replace(QChar::LineSeparator, u' ');
        const QRect last(area.left(), area.top() + (lines - 1) * lineHeight, area.width(),
                         lineHeight);
        painter->drawText(last, Qt::AlignLeft | Qt::AlignTop,
                          fm.elidedText(rest, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

} // namespace zedo
