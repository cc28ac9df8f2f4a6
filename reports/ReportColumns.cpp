/*
 * Moves report parameters between the offered list and the chosen columns. Adding takes a
 * parameter out of the offered list, and removing puts it back at the end, so a parameter moves
 * between the lists rather than being copied.
 */
#include "reports/ReportColumns.h"

#include "reports/ReportLayout.h"

#include <utility>

namespace zedo {

void ReportColumns::reset(const QStringList& offered) {
    m_offered = offered;
    m_columns.clear();
}

QStringList ReportColumns::parameters() const {
    QStringList out;
    out.reserve(count());
    for (const Column& c : m_columns)
        out << c.parameter;
    return out;
}

QStringList ReportColumns::titles() const {
    QStringList out;
    out.reserve(count());
    for (const Column& c : m_columns)
        out << c.title;
    return out;
}

QStringList ReportColumns::widths() const {
    QStringList out;
    out.reserve(count());
    for (const Column& c : m_columns)
        out << QString::number(c.width);
    return out;
}

bool ReportColumns::add(int row) {
    if (row < 0 || row >= m_offered.size())
        return false;
    const QString parameter = m_offered.takeAt(row);
    // A new column is titled with its parameter and given ReportLayout's default width for it.
    m_columns.push_back({parameter, parameter, ReportLayout::defaultWidth(parameter)});
    return true;
}

void ReportColumns::addAll() {
    while (!m_offered.isEmpty())
        add(0);
}

bool ReportColumns::remove(int column) {
    if (!isColumn(column))
        return false;
    m_offered << m_columns[std::size_t(column)].parameter;
    m_columns.erase(m_columns.begin() + column);
    return true;
}

int ReportColumns::move(int column, bool down) {
    if (!isColumn(column))
        return -1;
    const int last = count() - 1;
    const bool wraps = down ? column == last : column == 0;
    // With 4 columns, moving column 1 down sends it to 2 and returns 2. Moving column 3 down wraps
    // it to 0 and returns 3, the row it left, where the former column 2 now sits.
    const int to = wraps ? (down ? 0 : last) : (down ? column + 1 : column - 1);
    Column moved = std::move(m_columns[std::size_t(column)]);
    m_columns.erase(m_columns.begin() + column);
    m_columns.insert(m_columns.begin() + to, std::move(moved));
    return wraps ? column : to;
}

bool ReportColumns::edit(int column, const QString& title, int width) {
    if (!isColumn(column))
        return false;
    m_columns[std::size_t(column)].title = title;
    m_columns[std::size_t(column)].width = width;
    return true;
}

} // namespace zedo
