#include "core/RowStore.h"

#include <algorithm>
#include <cstring>

namespace zedo {

namespace {
constexpr std::size_t BlockSize = 1 << 20;
const char Empty[] = "";
} // namespace

RowStore::RowStore(QStringList columns) : m_columns(std::move(columns)) {}

void RowStore::appendValue(const char* utf8, int len, bool isNull) {
    const char* stored = Empty;
    if (len > 0) {
        const std::size_t n = std::size_t(len);
        if (n > m_blockFree) {
            // A value larger than a block gets a block of its own. Not zeroed: every
            // byte used is written first.
            const std::size_t size = std::max(n, BlockSize);
            m_blocks.push_back(std::unique_ptr<char[]>(new char[size]));
            m_next = m_blocks.back().get();
            m_blockFree = size;
            m_blockBytes += size;
        }
        std::memcpy(m_next, utf8, n);
        stored = m_next;
        m_next += n;
        m_blockFree -= n;
    }
    m_cells.push_back({stored, std::uint32_t(std::max(len, 0)), isNull});
}

int RowStore::endRow() {
    return m_rows++;
}

std::size_t RowStore::memoryUse() const {
    return m_blockBytes + m_cells.capacity() * sizeof(Cell);
}

} // namespace zedo
