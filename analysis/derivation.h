// The derivation recorder: a listener of the search's steps (inference/search_events.h) that
// keeps, for the last consultation, how each value was reached and why rules did not fire, and
// hands out from that a plain tree of texts that a console or a window shows as it is.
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
// find the value itself. Walking the tree keeps its own stack and hands each node out as it is
// reached, so a chain of a million rules is shown without a deep call stack and without holding the
// tree; each value is described once (a later mention of it says "см. выше"), so cycles end and a
// value reached from many places does not multiply the tree. The walk fetches the records it reads
// a few steps ahead, and whoever composes the lines the names they show, since over a large base
// each of them is a wait for memory. The
// record reads rule names from the rule table when the tree is walked; it changes no table. It is
// not installed by itself: whoever wants it calls kb::AddSearchListener.
#pragma once

#include "analysis/denseindex.h"
#include "inference/search_events.h"
#include "kb/chunked.h"
#include "kb/hugemem.h"
#include "kb/name.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

struct HowLine;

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
    void ConsultationEnded(kb::Name goal, std::int32_t goalObj,
                           const std::vector<std::string>& lines) override;

  private:
    // The walks and the composition of the tree's lines (analysis/derivation_walk.h).
    template <class Sink> friend class HowWalker;
    template <class Sink> friend void WalkHowTo(const DerivationRecord& record, Sink& sink);
    template <class Sink>
    friend void WalkWhyNotTo(const DerivationRecord& record, kb::Name obj, Sink& sink, int depth);
    template <class Out>
    friend void ComposeLine(const DerivationRecord& record, const HowLine& line, Out& out);
    friend void FetchLineRecord(const DerivationRecord& record, const HowLine& line);
    friend void FetchLineTexts(const DerivationRecord& record, const HowLine& line);

    struct Held { // a value with a certainty
        kb::Name obj, value;
        std::int32_t cf;
    };
    struct Contribution {
        std::int32_t rule;   // 0: the user's answer
        std::int32_t ruleCf; // the least certainty of the rule's premises (100 for an answer)
        std::int32_t conCf;  // the conclusion's certainty (100 for an answer)
        std::int32_t before, after;
        std::int32_t premBegin, premEnd; // the premises used, in premises_
        std::int32_t value;              // the value it was given to, in valueRecs_
        std::uint8_t given; // the low 8 bits of the certainty given: what the table keeps
        bool held;          // combined with what the value held
    };
    struct Value {
        kb::Name value;
        std::int32_t count = 0;    // its contributions
        std::int32_t begin = 0;    // where they are listed in byValue_, once the search ended
        std::int32_t sibling = -1; // the next value of the same object, or -1
    };
    struct Failure {
        std::int32_t rule, premise;
        kb::Name premObj, premValue;
        std::int32_t valsBegin, valsEnd; // the values premObj held, in snapshots_
        std::int32_t next;               // the next failure for the same object, or -1
    };
    struct List {
        std::int32_t first = -1, last = -1;
    };
    struct Snapshot { // the values an object held, in snapshots_ from begin; count -1: none yet
        std::int32_t begin = 0, count = -1, free = 0;
    };

    void Clear();
    void GroupByValue();
    // The record of obj's value, in valueRecs_, or -1 when nothing was asserted of it.
    std::int32_t FindValue(kb::Name obj, kb::Name value) const;
    std::pair<std::int32_t, std::int32_t> ValuesOf(kb::Name obj, std::int32_t objIndex);

    bool consulted_ = false;
    kb::Name goal_;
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
// that says so. Nothing when no consultation was recorded.
void WalkHow(const DerivationRecord& record, const HowSink& sink);

// Each rule about obj that was tried and did not fire: its first premise that failed, with the
// values that premise's object held as children.
void WalkWhyNot(const DerivationRecord& record, kb::Name obj, const HowSink& sink);

// The same as trees, for a window that opens them node by node.
std::vector<HowNode> BuildHow(const DerivationRecord& record);
std::vector<HowNode> BuildWhyNot(const DerivationRecord& record, kb::Name obj);

} // namespace analysis
