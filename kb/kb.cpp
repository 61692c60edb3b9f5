#include "kb/kb.h"

#include "kb/forever.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace kb {

namespace {

// An open-addressing table from a name to a number from 1, for the indexes below. It keeps each
// name's hash and number in one flat array (one memory access per probe, where a node-based map
// takes several); the names themselves stay with the owner, who is asked for them to compare.
class NameIndex {
  public:
    template <class NameOf> std::int32_t Find(std::string_view name, NameOf nameOf) const {
        if (slots_.empty()) return -1;
        const std::uint64_t h = Hash(name);
        for (std::size_t k = h & Mask();; k = (k + 1) & Mask()) {
            const Slot& s = slots_[k];
            if (s.id == 0) return -1;
            if (s.hash == h && nameOf(s.id) == name) return s.id;
        }
    }
    // Adds a name that is not in the table.
    void Insert(std::string_view name, std::int32_t id) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        Place(Slot{Hash(name), id});
        ++used_;
    }
    void Clear() {
        slots_ = {};
        used_ = 0;
    }

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::int32_t id = 0; // 0: empty
    };
    static std::uint64_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    std::size_t Mask() const { return slots_.size() - 1; }
    void Place(Slot slot) {
        std::size_t k = slot.hash & Mask();
        while (slots_[k].id != 0)
            k = (k + 1) & Mask();
        slots_[k] = slot;
    }
    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.id != 0) Place(s);
    }
    std::vector<Slot> slots_; // a power of two in size, at most half full
    std::size_t used_ = 0;
};

// The object table and what is kept beside it to answer lookups without scanning. The big
// tables are never destroyed (kb/forever.h).
constinit Forever<std::vector<Obj>> objsStore;
std::vector<Obj>& objs = objsStore.value; // object i is objs[i - 1]
std::vector<std::uint32_t> cfSums;        // running sum of each object's Cf (mod 2^32)
NameIndex objIndex;                       // name -> index
const std::string& ObjName(std::int32_t i) {
    return objs[i - 1].Name;
}

// The rule table and the index from an object name to the rules that conclude about it
// (ascending, each rule once). The index is rebuilt on first use after any change.
constinit Forever<std::vector<Rule>> rulesStore;
std::vector<Rule>& rules = rulesStore.value; // rule r is rules[r - 1]
NameIndex concludersIndex;                   // name -> k, for concluded[k - 1]
// The names, in order of first conclusion, and the rules concluding about each.
constinit Forever<std::vector<std::string>> concludedNamesStore;
std::vector<std::string>& concludedNames = concludedNamesStore.value;
constinit Forever<std::vector<std::vector<std::int32_t>>> concludersStore;
std::vector<std::vector<std::int32_t>>& concluders = concludersStore.value;
bool concludersValid = false;
// Rules 1..registeredRules have had their premise values registered, and no object has been
// removed since: registering them again would change nothing.
std::int32_t registeredRules = 0;

Obj& Object(std::int32_t i) {
    return objs.at(static_cast<std::size_t>(i) - 1);
}

void BuildConcludersIndex() {
    concludersIndex.Clear();
    concludedNames.clear();
    concluders.clear();
    auto nameOf = [](std::int32_t k) -> const std::string& { return concludedNames[k - 1]; };
    for (std::int32_t r = 1; r <= RuleCount(); ++r)
        for (const Con& c : rules[r - 1].Cons) {
            std::int32_t k = concludersIndex.Find(c.ObjName, nameOf);
            if (k == -1) {
                concludedNames.push_back(c.ObjName);
                concluders.emplace_back();
                k = static_cast<std::int32_t>(concluders.size());
                concludersIndex.Insert(c.ObjName, k);
            }
            auto& list = concluders[k - 1];
            if (list.empty() || list.back() != r) list.push_back(r);
        }
    concludersValid = true;
}

// A new object without values; returns its index.
std::int32_t CreateObj(std::string name) {
    Obj o;
    o.Name = std::move(name);
    objs.push_back(std::move(o));
    cfSums.push_back(0);
    objIndex.Insert(objs.back().Name, ObjCount());
    return ObjCount();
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

std::int32_t FindObj(std::string name) {
    return objIndex.Find(name, ObjName);
}

std::int32_t FindVal(std::string name, std::string value) {
    std::int32_t i = FindObj(std::move(name));
    return i == -1 ? -1 : FindValIn(i, value);
}

std::int32_t FindValIn(std::int32_t objIndex, const std::string& value) {
    if (value.empty()) return -1;
    const auto& vals = Object(objIndex).Vals;
    for (std::size_t k = 0; k < vals.size(); ++k)
        if (vals[k].Value == value) return static_cast<std::int32_t>(k + 1);
    return -1;
}

std::int32_t FindLeg(std::int32_t objIndex, std::string value) {
    const auto& legs = Object(objIndex).Legs;
    for (std::size_t k = 0; k < legs.size(); ++k)
        if (legs[k] == value) return static_cast<std::int32_t>(k + 1);
    return -1;
}

std::int32_t FreeCertainty(std::string name) {
    std::int32_t i = FindObj(std::move(name));
    if (i < 1) return 100;
    auto sum = static_cast<std::int32_t>(cfSums[i - 1]);
    return sum < 100 ? Add32(100, Mul32(sum, -1)) : 0;
}

void AddFact(std::string name, std::string value, std::uint8_t cf) {
    std::int32_t i = FindObj(name);
    if (i == -1) i = CreateObj(std::move(name));
    if (value.empty()) return;
    Obj& o = Object(i);
    auto it =
        std::find_if(o.Vals.begin(), o.Vals.end(), [&](const Val& v) { return v.Value == value; });
    if (it != o.Vals.end()) {
        const std::uint32_t old = static_cast<std::uint32_t>(it->Cf), c = cf;
        const auto combined = static_cast<std::int32_t>(old * 100u + c * 100u - c * old) / 100;
        cfSums[i - 1] += static_cast<std::uint32_t>(combined) - old;
        it->Cf = combined;
        return;
    }
    o.Known = true;
    o.Vals.push_back(Val{std::move(value), cf});
    cfSums[i - 1] += cf;
}

void RefreshLeg(std::string name, std::string value) {
    std::int32_t i = FindObj(name);
    if (i == -1) i = CreateObj(std::move(name));
    if (FindLeg(i, value) > 0) return;
    Object(i).Legs.push_back(std::move(value));
}

void SetQuestion(std::string name, std::string text) {
    std::int32_t i = FindObj(name);
    if (i == -1) i = CreateObj(std::move(name));
    Object(i).Question = std::move(text);
}

void ClearObjects() {
    objs.clear();
    objs.shrink_to_fit();
    cfSums.clear();
    objIndex.Clear();
    registeredRules = 0;
}

void ClearFacts() {
    for (std::size_t i = 0; i < objs.size(); ++i) {
        objs[i].Known = false;
        objs[i].Vals = {};
        cfSums[i] = 0;
    }
}

bool ClearObjFacts(std::string name) {
    std::int32_t i = FindObj(std::move(name));
    if (i < 1) return false;
    Object(i).Known = false;
    Object(i).Vals = {};
    cfSums[i - 1] = 0;
    return true;
}

bool DeleteFact(std::string name, std::int32_t k) {
    std::int32_t i = FindObj(std::move(name));
    if (i < 1) return false;
    Obj& o = Object(i);
    if (k < 1 || k > o.ValCount()) return false;
    cfSums[i - 1] -= static_cast<std::uint32_t>(o.Vals[k - 1].Cf);
    o.Vals.erase(o.Vals.begin() + (k - 1));
    if (o.Vals.empty()) o.Known = false;
    return true;
}

void SetKnown(std::int32_t i) {
    Object(i).Known = true;
}

// ---- The rule table ----

std::int32_t RuleCount() {
    return static_cast<std::int32_t>(rules.size());
}

const Rule& Rules(std::int32_t r) {
    return rules.at(static_cast<std::size_t>(r) - 1);
}

std::int32_t FindRuleFor(std::string name, std::int32_t start) {
    if (!concludersValid) BuildConcludersIndex();
    const std::int32_t k = concludersIndex.Find(
        name, [](std::int32_t k) -> const std::string& { return concludedNames[k - 1]; });
    if (k == -1) return -1;
    const auto& list = concluders[k - 1];
    auto pos = std::lower_bound(list.begin(), list.end(), start);
    return pos == list.end() ? -1 : *pos;
}

// Registering is idempotent, so the rules already registered (while no object was removed) are
// passed over: the result is that of a pass over the whole table.
void RegisterPremiseValues() {
    for (std::int32_t r = registeredRules + 1; r <= RuleCount(); ++r)
        for (const Prem& p : rules[r - 1].Prems)
            RefreshLeg(p.ObjName, p.Value);
    registeredRules = RuleCount();
}

void ClearRules() {
    rules.clear();
    rules.shrink_to_fit();
    concludersIndex.Clear();
    concludedNames = {};
    concluders = {};
    concludersValid = false;
    registeredRules = 0;
}

std::int32_t DeleteRule(std::string name) {
    auto it =
        std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.Name == name; });
    if (it == rules.end()) return -1;
    const auto r = static_cast<std::int32_t>(it - rules.begin()) + 1;
    rules.erase(it);
    RulesChangedFrom(r);
    return r;
}

void AppendRule(Rule rule) {
    rules.push_back(std::move(rule));
    concludersValid = false;
}

// A rule read from a file grows one line at a time and mostly stays short: grow its arrays one
// slot at a time while they are short, so that a million read rules do not each carry the
// spare room of doubling.
namespace {
template <class T> void PushBackSnug(std::vector<T>& v, T item) {
    if (v.size() == v.capacity() && v.size() < 8) v.reserve(v.size() + 1);
    v.push_back(std::move(item));
}
} // namespace

void AddPrem(std::int32_t r, Prem prem) {
    PushBackSnug(rules.at(r - 1).Prems, std::move(prem));
    registeredRules = std::min(registeredRules, r - 1);
}

void AddCon(std::int32_t r, Con con) {
    PushBackSnug(rules.at(r - 1).Cons, std::move(con));
    concludersValid = false;
}

void ReplaceRule(std::int32_t r, Rule rule) {
    rules.at(r - 1) = std::move(rule);
    RulesChangedFrom(r);
}

} // namespace kb
