#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zedo {

// Rows of one shape held compactly: every value as UTF-8 in large blocks that are
// filled once and never move, and the cells that address them in chunks of a fixed
// size, so that growing never copies what is held nor needs twice its memory for a
// moment. Rows are only ever appended, so a row number, and the bytes behind it,
// stay valid for the life of the store while others are added.
//
// A cell is 8 bytes, a third of the memory of a short value: a 32-bit offset into
// the blocks, which lie at fixed spans of that offset, and the length with the null
// flag. A store therefore holds less than 4 GB of text, far more than a classifier.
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
    bool isNull(int row, int col) const { return cell(row, col).lengthNull & NullBit; }
    const char* data(int row, int col, int* len) const {
        const Cell& c = cell(row, col);
        *len = int(c.lengthNull & ~NullBit);
        return m_spans[c.offset >> SpanBits] + (c.offset & (Span - 1));
    }

    // Building: append one value per column, then endRow(), which returns the
    // number of the row just finished. Throws DbError past the store's 4 GB.
    void appendValue(const char* utf8, int len, bool isNull);
    int endRow();
    // Memory of the store's own, kept as long as the store, for values read in bulk:
    // the caller fills it and names the values in it with appendHeld, so that they
    // are never copied once more. Values appended after it go to a block of their own.
    char* allocate(std::size_t bytes);
    // Appends a value whose bytes lie in the memory of the last allocate. Throws
    // DbError for bytes outside it.
    void appendHeld(const char* utf8, int len, bool isNull);
    // Bytes held by the values and their cells.
    std::size_t memoryUse() const;

private:
    struct Cell {
        std::uint32_t offset;
        std::uint32_t lengthNull; // the length, NullBit for NULL
    };
    static constexpr std::uint32_t NullBit = 0x80000000u;
    // Offsets address the blocks by spans: span i starts at m_spans[i]. A block takes
    // one span, or as many as a value larger than a span needs.
    static constexpr int SpanBits = 23;
    static constexpr std::uint32_t Span = std::uint32_t(1) << SpanBits;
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
    // A new block of at least `bytes` for the values to come.
    void addBlock(std::size_t bytes);
    // Maps a block of `bytes` starting at `start` to spans from the next free one;
    // returns the offset of its first byte.
    std::uint32_t addSpans(char* start, std::size_t bytes);
    void appendCell(std::uint32_t stored, std::size_t length, bool isNull);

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
    // Where each span starts; before the first block, one span of nothing, so that
    // the empty values of a store without text still have an address.
    std::vector<char*> m_spans;
    std::uint32_t m_next = 0;    // the offset of the next value in the last block
    std::size_t m_blockFree = 0; // bytes left after it
    std::size_t m_blockBytes = 0;
    // The memory of the last allocate, and the offset of its first byte.
    const char* m_heldStart = nullptr;
    std::size_t m_heldBytes = 0;
    std::uint32_t m_heldOffset = 0;
    int m_rows = 0;
};

} // namespace zedo
