#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zedo {

// Rows of one shape held compactly: every value as UTF-8 in large blocks that are
// filled once and never move. Rows are only ever appended, so a row number, and
// the bytes behind it, stay valid for the life of the store while others are added.
class RowStore {
public:
    explicit RowStore(QStringList columns = {});

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }

    // Unchecked: the caller has checked the row and the column.
    bool isNull(int row, int col) const { return m_cells[index(row, col)].null; }
    const char* data(int row, int col, int* len) const {
        const Cell& c = m_cells[index(row, col)];
        *len = int(c.length);
        return c.data;
    }

    // Building: append one value per column, then endRow(), which returns the
    // number of the row just finished.
    void appendValue(const char* utf8, int len, bool isNull);
    int endRow();
    // Bytes held by the values and their cells.
    std::size_t memoryUse() const;

private:
    struct Cell {
        const char* data;
        std::uint32_t length;
        bool null;
    };
    std::size_t index(int row, int col) const { return std::size_t(row) * m_columns.size() + col; }

    QStringList m_columns;
    std::vector<Cell> m_cells;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;      // where the next value goes in the last block
    std::size_t m_blockFree = 0; // bytes left after it
    std::size_t m_blockBytes = 0;
    int m_rows = 0;
};

} // namespace zedo
