// A consultation that stops at each question: begun with a goal, it searches (the engine's
// backward chaining, inference/search.h) until the user is to be asked and hands back the
// question, or until it is done and hands back the result. It goes on when given an answer (any
// text, as the AskValue hook returns it) or "I don't know" (the empty answer, told as such to the
// listeners: UserDidNotKnow), and it can say why it asks (the rules waiting for the value, from
// the one that needs it down to the goal's) and go back to the question before.
//
// Going back is exact by replaying: while a consultation that may go back runs, the object table
// notes its changes (kb::KeepJournal); Back rewinds the table to the consultation's start,
// tells ConsultationBegun again (so the log and every listener start afresh) and runs the search
// anew, giving the answers given before the previous question, to stop at that question. The
// search is deterministic, so everything then stands exactly as when that question was first
// asked, and answering straight through with the final answers gives the same results, log and
// events. Replaying costs a search of the consultation so far at each step back; the journal
// costs a record per change, so only a consultation begun with GoingBack::Allowed keeps one
// (kb::Consult does not). One consultation at a time may go back: beginning another one ends the
// earlier one's journal (it can then no longer go back).
//
// A consultation abandoned at a question (destroyed before it is done) leaves the tables as a
// straight consultation stopped at that question would: the object asked about is settled
// (known, without the answer), and nothing is told after UserAsked. While it is paused the
// tables should be changed by nothing else: clearing or deleting facts then takes away going
// back (kb::KeepJournal); a fact added is undone by the next Back.
#pragma once

#include "inference/engine.h"
#include "inference/question.h"
#include "kb/name.h"
#include "kb/text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kb {

class Search;

// An answer as the user gave it.
struct GivenAnswer {
    std::string text;      // as given; empty for "I don't know"
    bool dontKnow = false; // given as "I don't know"
    bool operator==(const GivenAnswer&) const = default;
};

// One reason for a question: a rule being tried that needs the value being sought.
struct WhyLevel {
    std::int32_t rule;   // the rule (1..RuleCount())
    Name obj;            // the object whose search tries it
    std::int32_t sought; // its premise (1-based) whose object is being sought now
    // The certainties (as the values hold them now) of its premises before `sought`: all hold.
    std::vector<std::int32_t> heldCf;
};

// Why the object asked about is asked: the rules waiting for it, first the one whose premise is
// about it, each next one waiting for the object of the one before, the last tried for the goal.
// No levels: the goal itself is asked about.
struct Why {
    Name asked, goal;
    std::vector<WhyLevel> levels;
};

// The lines that tell the user why (Windows-1251):
//   Спрашиваю «{asked}»: без этого значения нельзя проверить правила, ведущие к цели «{goal}»:
//   правило{name} ищет значение «{obj}»:
//     если {obj}={value} — выполнено ({cf}%)
//     и {obj}={value} — ищется сейчас
//     и {obj}={value} — ещё не проверялось
//     то {obj}={value} ({cf}%)
//     и {obj}={value} ({cf}%)
//   (a block per level, in the order of the levels), or for the goal itself the one line
//   Спрашиваю «{goal}»: это цель консультации, и ни одно правило не дало её значения.
std::vector<std::string> WhyLines(const Why& why);

// The refusal of Back at a consultation's first question.
inline const std::string& kNoEarlierQuestion =
    "Это первый вопрос консультации: предыдущего вопроса нет"_w;

class Consultation {
  public:
    // Allowed: the object table keeps a journal while this consultation lives, so that Back
    // can rewind it (a record per change: 1-12 % more time on the 1e6 bases, bench/README.md).
    enum class GoingBack { Never, Allowed };

    // Begins the consultation of goal (the admissible values registered first, as Consult
    // does) and runs it to its first question or its end. An empty goal: done at once, with
    // nothing told (Result().GoalGiven is false).
    explicit Consultation(std::string goal, GoingBack back = GoingBack::Never);
    ~Consultation();
    Consultation(const Consultation&) = delete;
    Consultation& operator=(const Consultation&) = delete;

    // A question waits for an answer, or the consultation is done (its result told to the
    // listeners with ConsultationEnded).
    bool Asking() const { return asking_; }
    bool Done() const { return !asking_; }
    // The question waiting (only while Asking()).
    const Question& CurrentQuestion() const;
    // The answer given to this question before Back came back to it, if any.
    std::optional<GivenAnswer> EarlierAnswer() const;

    // The answer to the question waiting, then on to the next question or the end. Nothing
    // happens when no question waits.
    void Answer(std::string text);
    // "I don't know": the empty answer (logged with nothing between its quotation marks, no value
    // given, the object settled), told to the listeners as UserDidNotKnow first.
    void DontKnow();
    // Undoes everything since the previous question was asked and asks it again (from the end,
    // asks the last question again); EarlierAnswer() then gives the answer it had. False, with
    // nothing changed, when there is no earlier question (the text to show: kNoEarlierQuestion)
    // or the consultation cannot go back.
    bool Back();
    bool CanGoBack() const;

    // Why the question waiting is asked; none when no question waits.
    std::optional<Why> WhyAsked() const;

    // The answers that stand, in the order of their questions (only kept when going back is
    // allowed): answering a fresh consultation of the goal with them gives this one.
    std::vector<GivenAnswer> Answers() const;
    // The result, once done (before that: GoalGiven and no lines).
    const ConsultResult& Result() const { return result_; }

  private:
    struct Given {
        Name obj; // the object the question was about
        GivenAnswer answer;
    };
    void Start();
    void Go();
    void Finish();
    void Give(GivenAnswer answer);
    void Replay();
    bool KeepsJournal() const;

    Name goal_;
    std::unique_ptr<Search> search_;
    bool asking_ = false;
    ConsultResult result_;
    std::vector<Given> answers_; // standing, in order
    std::vector<Given> redo_;    // taken back by Back, the latest taken back last
};

} // namespace kb
