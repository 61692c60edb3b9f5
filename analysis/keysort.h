// Sorting (key, item) records by key, records of equal keys kept in their order: the checker
// groups a million rules' premises, conclusions and names this way, reading and writing memory in
// order, where a hash table would miss the processor's cache on nearly every look-up. And sorting
// plain numbers, for a pass that then visits the records they number in the order of memory.
#pragma once

#include "kb/hugemem.h"

#include <cstddef>
#include <cstdint>

namespace analysis {

struct Keyed {
    std::uint64_t key;
    std::uint32_t item;  // what the record stands for (an index the caller chose)
    std::uint32_t owner; // and what that belongs to (e.g. the rule of a premise)
};

// A radix sort (least significant digit first, each pass a stable counting sort): one pass per 11
// bits of the keys, over the bits that differ between keys. The plain build (kb/plain.h), and
// a list of a few records, use std::stable_sort, which gives the same order.
void SortByKey(kb::BigVector<Keyed>& records);

// Plain numbers in ascending order, by a radix sort of 11 bits a pass (as many passes as the
// largest number needs; std::sort in the plain build); scratch is working space, kept by the
// caller that sorts again and again.
void SortNumbers(kb::BigVector<std::uint32_t>& numbers, kb::BigVector<std::uint32_t>& scratch);

// For records sorted by key: calls same(item, first) for every record whose key an earlier record
// has, with the item of the first record of that key (the candidates for a repeat, to confirm).
template <class Same> void ForEachLater(const kb::BigVector<Keyed>& sorted, Same&& same) {
    for (std::size_t i = 1, first = 0; i < sorted.size(); ++i) {
        if (sorted[i].key != sorted[first].key)
            first = i;
        else
            same(sorted[i].item, sorted[first].item);
    }
}

// Rearranges items where they lie so that place i holds what was at order[i].item, as copying
// them into a new list in that order would, without the new list's memory: each cycle of the
// permutation is followed once, marking each record of order done by setting its owner (all owners
// must be 0 before).
template <class T> void PutInOrder(kb::BigVector<T>& items, kb::BigVector<Keyed>& order) {
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].owner != 0) continue;
        T held = std::move(items[start]);
        for (std::size_t to = start;;) {
            order[to].owner = 1;
            const std::size_t from = order[to].item;
            if (from == start) {
                items[to] = std::move(held);
                break;
            }
            items[to] = std::move(items[from]);
            to = from;
        }
    }
}

} // namespace analysis
