/*
 * Keeps the names panel as two lines a code over a shared result set, with no text copied: each
 * line is built from the source when asked for. Panel codes map to source rows through m_runs, a
 * list sorted by both code and row, so sourceRow and lineOfRow find a run by binary search. A fill
 * resets the model to one run, keepFirst cuts the tail, and removeCodes rebuilds the runs around
 * the removed codes.
 */
#include "details/NamesPanelModel.h"

#include "core/ResultSet.h"

#include <QSet>
#include <algorithm>
#include <cstring>

namespace zedo {

NamesPanelModel::NamesPanelModel(QObject* parent) : QAbstractListModel(parent) {}

// Example: heights {10,10,10,20} and 45 pixels: code 0 uses 20, code 1 brings it to 50, over 45,
// so 1. With 15 pixels code 0 already overflows, and max(0, 1) still gives 1. An odd last height
// is ignored by the halving.
int NamesPanelModel::codesThatFit(int available, const std::vector<int>& lineHeights) {
    const int codes = int(lineHeights.size()) / 2;
    int used = 0;
    for (int i = 0; i < codes; ++i) {
        used += lineHeights[std::size_t(2 * i)] + lineHeights[std::size_t(2 * i + 1)];
        if (used > available)
            return std::max(i, 1);
    }
    return codes;
}

void NamesPanelModel::fillAll(std::shared_ptr<const ResultSet> rows) {
    // A null result set leaves the panel empty.
    fillFrom(rows, 0, rows ? rows->rowCount() : 0);
}

void NamesPanelModel::fillFrom(std::shared_ptr<const ResultSet> rows, int first, int count) {
    beginResetModel();
    m_source = std::move(rows);
    m_runs.clear();
    m_codes = 0;
    if (m_source) {
        // A negative index makes code() and name() give empty text.
        m_codeColumn = m_source->columnIndex(QStringLiteral("K_O_D"));
        m_nameColumn = m_source->columnIndex(QStringLiteral("INTERPRET"));
        first = std::max(0, first);
        // Clamped to the rows after `first`: 100 rows, first 95, count 10 give 5 codes. With none
        // there is no run, so sourceRow is never reached with an empty list.
        m_codes = std::max(0, std::min(count, m_source->rowCount() - first));
        if (m_codes > 0)
            m_runs.push_back({0, first});
    }
    endResetModel();
}

void NamesPanelModel::clear() {
    fillFrom(nullptr, 0, 0);
}

void NamesPanelModel::keepFirst(int codes) {
    codes = std::max(0, codes);
    if (codes >= m_codes)
        return;
    beginRemoveRows(QModelIndex(), codes * 2, rowCount() - 1);
    m_codes = codes;
    // A run that starts before the cut stays and ends at m_codes.
    std::erase_if(m_runs, [&](const Run& run) { return run.code >= codes; });
    endRemoveRows();
}

void NamesPanelModel::removeCodes(const QStringList& codes) {
    if (m_codes == 0 || codes.isEmpty())
        return;
    // Compared as UTF-8 bytes, as the source stores them, so no QString is built per row.
    QSet<QByteArray> gone;
    for (const QString& c : codes)
        gone.insert(c.toUtf8());
    beginResetModel();
    // The codes that stay, as runs again: a removed code ends a run.
    std::vector<Run> kept;
    int keptCodes = 0;
    // At -2 the first kept row never follows lastRow, so it always opens a run.
    int lastRow = -2;
    for (int i = 0; i < m_codes; ++i) {
        const int row = sourceRow(i);
        int len = 0;
        const char* p = m_codeColumn < 0 ? "" : m_source->data(row, m_codeColumn, &len);
        if (gone.contains(QByteArray::fromRawData(p, len)))
            continue;
        // A gap opens a run: rows 10, 11, 12 with 11 removed give runs {0,10} and {1,12}.
        if (row != lastRow + 1)
            kept.push_back({keptCodes, row});
        lastRow = row;
        ++keptCodes;
    }
    m_runs = std::move(kept);
    m_codes = keptCodes;
    endResetModel();
}

int NamesPanelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_codes * 2;
}

// Needs 0 <= i < m_codes; the run before the first one starting after i holds i. With runs
// {0,10},{1,12}, i = 1 falls in {1,12} and gives row 12.
int NamesPanelModel::sourceRow(int i) const {
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                                      [](int c, const Run& next) { return c < next.code; });
    return std::prev(run)->row + (i - std::prev(run)->code);
}

QString NamesPanelModel::code(int i) const {
    return m_codeColumn < 0 ? QString() : m_source->text(sourceRow(i), m_codeColumn);
}

QString NamesPanelModel::name(int i) const {
    return m_nameColumn < 0 ? QString() : m_source->text(sourceRow(i), m_nameColumn);
}

QString NamesPanelModel::line(int number) const {
    if (number < 0 || number >= rowCount())
        return {};
    return number % 2 == 0 ? codeLine(code(number / 2)) : nameLine(name(number / 2));
}

QVariant NamesPanelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return line(index.row());
    if (role == CodeLineRole)
        return index.row() % 2 == 0;
    return {};
}

int NamesPanelModel::lineOfCode(const QString& c) const {
    if (m_codeColumn < 0)
        return -1;
    const QByteArray wanted = c.toUtf8();
    // A linear walk; with duplicate codes the first one wins.
    for (int i = 0; i < m_codes; ++i) {
        int len = 0;
        const char* p = m_source->data(sourceRow(i), m_codeColumn, &len);
        if (len == wanted.size() && std::memcmp(p, wanted.constData(), std::size_t(len)) == 0)
            return i * 2;
    }
    return -1;
}

int NamesPanelModel::lineOfRow(int row) const {
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                      [](int r, const Run& next) { return r < next.row; });
    // A row before the first run is not in the panel.
    if (run == m_runs.begin())
        return -1;
    const int i = std::prev(run)->code + (row - std::prev(run)->row);
    const int runEnd = run == m_runs.end() ? m_codes : run->code;
    return i < runEnd ? i * 2 : -1;
}

QString NamesPanelModel::text() const {
    // Sized once, from the UTF-8 lengths that no UTF-16 text exceeds: grown step by
    // step, a text of tens of megabytes would hold its last copy beside the next.
    const qsizetype fixed = codeLine(QString()).size() + nameLine(QString()).size() + 2;
    auto utf8Length = [this](int column, int i) {
        int length = 0;
        // Only the byte length is wanted; the returned pointer is not used.
        if (column >= 0)
            m_source->data(sourceRow(i), column, &length);
        return qsizetype(length);
    };
    qsizetype room = 0;
    for (int i = 0; i < m_codes; ++i)
        room += utf8Length(m_codeColumn, i) + utf8Length(m_nameColumn, i) + fixed;
    QString out;
    out.reserve(room);
    for (int i = 0; i < m_codes; ++i) {
        out += codeLine(code(i));
        out += u'\n';
        out += nameLine(name(i));
        out += u'\n';
    }
    return out;
}

QString NamesPanelModel::lines(std::vector<std::pair<int, int>> ranges) const {
    std::sort(ranges.begin(), ranges.end());
    QString out;
    int next = 0; // the first line not written yet
    for (const auto& [first, last] : ranges) {
        for (int n = std::max(first, next); n <= std::min(last, rowCount() - 1); ++n) {
            out += line(n);
            out += u'\n';
        }
        next = std::max(next, last + 1);
    }
    return out;
}

} // namespace zedo
