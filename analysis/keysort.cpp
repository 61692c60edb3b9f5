#include "analysis/keysort.h"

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

} // namespace analysis
