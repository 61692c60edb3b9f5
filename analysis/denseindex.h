// A number for each key of a dense range (a name's number, an object's index), in a plain array:
// finding a key is one read, without hashing or probing. For keys that are all below a known
// bound, as kb::Name ids (below kb::Name::Count()) and object indexes are; a key past the array
// makes it grow (to twice its size at least), so a name made after the array was sized still
// fits. Memory is four bytes per possible key once some key is set, whether it is used or not.
#pragma once

#include "kb/hugemem.h"
#include "kb/prefetch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace analysis {

class DenseIndex {
  public:
    static constexpr std::int32_t kNone = -1;

    // Forgets every key; the array, made at the first key set, then holds keys below size.
    void Reset(std::size_t size) {
        slots_.clear();
        size_ = size;
    }
    // The number kept for key, or kNone.
    std::int32_t Find(std::uint32_t key) const { return key < slots_.size() ? slots_[key] : kNone; }
    // Asks for key's slot to be brought into the cache, for a Find a little later.
    void Prefetch(std::uint32_t key) const {
        if (key < slots_.size()) kb::Fetch(&slots_[key]);
    }
    // The number kept for key (kNone when none), to read or set; valid until the next At.
    std::int32_t& At(std::uint32_t key) {
        if (key >= slots_.size())
            slots_.resize(std::max({std::size_t{key} + 1, size_, 2 * slots_.size()}), kNone);
        return slots_[key];
    }

  private:
    kb::BigVector<std::int32_t> slots_;
    std::size_t size_ = 0;
};

} // namespace analysis
