// What the checks ask of the rules, answered from indexes made once for the whole base: the
// rules that conclude and test each name, the values concluded for an object, the first use of a
// name, the rules sharing a name, rules that repeat or include another, the cycles among rules,
// and the objects some rule surely concludes. It reads the tables (kb/kb.h) when made and changes
// nothing; it knows nothing of files (the places of findings are the checker's).
//
// How (each pass linear in the size of the base, or nearly):
// - premises and conclusions are grouped by sorting them by their pairs of object and value
//   (analysis/keysort.h); the premise pairs are numbered in key order, and each name's first
//   concluding and testing rule, and its concluded values, are read off the sorted lists;
// - rules of one name are found by sorting the rules by a hash of their names;
// - a rule is compared only with the rules that share its conclusions: the rules are grouped by
//   a hash of their conclusions; in a group of a few, rule with rule; in a larger one, through the
//   sorted hashes of (conclusions, premises) and of the premises' subsets;
// - cycles are the strongly connected parts of the graph from each object a rule concludes to each
//   object it tests (R. Tarjan, "Depth-first search and linear graph algorithms", SIAM J.
//   Computing 1(2), 1972), on an explicit stack, so a chain of a million rules is no trouble; one
//   way round each is found breadth first inside its part;
// - what surely holds is counted down (as in W. Dowling and J. Gallier's linear-time test of Horn
//   formulas, 1984): facts hold; a rule whose premises all hold fires, and its conclusions hold.
//
// A base of a million rules is indexed in about the time it takes to load, or one and a half
// times that when its rules depend on each other in many ways; the arrays, on the tables' huge
// pages, take from half as much memory as the tables to as much again.
#pragma once

#include "kb/hugemem.h"
#include "kb/name.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

struct Keyed;

// What the rules say about one name.
struct NameUse {
    kb::Name name;
    std::int32_t concludedBy = 0, conclusionK = 0; // the first rule concluding it, which conclusion
    std::int32_t testedBy = 0, premiseJ = 0;       // the first rule testing it, which premise
    bool alwaysConcluded = false;                  // some rule without premises concludes it
};

// A rule and the rule before it that it is measured against.
struct RulePair {
    std::int32_t rule, other;
    auto operator<=>(const RulePair&) const = default;
};

// One link of a cycle: the rule that concludes the name before and tests `to`.
struct CycleStep {
    kb::Name to;
    std::int32_t rule;
};

// What a value's text holds that a save and a load would change.
enum TextSign : std::uint8_t {
    kBreak = 2,    // a line end or the end-of-file byte
    kAnd = 4,      // " и"
    kEndBlank = 8, // a trailing blank
    kComma = 16,
    kDot = 32,
};

class CheckIndex {
  public:
    // What to index: everything the checks ask, or what the picture of the rule network asks
    // (the names' uses, the premise pairs, the cycles and what surely holds; not the rules of
    // one name, nor the rules repeating or including another: EarlierNamesake, Repeats and
    // Inclusions then answer nothing).
    enum class Scope { Everything, Network };
    explicit CheckIndex(Scope scope = Scope::Everything); // indexes the tables as they are now
    CheckIndex(const CheckIndex&) = delete;
    CheckIndex& operator=(const CheckIndex&) = delete;
    ~CheckIndex();

    // The names the rules use, in the order the rules first use them (a rule's conclusions
    // before its premises).
    std::size_t NameCount() const { return uses_.size(); }
    const NameUse& NameAt(std::size_t k) const { return uses_[k].use; }
    bool IsUsed(kb::Name n) const { return n.id() < useOf_.size() && useOf_[n.id()] != 0; }
    // What the rules say about n, or null for a name no rule uses.
    const NameUse* FindUse(kb::Name n) const { return IsUsed(n) ? &UseOf(n).use : nullptr; }
    // The rules that test obj, each once, in rule order.
    std::vector<std::int32_t> RulesTesting(kb::Name obj) const;
    // The name of object i of the table (1..kb::ObjCount()).
    kb::Name NameOfObject(std::int32_t i) const;

    // The values rules conclude for obj (a name the rules use), each once, in the order first
    // concluded.
    std::span<const kb::Name> ValuesConcluded(kb::Name obj) const;
    // Whether some rule concludes premise j of rule r as it stands (object and value), and
    // whether some rule concludes its object.
    bool PremiseConcluded(std::int32_t r, std::int32_t j) const {
        return PremiseFlags(r, j) & kConcluded;
    }
    bool PremiseObjectConcluded(std::int32_t r, std::int32_t j) const {
        return PremiseFlags(r, j) & kObjectConcluded;
    }
    // TextSign bits of a value's text (looked at once per value).
    std::uint8_t TextSigns(kb::Name value) const {
        const std::uint8_t f = textSigns_[value.id()];
        return f != 0 ? f & ~kSeen : FindTextSigns(value);
    }

    // The first rule before r with r's name, or 0.
    std::int32_t EarlierNamesake(std::int32_t r) const {
        return static_cast<std::size_t>(r) < sameName_.size() ? sameName_[r] : 0;
    }
    // Rules with the same premises and conclusions as an earlier rule (certainties aside), with
    // the first such; rules whose premises include all of another's with the same conclusions,
    // with that other. Both by rule.
    const std::vector<RulePair>& Repeats() const { return repeats_; }
    const std::vector<RulePair>& Inclusions() const { return includes_; }

    // One name on each cycle, in the order the cycles were found, and one way round the cycle
    // through such a name, from it back to it.
    const std::vector<kb::Name>& Cycles() const { return cycles_; }
    std::vector<CycleStep> CycleThrough(kb::Name start) const;
    bool OnCycle(kb::Name n) const;
    // Whether rule r links two names of one cycle: it concludes one and tests the other.
    bool RuleOnCycle(std::int32_t r) const;
    // Whether some rule that surely fires concludes n: its question is never wanted.
    bool SurelyConcluded(kb::Name n) const { return sure_[n.id()]; }

  private:
    enum : std::uint8_t { kConcluded = 1, kObjectConcluded = 2 }; // of a premise pair
    static constexpr std::uint8_t kSeen = 1;                      // of a value's TextSigns
    std::uint8_t PremiseFlags(std::int32_t r, std::int32_t j) const {
        return pairFlags_[static_cast<std::size_t>(premPair_[premStart_[r] + j - 1])];
    }
    std::uint8_t FindTextSigns(kb::Name value) const;
    struct Use {
        NameUse use;
        std::uint32_t valuesFrom = 0, valuesTo = 0; // in concludedValues_
    };
    const Use& UseOf(kb::Name n) const;

    void IndexForNetwork();
    void IndexRules();
    kb::BigVector<std::uint32_t> NumberPairs(const kb::BigVector<Keyed>& prems);
    void MarkConcluded(const kb::BigVector<Keyed>& cons);
    void GatherUses(const kb::BigVector<std::uint32_t>& firstPremise, kb::BigVector<Keyed> cons);
    std::size_t CountObjects(const kb::BigVector<Keyed>& cons) const;
    std::vector<bool> ConcludedWithoutPremises() const;
    void NameObjects();
    void FindSameNames();

    void FindRepeats();
    void PremiseSet(std::int32_t r, std::vector<std::int32_t>& set) const;
    void ConclusionSet(std::int32_t r, std::vector<std::uint64_t>& set) const;
    void FetchSets(std::int32_t r) const;
    std::uint32_t PremiseBits(std::int32_t r) const;
    void CompareSmallGroup(const kb::BigVector<Keyed>& byCons, std::size_t from, std::size_t to);
    void CompareGroup(const kb::BigVector<Keyed>& byCons, std::size_t from, std::size_t to);
    bool SameSets(std::int32_t other, std::int32_t r, const std::vector<std::int32_t>& prems) const;
    std::int32_t FindIncluded(std::int32_t r, std::uint64_t conHash, std::int32_t fewest,
                              const kb::BigVector<Keyed>& bySets) const;
    std::int32_t FindOneShort(std::int32_t r, std::uint64_t conHash,
                              const std::vector<std::int32_t>& prems,
                              const kb::BigVector<Keyed>& bySets) const;

    void FindCycles();
    void FindStrongParts();
    bool HasSelfLoop(std::uint32_t v) const;
    std::uint32_t EdgeSource(std::uint32_t e) const;

    void FindSurelyConcluded();
    bool RunsItsRules(kb::Name obj) const;
    template <class Count> void CountDown(kb::BigVector<std::uint32_t>& held, Count&& count) const;
    template <class Hold> void HoldFacts(Hold&& hold) const;

    const std::size_t nameCount_;             // kb::Name::Count() when indexed
    kb::BigVector<Use> uses_;                 // the names the rules use, in order of first use
    kb::BigVector<kb::Name> concludedValues_; // of each name, see Use
    kb::BigVector<std::int32_t> useOf_;       // by name number: 1 + its place in uses_, 0: unused
    kb::BigVector<kb::Name> objName_;         // by object index: its name, when the rules use it
    mutable kb::BigVector<std::uint8_t>
        textSigns_;                        // by name number: TextSign | kSeen, 0 until asked
    kb::BigVector<std::int32_t> sameName_; // by rule: the first rule before it of that name
    // Premises and conclusions in rule order: rule r's are [premStart_[r], premStart_[r + 1]).
    kb::BigVector<std::int32_t> premStart_, conStart_;
    kb::BigVector<std::int32_t> premPair_;  // by premise: the number of its pair
    kb::BigVector<std::int32_t> conPair_;   // by conclusion: the number of its pair, -1: none
    kb::BigVector<std::uint64_t> conKey_;   // by conclusion: its pair
    kb::BigVector<std::uint64_t> pairKey_;  // by pair number: the pair (ascending)
    kb::BigVector<std::uint8_t> pairFlags_; // by pair number: kConcluded, kObjectConcluded
    kb::BigVector<std::uint32_t> pairFrom_; // by pair number: where its rules begin in byPair_
    kb::BigVector<std::int32_t> byPair_;    // the rules that test each pair
    std::vector<RulePair> repeats_, includes_;
    // The graph of names: name v's edges are [edgesFrom_[v], edgesFrom_[v + 1]), each to
    // edgesTo_ by the rule edgeRule_; part_: by name number, its strongly connected part.
    kb::BigVector<std::uint32_t> edgesFrom_, edgesTo_, part_;
    kb::BigVector<std::int32_t> edgeRule_;
    std::vector<std::uint32_t> cyclicParts_; // the parts that hold a cycle, ascending
    std::vector<kb::Name> cycles_;           // a name on each, in the order found
    std::vector<bool> sure_;                 // by name number: some rule surely concludes it
};

} // namespace analysis
