// Memory for the tables that grow with the knowledge base (rules, objects, names, the indexes, the
// explanation log, the reader's buffer), on huge pages once they are large.
//
// Faulting a large base's tables in 4 KiB at a time costs a page fault per page, and where page
// faults are dear (a virtual machine) that is a large share of loading and consulting; spread
// over hundreds of megabytes the records also miss the processor's address translation cache.
// So the tables take their memory from one arena: a reserved range of address space, handed out
// front to back and reused as blocks are given back, whose part past its first few megabytes is
// marked for the kernel's transparent huge pages (2 MiB). Being one range shared by all the
// tables, it leaves at most one huge page partly unused; a small base, whose tables stay within
// the first megabytes, takes the memory it would take on the C++ heap.
//
// Blocks of a few kilobytes and less come from the C++ heap, and so does everything where the
// kernel gives no reservation; without huge pages the arena still works, on ordinary pages.
// Nothing here is for the user to set. Not thread-safe: the tables are used from one thread.
// What it gains, measured by the plain build (the ordinary allocator, no fetching ahead) paired
// against the normal one on the 1e5 bases, where fetching ahead gains little: 1.10-1.38 times
// the time without it (medians; consultation, --check, --how), mostly the kernel's time for the
// pages faulted in one by one (on the chain the user time is the same or less); on the 1e6
// bases up to 1.1-1.2 times beyond what fetching ahead gains (bench/README.md).
#pragma once

#include "kb/plain.h"

#include <cstddef>
#include <new>
#include <vector>

namespace kb {

// Whether the arena is used at all: not in the plain build (kb/plain.h), whose tables take the
// ordinary allocator's memory; not with 32-bit addresses, which leave no room to reserve; not
// under the address sanitizer, which sees no overrun within a range the program maps itself.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif
inline constexpr bool kBigArena = !kPlain && sizeof(void*) >= 8 && !kSanitized;

// A block of at least bytes, aligned for any record; raises std::bad_alloc when none is left.
void* BigAllocate(std::size_t bytes);
// Gives back a block BigAllocate returned, with the size it was asked for.
void BigFree(void* block, std::size_t bytes) noexcept;

// The allocator of the tables' standard containers.
template <class T> struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U> constexpr BigAllocator(const BigAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(BigAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { BigFree(p, n * sizeof(T)); }
    friend bool operator==(BigAllocator, BigAllocator) { return true; }
};

template <class T> using BigVector = std::vector<T, BigAllocator<T>>;

} // namespace kb
