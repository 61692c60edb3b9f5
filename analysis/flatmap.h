// A map from 64-bit keys to non-negative 32-bit numbers, open addressing: the checker's indexes
// over a million rules (rules by their sets, names, pairs concluded), where a node-based map
// would spend its time allocating and missing the cache.
#pragma once

#include "kb/hugemem.h"
#include "kb/mix.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace analysis {

class FlatMap {
  public:
    static constexpr std::int32_t kNone = -1;

    // The number kept for key, or kNone.
    std::int32_t Find(std::uint64_t key) const {
        if (slots_.empty()) return kNone;
        for (std::size_t k = Home(key);; k = (k + 1) & Mask()) {
            if (slots_[k].second == kNone) return kNone;
            if (slots_[k].first == key) return slots_[k].second;
        }
    }
    // Keeps value for key unless key has a number already; returns the number kept.
    std::int32_t Insert(std::uint64_t key, std::int32_t value) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        std::size_t k = Home(key);
        for (; slots_[k].second != kNone; k = (k + 1) & Mask())
            if (slots_[k].first == key) return slots_[k].second;
        slots_[k] = {key, value};
        ++used_;
        return value;
    }
    // Sets the number for key, whether or not it had one.
    void Set(std::uint64_t key, std::int32_t value) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        std::size_t k = Home(key);
        for (; slots_[k].second != kNone; k = (k + 1) & Mask())
            if (slots_[k].first == key) {
                slots_[k].second = value;
                return;
            }
        slots_[k] = {key, value};
        ++used_;
    }

    // Makes room for n keys at once.
    void Reserve(std::size_t n) {
        while (slots_.size() < 2 * n)
            Grow();
    }

  private:
    using Slot = std::pair<std::uint64_t, std::int32_t>;
    std::size_t Mask() const { return slots_.size() - 1; }
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>(kb::Mix64(key)) & Mask();
    }
    void Grow() {
        kb::BigVector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2), Slot{0, kNone});
        old.swap(slots_);
        used_ = 0;
        for (const Slot& s : old)
            if (s.second != kNone) Insert(s.first, s.second);
    }
    kb::BigVector<Slot> slots_; // a power of two in size, at most half full
    std::size_t used_ = 0;
};

} // namespace analysis
