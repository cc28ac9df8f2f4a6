#pragma once

#include <QHeaderView>

namespace zedo {

// The row numbers of the list grid with a pointer at the current row, so the current
// code shows as current whether it is marked or not and wherever the focus is.
class RowIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicatorHeader(QWidget* parent = nullptr);

    // The room the pointer takes left of the numbers, from the header's font.
    int indicatorWidth() const;
    // The width of a section showing a row number of `digits` digits, each the widest
    // digit of the font, in bold as the current row's number is drawn.
    int numberWidth(int digits) const;
    // As wide as the numbers of the rows there are now. The stock hint measures the
    // first and last hundred sections again after every new list; this measures one
    // number, once for each count of digits and font.
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    mutable int m_hintDigits = 0;
    mutable QFont m_hintFont;
    mutable int m_hintWidth = 0;
};

} // namespace zedo
