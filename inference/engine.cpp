#include "inference/engine.h"

#include "inference/consultation.h"
#include "inference/search.h"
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

// The installed hook's answer to q.
std::string Ask(const Question& q) {
    return askHook ? askHook(q) : std::string();
}

// Tells every listener of a step: event(listener) calls the listener's method for it. The log,
// always first, is called directly: a consultation that only it follows costs what writing the
// log costs.
template <class Event> void Tell(const Event& event) {
    event(explanationLog);
    for (SearchListener* listener : listeners)
        event(*listener);
}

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

// Advances the top frame by one step. Returns true when no rule fired for the top frame's
// object and its rules are done: its frame is gone and the user is to be asked about it
// (asked).
bool Step(SearchStack& stack, Name& asked) {
    Frame& f = stack.back();
    const Name name = f.rules.Obj();
    switch (f.step) {
    case Frame::Step::NextRule:
        if (f.rules.Done() || FreeCertainty(name) <= 0) {
            const bool fired = f.fired;
            stack.pop_back();
            if (!fired) {
                asked = name;
                return true;
            }
            Tell([&](auto& l) { l.SearchEnded(name); });
            return false;
        }
        Tell([&](auto& l) { l.RuleTried(name, f.rules.Rule()); });
        f.cf = 100;
        f.step = Frame::Step::SearchPremise;
        return false;
    case Frame::Step::SearchPremise: {
        if (f.rules.PremisesDone()) {
            Tell([&](auto& l) { l.RuleFired(name, f.rules.Rule(), f.cf); });
            FireRule(f.rules.Rule(), f.cf);
            f.fired = true;
            f.rules.Advance();
            f.step = Frame::Step::NextRule;
            return false;
        }
        f.step = Frame::Step::TestPremise;
        Tell([&](auto& l) { l.PremiseSearched(name, f.rules.Rule(), f.rules.Premise()); });
        // A frame pushed above this one leaves it in place.
        f.premObj = BeginSearch(stack, f.rules.PremiseToSearch().ObjName);
        return false;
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
            return false;
        }
        f.cf = ruleCf;
        f.rules.NextPremise();
        f.step = Frame::Step::SearchPremise;
        return false;
    }
    }
    return false;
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

Search::Search(Name obj) {
    BeginSearch(stack_, obj);
}

bool Search::Run() {
    while (!stack_.empty())
        if (Step(stack_, asked_)) {
            question_ = QuestionAbout(ObjOf(asked_));
            Tell([&](auto& l) { l.UserAsked(question_); });
            return true;
        }
    return false;
}

void Search::Answer(const std::string& answer, bool dontKnow) {
    if (dontKnow) Tell([&](auto& l) { l.UserDidNotKnow(question_); });
    Tell([&](auto& l) { l.UserAnswered(question_, answer); });
    Assert(asked_, Name(answer), 100, 0, 0);
    Tell([&](auto& l) { l.SearchEnded(asked_); });
}

void TellConsultationBegun(Name goal) {
    Tell([&](auto& l) { l.ConsultationBegun(goal); });
}

void TellConsultationEnded(Name goal, std::int32_t goalObj, const std::vector<std::string>& lines) {
    Tell([&](auto& l) { l.ConsultationEnded(goal, goalObj, lines); });
}

void SeekValue(std::string name) {
    Search search{Name(name)};
    while (search.Run())
        search.Answer(Ask(search.Asked()), false);
}

void FireRule(std::int32_t r, std::int32_t cf) {
    const Rule& rule = Rules(r);
    for (std::int32_t k = 1; k <= rule.ConCount(); ++k) {
        const Con& c = rule.Cons[k - 1];
        Assert(c.ObjName, c.Value, Mul32(c.Cf, cf) / 100, r, k);
    }
}

ConsultResult Consult(std::string goal) {
    Consultation consultation(std::move(goal));
    while (consultation.Asking())
        consultation.Answer(Ask(consultation.CurrentQuestion()));
    return consultation.Result();
}

} // namespace kb
