#include "kb/hugemem.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace kb {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHugePage = 2 * kMiB;
// Address space only: pages are committed as the arena fills, and touched ones alone take memory.
// (64 GiB, which only a 64-bit address space has: none where the arena is not used.)
constexpr std::size_t kReserve = kBigArena ? std::size_t{64} << 30 : 0;
// Smaller blocks (a small table, the first steps of a growing one) stay on the C++ heap.
constexpr std::size_t kArenaFrom = 4 << 10;
// The arena's first bytes stay on ordinary pages: the tables of a base of up to a few thousand
// rules fit in them, and so take no more memory than on the heap (a huge page would hold 2 MiB
// resident for a few kilobytes of records). A one-rule base takes a few hundred kilobytes of the
// arena, a 1e5-rule base 20-40 MB, most of it then on huge pages (with 8 or 12 MiB here instead
// of 4 the 1e5 bases' peak memory stayed the same).
constexpr std::size_t kHugeFrom = 4 * kMiB;
// Pages are made writable (committed) this many bytes at a time.
constexpr std::size_t kCommitStep = 16 * kMiB;
// Given back to the kernel when this much lies unused above the arena's top.
constexpr std::size_t kTrimFrom = 16 * kMiB;
constexpr std::size_t kGrain = 64; // every block starts on a cache line

std::size_t RoundUp(std::size_t n, std::size_t step) {
    return (n + step - 1) / step * step;
}

class Arena {
  public:
    // A block of bytes (a multiple of kGrain) from the arena, or nullptr when it has none.
    void* Take(std::size_t bytes) {
        if (!Ready()) return nullptr;
        for (auto it = free_.begin(); it != free_.end(); ++it) // first fit, lowest address
            if (it->bytes >= bytes) {
                const std::size_t at = it->at;
                it->at += bytes;
                it->bytes -= bytes;
                if (it->bytes == 0) free_.erase(it);
                return base_ + at;
            }
        if (top_ + bytes > committed_ && !Commit(top_ + bytes)) return nullptr;
        const std::size_t at = top_;
        top_ += bytes;
        if (top_ > highWater_) highWater_ = top_;
        return base_ + at;
    }

    bool Holds(const void* p) const {
        const auto* c = static_cast<const char*>(p);
        return base_ != nullptr && c >= base_ && c < base_ + kReserve;
    }

    // Takes back a block of bytes that Take gave, merging it with free neighbours.
    void Give(void* p, std::size_t bytes) {
        Range r{static_cast<std::size_t>(static_cast<char*>(p) - base_), bytes};
        auto next = std::lower_bound(free_.begin(), free_.end(), r,
                                     [](const Range& a, const Range& b) { return a.at < b.at; });
        if (next != free_.end() && r.at + r.bytes == next->at) {
            r.bytes += next->bytes;
            next = free_.erase(next);
        }
        if (next != free_.begin() && (next - 1)->at + (next - 1)->bytes == r.at) {
            --next;
            r = Range{next->at, next->bytes + r.bytes};
            next = free_.erase(next);
        }
        if (r.at + r.bytes == top_) {
            top_ = r.at;
            Trim();
        } else {
            free_.insert(next, r);
        }
    }

  private:
    // Reserves the range on first use; false when the kernel gives none.
    bool Ready() {
        if (base_ != nullptr || tried_) return base_ != nullptr;
        tried_ = true;
        // Inaccessible until committed, so that reserving charges nothing; one huge page more,
        // to start the range on a huge-page boundary.
        void* p = mmap(nullptr, kReserve + kHugePage, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return false;
        char* raw = static_cast<char*>(p);
        char* aligned =
            raw + (kHugePage - reinterpret_cast<std::uintptr_t>(raw) % kHugePage) % kHugePage;
        if (aligned > raw) munmap(raw, static_cast<std::size_t>(aligned - raw));
        munmap(aligned + kReserve, static_cast<std::size_t>(raw + kHugePage - aligned));
        base_ = aligned;
        // Refused where the kernel has no transparent huge pages: the arena then stays on
        // ordinary pages.
        madvise(base_ + kHugeFrom, kReserve - kHugeFrom, MADV_HUGEPAGE);
        return true;
    }

    bool Commit(std::size_t end) {
        const std::size_t want = RoundUp(end, kCommitStep);
        if (want > kReserve ||
            mprotect(base_ + committed_, want - committed_, PROT_READ | PROT_WRITE) != 0)
            return false;
        committed_ = want;
        return true;
    }

    // Gives the kernel back the pages a shrunk top left unused, keeping the huge page it is in.
    void Trim() {
        const std::size_t keep = RoundUp(top_, kHugePage);
        if (highWater_ < keep + kTrimFrom) return;
        madvise(base_ + keep, highWater_ - keep, MADV_DONTNEED);
        highWater_ = keep;
    }

    char* base_ = nullptr;
    bool tried_ = false;
    std::size_t top_ = 0;       // bytes [0, top_) have been handed out at some time
    std::size_t highWater_ = 0; // the highest top_ since the last trim
    std::size_t committed_ = 0; // bytes [0, committed_) are writable
    struct Range {
        std::size_t at, bytes; // offset from base_
    };
    std::vector<Range> free_; // the given-back blocks below top_, by offset, none adjacent
};

// Never destroyed: tables that are never destroyed hold its blocks until exit. (Unused where the
// build has no arena: a plain or a 32-bit one.)
[[maybe_unused]] Arena& TheArena() {
    static Arena& arena = *new Arena;
    return arena;
}

} // namespace

void* BigAllocate(std::size_t bytes) {
    if constexpr (kBigArena)
        if (bytes >= kArenaFrom)
            if (void* p = TheArena().Take(RoundUp(bytes, kGrain))) return p;
    return ::operator new(bytes);
}

void BigFree(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if constexpr (kBigArena)
        if (bytes >= kArenaFrom && TheArena().Holds(block)) {
            TheArena().Give(block, RoundUp(bytes, kGrain));
            return;
        }
    ::operator delete(block);
}

} // namespace kb
