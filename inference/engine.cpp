#include "inference/engine.h"

#include "kb/kb.h"
#include "kb/text.h"

#include <string_view>

namespace kb {

namespace {

AskValueHook askHook;
// Never destroyed, like the tables (kb/kb.cpp): the system releases it at exit. (Made at
// start-up rather than at compile time: its members have no constant constructors.)
ExplanationLines& explanationLog = *new ExplanationLines;

using Kind = ExplanationLines::Kind;

void Log(Kind kind, Name a, Name b = {}, std::int32_t cf = 0) {
    explanationLog.Add(kind, a, b, cf);
}

// One object whose search is under way. The search of an object tries its rules in table order;
// trying a rule searches each premise's object (a frame pushed above this one) and then tests it.
struct Frame {
    enum class Step { NextRule, SearchPremise, TestPremise };
    Name name;
    std::int32_t r = -1; // the rule being tried
    // The rules to try after it, in order (-1 past the last): known a few rules ahead so that
    // their records are fetched while this one is tried.
    std::int32_t next[4] = {-1, -1, -1, -1};
    std::int32_t j = 0;        // its premise being searched or tested
    std::int32_t cf = 100;     // the rule's certainty so far
    bool fired = false;        // some rule fired for this object
    std::int32_t premObj = -1; // the object of premise j, once its search has run
    Step step = Step::NextRule;
};

// The rule after rule r that concludes about name, or -1.
std::int32_t RuleAfter(Name name, std::int32_t r) {
    return r > 0 ? FindRuleFor(name, r + 1) : -1;
}

// The part of the search that runs before any rule is tried: logs the search, creates the object
// when missing and, unless it is settled, marks it known and pushes a frame to try its rules.
// Returns the object's index.
std::int32_t BeginSearch(std::vector<Frame>& stack, Name name) {
    Log(Kind::Search, name);
    std::int32_t i = ObjOf(name);
    if (i == -1) {
        Log(Kind::Absent, name);
        AddFact(name, Name(), 0);
        i = ObjOf(name);
    }
    if (Objs(i).Known) return i;
    SetKnown(i);
    Frame f;
    f.name = name;
    f.r = FindRuleFor(name, 1);
    if (f.r > 0) PrefetchPrems(f.r);
    f.next[0] = RuleAfter(name, f.r);
    f.next[1] = RuleAfter(name, f.next[0]);
    f.next[2] = RuleAfter(name, f.next[1]);
    f.next[3] = RuleAfter(name, f.next[2]);
    PrefetchRule(f.next[0]);
    PrefetchRule(f.next[1]);
    stack.push_back(std::move(f));
    return i;
}

// Moves the frame on to its next rule.
void AdvanceRule(Frame& f) {
    f.r = f.next[0];
    f.next[0] = f.next[1];
    f.next[1] = f.next[2];
    f.next[2] = f.next[3];
    f.next[3] = RuleAfter(f.name, f.next[2]);
}

// No rule fired for the object: ask the user and store the answer at certainty 100.
void AskUser(Name name) {
    Log(Kind::Ask, name);
    std::string answer = AskValue(name);
    Log(Kind::Answer, answer);
    AddFact(name, answer, 100);
}

void HintPremiseNames(std::int32_t r) {
    if (r > 0)
        for (const Prem& p : Rules(r).Prems)
            PrefetchName(p.ObjName);
}

void HintFirstPremise(std::int32_t r, void (*hint)(Name)) {
    if (r > 0 && !Rules(r).Prems.empty()) hint(Rules(r).Prems[0].ObjName);
}

// Hints for the rules a frame will try, one stage per rule ahead, each stage reading what the
// one before fetched when the rule before was found: the first rule concluding about the current
// rule's first premise, the next rule's first premise's object (with its first values), the
// premises' names of the one after, the premises of the third, the record of the fourth. A rule
// whose first premise needs a search of its own then finds the next one's records waiting. (Hinting
// the conclusions' objects as well was tried: it changed nothing measurable.)
void HintRulesAhead(const Frame& f) {
    HintPremiseNames(f.r); // fetched already unless this is the frame's first rule
    HintFirstPremise(f.r, PrefetchObj);
    HintFirstPremise(f.r, PrefetchConcluder);
    HintFirstPremise(f.next[0], PrefetchObj);
    HintPremiseNames(f.next[1]);
    PrefetchPrems(f.next[2]);
    PrefetchRule(f.next[3]);
}

// Advances the top frame by one step. In a large base the records a step reads lie all over
// memory, so each step also hints at the records the next steps of the same rule will read
// (when a rule is found, those of the rules after it, HintRulesAhead; while a premise is
// searched, the next premise's object; while one is tested, the first rule concluding about the
// next one; when an object's search begins, its first rules): the waits for memory then overlap.
void Step(std::vector<Frame>& stack) {
    Frame& f = stack.back();
    switch (f.step) {
    case Frame::Step::NextRule:
        if (f.r < 1 || f.r > RuleCount() || FreeCertainty(f.name) <= 0) {
            const Name name = f.name;
            bool fired = f.fired;
            stack.pop_back();
            if (!fired) AskUser(name);
            return;
        }
        Log(Kind::RuleFound, f.name);
        HintRulesAhead(f);
        f.cf = 100;
        f.j = 1;
        f.step = Frame::Step::SearchPremise;
        return;
    case Frame::Step::SearchPremise: {
        const Rule& rule = Rules(f.r);
        if (f.j > rule.PremCount()) {
            FireRule(f.r, f.cf);
            f.fired = true;
            AdvanceRule(f);
            f.step = Frame::Step::NextRule;
            return;
        }
        f.step = Frame::Step::TestPremise;
        if (f.j < rule.PremCount()) PrefetchObj(rule.Prems[f.j].ObjName);
        const std::size_t self = stack.size() - 1;
        // BeginSearch may push a frame, which moves this one: it is reached by index afterwards.
        const std::int32_t obj = BeginSearch(stack, rule.Prems[f.j - 1].ObjName);
        stack[self].premObj = obj;
        return;
    }
    case Frame::Step::TestPremise: {
        const Rule& rule = Rules(f.r);
        const Prem& p = rule.Prems[f.j - 1];
        if (f.j < rule.PremCount()) PrefetchConcluder(rule.Prems[f.j].ObjName);
        const std::int32_t i = f.premObj; // objects keep their index while the search runs
        const std::int32_t v = FindValIn(i, p.Value);
        if (v < 1) {
            Log(Kind::RuleFails, f.name);
            AdvanceRule(f);
            f.step = Frame::Step::NextRule;
            return;
        }
        const std::int32_t cf = Objs(i).Vals[v - 1].Cf;
        if (cf < f.cf) {
            f.cf = cf;
            Log(Kind::PremiseUsed, p.ObjName, p.Value, cf);
        }
        ++f.j;
        f.step = Frame::Step::SearchPremise;
        return;
    }
    }
}

} // namespace

void SetAskValue(AskValueHook hook) {
    askHook = std::move(hook);
}

std::string AskValue(const std::string& name) {
    return askHook ? askHook(name) : std::string();
}

ExplanationLines& ExplanationLog() {
    return explanationLog;
}

void SeekValue(std::string name) {
    std::vector<Frame> stack;
    BeginSearch(stack, Name(name));
    while (!stack.empty())
        Step(stack);
}

void FireRule(std::int32_t r, std::int32_t cf) {
    for (const Con& c : Rules(r).Cons) {
        std::int32_t x = Mul32(c.Cf, cf) / 100;
        AddFact(c.ObjName, c.Value, static_cast<std::uint8_t>(x));
        Log(Kind::Conclusion, c.ObjName, c.Value, x);
    }
}

ConsultResult Consult(std::string goal) {
    RegisterPremiseValues();
    ConsultResult result;
    if (goal.empty()) return result;
    result.GoalGiven = true;
    explanationLog.clear();
    SeekValue(goal);
    const Obj& g = Objs(FindObj(goal));
    for (const Val& v : g.Vals)
        result.Lines.push_back(v.Value.str() + " (" + IntToStr(v.Cf) + "%)");
    Log(Kind::Text, std::string(29, '+'));
    Log(Kind::Text, "Конечный результат:"_w);
    Log(Kind::Text, g.Name);
    for (const std::string& line : result.Lines)
        Log(Kind::Text, line);
    return result;
}

} // namespace kb
