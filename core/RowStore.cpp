#include "core/RowStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#ifdef __unix__
#include <sys/mman.h>
#endif

namespace zedo {

namespace {
constexpr std::size_t BlockSize = 1 << 20;
// Once a store holds this much, its blocks grow to this size and are backed by huge
// pages where the system has them: faulting in hundreds of megabytes page by page
// costs more than copying the bytes into them.
constexpr std::size_t LargeBlockSize = 8 << 20;
const char Empty[] = "";

// Asks for huge pages for the whole 2 MB pages inside the range, not yet touched.
void adviseHugePages(void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Huge = 2 << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}
} // namespace

RowStore::RowStore(QStringList columns) : m_columns(std::move(columns)) {}

void* RowStore::mapBytes(std::size_t bytes) {
#ifdef __unix__
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
#else
    return ::operator new(bytes);
#endif
}

void RowStore::Release::operator()(void* p) const {
#ifdef __unix__
    ::munmap(p, bytes);
#else
    ::operator delete(p);
#endif
}

void RowStore::appendValue(const char* utf8, int len, bool isNull) {
    const char* stored = Empty;
    if (len > 0) {
        const std::size_t n = std::size_t(len);
        if (n > m_blockFree) {
            // A value larger than a block gets a block of its own.
            const bool large = m_blockBytes >= LargeBlockSize;
            const std::size_t size = std::max(n, large ? LargeBlockSize : BlockSize);
            m_blocks.push_back(map<char>(size));
            if (large)
                adviseHugePages(m_blocks.back().get(), size);
            m_next = m_blocks.back().get();
            m_blockFree = size;
            m_blockBytes += size;
        }
        std::memcpy(m_next, utf8, n);
        stored = m_next;
        m_next += n;
        m_blockFree -= n;
    }
    appendCell(stored, len, isNull);
}

void RowStore::appendHeld(const char* utf8, int len, bool isNull) {
    appendCell(len > 0 ? utf8 : Empty, len, isNull);
}

char* RowStore::allocate(std::size_t bytes) {
    // Mapped one huge page larger, so that the bytes can start on a huge page: a
    // block of megabytes filled at once is faulted in far faster so. The pages
    // before the start are never touched and take no memory.
    constexpr std::uintptr_t Huge = 2 << 20;
    m_blocks.push_back(map<char>(bytes + Huge));
    const auto mapped = reinterpret_cast<std::uintptr_t>(m_blocks.back().get());
    char* start = reinterpret_cast<char*>((mapped + Huge - 1) & ~(Huge - 1));
    adviseHugePages(start, bytes);
    m_blockBytes += bytes;
    return start;
}

void RowStore::appendCell(const char* stored, int len, bool isNull) {
    if ((m_cellCount & (ChunkCells - 1)) == 0) {
        m_chunks.push_back(map<Cell>(ChunkCells));
        if (m_blockBytes >= LargeBlockSize)
            adviseHugePages(m_chunks.back().get(), ChunkCells * sizeof(Cell));
    }
    m_chunks.back().get()[m_cellCount & (ChunkCells - 1)] = {
        stored, std::uint32_t(std::max(len, 0)), isNull};
    ++m_cellCount;
}

int RowStore::endRow() {
    return m_rows++;
}

std::size_t RowStore::memoryUse() const {
    return m_blockBytes + m_chunks.size() * ChunkCells * sizeof(Cell);
}

} // namespace zedo
