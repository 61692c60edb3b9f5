// The knowledge base: the object table (objects, their facts, questions and admissible values)
// and the rule table, with every operation that reads or changes them.
//
// Indexes are 1-based as everywhere in the system: FindObj returns 1..ObjCount(), Objs(i) takes
// 1..ObjCount(); inside a record, value k (1..ValCount()) is Vals[k - 1] and admissible value k is
// Legs[k - 1]; rule r is Rules(r), its premise j is Prems[j - 1], its conclusion k Cons[k - 1].
// A missing entry gives -1, 100 or false; no operation here reports an error. Texts are taken by
// value, since a table may grow during a call.
//
// Rules hold object names and values as Names (kb/name.h), and so do objects' values and
// admissible values: each text once, referred to by number.
// Behind the operations the tables keep indexes by that number (name -> object, name -> rules
// that conclude about it, registered admissible values, a running certainty sum per object) so
// that large generated bases stay linear; every operation returns exactly what a scan of the
// tables would.
//
// The tables are one global knowledge base for the whole run, single-threaded.
#pragma once

#include "kb/name.h"
#include "kb/smallvec.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

template <class T> class Chunked;

struct Val {
    kb::Name Value; // never empty
    std::int32_t Cf = 0;
};

struct Obj {
    std::string Name;
    std::string Question; // empty: no question
    bool Known = false;
    // The current values (facts), in order of first assertion, and the admissible values, in
    // order of registration; the first ones are kept in the record itself.
    SmallVec<Val, 2> Vals;
    SmallVec<kb::Name, 4> Legs;

    std::int32_t ValCount() const { return static_cast<std::int32_t>(Vals.size()); }
    std::int32_t LegCount() const { return static_cast<std::int32_t>(Legs.size()); }
};

struct Prem {
    kb::Name ObjName;
    kb::Name Value;
    bool operator==(const Prem&) const = default;
};

struct Con {
    kb::Name ObjName;
    kb::Name Value;
    std::int32_t Cf = 100;
    bool operator==(const Con&) const = default;
};

struct Rule {
    std::string Name;
    SmallVec<Prem, 4> Prems; // a rule's first premises and conclusions are kept in its record
    SmallVec<Con, 2> Cons;

    std::int32_t PremCount() const { return static_cast<std::int32_t>(Prems.size()); }
    std::int32_t ConCount() const { return static_cast<std::int32_t>(Cons.size()); }
    bool operator==(const Rule&) const = default;
};

// ---- The object table ----

std::int32_t ObjCount();
const Obj& Objs(std::int32_t i); // 1..ObjCount()

// The object's index by its name, or -1: FindObj for any text, ObjOf for a name of the rules.
std::int32_t FindObj(std::string_view name);
std::int32_t ObjOf(Name name);
std::int32_t FindVal(std::string name, std::string value);
// FindVal for the object at index objIndex (1..ObjCount()), for a caller that holds the index.
std::int32_t FindValIn(std::int32_t objIndex, Name value);
std::int32_t FindLeg(std::int32_t objIndex, std::string value);
// The certainty left to the object's values: 100 less their sum, 0 once that reaches 100.
std::int32_t FreeCertainty(Name name);
std::int32_t FreeCertainty(std::string_view name); // looked up by its text, storing nothing
// What AddFact did to the value: whether the object held it already (the certainties then
// combine) and its certainty before and after. Nothing is asserted for the empty value.
struct FactChange {
    bool held = false;
    std::int32_t before = 0; // 0 when not held
    std::int32_t after = 0;
};
// The certainty of a value held at `held` and given again at `added`: held + added less their
// product over 100, in whole numbers (in 32-bit arithmetic, as it wraps).
std::int32_t CombinedCf(std::int32_t held, std::uint8_t added);
// cf is the 8-bit certainty: a caller holding a 32-bit number passes its low 8 bits.
FactChange AddFact(Name name, Name value, std::uint8_t cf);
void RefreshLeg(Name name, Name value);
void SetQuestion(Name name, std::string text);
void ClearObjects();
void ClearFacts();
// The object named by the text (as typed: looked up, nothing stored) loses all its values, or its
// value k; false when there is no such object or value.
bool ClearObjFacts(std::string_view name);
bool DeleteFact(std::string_view name, std::int32_t k);
// Marks object i known: the search for it has begun.
void SetKnown(std::int32_t i);

// ---- Taking back a consultation's changes to the object table ----
//
// While the journal is kept, the changes that a search makes to the object table through
// AddFact and SetKnown (an object created, a value added, a value's certainty combined, an
// object marked known) are noted in order, so that RewindObjects can undo the ones after a mark,
// last first: the table is then as it was at the mark, its running sums and name index with it.
// Clearing or deleting (ClearObjects, ClearFacts, ClearObjFacts, DeleteFact) ends the journal:
// there is nothing to rewind after it. Other changes (admissible values, questions) are not
// undone; the rule table must not change while the journal is kept.
void KeepJournal(bool on); // on: begins an empty journal; off: stops noting and forgets it
bool JournalKept();
std::size_t JournalMark(); // the count of changes noted so far
void RewindObjects(std::size_t mark);

// ---- The rule table ----

std::int32_t RuleCount();
const Rule& Rules(std::int32_t r); // 1..RuleCount()

std::int32_t FindRuleFor(Name name, std::int32_t start);
void RegisterPremiseValues();
void ClearRules();
std::int32_t DeleteRule(std::string name);

// Writers of the table (rules-file reader, rule editor). A new rule is appended and starts with
// only what it is given; AddPrem and AddCon grow the last-read rule as its lines arrive; an
// edited rule is rewritten in place, keeping its index.
void AppendRule(Rule rule);
void AddPrem(std::int32_t r, Prem prem);
void AddCon(std::int32_t r, Con con);
void ReplaceRule(std::int32_t r, Rule rule);

// Certainty arithmetic in signed 32 bits with wrap-around, as the system's integers behave.
std::int32_t Mul32(std::int32_t a, std::int32_t b);
std::int32_t Add32(std::int32_t a, std::int32_t b);

// ---- Putting changes back ----
// What the workspace's journal of changes (workspace/journal.h) needs to take a change back and
// to make it again: each call exchanges records between the tables and a holder, so that the
// same call undoes what it did, and no record is copied. The indexes behind the tables are kept
// in step; an object leaving the table, or losing admissible values, makes the next
// RegisterPremiseValues a pass over every rule.

// Rules [at, at + count) (0-based, within the table) and the rules other holds change places:
// they leave the table into other, in order, and other's rules stand from at on. Returns how
// many rules other held, now standing from at.
std::int32_t ExchangeRules(std::int32_t at, std::int32_t count, Chunked<Rule>& other);
// The objects after the first n (0..ObjCount()) and the objects other holds change places:
// they leave the table into other, in order, and other's objects are appended after object n.
// An object's name must name no object left in the table.
void ExchangeObjTail(std::int32_t n, Chunked<Obj>& other);
// Object i (1..ObjCount()) and other, an image of an object of the same name, change contents.
void ExchangeObj(std::int32_t i, Obj& other);
// Object i keeps only the values keep accepts, in order; it is known when any is left.
void KeepValues(std::int32_t i, const std::function<bool(Name value)>& keep);

} // namespace kb
