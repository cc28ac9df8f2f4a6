#pragma once

#include "reports/ReportRequest.h"

#include <QStringList>
#include <vector>

namespace zedo {

// The columns of a report as the settings dialog arranges them: the parameters
// still offered and the columns chosen, each with its parameter, title and width,
// kept together so that a move or a removal never parts a title from its column.
class ReportColumns {
public:
    using Column = ReportRequest::Column;

    // Every parameter offered, in this order; no column chosen.
    void reset(const QStringList& offered);

    const QStringList& offered() const { return m_offered; }
    // What the report is asked for, in the order chosen.
    const std::vector<Column>& columns() const { return m_columns; }
    int count() const { return int(m_columns.size()); }
    bool isColumn(int column) const { return column >= 0 && column < count(); }

    // The columns' parameters, titles and widths, each as a list shows them.
    QStringList parameters() const;
    QStringList titles() const;
    QStringList widths() const;

    // The offered parameter at `row` becomes the last column, titled with its own
    // name and as wide as its default; false when there is no such row.
    bool add(int row);
    // Every offered parameter, in the offered order.
    void addAll();
    // The column's parameter is offered again, last and under its own name: its
    // title and width are lost. False when there is no such column.
    bool remove(int column);
    // One place up or down; the first column moved up goes round to the end and the
    // last moved down to the front. Returns the row to select afterwards: where the
    // column went, or after going round, the row it left. -1 when there is no such
    // column.
    int move(int column, bool down);
    // The title and the width only: the parameter, and so what is read, stays.
    bool edit(int column, const QString& title, int width);

private:
    QStringList m_offered;
    std::vector<Column> m_columns;
};

} // namespace zedo
