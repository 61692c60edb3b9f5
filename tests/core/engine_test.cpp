/*
 * Puts small rule sets through Consult and checks a run from several sides: the result lines, the
 * explanation log, the object table, the questions asked and the steps reported to a listener. A
 * typical test adds facts and rules, installs a source of answers and then consults. The search
 * works backward from the goal: it tries a rule that concludes the goal, searches the objects in
 * its premises first, and turns to the user when no rule gave a value. Facts and rules are global
 * state that the base fixture empties before a test, while within a test they carry over from one
 * consultation to the next.
 */
#include "helpers.h"

#include <deque>

using namespace kb;
using kbtest::W;

namespace {

// Answers questions from a prepared list and records who was asked.
struct Answers {
    // Used up from the front, one per question. Once it is empty the reply is an empty string,
    // which the engine takes as "no value".
    std::deque<std::string> left;
    // Grows over all consultations of a test and is not emptied when left is refilled, so a later
    // check lists the earlier names too.
    std::vector<std::string> asked;
    // The callback captures this, so the object must stay alive and in place while a consultation
    // may ask. One call serves several consultations, because left can be refilled afterwards.
    void Install() {
        SetAskValue([this](const Question& q) {
            asked.push_back(q.ObjName);
            if (left.empty()) return std::string();
            std::string a = left.front();
            left.pop_front();
            return a;
        });
    }
};

// Expected texts are UTF-8 in the source while the engine works in Windows-1251, so they are
// converted before comparing. ASCII lines pass through unchanged.
std::vector<std::string> Lines(std::vector<std::string> utf8) {
    for (auto& l : utf8)
        l = W(l);
    return utf8;
}

} // namespace

class Engine : public kbtest::KbTest {
  protected:
    // The weather example: weather=snow at 70 and three rules about drink and temp.
    void SetUpDrinks() {
        // The fact gives weather and rule 3 gives temp, but no rule concludes mood, so that one
        // has to come from the user. Rules are tried in the order added, so tea is concluded
        // before cocoa.
        AddFact(Name("weather"), Name("snow"), 70);
        AddRule("1", {{"temp", "cold"}}, {{"drink", "tea", 90}});
        AddRule("2", {{"temp", "cold"}, {"mood", "sad"}}, {{"drink", "cocoa", 50}});
        AddRule("3", {{"weather", "snow"}}, {{"temp", "cold", 80}});
    }
    Answers answers;
};

// A conclusion gets the rule's certainty times its own, divided by 100 with the fraction dropped:
// temp is 70 * 80 / 100 = 56, tea is 56 * 90 / 100 = 50.4, so 50, and cocoa is 56 * 50 / 100 = 28.
// The answer "sad" counts as 100 and does not lower rule 2.
TEST_F(Engine, WorkedExampleGivesItsExactLogAndTable) {
    SetUpDrinks();
    answers.left = {"sad"};
    answers.Install();
    ConsultResult r = Consult("drink");
    EXPECT_TRUE(r.GoalGiven);
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"tea (50%)", "cocoa (28%)"}));
    // The line saying an object is not in the fact base appears for drink alone: temp and mood are
    // premises and were registered before the search began. In rule 2 temp is searched again but
    // is already settled, so no rule is tried for it.
    EXPECT_EQ(ExplanationLog().Lines(),
              Lines({
                  "Поиск значения для \"drink\"",
                  "В базе фактов \"drink\" не содержится",
                  "Найдено правило отыскания значения для \"drink\"",
                  "Поиск значения для \"temp\"",
                  "Найдено правило отыскания значения для \"temp\"",
                  "Поиск значения для \"weather\"",
                  ">> Использование weather=snow (70%)",
                  "> Сделано заключение, что temp=cold (56%)",
                  ">> Использование temp=cold (56%)",
                  "> Сделано заключение, что drink=tea (50%)",
                  "Найдено правило отыскания значения для \"drink\"",
                  "Поиск значения для \"temp\"",
                  ">> Использование temp=cold (56%)",
                  "Поиск значения для \"mood\"",
                  "Отыскание значения для \"mood\" невозможно. Запрос у пользователя",
                  "Пользователь ответил \"sad\"",
                  "> Сделано заключение, что drink=cocoa (28%)",
                  "+++++++++++++++++++++++++++++",
                  "Конечный результат:",
                  "drink",
                  "tea (50%)",
                  "cocoa (28%)",
              }));
    EXPECT_EQ(answers.asked, std::vector<std::string>{"mood"});
    // Listed in order of registration: the fact first, then the premise objects in rule order, and
    // drink last, as it is created only when its search starts.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> table = {
        {"weather", {{"snow", 70}}},
        {"temp", {{"cold", 56}}},
        {"mood", {{"sad", 100}}},
        {"drink", {{"tea", 50}, {"cocoa", 28}}}};
    ASSERT_EQ(ObjCount(), 4);
    // Object numbers start at 1 and table positions at 0, hence i - 1. The ASSERT checks on the
    // counts keep both indexes in range.
    for (std::int32_t i = 1; i <= 4; ++i) {
        const Obj& o = Objs(i);
        EXPECT_EQ(o.Name, table[i - 1].first);
        EXPECT_TRUE(o.Known);
        ASSERT_EQ(o.ValCount(), static_cast<int>(table[i - 1].second.size()));
        for (std::size_t k = 0; k < o.Vals.size(); ++k) {
            EXPECT_EQ(o.Vals[k].Value, table[i - 1].second[k].first);
            EXPECT_EQ(o.Vals[k].Cf, table[i - 1].second[k].second);
        }
    }

    // Consulting again reuses what is known: nobody is asked.
    r = Consult("drink");
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"tea (50%)", "cocoa (28%)"}));
    // The log starts afresh with the new consultation. The goal is already known, so its search
    // ends without trying a rule.
    EXPECT_EQ(ExplanationLog().Lines(),
              Lines({"Поиск значения для \"drink\"", "+++++++++++++++++++++++++++++",
                     "Конечный результат:", "drink", "tea (50%)", "cocoa (28%)"}));
    EXPECT_EQ(answers.asked.size(), 1u);

    // After the facts are cleared, weather itself is asked for.
    ClearFacts();
    // Two replies serve three questions: weather gets "rain", temp gets "", and drink finds the
    // list empty, which also gives "". Mood is not asked again, because rule 2 already fails on
    // temp, its first premise.
    answers.left = {"rain", ""};
    r = Consult("drink");
    // rain makes rule 3 fail, so temp is asked (and answered with nothing), then drink.
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"mood", "weather", "temp", "drink"}));
    EXPECT_TRUE(r.Lines.empty());
}

// Rule 2 is given up at its second premise, after temp has held, and the tea concluded earlier by
// rule 1 stays in the result.
TEST_F(Engine, AnsweringHappyMakesTheSecondRuleFail) {
    SetUpDrinks();
    answers.left = {"happy"};
    answers.Install();
    ConsultResult r = Consult("drink");
    EXPECT_EQ(r.Lines, std::vector<std::string>{"tea (50%)"});
    const auto& log = ExplanationLog();
    // One line fewer than the 22 of the worked example: the rejection at index 16 takes the place
    // of the cocoa conclusion, and the closing block lacks the cocoa line.
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log[15], W("Пользователь ответил \"happy\""));
    EXPECT_EQ(log[16], W("Найденное правило не подходит для отыскания значения объекта \"drink\""));
    EXPECT_EQ(log[20], "tea (50%)");
    // The answer is stored as a full value of mood even though it did not suit the premise that
    // led to the question.
    EXPECT_EQ(Objs(FindObj("mood")).Vals[0].Value, "happy");
    EXPECT_EQ(Objs(FindObj("mood")).Vals[0].Cf, 100);
}

// Rule 1 gives g at 100 * 100 / 100 = 100, and the search for g ends there. Rule 2 would need b,
// which nothing supplies, so trying it would show up as a question.
TEST_F(Engine, FullCertaintyStopsFurtherRules) {
    AddFact(Name("a"), Name("x"), 100);
    AddRule("1", {{"a", "x"}}, {{"g", "y", 100}});
    AddRule("2", {{"b", "z"}}, {{"g", "w", 60}});
    answers.Install();
    Consult("g");
    EXPECT_TRUE(answers.asked.empty());
    // The premise a=x is held at 100 and leaves no ">>" line, just as mood=sad left none in the
    // worked example.
    EXPECT_EQ(ExplanationLog().Lines(),
              Lines({"Поиск значения для \"g\"", "В базе фактов \"g\" не содержится",
                     "Найдено правило отыскания значения для \"g\"", "Поиск значения для \"a\"",
                     "> Сделано заключение, что g=y (100%)", "+++++++++++++++++++++++++++++",
                     "Конечный результат:", "g", "y (100%)"}));
    // b was registered as a premise of rule 2, so FindObj finds it, but it was never searched.
    EXPECT_EQ(Objs(FindObj("b")).Known, false);
}

// Searching a needs b, and searching b needs a again. That inner search for a ends at once with no
// rule tried, so rule 2 fails and b is asked. The answer lets rule 1 fire at 100 * 80 / 100 = 80.
TEST_F(Engine, CycleEndsAndAsksTheInnerObject) {
    AddRule("1", {{"b", "y"}}, {{"a", "x", 80}});
    AddRule("2", {{"a", "x"}}, {{"b", "y", 100}});
    answers.left = {"y"};
    answers.Install();
    ConsultResult r = Consult("a");
    EXPECT_EQ(answers.asked, std::vector<std::string>{"b"});
    EXPECT_EQ(r.Lines, std::vector<std::string>{"x (80%)"});
    EXPECT_EQ(ExplanationLog().Lines(),
              Lines({"Поиск значения для \"a\"", "Найдено правило отыскания значения для \"a\"",
                     "Поиск значения для \"b\"", "Найдено правило отыскания значения для \"b\"",
                     "Поиск значения для \"a\"",
                     "Найденное правило не подходит для отыскания значения объекта \"b\"",
                     "Отыскание значения для \"b\" невозможно. Запрос у пользователя",
                     "Пользователь ответил \"y\"", "> Сделано заключение, что a=x (80%)",
                     "+++++++++++++++++++++++++++++", "Конечный результат:", "a", "x (80%)"}));
}

// Neither the goal nor the answer is trimmed. The result line is the answer with its trailing
// blank, followed by " (100%)", which makes two blanks in a row.
TEST_F(Engine, GoalWithoutRulesIsAskedAndAnswerStoredAt100) {
    answers.left = {"  blue "};
    answers.Install();
    ConsultResult r = Consult(" colour");
    EXPECT_EQ(r.Lines, std::vector<std::string>{"  blue  (100%)"});
    EXPECT_EQ(answers.asked, std::vector<std::string>{" colour"});
    // Search, absence, request and answer make four lines; the separator, the heading, the goal
    // and its value make the other four.
    EXPECT_EQ(ExplanationLog().size(), 8u);
    EXPECT_EQ(FindObj("colour"), -1); // the leading blank is part of the name
}

// No replies are prepared, so the question gets an empty string. The goal still becomes known,
// which tells "searched without success" apart from "not searched yet".
TEST_F(Engine, EmptyAnswerLeavesTheGoalKnownWithoutValue) {
    answers.Install();
    ConsultResult r = Consult("g");
    EXPECT_TRUE(r.Lines.empty());
    // With no value to list, the closing block ends with the goal's name.
    EXPECT_EQ(ExplanationLog()[ExplanationLog().size() - 1], "g");
    EXPECT_EQ(ExplanationLog()[3], W("Пользователь ответил \"\""));
    EXPECT_TRUE(Objs(FindObj("g")).Known);
    EXPECT_EQ(Objs(FindObj("g")).ValCount(), 0);
}

TEST_F(Engine, EmptyGoalOnlyRegistersPremiseValues) {
    // Puts a line in the log directly, so the test can tell that a consultation without a goal
    // leaves the old log alone.
    ExplanationLog().SearchBegun(Name("old"));
    AddRule("1", {{"x", "p"}}, {{"g", "v", 100}});
    ConsultResult r = Consult("");
    EXPECT_FALSE(r.GoalGiven);
    EXPECT_TRUE(r.Lines.empty());
    EXPECT_EQ(ExplanationLog().Lines(), Lines({"Поиск значения для \"old\""}));
    // Premise values are registered before the goal is looked at, so x exists as object 1 with "p"
    // admissible although nothing was searched.
    ASSERT_EQ(FindObj("x"), 1);
    EXPECT_EQ(kbtest::Texts(Objs(1).Legs), std::vector<std::string>{"p"});
}

TEST_F(Engine, ConclusionCertaintiesAreScaledAndNarrowed) {
    AddFact(Name("p"), Name("zero"), 0);
    // A rule without premises fires at 100. All three of its conclusions are drawn, including the
    // one for h, which is not the goal.
    AddRule("1", {}, {{"g", "big", 300}, {"g", "neg", -50}, {"h", "", 70}});
    AddRule("2", {{"p", "zero"}}, {{"k", "v", 90}});
    answers.Install();
    Consult("g");
    // The log shows the scaled certainty as computed, 100 * 300 / 100 = 300, before it is narrowed
    // for storage.
    EXPECT_EQ(ExplanationLog()[3], W("> Сделано заключение, что g=big (300%)"));
    EXPECT_EQ(ExplanationLog()[4], W("> Сделано заключение, что g=neg (-50%)"));
    EXPECT_EQ(ExplanationLog()[5], W("> Сделано заключение, что h= (70%)"));
    // A stored certainty keeps just the low byte: 300 - 256 = 44, and -50 + 256 = 206.
    EXPECT_EQ(Objs(FindObj("g")).Vals[0].Cf, 44);
    EXPECT_EQ(Objs(FindObj("g")).Vals[1].Cf, 206);
    // A conclusion with an empty value is logged but stores no value.
    EXPECT_EQ(Objs(FindObj("h")).ValCount(), 0);
    Consult("k"); // a premise held at 0 holds; the rule fires at 0
    EXPECT_EQ(Objs(FindObj("k")).Vals[0].Cf, 0);
    EXPECT_TRUE(answers.asked.empty());
}

// A search that called itself for each premise would be a million calls deep here, so this fails
// if the engine's pending work moves onto the call stack.
TEST_F(Engine, MillionRuleChainNeedsNoDeepStack) {
    const int n = 1000000;
    AddFact(Name("o0"), Name("v"), 100);
    for (int i = 1; i <= n; ++i)
        AddRule(std::to_string(i), {{"o" + std::to_string(i - 1), "v"}},
                {{"o" + std::to_string(i), "v", 99}});
    answers.Install();
    ConsultResult r = Consult("o" + std::to_string(n));
    // Each step lowers the certainty by one, since c * 99 / 100 rounds down to c - 1 for c from 1
    // to 100. It reaches 0 at o100, and the remaining rules still fire because a premise held at 0
    // holds.
    EXPECT_EQ(r.Lines, std::vector<std::string>{"v (0%)"});
    EXPECT_TRUE(answers.asked.empty());
    const auto& log = ExplanationLog();
    // Going down: search and rule-found lines for o{n} .. o1 (and the absent line of o{n}), then
    // the search of the fact o0; coming back up: one conclusion for o1, a premise-used and a
    // conclusion line for each of o2 .. o{n}; then the closing block of four lines.
    ASSERT_EQ(log.size(), (2u * n + 2) + (2u * n - 1) + 4);
    EXPECT_EQ(log[0], W("Поиск значения для \"o1000000\""));
    EXPECT_EQ(log[1], W("В базе фактов \"o1000000\" не содержится"));
    EXPECT_EQ(log[2], W("Найдено правило отыскания значения для \"o1000000\""));
    EXPECT_EQ(log[3], W("Поиск значения для \"o999999\""));
    EXPECT_EQ(log[2 * n + 1], W("Поиск значения для \"o0\""));
    // Coming back up: o1 gets 99, o2 gets 98 (99 * 99 div 100), and so on.
    EXPECT_EQ(log[2 * n + 2], W("> Сделано заключение, что o1=v (99%)"));
    EXPECT_EQ(log[2 * n + 3], W(">> Использование o1=v (99%)"));
    EXPECT_EQ(log[2 * n + 4], W("> Сделано заключение, что o2=v (98%)"));
}

namespace {

// Writes each step it hears of as one short line.
struct Trace : SearchListener {
    std::vector<std::string> steps;
    static std::string N(std::int32_t n) { return std::to_string(n); }
    void ConsultationBegun(Name goal) override { steps.push_back("begin " + goal.str()); }
    void SearchBegun(Name obj) override { steps.push_back("search " + obj.str()); }
    void ObjectCreated(Name obj) override { steps.push_back("created " + obj.str()); }
    void SettledSkipped(Name obj) override { steps.push_back("settled " + obj.str()); }
    void RuleTried(Name obj, std::int32_t r) override {
        steps.push_back("try " + obj.str() + " r" + N(r));
    }
    void PremiseSearched(Name obj, std::int32_t r, std::int32_t j) override {
        steps.push_back("premise " + obj.str() + " r" + N(r) + "/" + N(j));
    }
    // val is the position of the wanted value among the object's values, from 1, or -1 when it is
    // not held. The arrow shows the rule's certainty before and after the test.
    void PremiseTested(const PremiseTest& t) override {
        steps.push_back("test " + t.obj.str() + " r" + N(t.rule) + "/" + N(t.premise) + " obj" +
                        N(t.premObj) + " val" + N(t.val) + " cf" + N(t.cf) + " " +
                        N(t.ruleCfBefore) + "->" + N(t.ruleCfAfter));
    }
    void RuleGivenUp(Name obj, std::int32_t r, std::int32_t j, std::int32_t premObj) override {
        steps.push_back("give up " + obj.str() + " r" + N(r) + "/" + N(j) + " obj" + N(premObj));
    }
    void RuleFired(Name obj, std::int32_t r, std::int32_t cf) override {
        steps.push_back("fired " + obj.str() + " r" + N(r) + " cf" + N(cf));
    }
    // before is printed just when the value was already held, otherwise "new" stands in its place.
    // A user's answer arrives with rule and conclusion number 0.
    void ValueAsserted(const Assertion& a) override {
        steps.push_back("assert " + a.obj.str() + "=" + a.value.str() + " r" + N(a.rule) + "/" +
                        N(a.con) + " given" + N(a.given) + " " +
                        (a.held ? N(a.before) : std::string("new")) + "->" + N(a.after));
    }
    void UserAsked(const Question& q) override {
        std::string offered;
        for (const std::string& v : q.Offered)
            offered += " [" + v + "]";
        steps.push_back("ask " + q.ObjName + ": " + q.Prompt + offered);
    }
    void UserAnswered(const Question& q, const std::string& answer) override {
        steps.push_back("answer " + q.ObjName + "=" + answer);
    }
    void SearchEnded(Name obj) override { steps.push_back("end " + obj.str()); }
    void ConsultationEnded(Name goal, std::int32_t goalObj,
                           const std::vector<std::string>& lines) override {
        std::string shown;
        for (const std::string& l : lines)
            shown += " " + l;
        steps.push_back("done " + goal.str() + " obj" + N(goalObj) + shown);
    }
};

} // namespace

// Every step reaches every listener, in order, with what a derivation needs: the premise's
// value and certainty, the premise that failed, the certainties a reinforced value combines.
TEST_F(Engine, ListenersHearEveryStepInOrder) {
    AddFact(Name("weather"), Name("snow"), 70);
    AddRule("1", {{"weather", "snow"}}, {{"temp", "cold", 80}});
    AddRule("2", {{"temp", "cold"}, {"mood", "sad"}}, {{"drink", "cocoa", 50}});
    AddRule("3", {{"weather", "snow"}}, {{"drink", "cocoa", 40}});
    AddRule("4", {{"weather", "snow"}}, {{"drink", "cocoa", 50}});
    answers.left = {"happy"};
    answers.Install();
    Trace trace;
    // The trace is a local object that the engine calls during the search, so it is removed again
    // before the test ends.
    AddSearchListener(trace);
    Consult("drink");
    RemoveSearchListener(trace);
    // Rule 3 gives cocoa 70 * 40 / 100 = 28 and rule 4 gives 70 * 50 / 100 = 35. The second
    // reinforces the first: 28 + 35 * (100 - 28) / 100 = 53.2, stored as 53. When mood=sad fails,
    // rule 2 keeps its 56 and is given up.
    EXPECT_EQ(trace.steps, Lines({
                               "begin drink",
                               "search drink",
                               "created drink",
                               "try drink r2",
                               "premise drink r2/1",
                               "search temp",
                               "try temp r1",
                               "premise temp r1/1",
                               "search weather",
                               "settled weather",
                               "end weather",
                               "test temp r1/1 obj1 val1 cf70 100->70",
                               "fired temp r1 cf70",
                               "assert temp=cold r1/1 given56 new->56",
                               "end temp",
                               "test drink r2/1 obj2 val1 cf56 100->56",
                               "premise drink r2/2",
                               "search mood",
                               "ask mood: Введите значение для mood [sad]",
                               "answer mood=happy",
                               "assert mood=happy r0/0 given100 new->100",
                               "end mood",
                               "test drink r2/2 obj3 val-1 cf0 56->56",
                               "give up drink r2/2 obj3",
                               "try drink r3",
                               "premise drink r3/1",
                               "search weather",
                               "settled weather",
                               "end weather",
                               "test drink r3/1 obj1 val1 cf70 100->70",
                               "fired drink r3 cf70",
                               "assert drink=cocoa r3/1 given28 new->28",
                               "try drink r4",
                               "premise drink r4/1",
                               "search weather",
                               "settled weather",
                               "end weather",
                               "test drink r4/1 obj1 val1 cf70 100->70",
                               "fired drink r4 cf70",
                               "assert drink=cocoa r4/1 given35 28->53",
                               "end drink",
                               "done drink obj4 cocoa (53%)",
                           }));
    // The log heard the same steps and wrote its lines from them.
    EXPECT_EQ(ExplanationLog()[ExplanationLog().size() - 1], "cocoa (53%)");
}

// The question carries the object's own question when it has one, else the default prompt, and
// the admissible values in order of registration; an answer read from it is what is stored.
TEST_F(Engine, TheAskerGetsTheWholeQuestion) {
    AddRule("1", {{"sky", "grey"}, {"sky", "blue"}}, {{"g", "v", 100}});
    // Registered before the consultation adds the premise values, so "red" comes ahead of "grey"
    // and "blue".
    RefreshLeg(Name("sky"), Name("red"));
    SetQuestion(Name("sky"), W("Какое небо?"));
    std::vector<Question> asked;
    // The same reply serves every question. "grey" meets the first premise and fails the second,
    // and sky, now known, is not asked twice.
    SetAskValue([&](const Question& q) {
        asked.push_back(q);
        return std::string("grey");
    });
    Consult("g");
    ASSERT_EQ(asked.size(), 2u); // sky, then g once the rule failed on "blue"
    EXPECT_EQ(asked[0].ObjName, "sky");
    EXPECT_EQ(asked[0].Prompt, W("Какое небо?"));
    EXPECT_EQ(asked[0].Offered, (std::vector<std::string>{"red", "grey", "blue"}));
    EXPECT_EQ(asked[1].ObjName, "g");
    EXPECT_EQ(asked[1].Prompt, W("Введите значение для g"));
    // g occurs in no premise, so it has no admissible values to offer.
    EXPECT_TRUE(asked[1].Offered.empty());
}
