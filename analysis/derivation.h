// The derivation recorder: a listener of the search's steps (inference/search_events.h) that
// keeps, for the last consultation, how each value was reached and why rules did not fire, and
// answers in those words: the values the goal held at the end, a value's contributions in the
// order they were given, a contribution's premises, the failures for an object, the values an
// object held at a failure. The walks (analysis/derivation_walk.h) read it through those calls
// alone, and hand out from it a plain tree of texts that a console or a window shows as it is.
//
// Recorded for every value asserted: each contribution (the rule that gave it, the certainty of
// its premises and of its conclusion, or the user's answer), and how the table combined it with
// what the value held already; for every rule that fired, the premises it used with the
// certainties they had then. For every rule given up: its first premise that failed and the
// values that premise's object held at that moment. A value the record knows nothing of was a
// fact before the consultation.
//
// Memory grows with the steps of the consultation (values of one object that did not change
// between two failures are kept once): per value asserted a 36-byte contribution and a 4-byte
// place in the list of contributions by value, and, the first time, a 16-byte value record; per
// rule fired 12 bytes a premise; per rule given up a 28-byte failure, and, once some rule is given
// up, 12 bytes an object. The records lie in blocks that never move, so each is written once. A
// value is found by its object's name in a plain array (four bytes a name, made at the first
// assertion), then along the object's values: no hashing, and as few steps as the table takes to
// find the value itself. When the search ends, each value's contributions are listed together
// (a counting pass), so that they are read as a slice. The record reads rule names from the rule
// table only when the tree is walked; it changes no table. It is not installed by itself: whoever
// wants it calls kb::AddSearchListener.
#pragma once

#include "analysis/denseindex.h"
#include "inference/search_events.h"
#include "kb/chunked.h"
#include "kb/hugemem.h"
#include "kb/name.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

// A node of the tree: its text (Windows-1251) and its children in order. Moving is cheap;
// destroying a deep tree does not recurse.
struct HowNode {
    std::string text;
    std::vector<HowNode> children;

    HowNode() = default;
    explicit HowNode(std::string t) : text(std::move(t)) {}
    HowNode(HowNode&&) = default;
    HowNode& operator=(HowNode&&) = default;
    ~HowNode();
};

// Receives a tree's nodes in preorder: each one's depth (0 for a root) and its text (Windows-1251,
// valid during the call only).
using HowSink = std::function<void(int depth, std::string_view text)>;

class DerivationRecord final : public kb::SearchListener {
  public:
    // Whether a consultation ran to its end since the recorder listens, and its goal.
    bool Consulted() const { return consulted_; }
    kb::Name Goal() const { return goal_; }

    void ConsultationBegun(kb::Name goal) override;
    void SearchBegun(kb::Name obj) override;
    void SearchEnded(kb::Name obj) override;
    void RuleTried(kb::Name obj, std::int32_t r) override;
    void PremiseTested(const kb::PremiseTest& t) override;
    void RuleGivenUp(kb::Name obj, std::int32_t r, std::int32_t premise,
                     std::int32_t premObj) override;
    void RuleFired(kb::Name obj, std::int32_t r, std::int32_t cf) override;
    void ValueAsserted(const kb::Assertion& a) override;
    void UserDidNotKnow(const kb::Question& q) override;
    void ConsultationEnded(kb::Name goal, std::int32_t goalObj,
                           const std::vector<std::string>& lines) override;

    // ---- What was recorded (valid until the next consultation begins) ----

    struct Held { // a value with a certainty
        kb::Name obj, value;
        std::int32_t cf;
    };
    struct Contribution {
        std::int32_t rule;   // 0: the user's answer
        std::int32_t ruleCf; // the least certainty of the rule's premises (100 for an answer)
        std::int32_t conCf;  // the conclusion's certainty (100 for an answer)
        std::int32_t before, after;
        std::int32_t premBegin, premEnd; // the premises used (Premises)
        std::int32_t value;              // the number of the value it was given to
        std::uint8_t given; // the low 8 bits of the certainty given: what the table keeps
        bool held;          // combined with what the value held
    };
    struct Failure {
        std::int32_t rule, premise;
        kb::Name premObj, premValue;
        std::int32_t valsBegin, valsEnd; // the values premObj held (HeldAt)
        std::int32_t next;               // the next failure for the same object, or -1
    };

    // Records begin to end of one of the record's tables, in order.
    template <class T> class Slice {
      public:
        Slice(const kb::Chunked<T>& table, std::int32_t begin, std::int32_t end)
            : table_(&table), begin_(begin), end_(end) {}
        std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
        bool empty() const { return begin_ == end_; }
        const T& operator[](std::size_t i) const {
            return (*table_)[static_cast<std::size_t>(begin_) + i];
        }

      private:
        const kb::Chunked<T>* table_;
        std::int32_t begin_, end_;
    };

    // The numbers of the failures for one object, in the order the rules were given up.
    class Failures {
      public:
        class Iterator {
          public:
            Iterator(const DerivationRecord& record, std::int32_t k) : record_(&record), k_(k) {}
            std::int32_t operator*() const { return k_; }
            Iterator& operator++() {
                k_ = record_->FailureAt(k_).next;
                return *this;
            }
            bool operator==(const Iterator& other) const { return k_ == other.k_; }

          private:
            const DerivationRecord* record_;
            std::int32_t k_;
        };
        Failures(const DerivationRecord& record, std::int32_t first)
            : record_(record), first_(first) {}
        Iterator begin() const { return {record_, first_}; }
        Iterator end() const { return {record_, -1}; }
        bool empty() const { return first_ < 0; }

      private:
        const DerivationRecord& record_;
        std::int32_t first_;
    };

    // Whether the user answered "I don't know" when asked about obj.
    bool NotKnown(kb::Name obj) const { return obj.id() < notKnown_.size() && notKnown_[obj.id()]; }
    // The values the goal held when the consultation ended.
    const std::vector<Held>& GoalValues() const { return goalValues_; }
    // The number of obj's value (below ValueCount()), or -1 when nothing was asserted of it.
    std::int32_t FindValue(kb::Name obj, kb::Name value) const;
    std::size_t ValueCount() const { return valueRecs_.size(); }
    // The numbers of a value's contributions, in the order they were given (one at least).
    std::span<const std::int32_t> Contributions(std::int32_t value) const {
        const Value& v = valueRecs_[static_cast<std::size_t>(value)];
        return {byValue_.data() + v.begin, static_cast<std::size_t>(v.count)};
    }
    const Contribution& ContributionAt(std::int32_t n) const {
        return contributions_[static_cast<std::size_t>(n)];
    }
    // The premises of the rule that made a contribution, with the certainties they had then
    // (none for an answer).
    Slice<Held> Premises(const Contribution& c) const {
        return {premises_, c.premBegin, c.premEnd};
    }
    // The failures for obj: each rule about it that was given up (none for a name never seen).
    Failures FailuresFor(kb::Name obj) const {
        const std::int32_t list = failed_.Find(obj.id());
        return {*this, list < 0 ? -1 : failedLists_[static_cast<std::size_t>(list)].first};
    }
    const Failure& FailureAt(std::int32_t k) const {
        return failures_[static_cast<std::size_t>(k)];
    }
    // The values the failed premise's object held when the rule was given up.
    Slice<Held> HeldAt(const Failure& f) const { return {snapshots_, f.valsBegin, f.valsEnd}; }

    // A memory hint for one who calls FindValue for obj a little later: starts fetching where
    // the record keeps obj's values. It changes nothing.
    void PrefetchValue(kb::Name obj) const { values_.Prefetch(obj.id()); }

  private:
    struct Value {
        kb::Name value;
        std::int32_t count = 0;    // its contributions
        std::int32_t begin = 0;    // where they are listed in byValue_, once the search ended
        std::int32_t sibling = -1; // the next value of the same object, or -1
    };
    struct List {
        std::int32_t first = -1, last = -1;
    };
    struct Snapshot { // the values an object held, in snapshots_ from begin; count -1: none yet
        std::int32_t begin = 0, count = -1, free = 0;
    };

    void Clear();
    void GroupByValue();
    std::pair<std::int32_t, std::int32_t> ValuesOf(kb::Name obj, std::int32_t objIndex);

    bool consulted_ = false;
    kb::Name goal_;
    std::vector<bool> notKnown_; // by name number: answered "I don't know"
    std::vector<Held> goalValues_;

    // While the search runs: where each open search's premises begin in premStack_.
    kb::Chunked<std::uint32_t> frames_; // gives its blocks back as the search unwinds
    std::vector<Held> premStack_;
    std::int32_t firedBegin_ = 0, firedEnd_ = 0, firedCf_ = 100;

    // The records are kept in blocks that never move: a consultation that writes a few million
    // of them does not copy them as they grow, nor fault in twice their memory.
    kb::Chunked<Held> premises_;
    kb::Chunked<Contribution> contributions_;
    // An object's values are few (the search's table keeps them in a list it looks through as
    // well), so they are found by the object's name in an array, then along their list.
    kb::Chunked<Value> valueRecs_;
    DenseIndex values_; // an object's name id -> its latest value in valueRecs_
    // The contributions by value, each value's in the order they were given: made when the search
    // ends, so that a walk along one value's contributions knows where each one lies long before
    // it reads it (along a list linked one to the next, each record read waits for the one before).
    kb::BigVector<std::int32_t> byValue_;
    kb::Chunked<Failure> failures_;
    kb::Chunked<List> failedLists_;
    DenseIndex failed_; // an object's name id -> failedLists_
    kb::Chunked<Held> snapshots_;
    // By object index, made at the first rule given up: one read finds whether the values are
    // the same as last time.
    kb::BigVector<Snapshot> lastSnapshots_;
};

// For each value of the last goal, how it was reached; a goal without values gives one node
// that says so. Nothing when no consultation was recorded. Each value is described once (a later
// mention of it says "см. выше"), so cycles end and a value reached from many places does not
// multiply the tree; the walk keeps its own stack and hands each node out as it is reached, so a
// chain of a million rules is shown without a deep call stack and without holding the tree.
void WalkHow(const DerivationRecord& record, const HowSink& sink);

// Each rule about obj that was tried and did not fire: its first premise that failed, with the
// values that premise's object held as children.
void WalkWhyNot(const DerivationRecord& record, kb::Name obj, const HowSink& sink);

// The same as trees, for a window that opens them node by node.
std::vector<HowNode> BuildHow(const DerivationRecord& record);
std::vector<HowNode> BuildWhyNot(const DerivationRecord& record, kb::Name obj);

} // namespace analysis
