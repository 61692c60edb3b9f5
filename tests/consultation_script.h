// Shared by the consultation's core tests and its fuzz target: what a consultation leaves behind
// (its result, the explanation log, the --how listing or its trees, every event a listener heard,
// the object table), a consultation driven by a script of answers, "I don't know", back and why
// steps, and the invariant: such a consultation ends exactly as the same consultation answered
// straight through with its final answers. A failed property is handed to the caller's Expect with
// a few words saying which; no test framework is assumed.
#pragma once

#include "analysis/derivation.h"
#include "analysis/report.h"
#include "inference/consultation.h"
#include "inference/search_events.h"
#include "kb/kb.h"
#include "kb/text.h"
#include "tests/kb_helpers.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kbtest {

using Expect = std::function<void(bool ok, const char* what)>;

// Every event a listener hears, one line each; emptied when a consultation begins, as the
// listeners' contract asks.
class EventTrace final : public kb::SearchListener {
  public:
    std::vector<std::string> lines;

    void ConsultationBegun(kb::Name goal) override {
        lines.clear();
        Add("begun", goal.str());
    }
    void SearchBegun(kb::Name obj) override { Add("search", obj.str()); }
    void ObjectCreated(kb::Name obj) override { Add("created", obj.str()); }
    void SettledSkipped(kb::Name obj) override { Add("settled", obj.str()); }
    void RuleTried(kb::Name obj, std::int32_t r) override { Add("tried", obj.str(), {r}); }
    void PremiseSearched(kb::Name obj, std::int32_t r, std::int32_t j) override {
        Add("premise", obj.str(), {r, j});
    }
    void PremiseTested(const kb::PremiseTest& t) override {
        Add("tested", t.obj.str(),
            {t.rule, t.premise, t.premObj, t.val, t.cf, t.ruleCfBefore, t.ruleCfAfter});
    }
    void RuleGivenUp(kb::Name obj, std::int32_t r, std::int32_t j, std::int32_t i) override {
        Add("given up", obj.str(), {r, j, i});
    }
    void RuleFired(kb::Name obj, std::int32_t r, std::int32_t cf) override {
        Add("fired", obj.str(), {r, cf});
    }
    void ValueAsserted(const kb::Assertion& a) override {
        Add("asserted", a.obj.str() + "=" + a.value.str(),
            {a.rule, a.con, a.given, a.held, a.before, a.after});
    }
    void UserAsked(const kb::Question& q) override { Add("asked", q.ObjName + "|" + q.Prompt); }
    void UserDidNotKnow(const kb::Question& q) override { Add("did not know", q.ObjName); }
    void UserAnswered(const kb::Question& q, const std::string& answer) override {
        Add("answered", q.ObjName + "|" + answer);
    }
    void SearchEnded(kb::Name obj) override { Add("ended", obj.str()); }
    void ConsultationEnded(kb::Name goal, std::int32_t g,
                           const std::vector<std::string>& result) override {
        std::string text = goal.str();
        for (const std::string& line : result)
            text += "|" + line;
        Add("consulted", text, {g});
    }

  private:
    void Add(const char* event, const std::string& text, std::vector<std::int32_t> numbers = {}) {
        std::string line = std::string(event) + " " + text;
        for (std::int32_t n : numbers)
            line += " " + std::to_string(n);
        lines.push_back(std::move(line));
    }
};

// The derivation recorder and the event trace, listening while this lives.
struct Listening {
    analysis::DerivationRecord record;
    EventTrace trace;
    Listening() {
        kb::AddSearchListener(record);
        kb::AddSearchListener(trace);
    }
    ~Listening() {
        kb::RemoveSearchListener(trace);
        kb::RemoveSearchListener(record);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
};

// Every object, a line each: its name, question, whether it is known, its values with their
// certainties, its admissible values and the certainty left to it.
inline std::vector<std::string> ObjectTable() {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        std::string line = o.Name + "|" + o.Question + (o.Known ? "|known" : "|unknown");
        for (const kb::Val& v : o.Vals)
            line += "|" + v.Value.str() + ":" + std::to_string(v.Cf);
        for (kb::Name leg : o.Legs)
            line += "|leg " + leg.str();
        line += "|free " + std::to_string(kb::FreeCertainty(o.Name));
        lines.push_back(std::move(line));
    }
    return lines;
}

// What a consultation leaves behind.
struct Outcome {
    std::vector<std::string> result, log, how, events, objects;
    bool operator==(const Outcome&) const = default;
};

// How a listing of the derivation record is made: analysis::DerivationLines (the --how
// listing), or HowTreeLines.
using HowListing = std::vector<std::string> (*)(const analysis::DerivationRecord& record);

// The trees the --how listing shows (the goal's values, then the rules about it that did not
// fire), each node a line after its depth: what DerivationLines says, without the cost of
// setting up its writer, for a caller that lists millions of small records.
inline std::vector<std::string> HowTreeLines(const analysis::DerivationRecord& record) {
    std::vector<std::string> lines;
    if (!record.Consulted()) return lines;
    std::vector<analysis::HowNode> roots = analysis::BuildHow(record);
    for (analysis::HowNode& n : analysis::BuildWhyNot(record, record.Goal()))
        roots.push_back(std::move(n));
    std::vector<std::pair<const analysis::HowNode*, int>> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.emplace_back(&*it, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        lines.push_back(std::to_string(depth) + " " + node->text);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.emplace_back(&*it, depth + 1);
    }
    return lines;
}

// The outcome of "I don't know" as the empty answers would leave it (empty, the outcome of those):
// without the UserDidNotKnow events, and without the words the --how listing (UTF-8) or its
// trees (Windows-1251) add where the empty answer's line says an object has no values. Line by
// line against the empty answers' listing, not by the words at a line's end: a value of the
// base may end with the same words.
inline void AsEmptyAnswers(Outcome& outcome, const Outcome& empty) {
    std::erase_if(outcome.events,
                  [](const std::string& e) { return e.starts_with("did not know"); });
    if (outcome.how.size() != empty.how.size()) return;
    for (std::size_t k = 0; k < outcome.how.size(); ++k) {
        const std::string& plain = empty.how[k];
        const bool noValues =
            plain.ends_with(": значений нет") || plain.ends_with(W(": значений нет"));
        for (const std::string& words : {std::string(" — пользователь ответил «не знаю»"),
                                         W(" — пользователь ответил «не знаю»")})
            if (noValues && outcome.how[k] == plain + words) outcome.how[k] = plain;
    }
}

inline Outcome OutcomeNow(const Listening& listening, const std::vector<std::string>& result,
                          HowListing how = analysis::DerivationLines) {
    return {result, kb::ExplanationLog().Lines(), how(listening.record), listening.trace.lines,
            ObjectTable()};
}

// Gives a consultation one answer as it was given.
inline void Give(kb::Consultation& c, const kb::GivenAnswer& answer) {
    if (answer.dontKnow)
        c.DontKnow();
    else
        c.Answer(answer.text);
}

// The question waiting is about the object asked of, and why names the rules waiting for it:
// each level's rule concludes about its object and is at a premise about the object of the level
// above (the first: the object asked about), the premises before it hold at the certainties
// given, and the last level is the goal's; the lines are one heading and a block per level.
inline void CheckWhy(const kb::Consultation& c, const std::string& goal, const Expect& expect) {
    const std::optional<kb::Why> why = c.WhyAsked();
    expect(why.has_value(), "why at a question");
    if (!why) return;
    expect(why->asked.str() == c.CurrentQuestion().ObjName && why->goal.str() == goal,
           "why names the question and the goal");
    kb::Name above = why->asked;
    std::size_t lines = 1;
    for (const kb::WhyLevel& level : why->levels) {
        const kb::Rule& rule = kb::Rules(level.rule);
        bool concludes = false;
        for (const kb::Con& con : rule.Cons)
            concludes = concludes || con.ObjName == level.obj;
        expect(concludes, "a level's rule concludes about its object");
        expect(level.sought >= 1 && level.sought <= rule.PremCount() &&
                   rule.Prems[level.sought - 1].ObjName == above,
               "a level's rule seeks the object above it");
        expect(level.heldCf.size() == static_cast<std::size_t>(level.sought - 1),
               "a level gives the certainty of each premise before the sought one");
        for (std::int32_t j = 1; j < level.sought; ++j) {
            const kb::Prem& p = rule.Prems[j - 1];
            const std::int32_t i = kb::ObjOf(p.ObjName);
            const std::int32_t v = i < 1 ? -1 : kb::FindValIn(i, p.Value);
            expect(v >= 1 && kb::Objs(i).Vals[v - 1].Cf == level.heldCf[j - 1],
                   "a premise before the sought one holds at the certainty given");
        }
        lines += 1 + rule.Prems.size() + rule.Cons.size();
        above = level.obj;
    }
    expect(above.str() == goal, "the last level is the goal's");
    expect(kb::WhyLines(*why).size() == lines, "the why's lines: a heading and a block per level");
}

// What a consultation driven with steps ended with: the answers that stood and the result.
struct Stepped {
    std::vector<kb::GivenAnswer> answers;
    std::vector<std::string> result;
};

// Drives a consultation of goal that may go back, taking each step from pick (called once per
// step, at most maxSteps times): 0 back, 1 why, 2 "I don't know", any other number an answer
// chosen by it from the question's offered values, the empty text and a text of no value
// offered. Once done, a 0 goes back from the end too. After maxSteps every question left gets
// its first offered value (or the empty text). Checks each step on the way.
inline Stepped DriveWithSteps(const std::string& goal, const std::function<unsigned()>& pick,
                              std::size_t maxSteps, const Expect& expect) {
    using kb::operator""_w;
    kb::Consultation c(goal, kb::Consultation::GoingBack::Allowed);
    for (std::size_t step = 0;; ++step) {
        const bool scripted = step < maxSteps;
        const unsigned choice = scripted ? pick() : 3;
        if (c.Done()) {
            if (!scripted || choice != 0) break;
            const bool asked = !c.Answers().empty();
            expect(c.Back() == asked && c.Asking() == asked,
                   "back from the end unless nothing was asked");
            continue;
        }
        const kb::Question q = c.CurrentQuestion();
        if (choice == 0) {
            const std::vector<kb::GivenAnswer> before = c.Answers();
            const bool could = c.CanGoBack();
            expect(could == !before.empty(), "back is possible after a first answer");
            expect(c.Back() == could, "back goes back exactly when it can");
            const std::vector<kb::GivenAnswer> after = c.Answers();
            if (!could)
                expect(c.Asking() && c.CurrentQuestion().ObjName == q.ObjName && after == before,
                       "a refused back keeps the question");
            else
                expect(c.Asking() && after.size() + 1 == before.size() &&
                           c.EarlierAnswer() == before.back(),
                       "back asks the question before again, offering its answer");
        } else if (choice == 1) {
            CheckWhy(c, goal, expect);
        } else if (choice == 2) {
            c.DontKnow();
        } else {
            std::vector<std::string> pool = q.Offered;
            pool.push_back("");
            pool.push_back("не предложено"_w);
            c.Answer(scripted ? pool[choice % pool.size()] : pool.front());
        }
    }
    expect(!c.WhyAsked().has_value() && !c.CanGoBack() == c.Answers().empty(),
           "done: no why, back while something was asked");
    return {c.Answers(), c.Result().Lines};
}

// Answers a consultation of goal straight through with answers, in order; every question must
// have its answer. Returns the result.
inline std::vector<std::string> AnswerStraight(const std::string& goal,
                                               const std::vector<kb::GivenAnswer>& answers,
                                               const Expect& expect) {
    kb::Consultation c(goal);
    std::size_t k = 0;
    for (; c.Asking() && k < answers.size(); ++k)
        Give(c, answers[k]);
    expect(c.Done() && k == answers.size(), "the straight consultation asks as many questions");
    return c.Result().Lines;
}

// The invariant, over a base that load puts into empty tables: a consultation of goal with the
// steps pick chooses ends exactly as the consultation answered straight through with its final
// answers (result, log, --how, events, object table), and as kb::Consult answered by the asker
// with those texts (the same, but that no UserDidNotKnow is told).
inline void CheckStepsInvariant(const std::function<void()>& load, const std::string& goal,
                                const std::function<unsigned()>& pick, std::size_t maxSteps,
                                const Expect& expect, HowListing how = analysis::DerivationLines) {
    ResetKnowledgeBase();
    load();
    Stepped run;
    Outcome stepped;
    {
        Listening listening;
        run = DriveWithSteps(goal, pick, maxSteps, expect);
        stepped = OutcomeNow(listening, run.result, how);
    }
    ResetKnowledgeBase();
    load();
    {
        Listening listening;
        const std::vector<std::string> result = AnswerStraight(goal, run.answers, expect);
        expect(OutcomeNow(listening, result, how) == stepped, "stepped and straight end the same");
    }
    ResetKnowledgeBase();
    load();
    {
        Listening listening;
        std::size_t k = 0;
        kb::SetAskValue([&](const kb::Question&) {
            return k < run.answers.size() ? run.answers[k++].text : std::string();
        });
        const Outcome consulted = OutcomeNow(listening, kb::Consult(goal).Lines, how);
        AsEmptyAnswers(stepped, consulted);
        expect(k == run.answers.size() && consulted == stepped, "Consult ends the same");
        kb::SetAskValue(nullptr);
    }
}

} // namespace kbtest
