#include "analysis/checkindex.h"

#include "analysis/checktext.h"
#include "analysis/keysort.h"
#include "kb/kb.h"
#include "kb/mix.h"
#include "kb/prefetch.h"
#include "kb/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace analysis {

using namespace kb::literals;

namespace {

std::uint64_t Pair(kb::Name obj, kb::Name value) {
    return static_cast<std::uint64_t>(obj.id()) << 32 | value.id();
}

template <class T> void SortUnique(std::vector<T>& set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

// A hash of the members of set that mask selects (a set of more than 32 members is taken
// whole).
template <class T>
std::uint64_t HashOf(std::uint64_t seed, const std::vector<T>& set, std::uint32_t mask = ~0u) {
    std::uint64_t h = seed;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set.size() > 32 || (mask >> i & 1))
            h = kb::Mix64(h ^ static_cast<std::uint64_t>(set[i])) + 0x9E3779B97F4A7C15ull;
    return h;
}

// The rules of a group lie anywhere in the indexes: where their premises and conclusions
// begin is fetched into the cache a few rules ahead, so that the misses overlap. Without it,
// `kbconsult BASE --check` takes about 3 % longer on the 1e6 fan and dag bases.
constexpr std::size_t kFetchAhead = 16;

// Whether some rule's sketch (see PremiseBits) in byCons[from..to) is among another's.
bool SomeBitsWithin(const kb::BigVector<Keyed>& byCons, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        for (std::size_t k = from; k < to; ++k)
            if (k != i && (byCons[k].owner & ~byCons[i].owner) == 0) return true;
    return false;
}

// A group of a few rules is compared rule with rule; a larger one through its sets' hashes.
constexpr std::size_t kSmallGroup = 8;

// The first rule (in rule order) whose sets have hash h in a group's sorted hashes, or 0.
std::int32_t FirstWith(const kb::BigVector<Keyed>& bySets, std::uint64_t h) {
    const auto at = std::lower_bound(bySets.begin(), bySets.end(), h,
                                     [](const Keyed& k, std::uint64_t key) { return k.key < key; });
    return at != bySets.end() && at->key == h ? static_cast<std::int32_t>(at->item) : 0;
}

} // namespace

CheckIndex::CheckIndex(Scope scope) : nameCount_(kb::Name::Count()) {
    if (scope == Scope::Network) {
        IndexForNetwork();
        return;
    }
    IndexRules();
    NameObjects();
    FindSameNames();
    FindRepeats();
    FindCycles();
    FindSurelyConcluded();
}

// The graph of the cycles reads the rule table alone, so for the picture it is made on a thread
// of its own while the rules are indexed; what surely holds needs both. `kbconsult` of the 1e6 dag
// base with `--graph g` against its load alone, 11 pairs: 1.50 times by the median (least 1.36),
// 1.63 (least 1.44) without the thread. The whole index for the checks gains nothing by it: its
// more passes then allocate at once (5-9 % more processor time, 20 MiB more at the peak).
void CheckIndex::IndexForNetwork() {
    std::thread cycles([this] { FindCycles(); });
    IndexRules();
    NameObjects();
    cycles.join();
    FindSurelyConcluded();
}

CheckIndex::~CheckIndex() = default;

const CheckIndex::Use& CheckIndex::UseOf(kb::Name n) const {
    return uses_[static_cast<std::size_t>(useOf_[n.id()] - 1)];
}

std::span<const kb::Name> CheckIndex::ValuesConcluded(kb::Name obj) const {
    const Use& u = UseOf(obj);
    return std::span<const kb::Name>(concludedValues_)
        .subspan(u.valuesFrom, u.valuesTo - u.valuesFrom);
}

// ---- the rules ----

// Every premise and conclusion gets its place in rule order (premStart_, conStart_), and
// every pair of object and value a premise tests a number (pairs in the order of their
// keys), found by sorting all premises and conclusions by pair.
void CheckIndex::IndexRules() {
    const std::int32_t rules = kb::RuleCount();
    useOf_.assign(kb::Name::Count(), 0);
    textSigns_.assign(kb::Name::Count(), 0);
    premStart_.resize(static_cast<std::size_t>(rules) + 2);
    conStart_.resize(static_cast<std::size_t>(rules) + 2);
    kb::BigVector<Keyed> prems, cons;
    // Room for the usual few premises and conclusions a rule has: what is not filled takes
    // address space only.
    prems.reserve(static_cast<std::size_t>(rules) * 4);
    cons.reserve(static_cast<std::size_t>(rules) * 2);
    for (std::int32_t r = 1; r <= rules; ++r) {
        const kb::Rule& rule = kb::Rules(r);
        premStart_[r] = static_cast<std::int32_t>(prems.size());
        conStart_[r] = static_cast<std::int32_t>(cons.size());
        for (const kb::Con& c : rule.Cons)
            cons.push_back({Pair(c.ObjName, c.Value), static_cast<std::uint32_t>(cons.size()),
                            static_cast<std::uint32_t>(r)});
        for (const kb::Prem& p : rule.Prems)
            prems.push_back({Pair(p.ObjName, p.Value), static_cast<std::uint32_t>(prems.size()),
                             static_cast<std::uint32_t>(r)});
    }
    premStart_[rules + 1] = static_cast<std::int32_t>(prems.size());
    conStart_[rules + 1] = static_cast<std::int32_t>(cons.size());
    conKey_.resize(cons.size());
    for (std::size_t c = 0; c < cons.size(); ++c)
        conKey_[c] = cons[c].key;
    SortByKey(prems);
    SortByKey(cons);
    const kb::BigVector<std::uint32_t> firstPremise = NumberPairs(prems);
    kb::BigVector<Keyed>().swap(prems); // the largest list, not needed further
    MarkConcluded(cons);
    GatherUses(firstPremise, std::move(cons));
}

// Numbers the premise pairs in key order; the rules that test each pair (each premise
// once) are byPair_[pairFrom_[i]..pairFrom_[i + 1]). Returns by pair number its first
// premise (whose rule is byPair_[pairFrom_[i]]).
kb::BigVector<std::uint32_t> CheckIndex::NumberPairs(const kb::BigVector<Keyed>& prems) {
    premPair_.resize(prems.size());
    byPair_.resize(prems.size());
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < prems.size(); ++i)
        pairs += i == 0 || prems[i].key != prems[i - 1].key;
    pairKey_.reserve(pairs);
    pairFrom_.reserve(pairs + 1);
    kb::BigVector<std::uint32_t> firstPremise;
    firstPremise.reserve(pairs);
    for (std::size_t i = 0; i < prems.size(); ++i) {
        if (i == 0 || prems[i].key != prems[i - 1].key) {
            pairKey_.push_back(prems[i].key);
            pairFrom_.push_back(static_cast<std::uint32_t>(i));
            firstPremise.push_back(prems[i].item); // equal keys stay in rule order
        }
        premPair_[prems[i].item] = static_cast<std::int32_t>(pairKey_.size() - 1);
        byPair_[i] = static_cast<std::int32_t>(prems[i].owner);
    }
    pairFrom_.push_back(static_cast<std::uint32_t>(prems.size()));
    pairFlags_.assign(pairKey_.size(), 0);
    return firstPremise;
}

// Which premise pairs some rule concludes, and which pairs' objects some rule concludes; the
// premise pair of each conclusion (-1 when no premise tests it).
void CheckIndex::MarkConcluded(const kb::BigVector<Keyed>& cons) {
    conPair_.assign(cons.size(), -1);
    std::size_t i = 0, objectAt = 0; // the first conclusion not below the pair, its object
    for (std::size_t id = 0; id < pairKey_.size(); ++id) {
        const std::uint64_t key = pairKey_[id];
        while (objectAt < cons.size() && cons[objectAt].key >> 32 < key >> 32)
            ++objectAt;
        if (objectAt < cons.size() && cons[objectAt].key >> 32 == key >> 32)
            pairFlags_[id] |= kObjectConcluded;
        while (i < cons.size() && cons[i].key < key)
            ++i;
        for (; i < cons.size() && cons[i].key == key; ++i) {
            pairFlags_[id] |= kConcluded;
            conPair_[cons[i].item] = static_cast<std::int32_t>(id);
        }
    }
}

// What the rules do with each name, from the premise pairs and the conclusions sorted by
// pair (objects first): the first rule concluding it, the first testing it, its concluded
// values; the names then put in the order the rules first use them (a rule's conclusions
// before its premises). The conclusions are let go once read, and the names reordered where
// they lie, so that the memory they take serves the sorting.
void CheckIndex::GatherUses(const kb::BigVector<std::uint32_t>& firstPremise,
                            kb::BigVector<Keyed> cons) {
    kb::BigVector<Use> found;
    kb::BigVector<Keyed> byFirstUse; // the place of the name's first use -> found
    // Made at their final size, rather than copied as they grow.
    const std::size_t names = CountObjects(cons);
    found.reserve(names);
    byFirstUse.reserve(names);
    std::vector<std::pair<std::uint32_t, kb::Name>> values; // first conclusion, value
    concludedValues_.reserve(cons.size());
    const std::vector<bool> always = ConcludedWithoutPremises();
    constexpr std::uint64_t kPast = ~0ull;
    auto object = [](const kb::BigVector<Keyed>& v, std::size_t i) {
        return i < v.size() ? v[i].key >> 32 : kPast;
    };
    auto pairObject = [&](std::size_t id) {
        return id < pairKey_.size() ? pairKey_[id] >> 32 : kPast;
    };
    for (std::size_t p = 0, c = 0; p < pairKey_.size() || c < cons.size();) {
        const std::uint64_t obj = std::min(pairObject(p), object(cons, c));
        Use u;
        u.use.name = kb::Name::FromId(static_cast<std::uint32_t>(obj));
        std::uint64_t first = kPast;
        if (object(cons, c) == obj) {
            std::uint32_t firstCon = ~0u, r = 0; // the first conclusion, its rule
            values.clear();
            for (; object(cons, c) == obj; ++c) {
                const Keyed& k = cons[c];
                if (c == 0 || cons[c - 1].key != k.key)
                    values.emplace_back(k.item,
                                        kb::Name::FromId(static_cast<std::uint32_t>(k.key)));
                if (k.item < firstCon) {
                    firstCon = k.item;
                    r = k.owner;
                }
            }
            u.use.concludedBy = static_cast<std::int32_t>(r);
            u.use.alwaysConcluded = always[obj];
            u.use.conclusionK = static_cast<std::int32_t>(firstCon) - conStart_[r] + 1;
            first = firstCon + static_cast<std::uint64_t>(premStart_[r]);
            std::sort(values.begin(), values.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            u.valuesFrom = static_cast<std::uint32_t>(concludedValues_.size());
            for (const auto& v : values)
                concludedValues_.push_back(v.second);
            u.valuesTo = static_cast<std::uint32_t>(concludedValues_.size());
        }
        if (pairObject(p) == obj) {
            std::uint32_t firstPrem = ~0u, r = 0; // the first premise, its rule
            for (; pairObject(p) == obj; ++p)
                if (firstPremise[p] < firstPrem) {
                    firstPrem = firstPremise[p];
                    r = static_cast<std::uint32_t>(byPair_[pairFrom_[p]]);
                }
            u.use.testedBy = static_cast<std::int32_t>(r);
            u.use.premiseJ = static_cast<std::int32_t>(firstPrem) - premStart_[r] + 1;
            first = std::min(first, firstPrem + static_cast<std::uint64_t>(conStart_[r + 1]));
        }
        byFirstUse.push_back({first, static_cast<std::uint32_t>(found.size()), 0});
        found.push_back(u);
    }
    kb::BigVector<Keyed>().swap(cons);
    SortByKey(byFirstUse);
    uses_ = std::move(found);
    PutInOrder(uses_, byFirstUse);
    for (std::size_t i = 0; i < uses_.size(); ++i)
        useOf_[uses_[i].use.name.id()] = static_cast<std::int32_t>(i + 1);
}

// The objects among the premise pairs and the conclusions sorted by pair, each once.
std::size_t CheckIndex::CountObjects(const kb::BigVector<Keyed>& cons) const {
    std::size_t count = 0, p = 0, c = 0;
    std::uint64_t last = ~0ull;
    while (p < pairKey_.size() || c < cons.size()) {
        const bool takePair =
            c == cons.size() || (p < pairKey_.size() && pairKey_[p] < cons[c].key);
        const std::uint64_t obj = (takePair ? pairKey_[p++] : cons[c++].key) >> 32;
        count += obj != last;
        last = obj;
    }
    return count;
}

// By name number: whether some rule without premises concludes it (such rules are few, and
// looking the rule up for every conclusion would miss the cache each time).
std::vector<bool> CheckIndex::ConcludedWithoutPremises() const {
    std::vector<bool> always(kb::Name::Count(), false);
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        if (premStart_[r + 1] == premStart_[r])
            for (std::int32_t c = conStart_[r]; c < conStart_[r + 1]; ++c)
                always[conKey_[c] >> 32] = true;
    return always;
}

// For each rule, the first rule before it with the same name (0: none), found by sorting
// the rules by a hash of their names, a hit confirmed by comparing the names.
void CheckIndex::FindSameNames() {
    sameName_.assign(static_cast<std::size_t>(kb::RuleCount()) + 1, 0);
    kb::BigVector<Keyed> byName;
    byName.reserve(static_cast<std::size_t>(kb::RuleCount()));
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        byName.push_back(
            {std::hash<std::string_view>()(kb::Rules(r).Name), static_cast<std::uint32_t>(r), 0});
    SortByKey(byName);
    ForEachLater(byName, [&](std::uint32_t later, std::uint32_t first) {
        const auto r = static_cast<std::int32_t>(later), other = static_cast<std::int32_t>(first);
        if (kb::Rules(other).Name == kb::Rules(r).Name) sameName_[r] = other;
    });
}

std::uint8_t CheckIndex::FindTextSigns(kb::Name value) const {
    std::uint8_t& f = textSigns_[value.id()];
    if (f == 0) {
        const std::string& v = value.str();
        f = kSeen | (HasBreak(v) ? kBreak : 0) | (Contains(v, " и"_w) ? kAnd : 0) |
            (v.ends_with(' ') ? kEndBlank : 0) | (Contains(v, ',') ? kComma : 0) |
            (Contains(v, '.') ? kDot : 0);
    }
    return f & ~kSeen;
}

// ---- rules compared with rules ----

// The sorted set of a rule's premises and of its conclusions, read from the indexes, not
// from the rules' records: the premises as the numbers of their pairs (which are in the
// pairs' order), the conclusions as pairs.
void CheckIndex::PremiseSet(std::int32_t r, std::vector<std::int32_t>& set) const {
    set.assign(premPair_.begin() + premStart_[r], premPair_.begin() + premStart_[r + 1]);
    SortUnique(set);
}
void CheckIndex::ConclusionSet(std::int32_t r, std::vector<std::uint64_t>& set) const {
    set.assign(conKey_.begin() + conStart_[r], conKey_.begin() + conStart_[r + 1]);
    SortUnique(set);
}
// Identical rules (the same premises and conclusions, certainties aside) and rules whose
// premises include all of another's with the same conclusions: when the larger one fires,
// the smaller fires too, and the conclusion is reinforced twice. Only rules that share their
// conclusions with another can be either, so the rules are grouped by a hash of their
// conclusions (by sorting) and a rule alone in its group is passed over; inside a group,
// rules are found by a hash of (conclusions, premises), a hit confirmed by comparing the
// sets.
void CheckIndex::FindRepeats() {
    kb::BigVector<Keyed> byCons;
    byCons.reserve(static_cast<std::size_t>(kb::RuleCount()));
    std::vector<std::uint64_t> set;
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        if (conStart_[r + 1] > conStart_[r]) {
            ConclusionSet(r, set);
            byCons.push_back({HashOf(1, set), static_cast<std::uint32_t>(r), PremiseBits(r)});
        }
    SortByKey(byCons);
    std::size_t ahead = 0; // the rules fetched ahead so far
    for (std::size_t from = 0, to = 0; from < byCons.size(); from = to) {
        while (to < byCons.size() && byCons[to].key == byCons[from].key)
            ++to;
        for (; ahead < std::min(byCons.size(), to + kFetchAhead); ++ahead)
            FetchSets(static_cast<std::int32_t>(byCons[ahead].item));
        if (to - from > kSmallGroup)
            CompareGroup(byCons, from, to);
        else if (to - from > 1 && SomeBitsWithin(byCons, from, to))
            CompareSmallGroup(byCons, from, to);
    }
    std::sort(repeats_.begin(), repeats_.end());
    std::sort(includes_.begin(), includes_.end());
}

void CheckIndex::FetchSets(std::int32_t r) const {
    kb::Fetch(&premStart_[r]);
    kb::Fetch(&conStart_[r]);
}

// A sketch of rule r's premises, one bit of 32 for each premise pair. The bits of a rule
// whose premises are among another's are among the other's bits: so a small group in which
// no rule's bits are among another's holds neither repeats nor included rules, and is passed
// over without reading its rules' premises (on a large base each rule read is a wait for
// memory; the sketches travel with the group, sorted with it). Without them, `kbconsult BASE
// --check` takes about 8 % longer on the 1e6 dag base (as long on the fan).
std::uint32_t CheckIndex::PremiseBits(std::int32_t r) const {
    std::uint32_t bits = 0;
    for (std::int32_t j = premStart_[r]; j < premStart_[r + 1]; ++j)
        bits |= 1u << (static_cast<std::uint32_t>(premPair_[j]) * 0x9E3779B9u >> 27);
    return bits;
}
// The rules byCons[from..to), whose conclusions have one hash, in rule order, compared
// with each other: what CompareGroup finds, without a table. An included rule is the one
// CompareGroup's look-ups would meet first: of up to 10 premises, the subset of smallest
// mask over the sorted premises; past that, the one premise short whose missing premise
// comes first.
void CheckIndex::CompareSmallGroup(const kb::BigVector<Keyed>& byCons, std::size_t from,
                                   std::size_t to) {
    std::array<std::vector<std::int32_t>, kSmallGroup> prems;
    std::array<std::vector<std::uint64_t>, kSmallGroup> cons;
    const std::size_t count = to - from;
    std::size_t fewest = ~std::size_t{0};
    auto rule = [&](std::size_t i) { return static_cast<std::int32_t>(byCons[from + i].item); };
    for (std::size_t i = 0; i < count; ++i) {
        PremiseSet(rule(i), prems[i]);
        ConclusionSet(rule(i), cons[i]);
        fewest = std::min(fewest, prems[i].size());
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < i; ++k)
            if (prems[k] == prems[i] && cons[k] == cons[i]) {
                repeats_.push_back({rule(i), rule(k)});
                break;
            }
        const std::size_t n = prems[i].size();
        if (n == 0 || fewest >= n) continue;
        // The included rule found so far and its order: up to 10 premises, the mask of its
        // premises (smallest first); past that, where the premise it lacks stands.
        std::size_t found = count, best = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t m = prems[k].size();
            if (m == 0 || m >= n || (n > 10 && m + 1 != n) || cons[k] != cons[i] ||
                !std::includes(prems[i].begin(), prems[i].end(), prems[k].begin(), prems[k].end()))
                continue;
            std::size_t order = 0, missing = n;
            for (std::size_t b = 0, at = 0; b < n; ++b)
                if (at < m && prems[i][b] == prems[k][at]) {
                    if (n <= 10) order |= std::size_t{1} << b;
                    ++at;
                } else if (missing == n) {
                    missing = b;
                }
            if (n > 10) order = missing;
            if (found == count || order < best) {
                best = order;
                found = k;
            }
        }
        if (found < count) includes_.push_back({rule(i), rule(found)});
    }
}

// The rules byCons[from..to), whose conclusions have one hash, in rule order. Their sets
// are hashed (conclusions and premises) and the hashes sorted: rules with the same sets then
// lie side by side, the first in rule order first, and a subset's hash is found by a binary
// search, in a list the size of the group rather than in a table of the whole base.
void CheckIndex::CompareGroup(const kb::BigVector<Keyed>& byCons, std::size_t from,
                              std::size_t to) {
    const std::uint64_t conHash = byCons[from].key;
    std::int32_t fewest = -1; // the fewest premises of a rule in the group
    std::vector<std::int32_t> prems;
    kb::BigVector<Keyed> bySets; // hash of (conclusions, premises), rule
    bySets.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const auto r = static_cast<std::int32_t>(byCons[i].item);
        PremiseSet(r, prems);
        const auto n = static_cast<std::int32_t>(prems.size());
        if (fewest < 0 || n < fewest) fewest = n;
        bySets.push_back({HashOf(conHash, prems), static_cast<std::uint32_t>(r), 0});
    }
    SortByKey(bySets);
    ForEachLater(bySets, [&](std::uint32_t later, std::uint32_t first) {
        const auto r = static_cast<std::int32_t>(later), other = static_cast<std::int32_t>(first);
        PremiseSet(r, prems);
        if (SameSets(other, r, prems)) repeats_.push_back({r, other});
    });
    for (std::size_t i = from; i < to; ++i) {
        const auto r = static_cast<std::int32_t>(byCons[i].item);
        if (const std::int32_t other = FindIncluded(r, conHash, fewest, bySets))
            includes_.push_back({r, other});
    }
}

bool CheckIndex::SameSets(std::int32_t other, std::int32_t r,
                          const std::vector<std::int32_t>& prems) const {
    std::vector<std::int32_t> theirs;
    PremiseSet(other, theirs);
    if (theirs != prems) return false;
    std::vector<std::uint64_t> a, b;
    ConclusionSet(other, a);
    ConclusionSet(r, b);
    return a == b;
}

// A rule with the same conclusions whose premises are a proper subset of rule r's (0:
// none); only subsets at least as large as the fewest premises of such a rule are tried.
std::int32_t CheckIndex::FindIncluded(std::int32_t r, std::uint64_t conHash, std::int32_t fewest,
                                      const kb::BigVector<Keyed>& bySets) const {
    const auto n = static_cast<std::size_t>(premStart_[r + 1] - premStart_[r]);
    if (n == 0 || static_cast<std::size_t>(fewest) >= n) return 0;
    std::vector<std::int32_t> prems;
    PremiseSet(r, prems);
    // Every proper subset for a rule of up to 10 premises; past that, those one premise
    // short (a rule of many premises would otherwise cost too much).
    std::vector<std::uint32_t> masks;
    if (prems.size() <= 10) {
        // Not the empty subset: a rule without premises gives a default, and is meant to
        // add to whatever else concludes the same.
        for (std::uint32_t m = 1; m + 1 < (1u << prems.size()); ++m)
            if (std::popcount(m) >= fewest) masks.push_back(m);
    }
    for (std::uint32_t m : masks) {
        const std::int32_t other = FirstWith(bySets, HashOf(conHash, prems, m));
        if (other == 0 || other == r) continue;
        std::vector<std::int32_t> subset;
        for (std::size_t i = 0; i < prems.size(); ++i)
            if (m >> i & 1) subset.push_back(prems[i]);
        if (SameSets(other, r, subset)) return other;
    }
    return prems.size() > 10 ? FindOneShort(r, conHash, prems, bySets) : 0;
}

std::int32_t CheckIndex::FindOneShort(std::int32_t r, std::uint64_t conHash,
                                      const std::vector<std::int32_t>& prems,
                                      const kb::BigVector<Keyed>& bySets) const {
    for (std::size_t skip = 0; skip < prems.size(); ++skip) {
        std::vector<std::int32_t> subset = prems;
        subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(skip));
        const std::int32_t other = FirstWith(bySets, HashOf(conHash, subset));
        if (other != 0 && SameSets(other, r, subset)) return other;
    }
    return 0;
}

// ---- cycles ----

// The graph of names: an edge from each object a rule concludes to each object it tests,
// labelled with the rule; its strongly connected parts, and in those that hold a cycle one name.
void CheckIndex::FindCycles() {
    const std::size_t count = nameCount_;
    kb::BigVector<std::uint32_t> from(count + 1, 0);
    auto forEachEdge = [&](auto&& f) {
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r) {
            const kb::Rule& rule = kb::Rules(r);
            for (const kb::Con& c : rule.Cons)
                for (const kb::Prem& p : rule.Prems)
                    f(c.ObjName.id(), p.ObjName.id(), r);
        }
    };
    forEachEdge([&](std::uint32_t a, std::uint32_t, std::int32_t) { ++from[a + 1]; });
    for (std::size_t n = 0; n < count; ++n)
        from[n + 1] += from[n];
    kb::BigVector<std::uint32_t> to(from[count]);
    kb::BigVector<std::int32_t> by(from[count]);
    kb::BigVector<std::uint32_t> next(from.begin(), from.end() - 1);
    forEachEdge([&](std::uint32_t a, std::uint32_t b, std::int32_t r) {
        to[next[a]] = b;
        by[next[a]++] = r;
    });
    edgesFrom_ = std::move(from);
    edgesTo_ = std::move(to);
    edgeRule_ = std::move(by);
    FindStrongParts();
}

void CheckIndex::FindStrongParts() {
    const auto count = static_cast<std::uint32_t>(nameCount_);
    constexpr std::uint32_t kUnseen = 0xFFFFFFFF;
    kb::BigVector<std::uint32_t> index(count, kUnseen), low(count, 0), edge(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<std::uint32_t> stack, path;
    part_.assign(count, kUnseen);
    std::uint32_t counter = 0, parts = 0;
    for (std::uint32_t start = 0; start < count; ++start) {
        if (index[start] != kUnseen || edgesFrom_[start] == edgesFrom_[start + 1]) continue;
        path.push_back(start);
        index[start] = low[start] = counter++;
        edge[start] = edgesFrom_[start];
        stack.push_back(start);
        onStack[start] = true;
        while (!path.empty()) {
            const std::uint32_t v = path.back();
            if (edge[v] < edgesFrom_[v + 1]) {
                const std::uint32_t w = edgesTo_[edge[v]++];
                if (index[w] == kUnseen) {
                    index[w] = low[w] = counter++;
                    edge[w] = edgesFrom_[w];
                    stack.push_back(w);
                    onStack[w] = true;
                    path.push_back(w);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            path.pop_back();
            if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
            if (low[v] != index[v]) continue;
            std::uint32_t size = 0, w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                part_[w] = parts;
                ++size;
            } while (w != v);
            if (size > 1 || HasSelfLoop(v)) {
                cycles_.push_back(kb::Name::FromId(v));
                cyclicParts_.push_back(parts);
            }
            ++parts;
        }
    }
}

bool CheckIndex::HasSelfLoop(std::uint32_t v) const {
    for (std::uint32_t e = edgesFrom_[v]; e < edgesFrom_[v + 1]; ++e)
        if (edgesTo_[e] == v) return true;
    return false;
}

// One way round the cycle through start, found breadth first inside its part, as the names and
// the rules that link them.
std::vector<CycleStep> CheckIndex::CycleThrough(kb::Name start) const {
    const std::uint32_t v = start.id(), part = part_[v];
    std::unordered_map<std::uint32_t, std::uint32_t> cameBy; // name -> edge that reached it
    std::vector<std::uint32_t> queue{v};
    std::uint32_t closing = 0xFFFFFFFF;
    for (std::size_t q = 0; q < queue.size() && closing == 0xFFFFFFFF; ++q)
        for (std::uint32_t e = edgesFrom_[queue[q]]; e < edgesFrom_[queue[q] + 1]; ++e) {
            const std::uint32_t w = edgesTo_[e];
            if (part_[w] != part) continue;
            if (w == v) {
                closing = e;
                cameBy[v] = e;
                break;
            }
            if (cameBy.try_emplace(w, e).second) queue.push_back(w);
        }
    // Walk back from the closing edge to v, collecting the edges in order.
    std::vector<std::uint32_t> edges{closing};
    for (std::uint32_t at = EdgeSource(closing); at != v; at = EdgeSource(cameBy[at]))
        edges.push_back(cameBy[at]);
    std::vector<CycleStep> steps;
    for (auto e = edges.rbegin(); e != edges.rend(); ++e)
        steps.push_back({kb::Name::FromId(edgesTo_[*e]), edgeRule_[*e]});
    return steps;
}

bool CheckIndex::OnCycle(kb::Name n) const {
    return n.id() < part_.size() &&
           std::binary_search(cyclicParts_.begin(), cyclicParts_.end(), part_[n.id()]);
}

bool CheckIndex::RuleOnCycle(std::int32_t r) const {
    const kb::Rule& rule = kb::Rules(r);
    for (const kb::Con& c : rule.Cons) {
        if (!OnCycle(c.ObjName)) continue;
        for (const kb::Prem& p : rule.Prems)
            if (part_[p.ObjName.id()] == part_[c.ObjName.id()]) return true;
    }
    return false;
}

// The premise pairs of obj lie together in key order (the object is the key's high half).
std::vector<std::int32_t> CheckIndex::RulesTesting(kb::Name obj) const {
    const std::uint64_t low = static_cast<std::uint64_t>(obj.id()) << 32;
    const auto from = std::lower_bound(pairKey_.begin(), pairKey_.end(), low);
    const auto to = std::lower_bound(from, pairKey_.end(), low + (1ull << 32));
    std::vector<std::int32_t> rules(byPair_.begin() + pairFrom_[from - pairKey_.begin()],
                                    byPair_.begin() + pairFrom_[to - pairKey_.begin()]);
    SortUnique(rules);
    return rules;
}

// ---- what surely holds ----

// The objects some rule surely concludes, so that their question is never wanted: facts
// hold; a rule whose premises all surely hold fires, and its conclusions hold. An object
// with a fact runs no rules, and one on a cycle may be met while its own search is under
// way; neither is concluded this way. Each premise is counted down once: linear.
void CheckIndex::FindSurelyConcluded() {
    // Whether each name's rules run, looked up once per name rather than per conclusion.
    std::vector<bool> runs(useOf_.size(), false);
    for (const Use& u : uses_)
        if (u.use.concludedBy) runs[u.use.name.id()] = RunsItsRules(u.use.name);
    // By rule: its premises not yet known to hold, beside where its conclusions begin, so
    // that a rule that fires finds them on the line just counted down.
    struct Rule {
        std::int32_t pending, consFrom;
    };
    const std::int32_t count = kb::RuleCount();
    kb::BigVector<Rule> rules(static_cast<std::size_t>(count) + 2, Rule{0, 0});
    std::vector<std::int32_t> firing; // the rules without premises
    for (std::int32_t r = 1; r <= count + 1; ++r) {
        rules[r] = {r <= count ? premStart_[r + 1] - premStart_[r] : 0, conStart_[r]};
        if (r <= count && rules[r].pending == 0) firing.push_back(r);
    }
    // By conclusion: the premise pair it makes hold when its rule fires (-1: none tests
    // it, or its object's rules do not run).
    kb::BigVector<std::int32_t> makes(conPair_.size());
    for (std::size_t c = 0; c < makes.size(); ++c)
        makes[c] = runs[conKey_[c] >> 32] ? conPair_[c] : -1;
    // Premise pairs that hold, to be counted down once each (a pair no rule tests is of
    // no further use).
    kb::BigVector<std::uint32_t> held;
    std::vector<bool> holds(pairKey_.size(), false);
    auto hold = [&](std::int32_t id) {
        if (id < 0 || holds[id]) return;
        holds[id] = true;
        held.push_back(static_cast<std::uint32_t>(id));
    };
    auto fire = [&](std::int32_t r) {
        for (std::int32_t c = rules[r].consFrom; c < rules[r + 1].consFrom; ++c)
            hold(makes[c]);
    };
    for (const std::int32_t r : firing)
        fire(r);
    HoldFacts(hold);
    CountDown(held, [&](std::int32_t r) {
        if (--rules[r].pending == 0) fire(r);
    });
    // The rules that fired (no premise left pending) surely conclude their objects.
    sure_.assign(useOf_.size(), false);
    for (std::int32_t r = 1; r <= count; ++r)
        if (rules[r].pending == 0)
            for (std::int32_t c = conStart_[r]; c < conStart_[r + 1]; ++c)
                if (runs[conKey_[c] >> 32]) sure_[conKey_[c] >> 32] = true;
}

// Takes the pairs in held, which count may add to, until none is left, and calls count once
// for every premise testing each: with the rule of that premise. A few pairs are taken one at
// a time; many at once, as on a large base, are taken together and their rules sorted, so that
// what count reads by rule is read in the order it lies in memory, not at random (each of
// those would be a wait for memory). The order changes nothing in what holds at the end.
template <class Count>
void CheckIndex::CountDown(kb::BigVector<std::uint32_t>& held, Count&& count) const {
    constexpr std::size_t kMany = 512;
    kb::BigVector<std::uint32_t> wave, rules, scratch;
    while (!held.empty()) {
        if (held.size() < kMany) {
            const std::uint32_t id = held.back();
            held.pop_back();
            for (std::uint32_t k = pairFrom_[id]; k < pairFrom_[id + 1]; ++k)
                count(byPair_[k]);
            continue;
        }
        wave.swap(held);
        held.clear();
        SortNumbers(wave, scratch);
        std::size_t n = 0;
        for (const std::uint32_t id : wave)
            n += pairFrom_[id + 1] - pairFrom_[id];
        rules.resize(n);
        n = 0;
        for (const std::uint32_t id : wave)
            for (std::uint32_t k = pairFrom_[id]; k < pairFrom_[id + 1]; ++k)
                rules[n++] = static_cast<std::uint32_t>(byPair_[k]);
        SortNumbers(rules, scratch);
        for (const std::uint32_t r : rules)
            count(static_cast<std::int32_t>(r));
    }
}

// Hands hold the number of each premise pair a fact gives, found by sorting the facts.
template <class Hold> void CheckIndex::HoldFacts(Hold&& hold) const {
    kb::BigVector<Keyed> facts;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i)
        if (kb::Objs(i).ValCount() > 0) {
            const kb::Name n = NameOfObject(i);
            for (const kb::Val& v : kb::Objs(i).Vals)
                facts.push_back({Pair(n, v.Value), 0, 0});
        }
    SortByKey(facts);
    std::size_t id = 0;
    for (const Keyed& f : facts) {
        while (id < pairKey_.size() && pairKey_[id] < f.key)
            ++id;
        if (id < pairKey_.size() && pairKey_[id] == f.key) hold(static_cast<std::int32_t>(id));
    }
}

// The names of the objects the rules use, by object index.
void CheckIndex::NameObjects() {
    objName_.assign(static_cast<std::size_t>(kb::ObjCount()) + 1, kb::Name());
    for (const Use& u : uses_)
        if (const std::int32_t i = kb::ObjOf(u.use.name); i > 0) objName_[i] = u.use.name;
}

kb::Name CheckIndex::NameOfObject(std::int32_t objIndex) const {
    const kb::Name known = objName_[objIndex];
    if (!known.empty() || kb::Objs(objIndex).Name.empty()) return known;
    kb::Name n;
    kb::Name::Find(kb::Objs(objIndex).Name, n); // every object is named by a Name
    return n;
}

// Whether an object's rules run when it is searched, and finish before anything else asks
// for it: it has no fact and lies on no cycle.
bool CheckIndex::RunsItsRules(kb::Name obj) const {
    const std::int32_t i = kb::ObjOf(obj);
    if (i > 0 && kb::Objs(i).ValCount() > 0) return false;
    return !OnCycle(obj);
}

std::uint32_t CheckIndex::EdgeSource(std::uint32_t e) const {
    return static_cast<std::uint32_t>(std::upper_bound(edgesFrom_.begin(), edgesFrom_.end(), e) -
                                      edgesFrom_.begin() - 1);
}

} // namespace analysis
