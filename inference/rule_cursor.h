// RuleCursor: the rules that conclude about one object, in table order, and the premise of the
// current one being worked on: what the search of an object walks through.
//
// In a large base the records a search reads lie all over memory, so the cursor also fetches
// ahead (kb/prefetch.h): it knows the next few rules and, as it moves, starts fetching the
// records the next steps will read (the rules after the current one, the next premise's object,
// the first rule concluding about it), so that the waits for memory overlap. That is all it adds:
// what it returns is what walking the table would give. It changes nothing in the tables, and
// the rule table must not change while it is in use. (Everything is inline: it runs at every
// step of the search.)
#pragma once

#include "kb/kb.h"
#include "kb/plain.h"
#include "kb/prefetch.h"

#include <cstdint>

namespace kb {

class RuleCursor {
  public:
    // At the first rule concluding about obj, at its first premise.
    explicit RuleCursor(Name obj) : obj_(obj), r_(FindRuleFor(obj, 1)) {
        if (kFetch && r_ > 0) PrefetchPrems(r_);
        next_[0] = RuleAfter(r_);
        next_[1] = RuleAfter(next_[0]);
        next_[2] = RuleAfter(next_[1]);
        next_[3] = RuleAfter(next_[2]);
        if constexpr (kFetch) {
            PrefetchRule(next_[0]);
            PrefetchRule(next_[1]);
        }
        Enter();
    }

    // The object whose rules these are.
    Name Obj() const { return obj_; }
    // No rule is left.
    bool Done() const { return r_ < 1 || r_ > RuleCount(); }
    std::int32_t Rule() const { return r_; }
    // On to the next rule concluding about the object, at its first premise.
    void Advance() {
        r_ = next_[0];
        next_[0] = next_[1];
        next_[1] = next_[2];
        next_[2] = next_[3];
        next_[3] = RuleAfter(next_[2]);
        Enter();
    }

    // The current premise's index (1-based); all premises passed once it exceeds their count.
    std::int32_t Premise() const { return j_; }
    bool PremisesDone() const { return j_ > Rules(r_).PremCount(); }
    // The current premise, about to have its object searched: the next premise's object is
    // fetched meanwhile.
    const Prem& PremiseToSearch() const {
        const kb::Rule& rule = Rules(r_);
        if (kFetch && j_ < rule.PremCount()) PrefetchObj(rule.Prems[j_].ObjName);
        return rule.Prems[j_ - 1];
    }
    // The current premise, about to be tested: the first rule concluding about the next
    // premise is fetched meanwhile.
    const Prem& PremiseToTest() const {
        const kb::Rule& rule = Rules(r_);
        if (kFetch && j_ < rule.PremCount()) PrefetchConcluder(rule.Prems[j_].ObjName);
        return rule.Prems[j_ - 1];
    }
    void NextPremise() { ++j_; }

  private:
    // Whether the cursor fetches ahead at all: not in the plain build (kb/plain.h).
    static constexpr bool kFetch = !kPlain;
    // The rule after rule r that concludes about the object, or -1.
    std::int32_t RuleAfter(std::int32_t r) const { return r > 0 ? FindRuleFor(obj_, r + 1) : -1; }
    // Makes rule r_ current, at its first premise, and fetches ahead for the rules after it.
    void Enter() {
        j_ = 1;
        FetchAhead();
    }
    static void FetchPremiseNames(std::int32_t r) {
        if (r > 0)
            for (const Prem& p : Rules(r).Prems)
                PrefetchName(p.ObjName);
    }
    static void FetchFirstPremise(std::int32_t r, void (*fetch)(Name)) {
        if (r > 0 && !Rules(r).Prems.empty()) fetch(Rules(r).Prems[0].ObjName);
    }
    // One stage per rule ahead, each stage reading what the one before fetched when the rule
    // before became current: the first rule concluding about the current rule's first premise,
    // the next rule's first premise's object (with its first values), the premises' names of the
    // one after, the premises of the third, the record of the fourth. A rule whose first premise
    // needs a search of its own then finds the next one's records waiting. (Fetching the
    // conclusions' objects as well was tried: it changed nothing measurable.)
    void FetchAhead() const {
        if constexpr (!kFetch) return;
        FetchPremiseNames(r_); // fetched already unless this is the object's first rule
        FetchFirstPremise(r_, PrefetchObj);
        FetchFirstPremise(r_, PrefetchConcluder);
        FetchFirstPremise(next_[0], PrefetchObj);
        FetchPremiseNames(next_[1]);
        PrefetchPrems(next_[2]);
        PrefetchRule(next_[3]);
    }

    Name obj_;
    std::int32_t r_; // the current rule, -1 when none is left
    // The rules to try after it, in order (-1 past the last): known a few rules ahead so that
    // their records are fetched while this one is tried.
    std::int32_t next_[4];
    std::int32_t j_ = 1;
};

} // namespace kb
