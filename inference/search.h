// The search of one object, as the engine runs it (inference/engine.cpp), held in an object so
// that it can stop where the user is to be asked and go on once the answer is given: what a
// consultation (inference/consultation.h) is built on. Internal to the engine.
//
// The search runs on an explicit stack rather than on the machine stack, so a chain of a
// million rules is searched without overflow; the steps, their events and their order are
// exactly those of the recursive search. Where that search would ask the user, Run stops with
// the question told (UserAsked) and Answer goes on from there.
#pragma once

#include "inference/question.h"
#include "inference/rule_cursor.h"
#include "kb/chunked.h"
#include "kb/name.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kb {

// One object whose search is under way. The search of an object tries its rules in table order;
// trying a rule searches each premise's object (a frame pushed above this one) and then tests it.
// (The frame is kept small: a chain of a million rules keeps a million of them.)
struct Frame {
    enum class Step { NextRule, SearchPremise, TestPremise };
    RuleCursor rules;      // the object, the rule being tried and its premise searched or tested
    std::int32_t cf = 100; // the rule's certainty so far
    bool fired = false;    // some rule fired for this object
    std::int32_t premObj = -1; // the object of the current premise, once its search has run
    Step step = Step::NextRule;
};

// The frames of the search, bottom first. They live where the tables do (kb/hugemem.h): on a
// long chain they are as many as its rules, and on ordinary pages faulting them in and missing
// the address cache cost as much as on a table. In chunks rather than one array: a frame keeps
// its place as the stack grows (no array twice the stack's size is copied and faulted in), and
// the chunks a deep search leaves as it unwinds go back to the tables that grow meanwhile (the
// values asserted, whoever records them).
using SearchStack = Chunked<Frame>;

class Search {
  public:
    // Begins the search of obj (SearchBegun told); it runs with Run.
    explicit Search(Name obj);
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Steps on until the user is to be asked (true: Asked() is the question, told to the
    // listeners) or the search is over (false).
    bool Run();
    const Question& Asked() const { return question_; }
    Name AskedName() const { return asked_; }
    // Gives the answer to the question asked (told as the user's; when dontKnow, UserDidNotKnow
    // is told first) and ends that object's search; Run goes on.
    void Answer(const std::string& answer, bool dontKnow);

    // The searches under way, bottom first: at a question, each frame's current premise is
    // about the object of the frame above it, the top one's about the object asked about.
    const SearchStack& Frames() const { return stack_; }

  private:
    SearchStack stack_;
    Name asked_;
    Question question_;
};

// The opening and closing events of a consultation, told to every listener.
void TellConsultationBegun(Name goal);
void TellConsultationEnded(Name goal, std::int32_t goalObj, const std::vector<std::string>& lines);

} // namespace kb
