#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>
#ifdef __unix__
#include <sys/mman.h>
#endif

namespace zedo {

// An allocator that takes large blocks from the system and gives them back to it
// when freed. The C allocator serves blocks below its threshold from its heap, and
// raises the threshold to the size of each large block freed: a structure of many
// megabytes built again (the names index of a classifier reopened) then lands in
// the heap, and small blocks placed among it later keep its pages counted against
// the program after it is gone. Small blocks still come from the heap.
template <typename T> class SystemAllocator {
public:
    using value_type = T;

    SystemAllocator() = default;
    template <typename U> SystemAllocator(const SystemAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#ifdef __unix__
        if (bytes >= Large) {
            void* p =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
#endif
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) {
#ifdef __unix__
        if (n * sizeof(T) >= Large) {
            ::munmap(p, n * sizeof(T));
            return;
        }
#endif
        ::operator delete(p);
    }

    template <typename U> bool operator==(const SystemAllocator<U>&) const {
        return true;
    }

private:
    static constexpr std::size_t Large = std::size_t(64) << 10;
};

template <typename T> using SystemVector = std::vector<T, SystemAllocator<T>>;
using SystemString = std::basic_string<char, std::char_traits<char>, SystemAllocator<char>>;

} // namespace zedo
