#include "analysis/keysort.h"

#include "kb/plain.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

namespace analysis {

namespace {

constexpr int kDigitBits = 11; // 2048 buckets: their counts stay in the cache
constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;

// Where each pass's digit begins: the keys' bits that differ between some two keys, taken from the
// lowest up, kDigitBits at a time, skipping the bits every key shares. Keys made of two numbers
// (an object's and a value's) have many such bits; sorting them costs only as many passes as the
// numbers have bits.
std::vector<int> DigitShifts(const kb::BigVector<Keyed>& records) {
    std::uint64_t any = 0, all = ~std::uint64_t{0};
    for (const Keyed& r : records) {
        any |= r.key;
        all &= r.key;
    }
    std::vector<int> shifts;
    for (std::uint64_t differ = any & ~all; differ != 0;) {
        const int shift = std::countr_zero(differ);
        shifts.push_back(shift);
        differ &= shift + kDigitBits >= 64 ? 0 : ~std::uint64_t{0} << (shift + kDigitBits);
    }
    return shifts;
}

} // namespace

// With std::stable_sort and std::sort instead (the plain build), the whole of `kbconsult BASE
// --check` takes about 1.2, 1.7 and 1.5 times as long on the 1e6 chain, fan and dag bases.
void SortByKey(kb::BigVector<Keyed>& records) {
    constexpr std::size_t kFew = 2048; // below this, counting costs more than it saves
    if (kb::kPlain || records.size() < kFew) {
        std::stable_sort(records.begin(), records.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        return;
    }
    const std::vector<int> shifts = DigitShifts(records);
    std::vector<std::array<std::size_t, kDigitMask + 1>> counts(shifts.size());
    for (const Keyed& r : records)
        for (std::size_t d = 0; d < shifts.size(); ++d)
            ++counts[d][(r.key >> shifts[d]) & kDigitMask];
    kb::BigVector<Keyed> sorted(records.size());
    for (std::size_t d = 0; d < shifts.size(); ++d) {
        std::array<std::size_t, kDigitMask + 1>& at = counts[d];
        const int shift = shifts[d];
        std::size_t start = 0;
        for (std::size_t& n : at)
            start += std::exchange(n, start);
        for (const Keyed& r : records)
            sorted[at[(r.key >> shift) & kDigitMask]++] = r;
        records.swap(sorted);
    }
}

void SortNumbers(kb::BigVector<std::uint32_t>& numbers, kb::BigVector<std::uint32_t>& scratch) {
    constexpr std::size_t kFew = 2048; // below this, counting 2048 digits costs more than it saves
    if (kb::kPlain || numbers.size() < kFew) {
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
