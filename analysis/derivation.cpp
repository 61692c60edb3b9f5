/*
 * Listens to the steps of a search and turns them into flat tables that refer to each other by
 * number. Tested premises gather on a stack split into frames, one per open search, so a nested
 * search leaves the outer rule's premises untouched. When a rule fires, its frame is copied out,
 * and the assertions that follow point to that copy; a rule given up is linked instead into a list
 * for the object sought. The grouping by value is made only when the consultation ends, so
 * contributions can't be read by value before then.
 */
#include "analysis/derivation.h"

#include "inference/question.h"

#include "kb/kb.h"

#include <algorithm>

namespace analysis {

// ---- Recording ----

void DerivationRecord::Clear() {
    consulted_ = false;
    goal_ = kb::Name();
    goalValues_.clear();
    notKnown_.clear();
    frames_.clear();
    premStack_.clear();
    premises_.clear();
    contributions_.clear();
    valueRecs_.clear();
    kb::BigVector<std::int32_t>().swap(byValue_);
    // Sized for the names and objects there are now; one made during the search grows them.
    values_.Reset(kb::Name::Count());
    failures_.clear();
    failedLists_.clear();
    failed_.Reset(kb::Name::Count());
    snapshots_.clear();
    // Must go together with snapshots_: an entry left here could match an object's count and sum
    // and hand out a range of the emptied table.
    kb::BigVector<Snapshot>().swap(lastSnapshots_);
}

void DerivationRecord::ConsultationBegun(kb::Name) {
    Clear();
}

void DerivationRecord::UserDidNotKnow(const kb::Question& q) {
    const kb::Name obj(q.ObjName);
    if (obj.id() >= notKnown_.size()) notKnown_.resize(obj.id() + 1, false);
    notKnown_[obj.id()] = true;
}

void DerivationRecord::SearchBegun(kb::Name) {
    // The new frame starts above the premises the outer rule has gathered so far.
    frames_.push_back(static_cast<std::uint32_t>(premStack_.size()));
}

void DerivationRecord::SearchEnded(kb::Name) {
    if (frames_.empty()) return;
    // Drops what the inner search gathered, so the outer rule's premises are on top again.
    premStack_.resize(frames_.back());
    frames_.pop_back();
}

void DerivationRecord::RuleTried(kb::Name, std::int32_t) {
    // Premises left by the rule tried before in this same search go; those of outer searches,
    // below the frame, stay.
    premStack_.resize(frames_.empty() ? 0 : frames_.back());
}

void DerivationRecord::PremiseTested(const kb::PremiseTest& t) {
    if (t.val < 1) return;
    // Rule numbers index the table directly, while premises and conclusions count from 1.
    const kb::Prem& p = kb::Rules(t.rule).Prems[t.premise - 1];
    premStack_.push_back({p.ObjName, p.Value, t.cf});
}

void DerivationRecord::RuleFired(kb::Name, std::int32_t, std::int32_t cf) {
    // The stack is reused by the next rule, so the premises are copied; all conclusions of this
    // firing share the one range.
    firedBegin_ = static_cast<std::int32_t>(premises_.size());
    const std::size_t from = frames_.empty() ? 0 : frames_.back();
    for (std::size_t k = from; k < premStack_.size(); ++k)
        premises_.push_back(premStack_[k]);
    firedEnd_ = static_cast<std::int32_t>(premises_.size());
    firedCf_ = cf;
}

void DerivationRecord::ValueAsserted(const kb::Assertion& a) {
    if (a.value.empty()) return; // the table keeps nothing for it
    const bool byRule = a.rule > 0;
    Contribution c{a.rule,
                   byRule ? firedCf_ : 100,
                   byRule ? kb::Rules(a.rule).Cons[a.con - 1].Cf : 100,
                   a.before,
                   a.after,
                   byRule ? firedBegin_ : 0,
                   byRule ? firedEnd_ : 0,
                   FindValue(a.obj, a.value),
                   static_cast<std::uint8_t>(a.given),
                   a.held};
    // A new value goes to the head of its object's list: its sibling is the former latest, or -1
    // for the first.
    if (c.value < 0) {
        std::int32_t& latest = values_.At(a.obj.id());
        c.value = static_cast<std::int32_t>(valueRecs_.size());
        valueRecs_.push_back({a.value, 0, 0, latest});
        latest = c.value;
    }
    ++valueRecs_[static_cast<std::size_t>(c.value)].count;
    contributions_.push_back(c);
}

// Lists the contributions by value: each value's begin is first set past its share of the list,
// then moved down as its contributions are placed, the last first.
void DerivationRecord::GroupByValue() {
    std::int32_t end = 0;
    for (std::size_t k = 0; k < valueRecs_.size(); ++k) {
        end += valueRecs_[k].count;
        valueRecs_[k].begin = end;
    }
    byValue_.resize(contributions_.size());
    // Going backwards keeps each value's contributions in the order given. With contributions to
    // values 0, 1, 0 the begins are first 2 and 3; placing 2, 1, 0 leaves byValue_ as 0, 2, 1 and
    // the begins as 0 and 2.
    for (std::size_t k = contributions_.size(); k-- > 0;) {
        Value& v = valueRecs_[static_cast<std::size_t>(contributions_[k].value)];
        byValue_[static_cast<std::size_t>(--v.begin)] = static_cast<std::int32_t>(k);
    }
}

std::int32_t DerivationRecord::FindValue(kb::Name obj, kb::Name value) const {
    std::int32_t k = values_.Find(obj.id());
    while (k >= 0 && valueRecs_[static_cast<std::size_t>(k)].value != value)
        k = valueRecs_[static_cast<std::size_t>(k)].sibling;
    return k;
}

// The values object objIndex holds now, in snapshots_; the last snapshot of the object again
// when neither the number of its values nor their certainty sum changed since.
std::pair<std::int32_t, std::int32_t> DerivationRecord::ValuesOf(kb::Name obj,
                                                                 std::int32_t objIndex) {
    const kb::Obj& o = kb::Objs(objIndex);
    const std::int32_t free = kb::FreeCertainty(obj);
    const auto at = static_cast<std::size_t>(objIndex);
    // Sized for the objects there are now; one made during the search grows it.
    if (at >= lastSnapshots_.size())
        lastSnapshots_.resize(std::max(
            {at + 1, static_cast<std::size_t>(kb::ObjCount()) + 1, 2 * lastSnapshots_.size()}));
    Snapshot& s = lastSnapshots_[at];
    // A fresh entry has count -1, which no object matches, so the first call always copies, even
    // when that gives an empty range.
    if (s.count == o.ValCount() && s.free == free) return {s.begin, s.begin + s.count};
    s.begin = static_cast<std::int32_t>(snapshots_.size());
    for (const kb::Val& v : o.Vals)
        snapshots_.push_back({obj, v.Value, v.Cf});
    s.count = o.ValCount();
    s.free = free;
    return {s.begin, s.begin + s.count};
}

void DerivationRecord::RuleGivenUp(kb::Name obj, std::int32_t r, std::int32_t premise,
                                   std::int32_t premObj) {
    const kb::Prem& p = kb::Rules(r).Prems[premise - 1];
    const auto [begin, end] = ValuesOf(p.ObjName, premObj);
    const auto k = static_cast<std::int32_t>(failures_.size());
    failures_.push_back({r, premise, p.ObjName, p.Value, begin, end, -1});
    std::int32_t& index = failed_.At(obj.id());
    if (index < 0) {
        index = static_cast<std::int32_t>(failedLists_.size());
        failedLists_.push_back({});
    }
    List& list = failedLists_[static_cast<std::size_t>(index)];
    // Appending at the tail keeps the failures in the order the rules were given up.
    if (list.last >= 0)
        failures_[static_cast<std::size_t>(list.last)].next = k;
    else
        list.first = k;
    list.last = k;
}

void DerivationRecord::ConsultationEnded(kb::Name goal, std::int32_t goalObj,
                                         const std::vector<std::string>&) {
    goalValues_.clear();
    // Copied, so the answer stays as it was at the end even if the object table changes later.
    for (const kb::Val& v : kb::Objs(goalObj).Vals)
        goalValues_.push_back({goal, v.Value, v.Cf});
    GroupByValue();
    goal_ = goal;
    consulted_ = true;
}

} // namespace analysis
