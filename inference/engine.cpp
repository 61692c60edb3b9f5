#include "inference/engine.h"

#include "inference/rule_cursor.h"
#include "kb/chunked.h"
#include "kb/forever.h"
#include "kb/kb.h"
#include "kb/lines.h"
#include "kb/text.h"

#include <algorithm>
#include <string_view>

namespace kb {

namespace {

AskValueHook askHook;
// Never destroyed, like the tables (kb/kb.cpp): the system releases them at exit. (The log is
// made at start-up rather than at compile time: its members have no constant constructors.)
ExplanationLines& explanationLog = *new ExplanationLines;
KB_CONSTINIT Forever<std::vector<SearchListener*>> listenersStore;
std::vector<SearchListener*>& listeners = listenersStore.value; // those added, in order

// Tells every listener of a step: event(listener) calls the listener's method for it. The log,
// always first, is called directly: a consultation that only it follows costs what writing the
// log costs.
template <class Event> void Tell(const Event& event) {
    event(explanationLog);
    for (SearchListener* listener : listeners)
        event(*listener);
}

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

// The part of the search that runs before any rule is tried: tells of it, creates the object
// when missing and, unless it is settled, marks it known and pushes a frame to try its rules.
// Returns the object's index.
std::int32_t BeginSearch(SearchStack& stack, Name name) {
    Tell([&](auto& l) { l.SearchBegun(name); });
    std::int32_t i = ObjOf(name);
    if (i == -1) {
        Tell([&](auto& l) { l.ObjectCreated(name); });
        AddFact(name, Name(), 0);
        i = ObjOf(name);
    }
    if (Objs(i).Known) {
        Tell([&](auto& l) {
            l.SettledSkipped(name);
            l.SearchEnded(name);
        });
        return i;
    }
    SetKnown(i);
    stack.push_back(Frame{RuleCursor(name)});
    return i;
}

// Gives obj value at certainty given (as computed: the table keeps its low 8 bits), for
// conclusion con of rule (0 for the user's answer), and tells of it.
void Assert(Name obj, Name value, std::int32_t given, std::int32_t rule, std::int32_t con) {
    const FactChange change = AddFact(obj, value, static_cast<std::uint8_t>(given));
    const Assertion a{obj, value, rule, con, given, change.held, change.before, change.after};
    Tell([&](auto& l) { l.ValueAsserted(a); });
}

// No rule fired for the object: ask the user and store the answer at certainty 100.
void AskUser(Name name) {
    const Question q = QuestionAbout(ObjOf(name));
    Tell([&](auto& l) { l.UserAsked(q); });
    const std::string answer = askHook ? askHook(q) : std::string();
    Tell([&](auto& l) { l.UserAnswered(q, answer); });
    Assert(name, Name(answer), 100, 0, 0);
}

// Advances the top frame by one step.
void Step(SearchStack& stack) {
    Frame& f = stack.back();
    const Name name = f.rules.Obj();
    switch (f.step) {
    case Frame::Step::NextRule:
        if (f.rules.Done() || FreeCertainty(name) <= 0) {
            bool fired = f.fired;
            stack.pop_back();
            if (!fired) AskUser(name);
            Tell([&](auto& l) { l.SearchEnded(name); });
            return;
        }
        Tell([&](auto& l) { l.RuleTried(name, f.rules.Rule()); });
        f.cf = 100;
        f.step = Frame::Step::SearchPremise;
        return;
    case Frame::Step::SearchPremise: {
        if (f.rules.PremisesDone()) {
            Tell([&](auto& l) { l.RuleFired(name, f.rules.Rule(), f.cf); });
            FireRule(f.rules.Rule(), f.cf);
            f.fired = true;
            f.rules.Advance();
            f.step = Frame::Step::NextRule;
            return;
        }
        f.step = Frame::Step::TestPremise;
        Tell([&](auto& l) { l.PremiseSearched(name, f.rules.Rule(), f.rules.Premise()); });
        // A frame pushed above this one leaves it in place.
        f.premObj = BeginSearch(stack, f.rules.PremiseToSearch().ObjName);
        return;
    }
    case Frame::Step::TestPremise: {
        const Prem& p = f.rules.PremiseToTest();
        const std::int32_t i = f.premObj; // objects keep their index while the search runs
        const std::int32_t v = FindValIn(i, p.Value);
        const std::int32_t cf = v < 1 ? 0 : Objs(i).Vals[v - 1].Cf;
        const std::int32_t ruleCf = v < 1 ? f.cf : std::min(f.cf, cf);
        const std::int32_t r = f.rules.Rule(), j = f.rules.Premise();
        Tell([&](auto& l) { l.PremiseTested(PremiseTest{name, r, j, i, v, cf, f.cf, ruleCf}); });
        if (v < 1) {
            Tell([&](auto& l) { l.RuleGivenUp(name, r, j, i); });
            f.rules.Advance();
            f.step = Frame::Step::NextRule;
            return;
        }
        f.cf = ruleCf;
        f.rules.NextPremise();
        f.step = Frame::Step::SearchPremise;
        return;
    }
    }
}

} // namespace

Question QuestionAbout(std::int32_t i) {
    const Obj& o = Objs(i);
    Question q;
    q.ObjName = o.Name;
    q.Prompt = o.Question.empty() ? DefaultPrompt(o.Name) : o.Question;
    q.Offered.reserve(o.Legs.size());
    for (Name leg : o.Legs)
        q.Offered.push_back(leg.str());
    return q;
}

void SetAskValue(AskValueHook hook) {
    askHook = std::move(hook);
}

void AddSearchListener(SearchListener& listener) {
    listeners.push_back(&listener);
}

void RemoveSearchListener(SearchListener& listener) {
    std::erase(listeners, &listener);
}

ExplanationLines& ExplanationLog() {
    return explanationLog;
}

void SeekValue(std::string name) {
    SearchStack stack;
    BeginSearch(stack, Name(name));
    while (!stack.empty())
        Step(stack);
}

void FireRule(std::int32_t r, std::int32_t cf) {
    const Rule& rule = Rules(r);
    for (std::int32_t k = 1; k <= rule.ConCount(); ++k) {
        const Con& c = rule.Cons[k - 1];
        Assert(c.ObjName, c.Value, Mul32(c.Cf, cf) / 100, r, k);
    }
}

ConsultResult Consult(std::string goal) {
    RegisterPremiseValues();
    ConsultResult result;
    if (goal.empty()) return result;
    result.GoalGiven = true;
    const Name name(goal);
    Tell([&](auto& l) { l.ConsultationBegun(name); });
    SeekValue(goal);
    const std::int32_t g = ObjOf(name);
    for (const Val& v : Objs(g).Vals)
        result.Lines.push_back(ValueLine(v.Value.str(), v.Cf));
    Tell([&](auto& l) { l.ConsultationEnded(name, g, result.Lines); });
    return result;
}

} // namespace kb
