#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zedo {

// The rows of an opened statement, held compactly: every value as UTF-8 in one
// arena, so that a list of hundreds of thousands of codes stays small and cheap
// to clone. Immutable once built; shared between a query and its clones.
class ResultSet {
public:
    explicit ResultSet(QStringList columns = {});

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    // Position of a column by name, letter case ignored; -1 when absent.
    int columnIndex(const QString& name) const;

    bool isNull(int row, int col) const;
    QString text(int row, int col) const;
    qint64 integer(int row, int col) const;
    // The raw UTF-8 bytes of a value (no copy).
    const char* data(int row, int col, int* len) const;

    // Building: append one value per column, then endRow().
    void appendValue(const char* utf8, int len, bool isNull);
    void appendValue(const QString& value);
    void endRow();

private:
    std::size_t cell(int row, int col) const { return std::size_t(row) * m_columns.size() + col; }

    QStringList m_columns;
    std::vector<char> m_arena;
    std::vector<std::uint64_t> m_offsets{0}; // cell i spans [m_offsets[i], m_offsets[i+1])
    std::vector<bool> m_null;
    int m_rows = 0;
};

} // namespace zedo
