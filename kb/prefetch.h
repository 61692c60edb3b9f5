// Memory hints for a caller that knows which records of the tables (kb/kb.h) it reads next: the
// search's rule cursor, a few steps ahead. Each starts fetching a record into the processor's
// cache and changes nothing; leaving them all out changes no result, only the time a large base
// takes. They are not part of the tables' interface: only the fetching ahead uses them.
//
// Each stage reads what the one before fetched: PrefetchName fetches what is kept for the name
// and where its concluding rules are listed, PrefetchObj the object of that name (with its
// certainty sum and first values) and the list, PrefetchConcluder the first rule concluding
// about it. PrefetchRule fetches rule r's record; PrefetchPrems reads it and fetches its
// premises. PrefetchText and PrefetchRuleName fetch a name's text and rule r's name, for a
// listing that writes them out. A name or rule that does not exist is passed over.
#pragma once

#include "kb/name.h"
#include "kb/plain.h"

#include <cstdint>

namespace kb {

void PrefetchName(Name name);
void PrefetchObj(Name name);
void PrefetchConcluder(Name name);
void PrefetchRule(std::int32_t r);
void PrefetchPrems(std::int32_t r);
void PrefetchText(Name name);
void PrefetchRuleName(std::int32_t r);

// Starts fetching the cache line at p, for a caller's own records. A bare __builtin_prefetch
// counts as having no effect: a small function that does nothing else is taken for one without
// effects and its calls are left out. The empty volatile statement after it keeps it.
// In the plain build (kb/plain.h) this and the two below do nothing, and so every Prefetch*
// above, which fetch through it. What fetching ahead gains, measured by a build with it off and
// the arena (kb/hugemem.h) on, paired against the normal one on the 1e6 bases (medians, the
// 15-core machine): without it a consultation takes 1.12 (chain), 1.13 (fan) and 1.18 (dag)
// times as long, --check 1.10, 1.00 and 1.08, --how 1.03, 1.16 and 1.35 times; at 1e5,
// whose tables mostly stay in the processor's caches, it gains little (bench/README.md).
[[gnu::always_inline]] inline void Fetch(const void* p) {
    if constexpr (!kPlain) {
        __builtin_prefetch(p);
        asm volatile("" : : "r"(p));
    }
}
// The same for a line about to be written.
[[gnu::always_inline]] inline void FetchToWrite(void* p) {
    if constexpr (!kPlain) {
        __builtin_prefetch(p, 1);
        asm volatile("" : : "r"(p));
    }
}
// The same for a record of a few dozen bytes, which often lies across two lines.
template <class T> [[gnu::always_inline]] inline void FetchRecord(const T& record) {
    static_assert(sizeof(T) <= 64);
    Fetch(&record);
    Fetch(reinterpret_cast<const char*>(&record) + sizeof(T) - 1);
}

} // namespace kb
