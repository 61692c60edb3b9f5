// A map from a 64-bit key (a pair of name numbers, see SourceMap) to a small value, kept in one
// flat array: open addressing with linear probing, at most half full. A look-up reads one or
// two neighbouring slots instead of following a node, and a hundred thousand facts make no
// hundred thousand allocations (nor as many frees when the map goes). Erasing shifts the
// entries that follow back into the hole, so there are no tombstones and finding stays short.
// The key ~0 is reserved to mark an empty slot: a pair of name numbers is never that.
#pragma once

#include "kb/hugemem.h"

#include <cstddef>
#include <cstdint>

namespace analysis {

template <class V> class PairMap {
  public:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    // The value kept for key, or null.
    const V* Find(std::uint64_t key) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = Home(key);; i = Next(i)) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (slots_[i].key == kEmpty) return nullptr;
        }
    }
    bool Contains(std::uint64_t key) const { return Find(key) != nullptr; }

    // Keeps value for key unless key has one already.
    void TryEmplace(std::uint64_t key, const V& value) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        std::size_t i = Home(key);
        for (; slots_[i].key != kEmpty; i = Next(i))
            if (slots_[i].key == key) return;
        slots_[i] = {key, value};
        ++count_;
    }

    void Erase(std::uint64_t key) {
        if (count_ == 0) return;
        std::size_t hole = Home(key);
        for (; slots_[hole].key != key; hole = Next(hole))
            if (slots_[hole].key == kEmpty) return;
        // Each entry after the hole, up to the next empty slot, moves into it unless its home
        // lies cyclically after the hole (it would then no longer be found from its home).
        for (std::size_t i = Next(hole); slots_[i].key != kEmpty; i = Next(i)) {
            const std::size_t home = Home(slots_[i].key);
            const bool homeAfterHole =
                hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (homeAfterHole) continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole].key = kEmpty;
        --count_;
    }

    void Clear() {
        kb::BigVector<Slot>().swap(slots_);
        count_ = 0;
    }

  private:
    struct Slot {
        std::uint64_t key = kEmpty;
        V value{};
    };
    std::size_t Home(std::uint64_t key) const {
        // The two name numbers mixed (Fibonacci hashing), then the top bits: neighbouring
        // names, which are most, land in different places.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void Grow() {
        kb::BigVector<Slot> old;
        old.swap(slots_);
        const std::size_t size = old.empty() ? 16 : 2 * old.size();
        slots_.assign(size, Slot{});
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1)
            --shift_;
        for (const Slot& s : old) {
            if (s.key == kEmpty) continue;
            std::size_t i = Home(s.key);
            while (slots_[i].key != kEmpty)
                i = Next(i);
            slots_[i] = s;
        }
    }

    kb::BigVector<Slot> slots_;
    std::size_t count_ = 0;
    int shift_ = 64;
};

} // namespace analysis
