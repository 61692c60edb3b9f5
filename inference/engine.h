// The inference engine: goal-driven backward chaining with certainty factors over the tables
// of kb/kb.h, with its one call outwards, the AskValue hook, and the events of its steps
// (inference/search_events.h), of which the explanation log is the first listener.
//
// The search runs on an explicit stack rather than on the machine stack (inference/search.h), so
// a chain of a million rules is consulted without overflow; the steps, their events and their
// order are exactly those of the recursive search. The engine shows nothing itself: whoever
// installs the AskValue hook (a dialog, a console asker, a prepared list) decides how the user
// is asked. Consult is a consultation (inference/consultation.h) answered by that hook; a front
// end that lets the user go back or ask why drives a Consultation itself.
#pragma once

#include "inference/explanation.h"
#include "inference/question.h"
#include "inference/search_events.h"

#include <functional>
#include <string>
#include <vector>

namespace kb {

// Called with the question about an existing, already known object for which no rule fired;
// returns the user's answer exactly as given (possibly empty). It must not change the
// knowledge base.
using AskValueHook = std::function<std::string(const Question& question)>;

// The question about object i (1..ObjCount()): its name, its question or the default prompt,
// and its admissible values, as the hook receives it.
Question QuestionAbout(std::int32_t i);

// Installs the hook used from now on (an empty hook answers with the empty text).
void SetAskValue(AskValueHook hook);

// The lines of the last consultation that had a goal.
ExplanationLines& ExplanationLog();

struct ConsultResult {
    bool GoalGiven = false;         // false when the goal name was empty
    std::vector<std::string> Lines; // "{value} ({cf}%)", one per value of the goal
};

ConsultResult Consult(std::string goal);

// The internal steps, exposed for tests.
void SeekValue(std::string name);
void FireRule(std::int32_t r, std::int32_t cf);

} // namespace kb
