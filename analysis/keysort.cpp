#include "analysis/keysort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace analysis {

namespace {

unsigned Byte(std::uint64_t key, int b) {
    return static_cast<unsigned>(key >> (8 * b)) & 0xFF;
}

} // namespace

void SortByKey(kb::BigVector<Keyed>& records) {
    if (records.size() < 2) return;
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const Keyed& r : records)
        for (int b = 0; b < 8; ++b)
            ++counts[b][Byte(r.key, b)];
    kb::BigVector<Keyed> sorted(records.size());
    for (int b = 0; b < 8; ++b) {
        std::array<std::size_t, 256>& at = counts[b];
        if (at[Byte(records[0].key, b)] == records.size()) continue; // every key has this byte
        std::size_t start = 0;
        for (std::size_t& n : at)
            start += std::exchange(n, start);
        for (const Keyed& r : records)
            sorted[at[Byte(r.key, b)]++] = r;
        records.swap(sorted);
    }
}

void SortNumbers(kb::BigVector<std::uint32_t>& numbers, kb::BigVector<std::uint32_t>& scratch) {
    constexpr std::size_t kFew = 2048; // below this, counting 2048 digits costs more than it saves
    if (numbers.size() < kFew) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    constexpr int kBits = 11;
    constexpr std::uint32_t kMask = (1u << kBits) - 1;
    std::uint32_t all = 0;
    for (const std::uint32_t n : numbers)
        all |= n;
    scratch.resize(numbers.size());
    for (int shift = 0; shift < 32 && (all >> shift) != 0; shift += kBits) {
        std::array<std::size_t, kMask + 1> at{};
        for (const std::uint32_t n : numbers)
            ++at[(n >> shift) & kMask];
        std::size_t start = 0;
        for (std::size_t& count : at)
            start += std::exchange(count, start);
        for (const std::uint32_t n : numbers)
            scratch[at[(n >> shift) & kMask]++] = n;
        numbers.swap(scratch);
    }
}

} // namespace analysis
