/*
 * Draws the list grid's row numbers aligned right, with a filled triangle in the section of the
 * view's current row. The triangle's size comes from the header font, and indicatorWidth reports
 * the room it needs. The width hint is cached and worked out again only when the digit count of
 * the row count or the font changes. It uses numberWidth, which asks the style to size a section
 * holding that many copies of the widest bold digit.
 */
#include "worklist/ui/RowIndicatorHeader.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionHeader>

namespace zedo {

namespace {

// The pointer is as high as half a line of the font.
int indicatorSize(const QFontMetrics& fm) {
    // Never smaller than 4; a font 15 pixels high gives 7.
    return std::max(4, fm.height() / 2);
}

} // namespace

RowIndicatorHeader::RowIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // The numbers keep to the right, clear of the pointer.
    setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

int RowIndicatorHeader::indicatorWidth() const {
    const QFontMetrics fm(font());
    // Pointer size plus one average character, from the same font paintSection draws with.
    return indicatorSize(fm) + fm.averageCharWidth();
}

int RowIndicatorHeader::numberWidth(int digits) const {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QChar widestDigit = u'0';
    // Keeps the digit with the largest advance, the first one on ties, so any number of that
    // length fits.
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widestDigit))
            widestDigit = QChar(d);
    }
    QStyleOptionHeader option;
    option.initFrom(this);
    option.orientation = Qt::Vertical;
    option.fontMetrics = fm;
    option.text = QString(digits, widestDigit);
    // Two pixels more than the style's own section size.
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width() + 2;
}

QSize RowIndicatorHeader::sizeHint() const {
    // An empty header counts as one row, so the hint holds one digit; 250 rows give 3.
    const int digits = int(QString::number(std::max(1, count())).size());
    // Measures again only when the digit count or the font changes; the cache members are mutable
    // because this method is const.
    if (digits != m_hintDigits || font() != m_hintFont) {
        m_hintDigits = digits;
        m_hintFont = font();
        m_hintWidth = numberWidth(digits);
    }
    return {m_hintWidth, defaultSectionSize()};
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // Only the row of the current index gets a pointer.
    if (logicalIndex != currentIndex().row())
        return;
    const QFontMetrics fm(font());
    const qreal size = indicatorSize(fm);
    const qreal left = rect.left() + fm.averageCharWidth() / 2.0;
    const qreal middle = rect.top() + rect.height() / 2.0;
    // A right-pointing triangle as high as size and half as wide, centred on the row's height.
    const QPolygonF pointer({QPointF(left, middle - size / 2), QPointF(left + size / 2, middle),
                             QPointF(left, middle + size / 2)});
    painter->save();
    // The style may leave a clip of its own behind.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(pointer);
    painter->restore();
}

} // namespace zedo
