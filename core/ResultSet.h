#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zedo {

// The rows of an opened statement, held compactly: every value as UTF-8 in large
// blocks that are filled once and never moved, so that reading a list of hundreds
// of thousands of codes copies each value once. Immutable once built; shared
// between a query and its clones.
class ResultSet {
public:
    explicit ResultSet(QStringList columns = {});
    ResultSet(ResultSet&&) noexcept = default;
    ResultSet& operator=(ResultSet&&) noexcept = default;

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    // Position of a column by name, letter case ignored; -1 when absent.
    int columnIndex(const QString& name) const;
    // The same, but a missing column throws DbError: for callers that index with it.
    int column(const QString& name) const;

    // A row or column outside the set throws DbError rather than reading past it.
    bool isNull(int row, int col) const { return m_cells[cell(row, col)].null; }
    QString text(int row, int col) const;
    qint64 integer(int row, int col) const;
    // The raw UTF-8 bytes of a value (no copy).
    const char* data(int row, int col, int* len) const;

    // Building: append one value per column, then endRow().
    void appendValue(const char* utf8, int len, bool isNull);
    void appendValue(const QString& value);
    void endRow();

private:
    struct Cell {
        const char* data;
        std::uint32_t length;
        bool null;
    };
    std::size_t cell(int row, int col) const {
        if (row < 0 || row >= m_rows || col < 0 || col >= m_columns.size())
            outOfRange(row, col);
        return std::size_t(row) * m_columns.size() + col;
    }
    [[noreturn]] void outOfRange(int row, int col) const;

    QStringList m_columns;
    std::vector<Cell> m_cells;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;      // where the next value goes in the last block
    std::size_t m_blockFree = 0; // bytes left after it
    int m_rows = 0;
};

} // namespace zedo
