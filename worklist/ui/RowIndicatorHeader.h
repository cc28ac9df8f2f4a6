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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace zedo
