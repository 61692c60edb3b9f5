#include "kb/kb.h"

#include "kb/chunked.h"
#include "kb/forever.h"
#include "kb/hugemem.h"
#include "kb/mix.h"
#include "kb/prefetch.h"

#include <algorithm>

namespace kb {

namespace {

// A set of nonzero 64-bit keys, open addressing: the registered (object, admissible value) pairs.
class KeySet {
  public:
    // Adds key; false when it was there already.
    bool Insert(std::uint64_t key) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        std::size_t k = Home(key);
        for (; slots_[k] != 0; k = (k + 1) & Mask())
            if (slots_[k] == key) return false;
        slots_[k] = key;
        ++used_;
        return true;
    }
    void Clear() {
        slots_ = {};
        used_ = 0;
    }

  private:
    std::size_t Mask() const { return slots_.size() - 1; }
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>(Mix64(key)) & Mask();
    }
    void Grow() {
        BigVector<std::uint64_t> old(std::max<std::size_t>(1024, slots_.size() * 2));
        old.swap(slots_);
        for (std::uint64_t key : old) {
            if (key == 0) continue;
            std::size_t k = Home(key);
            while (slots_[k] != 0)
                k = (k + 1) & Mask();
            slots_[k] = key;
        }
    }
    BigVector<std::uint64_t> slots_; // a power of two in size, at most half full; 0: empty
    std::size_t used_ = 0;
};

// The object table and what is kept beside it to answer lookups without scanning. The big
// tables are never destroyed (kb/forever.h).
KB_CONSTINIT Forever<Chunked<Obj>> objsStore;
Chunked<Obj>& objs = objsStore.value; // object i is objs[i - 1]
Chunked<std::uint32_t> cfSums;        // running sum of each object's Cf (mod 2^32)

// What is kept per name number (the array may be shorter than the count of names): the object
// of that name, and the first admissible values registered for it, so that registering a
// premise's value mostly touches this one record. Further values are kept in legsRegistered.
struct NameRec {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::int32_t obj = 0; // 0: no object of this name
    std::uint32_t legs[3] = {kNone, kNone, kNone};
};
Chunked<NameRec> nameRecs;
KeySet legsRegistered; // object index << 32 | value's name number, past a record's first three

// The rule table and, for each name, the rules that conclude about it (ascending, each rule
// once): rules concludedBy[concludedFrom[n]..concludedFrom[n + 1]) for name number n. Rebuilt on
// first use after any change.
KB_CONSTINIT Forever<Chunked<Rule>> rulesStore;
Chunked<Rule>& rules = rulesStore.value; // rule r is rules[r - 1]
BigVector<std::uint32_t> concludedFrom;
BigVector<std::int32_t> concludedBy;
bool concludersValid = false;
// Rules 1..registeredRules have had their premise values registered, and no object has been
// removed since: registering them again would change nothing.
std::int32_t registeredRules = 0;

Obj& Object(std::int32_t i) {
    return objs.at(static_cast<std::size_t>(i) - 1);
}

// ---- The journal of changes (KeepJournal) ----

struct Change {
    enum class Kind : std::uint8_t { Created, Added, Combined, MarkedKnown };
    Kind kind;
    bool known;        // the object's Known before
    std::int32_t obj;  // the object's index
    std::uint32_t sum; // its certainty sum before
    std::int32_t cf;   // Combined: the value's certainty before; Created: the name's number
    std::int32_t val;  // Combined: the value's place (0-based)
};
bool journalKept = false;
Chunked<Change> journal;

// An operation the journal does not note (clearing, deleting) ends it: rewinding over it could
// not restore the table.
void StopJournal() {
    journal.clear();
    journalKept = false;
}

inline void Note(Change::Kind kind, std::int32_t i, std::int32_t cf = 0, std::int32_t val = 0) {
    if (journalKept) [[unlikely]]
        journal.push_back(Change{kind, kind != Change::Kind::Created && Object(i).Known, i,
                                 kind != Change::Kind::Created ? cfSums[i - 1] : 0, cf, val});
}

void Undo(const Change& c) {
    switch (c.kind) {
    case Change::Kind::Created:
        objs.pop_back();
        cfSums.pop_back();
        nameRecs[static_cast<std::uint32_t>(c.cf)] = NameRec{};
        return;
    case Change::Kind::Added: {
        Obj& o = Object(c.obj);
        o.Vals.erase(o.Vals.end() - 1);
        o.Known = c.known;
        cfSums[c.obj - 1] = c.sum;
        return;
    }
    case Change::Kind::Combined:
        Object(c.obj).Vals[c.val].Cf = c.cf;
        cfSums[c.obj - 1] = c.sum;
        return;
    case Change::Kind::MarkedKnown:
        Object(c.obj).Known = c.known;
        return;
    }
}

void BuildConcludersIndex() {
    const std::uint32_t names = Name::Count();
    // Counted per name, a rule concluding twice about one name once: lastRule remembers the last.
    BigVector<std::int32_t> lastRule(names, 0);
    concludedFrom.assign(names + 1, 0);
    for (std::int32_t r = 1; r <= RuleCount(); ++r)
        for (const Con& c : rules[r - 1].Cons)
            if (lastRule[c.ObjName.id()] != r) {
                lastRule[c.ObjName.id()] = r;
                ++concludedFrom[c.ObjName.id() + 1];
            }
    for (std::uint32_t n = 0; n < names; ++n)
        concludedFrom[n + 1] += concludedFrom[n];
    concludedBy.assign(concludedFrom[names], 0);
    BigVector<std::uint32_t> next(concludedFrom.begin(), concludedFrom.end() - 1);
    std::fill(lastRule.begin(), lastRule.end(), 0);
    for (std::int32_t r = 1; r <= RuleCount(); ++r)
        for (const Con& c : rules[r - 1].Cons)
            if (lastRule[c.ObjName.id()] != r) {
                lastRule[c.ObjName.id()] = r;
                concludedBy[next[c.ObjName.id()]++] = r;
            }
    concludersValid = true;
}

// A new object without values; returns its index.
std::int32_t CreateObj(Name name) {
    Obj o;
    o.Name = name.str();
    objs.push_back(std::move(o));
    cfSums.push_back(0);
    nameRecs.grow_to(std::max(Name::Count(), name.id() + 1));
    nameRecs[name.id()].obj = ObjCount();
    Note(Change::Kind::Created, ObjCount(), static_cast<std::int32_t>(name.id()));
    return ObjCount();
}

// Records that value is registered for object i of record rec; false when it was already.
bool FirstRegistration(NameRec& rec, std::int32_t i, Name value) {
    for (std::uint32_t& leg : rec.legs) {
        if (leg == value.id()) return false;
        if (leg == NameRec::kNone) {
            leg = value.id();
            return true;
        }
    }
    return legsRegistered.Insert(static_cast<std::uint64_t>(i) << 32 | value.id());
}

std::int32_t FindOrCreateObj(Name name) {
    const std::int32_t i = ObjOf(name);
    return i == -1 ? CreateObj(name) : i;
}

void RulesChangedFrom(std::int32_t r) {
    registeredRules = std::min(registeredRules, r - 1);
    concludersValid = false;
}

} // namespace

std::int32_t Mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t Add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// ---- The object table ----

std::int32_t ObjCount() {
    return static_cast<std::int32_t>(objs.size());
}

const Obj& Objs(std::int32_t i) {
    return Object(i);
}

std::int32_t FindObj(std::string_view name) {
    Name n;
    return Name::Find(name, n) ? ObjOf(n) : -1;
}

std::int32_t ObjOf(Name name) {
    if (name.id() >= nameRecs.size()) return -1;
    const std::int32_t i = nameRecs[name.id()].obj;
    return i == 0 ? -1 : i;
}

std::int32_t FindVal(std::string name, std::string value) {
    const std::int32_t i = FindObj(name);
    Name v;
    return i == -1 || !Name::Find(value, v) ? -1 : FindValIn(i, v);
}

std::int32_t FindValIn(std::int32_t objIndex, Name value) {
    if (value.empty()) return -1;
    const auto& vals = Object(objIndex).Vals;
    for (std::size_t k = 0; k < vals.size(); ++k)
        if (vals[k].Value == value) return static_cast<std::int32_t>(k + 1);
    return -1;
}

std::int32_t FindLeg(std::int32_t objIndex, std::string value) {
    Name v;
    if (!Name::Find(value, v)) return -1;
    const auto& legs = Object(objIndex).Legs;
    for (std::size_t k = 0; k < legs.size(); ++k)
        if (legs[k] == v) return static_cast<std::int32_t>(k + 1);
    return -1;
}

std::int32_t FreeCertainty(Name name) {
    std::int32_t i = ObjOf(name);
    if (i < 1) return 100;
    auto sum = static_cast<std::int32_t>(cfSums[i - 1]);
    return sum < 100 ? Add32(100, Mul32(sum, -1)) : 0;
}

std::int32_t CombinedCf(std::int32_t held, std::uint8_t added) {
    const auto old = static_cast<std::uint32_t>(held), c = std::uint32_t{added};
    return static_cast<std::int32_t>(old * 100u + c * 100u - c * old) / 100;
}

FactChange AddFact(Name name, Name value, std::uint8_t cf) {
    const std::int32_t i = FindOrCreateObj(name);
    if (value.empty()) return {};
    Obj& o = Object(i);
    auto it =
        std::find_if(o.Vals.begin(), o.Vals.end(), [&](const Val& v) { return v.Value == value; });
    if (it != o.Vals.end()) {
        Note(Change::Kind::Combined, i, it->Cf, static_cast<std::int32_t>(it - o.Vals.begin()));
        const std::uint32_t old = static_cast<std::uint32_t>(it->Cf);
        const std::int32_t combined = CombinedCf(it->Cf, cf);
        cfSums[i - 1] += static_cast<std::uint32_t>(combined) - old;
        const std::int32_t before = it->Cf;
        it->Cf = combined;
        return {true, before, combined};
    }
    Note(Change::Kind::Added, i);
    o.Known = true;
    o.Vals.push_back(Val{value, cf});
    cfSums[i - 1] += cf;
    return {false, 0, cf};
}

void RefreshLeg(Name name, Name value) {
    const std::int32_t i = FindOrCreateObj(name);
    if (FirstRegistration(nameRecs[name.id()], i, value)) Object(i).Legs.push_back(value);
}

void SetQuestion(Name name, std::string text) {
    Object(FindOrCreateObj(name)).Question = std::move(text);
}

void ClearObjects() {
    StopJournal();
    objs.clear();
    cfSums.clear();
    nameRecs.clear();
    legsRegistered.Clear();
    registeredRules = 0;
}

void ClearFacts() {
    StopJournal();
    for (std::size_t i = 0; i < objs.size(); ++i) {
        objs[i].Known = false;
        objs[i].Vals = {};
        cfSums[i] = 0;
    }
}

std::int32_t FreeCertainty(std::string_view name) {
    Name n;
    return Name::Find(name, n) ? FreeCertainty(n) : 100;
}

bool ClearObjFacts(std::string_view name) {
    const std::int32_t i = FindObj(name);
    if (i < 1) return false;
    StopJournal();
    Object(i).Known = false;
    Object(i).Vals = {};
    cfSums[i - 1] = 0;
    return true;
}

bool DeleteFact(std::string_view name, std::int32_t k) {
    const std::int32_t i = FindObj(name);
    if (i < 1) return false;
    Obj& o = Object(i);
    if (k < 1 || k > o.ValCount()) return false;
    StopJournal();
    cfSums[i - 1] -= static_cast<std::uint32_t>(o.Vals[k - 1].Cf);
    o.Vals.erase(o.Vals.begin() + (k - 1));
    if (o.Vals.empty()) o.Known = false;
    return true;
}

void KeepJournal(bool on) {
    journal.clear();
    journalKept = on;
}

bool JournalKept() {
    return journalKept;
}

std::size_t JournalMark() {
    return journal.size();
}

void RewindObjects(std::size_t mark) {
    while (journal.size() > mark) {
        Undo(journal.back());
        journal.pop_back();
    }
}

void SetKnown(std::int32_t i) {
    Note(Change::Kind::MarkedKnown, i);
    Object(i).Known = true;
}

// ---- The rule table ----

std::int32_t RuleCount() {
    return static_cast<std::int32_t>(rules.size());
}

const Rule& Rules(std::int32_t r) {
    return rules.at(static_cast<std::size_t>(r) - 1);
}

std::int32_t FindRuleFor(Name name, std::int32_t start) {
    if (!concludersValid) BuildConcludersIndex();
    if (name.id() + 1 >= concludedFrom.size()) return -1; // named after the index was built
    const auto first = concludedBy.begin() + concludedFrom[name.id()];
    const auto last = concludedBy.begin() + concludedFrom[name.id() + 1];
    auto pos = std::lower_bound(first, last, start);
    return pos == last ? -1 : *pos;
}

namespace {
// Walks the premises of the rules after rule `after`, in order.
struct PremCursor {
    std::int32_t after;
    std::size_t r = static_cast<std::size_t>(after), j = 0; // rules[r].Prems[j] is next
    const Prem* Next() {
        while (r < rules.size() && j >= rules[r].Prems.size()) {
            ++r;
            j = 0;
        }
        return r < rules.size() ? &rules[r].Prems[j++] : nullptr;
    }
};
} // namespace

// Registering is idempotent, so the rules already registered (while no object was removed) are
// passed over: the result is that of a pass over the whole table.
// The records of a large base lie all over memory: while one premise is registered, the record
// of the premise kAhead places further is already being fetched.
void RegisterPremiseValues() {
    constexpr int kAhead = 16;
    PremCursor ahead{registeredRules};
    for (int k = 0; k < kAhead; ++k)
        ahead.Next();
    for (std::int32_t r = registeredRules + 1; r <= RuleCount(); ++r)
        for (const Prem& p : rules[r - 1].Prems) {
            if (const Prem* q = ahead.Next(); q && q->ObjName.id() < nameRecs.size())
                Fetch(&nameRecs[q->ObjName.id()]);
            RefreshLeg(p.ObjName, p.Value);
        }
    registeredRules = RuleCount();
}

void ClearRules() {
    rules.clear();
    concludedFrom = {};
    concludedBy = {};
    concludersValid = false;
    registeredRules = 0;
}

std::int32_t DeleteRule(std::string name) {
    for (std::int32_t r = 1; r <= RuleCount(); ++r)
        if (rules[r - 1].Name == name) {
            rules.erase(r - 1);
            RulesChangedFrom(r);
            return r;
        }
    return -1;
}

void AppendRule(Rule rule) {
    rules.push_back(std::move(rule));
    concludersValid = false;
}

void AddPrem(std::int32_t r, Prem prem) {
    rules.at(r - 1).Prems.push_back(prem);
    registeredRules = std::min(registeredRules, r - 1);
}

void AddCon(std::int32_t r, Con con) {
    rules.at(r - 1).Cons.push_back(con);
    concludersValid = false;
}

void ReplaceRule(std::int32_t r, Rule rule) {
    rules.at(r - 1) = std::move(rule);
    RulesChangedFrom(r);
}

// ---- Fetching ahead (kb/prefetch.h) ----
// Here beside the tables, as they fetch the tables' own records.

void PrefetchName(Name name) {
    if (name.id() < nameRecs.size()) Fetch(&nameRecs[name.id()]);
    if (concludersValid && name.id() + 1 < concludedFrom.size()) Fetch(&concludedFrom[name.id()]);
}

void PrefetchObj(Name name) {
    if (const std::int32_t i = ObjOf(name); i > 0) {
        Fetch(&objs[i - 1].Vals); // what a search reads: Known and the values
        Fetch(&cfSums[i - 1]);
    }
    if (concludersValid && name.id() + 1 < concludedFrom.size())
        Fetch(&concludedBy[concludedFrom[name.id()]]);
}

void PrefetchConcluder(Name name) {
    if (concludersValid && name.id() + 1 < concludedFrom.size()) {
        const std::uint32_t k = concludedFrom[name.id()];
        if (k < concludedFrom[name.id() + 1]) Fetch(&rules[concludedBy[k] - 1].Prems);
    }
}

void PrefetchRule(std::int32_t r) {
    // The line of the record that a search reads (its first premises), not the name at its
    // start: a record is over 100 bytes, so the two often lie in different lines.
    if (r >= 1 && r <= RuleCount()) Fetch(&rules[r - 1].Prems);
}

void PrefetchPrems(std::int32_t r) {
    if (r >= 1 && r <= RuleCount()) Fetch(rules[r - 1].Prems.data());
}

void PrefetchRuleName(std::int32_t r) {
    if (r >= 1 && r <= RuleCount()) Fetch(&rules[r - 1].Name);
}

// ---- Putting changes back ----

namespace {

// Moves the last n records of from onto the end of to, in their order; from's memory is given
// back as it shrinks, so the records are never held twice.
template <class T> void MoveTail(Chunked<T>& from, std::size_t n, Chunked<T>& to) {
    const std::size_t start = to.size();
    for (std::size_t k = 0; k < n; ++k) {
        to.push_back(std::move(from.back()));
        from.pop_back();
    }
    for (std::size_t a = start, b = to.size(); a + 1 < b; ++a, --b)
        std::swap(to[a], to[b - 1]);
}

// Moves records [at, at + n) of table to the end of to, closing the gap.
template <class T> void MoveOut(Chunked<T>& table, std::size_t at, std::size_t n, Chunked<T>& to) {
    for (std::size_t k = at; k < at + n; ++k)
        to.push_back(std::move(table[k]));
    for (std::size_t k = at + n; k < table.size(); ++k)
        table[k - n] = std::move(table[k]);
    for (std::size_t k = 0; k < n; ++k)
        table.pop_back();
}

// Moves the records of from after its first `keep` into table at position at, in order.
template <class T>
void MoveIn(Chunked<T>& from, std::size_t keep, Chunked<T>& table, std::size_t at) {
    const std::size_t n = from.size() - keep, old = table.size();
    table.grow_to(old + n);
    for (std::size_t k = old; k-- > at;)
        table[k + n] = std::move(table[k]);
    for (std::size_t k = 0; k < n; ++k)
        table[at + k] = std::move(from[keep + k]);
    for (std::size_t k = 0; k < n; ++k)
        from.pop_back();
}

// The admissible values past each record's first three, as FirstRegistration keeps them.
void RebuildLegKeys() {
    legsRegistered.Clear();
    for (std::size_t i = 0; i < objs.size(); ++i)
        for (std::size_t k = 3; k < objs[i].Legs.size(); ++k)
            legsRegistered.Insert(static_cast<std::uint64_t>(i + 1) << 32 | objs[i].Legs[k].id());
}

// Object i's name record tells its first admissible values; the rest are in legsRegistered.
void IndexObj(std::int32_t i) {
    const Obj& o = Object(i);
    const Name name(o.Name);
    nameRecs.grow_to(std::max(Name::Count(), name.id() + 1));
    NameRec& rec = nameRecs[name.id()];
    rec = NameRec{};
    rec.obj = i;
    for (std::size_t k = 0; k < o.Legs.size() && k < 3; ++k)
        rec.legs[k] = o.Legs[k].id();
}

std::uint32_t SumOfCf(const Obj& o) {
    std::uint32_t sum = 0;
    for (const Val& v : o.Vals)
        sum += static_cast<std::uint32_t>(v.Cf);
    return sum;
}

} // namespace

std::int32_t ExchangeRules(std::int32_t at, std::int32_t count, Chunked<Rule>& other) {
    const auto a = static_cast<std::size_t>(at), n = static_cast<std::size_t>(count);
    const std::size_t held = other.size(), common = std::min(n, held);
    for (std::size_t k = 0; k < common; ++k)
        std::swap(rules[a + k], other[k]);
    if (n > common && a + n == rules.size())
        MoveTail(rules, n - common, other);
    else if (n > common)
        MoveOut(rules, a + common, n - common, other);
    else if (held > common)
        MoveIn(other, common, rules, a + common);
    RulesChangedFrom(at + 1);
    return static_cast<std::int32_t>(held);
}

void ExchangeObjTail(std::int32_t n, Chunked<Obj>& other) {
    const auto first = static_cast<std::size_t>(n);
    bool manyLegs = false;
    for (std::size_t i = first; i < objs.size(); ++i) {
        nameRecs[Name(objs[i].Name).id()] = NameRec{};
        manyLegs = manyLegs || objs[i].Legs.size() > 3;
    }
    Chunked<Obj> held;
    MoveTail(objs, objs.size() - first, held);
    while (cfSums.size() > first)
        cfSums.pop_back();
    MoveTail(other, other.size(), objs);
    other = std::move(held);
    for (std::size_t i = first; i < objs.size(); ++i) {
        cfSums.push_back(SumOfCf(objs[i]));
        IndexObj(static_cast<std::int32_t>(i + 1));
        manyLegs = manyLegs || objs[i].Legs.size() > 3;
    }
    if (manyLegs) RebuildLegKeys();
    registeredRules = 0;
}

void ExchangeObj(std::int32_t i, Obj& other) {
    Obj& o = Object(i);
    const bool sameLegs = o.Legs == other.Legs;
    std::swap(o, other);
    cfSums[i - 1] = SumOfCf(o);
    if (sameLegs) return;
    IndexObj(i);
    if (o.Legs.size() > 3 || other.Legs.size() > 3) RebuildLegKeys();
    registeredRules = 0;
}

void KeepValues(std::int32_t i, const std::function<bool(Name value)>& keep) {
    Obj& o = Object(i);
    SmallVec<Val, 2> kept;
    for (const Val& v : o.Vals)
        if (keep(v.Value)) kept.push_back(v);
    o.Vals = std::move(kept);
    o.Known = !o.Vals.empty();
    cfSums[i - 1] = SumOfCf(o);
}

} // namespace kb
