#include "kb/kb.h"

#include <algorithm>
#include <unordered_map>

namespace kb {

namespace {

// The object table and what is kept beside it to answer lookups without scanning.
std::vector<Obj> objs;             // object i is objs[i - 1]
std::vector<std::uint32_t> cfSums; // running sum of each object's Cf (mod 2^32)
std::unordered_map<std::string, std::int32_t> objIndex; // name -> index

// The rule table and the index from an object name to the rules that conclude about it
// (ascending, each rule once). The index is rebuilt on first use after any change.
std::vector<Rule> rules; // rule r is rules[r - 1]
std::unordered_map<std::string, std::vector<std::int32_t>> concludersIndex;
bool concludersValid = false;

Obj& Object(std::int32_t i) {
    return objs.at(static_cast<std::size_t>(i) - 1);
}

void BuildConcludersIndex() {
    concludersIndex.clear();
    for (std::int32_t r = 1; r <= RuleCount(); ++r)
        for (const Con& c : rules[r - 1].Cons) {
            auto& list = concludersIndex[c.ObjName];
            if (list.empty() || list.back() != r) list.push_back(r);
        }
    concludersValid = true;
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
    auto it = objIndex.find(name);
    return it == objIndex.end() ? -1 : it->second;
}

std::int32_t FindVal(std::string name, std::string value) {
    std::int32_t i = FindObj(std::move(name));
    if (i == -1 || value.empty()) return -1;
    const auto& vals = Object(i).Vals;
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
    if (i == -1) {
        Obj o;
        o.Name = name;
        objs.push_back(std::move(o));
        cfSums.push_back(0);
        i = ObjCount();
        objIndex.emplace(std::move(name), i);
    }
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
    if (FindObj(name) == -1) AddFact(name, "", 0);
    std::int32_t i = FindObj(name);
    if (FindLeg(i, value) > 0) return;
    Object(i).Legs.push_back(std::move(value));
}

void SetQuestion(std::string name, std::string text) {
    if (FindObj(name) == -1) AddFact(name, "", 0);
    Object(FindObj(name)).Question = std::move(text);
}

void ClearObjects() {
    objs.clear();
    objs.shrink_to_fit();
    cfSums.clear();
    objIndex.clear();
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
    auto it = concludersIndex.find(name);
    if (it == concludersIndex.end()) return -1;
    auto pos = std::lower_bound(it->second.begin(), it->second.end(), start);
    return pos == it->second.end() ? -1 : *pos;
}

void RegisterPremiseValues() {
    for (const Rule& rule : rules)
        for (const Prem& p : rule.Prems)
            RefreshLeg(p.ObjName, p.Value);
}

void ClearRules() {
    rules.clear();
    rules.shrink_to_fit();
    concludersIndex.clear();
    concludersValid = false;
}

std::int32_t DeleteRule(std::string name) {
    auto it =
        std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.Name == name; });
    if (it == rules.end()) return -1;
    const auto r = static_cast<std::int32_t>(it - rules.begin()) + 1;
    rules.erase(it);
    concludersValid = false;
    return r;
}

void AppendRule(Rule rule) {
    rules.push_back(std::move(rule));
    concludersValid = false;
}

void AddPrem(std::int32_t r, Prem prem) {
    rules.at(r - 1).Prems.push_back(std::move(prem));
}

void AddCon(std::int32_t r, Con con) {
    rules.at(r - 1).Cons.push_back(std::move(con));
    concludersValid = false;
}

void ReplaceRule(std::int32_t r, Rule rule) {
    rules.at(r - 1) = std::move(rule);
    concludersValid = false;
}

} // namespace kb
