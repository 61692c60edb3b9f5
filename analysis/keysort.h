// Sorting (key, item) records by key, records of equal keys kept in their order: the checker
// groups a million rules' premises, conclusions and names this way, reading and writing memory in
// order, where a hash table would miss the processor's cache on nearly every look-up.
#pragma once

#include "kb/hugemem.h"

#include <cstdint>

namespace analysis {

struct Keyed {
    std::uint64_t key;
    std::uint32_t item;  // what the record stands for (an index the caller chose)
    std::uint32_t owner; // and what that belongs to (e.g. the rule of a premise)
};

// A radix sort: one pass per byte of the keys, passing over the bytes that all keys share.
void SortByKey(kb::BigVector<Keyed>& records);

} // namespace analysis
