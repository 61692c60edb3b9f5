// The steps of the search, as events for whoever follows it: the explanation log is one
// listener, and anything else that wants to know how a value was reached (or why a rule did not
// fire) is another.
//
// The engine calls every listener, in order of registration, at the moment of each step and
// before the search goes on, so a listener sees the tables (kb/kb.h) exactly as the step left
// them: an object's values, its certainty sum, the rule being tried. A listener only looks: it
// must not change the tables, install or remove listeners, or throw. Objects and rules are
// given by their 1-based indexes, which stay valid for the whole consultation (objects are only
// added while it runs, rules not at all).
#pragma once

#include "kb/name.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kb {

struct Question;

// A premise of the rule being tried, tested against its object's values once that object's
// search has ended.
struct PremiseTest {
    Name obj;             // the object whose search tries the rule
    std::int32_t rule;    // the rule
    std::int32_t premise; // the premise's index in the rule (1-based)
    std::int32_t premObj; // the premise's object
    std::int32_t val;     // the premise's value among the object's values; -1: not held
    std::int32_t cf;      // that value's certainty (0 when not held)
    std::int32_t ruleCfBefore, ruleCfAfter; // the rule's certainty so far: the least of its
                                            // premises' certainties, starting at 100
};

// A value given to an object by a conclusion of a fired rule or by the user's answer. The empty
// value (an empty answer, a conclusion written without a value) is told of too, though the table
// keeps nothing for it: held is then false and after 0.
struct Assertion {
    Name obj, value;
    std::int32_t rule;   // the fired rule; 0 for the user's answer
    std::int32_t con;    // the conclusion's index in the rule (1-based); 0 for an answer
    std::int32_t given;  // the certainty asserted: the conclusion's times the rule's over 100,
                         // as computed (the table keeps its low 8 bits); 100 for an answer
    bool held;           // the object held the value before: the two certainties combined
    std::int32_t before; // the value's certainty before (0 when not held)
    std::int32_t after;  // its certainty now
};

class SearchListener {
  public:
    virtual ~SearchListener() = default;

    // A consultation of goal begins (never called for an empty goal).
    virtual void ConsultationBegun(Name /*goal*/) {}
    // The search for obj begins: ObjectCreated follows when the object was missing, then either
    // SettledSkipped (it was known already: the search ends there) or its rules are tried.
    virtual void SearchBegun(Name /*obj*/) {}
    virtual void ObjectCreated(Name /*obj*/) {}
    virtual void SettledSkipped(Name /*obj*/) {}
    // Rule r, which concludes about obj, is tried: each of its premises is searched (a nested
    // search of the premise's object, from SearchBegun on) and then tested, until one fails
    // (RuleGivenUp) or all hold (RuleFired).
    virtual void RuleTried(Name /*obj*/, std::int32_t /*r*/) {}
    virtual void PremiseSearched(Name /*obj*/, std::int32_t /*r*/, std::int32_t /*premise*/) {}
    virtual void PremiseTested(const PremiseTest& /*test*/) {}
    // Premise `premise` of rule r, about object premObj, does not hold.
    virtual void RuleGivenUp(Name /*obj*/, std::int32_t /*r*/, std::int32_t /*premise*/,
                             std::int32_t /*premObj*/) {}
    // All premises of rule r hold, at certainty cf: its conclusions are asserted next
    // (ValueAsserted for each).
    virtual void RuleFired(Name /*obj*/, std::int32_t /*r*/, std::int32_t /*cf*/) {}
    virtual void ValueAsserted(const Assertion& /*a*/) {}
    // No rule fired for the object: the user is asked, and the answer (possibly empty, then
    // nothing is asserted) is stored at certainty 100.
    virtual void UserAsked(const Question& /*q*/) {}
    // The user said they do not know (a consultation's DontKnow): the UserAnswered that follows,
    // with the empty answer, is that, not an empty text typed or read.
    virtual void UserDidNotKnow(const Question& /*q*/) {}
    virtual void UserAnswered(const Question& /*q*/, const std::string& /*answer*/) {}
    // The search for obj is over (also after SettledSkipped).
    virtual void SearchEnded(Name /*obj*/) {}
    // The consultation is over: goalObj is the goal's object, lines its values as shown.
    virtual void ConsultationEnded(Name /*goal*/, std::int32_t /*goalObj*/,
                                   const std::vector<std::string>& /*lines*/) {}
};

// Adds a listener (not owned; it must outlive its registration), told of each step after the
// listeners added before it, or removes it. The explanation log (ExplanationLog()) always
// listens, first; it is not added or removed here.
void AddSearchListener(SearchListener& listener);
void RemoveSearchListener(SearchListener& listener);

} // namespace kb
