#include "core/RowStore.h"

#include "core/DbError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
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
// The span of a store without blocks: its values are all empty.
char NoText[1] = {};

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

RowStore::RowStore(QStringList columns) : m_columns(std::move(columns)), m_spans{NoText} {}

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

std::uint32_t RowStore::addSpans(char* start, std::size_t bytes) {
    const std::size_t spans = std::max<std::size_t>(1, (bytes + Span - 1) / Span);
    // The first block takes the place of the empty span.
    const std::size_t first = m_blocks.size() == 1 ? 0 : m_spans.size();
    if ((first + spans) << SpanBits > std::size_t(std::numeric_limits<std::uint32_t>::max()) + 1)
        throw DbError(QStringLiteral("Слишком много строк для памяти"));
    m_spans.resize(first + spans);
    for (std::size_t i = 0; i < spans; ++i)
        m_spans[first + i] = start + i * Span;
    m_blockBytes += bytes;
    return std::uint32_t(first << SpanBits);
}

void RowStore::addBlock(std::size_t bytes) {
    const bool large = m_blockBytes >= LargeBlockSize;
    const std::size_t size = std::max(bytes, large ? LargeBlockSize : BlockSize);
    m_blocks.push_back(map<char>(size));
    char* base = m_blocks.back().get();
    if (large)
        adviseHugePages(base, size);
    m_next = addSpans(base, size);
    m_blockFree = size;
}

char* RowStore::allocate(std::size_t bytes) {
    // Plain pages: asking for huge ones here made the kernel zero and gather 2 MB
    // pages for every chunk read, three times the time of the read itself.
    m_blocks.push_back(map<char>(std::max<std::size_t>(bytes, 1)));
    char* start = m_blocks.back().get();
    m_heldOffset = addSpans(start, bytes);
    m_heldStart = start;
    m_heldBytes = bytes;
    // The caller fills it: values appended one by one go to a block of their own.
    m_blockFree = 0;
    return start;
}

void RowStore::appendHeld(const char* utf8, int len, bool isNull) {
    const std::size_t n = std::size_t(std::max(len, 0));
    std::uint32_t stored = 0;
    if (n > 0) {
        if (utf8 < m_heldStart || std::size_t(utf8 - m_heldStart) + n > m_heldBytes)
            throw DbError(QStringLiteral("Значение вне памяти хранилища строк"));
        stored = m_heldOffset + std::uint32_t(utf8 - m_heldStart);
    }
    appendCell(stored, n, isNull);
}

void RowStore::appendValue(const char* utf8, int len, bool isNull) {
    const std::size_t n = std::size_t(std::max(len, 0));
    if (n >= NullBit)
        throw DbError(QStringLiteral("Слишком длинное значение"));
    if (n > m_blockFree)
        addBlock(n); // a value larger than a block gets a block of its own
    // An empty value points at the first span, which always is there: the end of a
    // full block may be the start of a span not mapped yet.
    std::uint32_t stored = 0;
    if (n > 0) {
        stored = m_next;
        std::memcpy(m_spans[stored >> SpanBits] + (stored & (Span - 1)), utf8, n);
        m_next += std::uint32_t(n);
        m_blockFree -= n;
    }
    appendCell(stored, n, isNull);
}

void RowStore::appendCell(std::uint32_t stored, std::size_t length, bool isNull) {
    if ((m_cellCount & (ChunkCells - 1)) == 0) {
        m_chunks.push_back(map<Cell>(ChunkCells));
        if (m_blockBytes >= LargeBlockSize)
            adviseHugePages(m_chunks.back().get(), ChunkCells * sizeof(Cell));
    }
    m_chunks.back().get()[m_cellCount & (ChunkCells - 1)] = {stored, std::uint32_t(length) |
                                                                         (isNull ? NullBit : 0u)};
    ++m_cellCount;
}

int RowStore::endRow() {
    return m_rows++;
}

std::size_t RowStore::memoryUse() const {
    return m_blockBytes + m_chunks.size() * ChunkCells * sizeof(Cell);
}

} // namespace zedo
