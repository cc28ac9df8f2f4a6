#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zedo {

// Rows of one shape held compactly: every value as UTF-8 in large blocks that are
// filled once and never move, and the cells that point at them in chunks of a fixed
// size, so that growing never copies what is held nor needs twice its memory for a
// moment. Rows are only ever appended, so a row number, and the bytes behind it,
// stay valid for the life of the store while others are added.
class RowStore {
public:
    explicit RowStore(QStringList columns = {});

    // A value as it is handed in bulk: its bytes, their length, and whether it is NULL.
    struct Value {
        const char* data;
        int length;
        bool null;
    };

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }

    // Unchecked: the caller has checked the row and the column.
    bool isNull(int row, int col) const { return cell(row, col).null; }
    const char* data(int row, int col, int* len) const {
        const Cell& c = cell(row, col);
        *len = int(c.length);
        return c.data;
    }

    // Building: append one value per column, then endRow(), which returns the
    // number of the row just finished.
    void appendValue(const char* utf8, int len, bool isNull);
    int endRow();
    // Memory of the store's own, kept as long as the store, for values read in bulk:
    // the caller fills it and names the values in it with appendHeld, so that they
    // are never copied once more.
    char* allocate(std::size_t bytes);
    // Appends a value whose bytes already lie in memory from allocate.
    void appendHeld(const char* utf8, int len, bool isNull);
    // Bytes held by the values and their cells.
    std::size_t memoryUse() const;

private:
    struct Cell {
        const char* data;
        std::uint32_t length;
        bool null;
    };
    // Blocks and chunks come from the system and go back to it with the store: the
    // allocator would keep them for reuse, so memory a compaction gives up would
    // stay counted against the program.
    struct Release {
        std::size_t bytes;
        void operator()(void* p) const;
    };
    template <typename T> using Mapped = std::unique_ptr<T, Release>;
    template <typename T> static Mapped<T> map(std::size_t count) {
        return Mapped<T>(static_cast<T*>(mapBytes(count * sizeof(T))), Release{count * sizeof(T)});
    }
    static void* mapBytes(std::size_t bytes);
    void appendCell(const char* stored, int len, bool isNull);

    static constexpr int ChunkBits = 16;
    static constexpr std::size_t ChunkCells = std::size_t(1) << ChunkBits;
    const Cell& cell(int row, int col) const {
        const std::size_t i = std::size_t(row) * std::size_t(m_columns.size()) + std::size_t(col);
        return m_chunks[i >> ChunkBits].get()[i & (ChunkCells - 1)];
    }

    QStringList m_columns;
    std::vector<Mapped<Cell>> m_chunks;
    std::size_t m_cellCount = 0;
    std::vector<Mapped<char>> m_blocks;
    char* m_next = nullptr;      // where the next value goes in the last block
    std::size_t m_blockFree = 0; // bytes left after it
    std::size_t m_blockBytes = 0;
    int m_rows = 0;
};

} // namespace zedo
