// The consultation that stops at each question (inference/consultation.h): pausing and
// answering, "I don't know", going back (refused at the first question, several times in a row,
// then with the same answers or others, over questions asked by nested searches, from the end),
// why, a consultation abandoned half way, and the invariant that a consultation with back steps
// ends as the one answered straight through with its final answers, over small bases and random
// ones.
#include "helpers.h"
#include "tests/consultation_script.h"

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "inference/consultation.h"

#include <random>

namespace {

using namespace kbtest;
using kb::Consultation;
using kb::GivenAnswer;

// A property of the shared script checked in a test.
const Expect kExpect = [](bool ok, const char* what) { EXPECT_TRUE(ok) << what; };

// Small bases and a way to compare two roads to the same state. A test takes an Outcome (tables,
// log, events heard, "how") with OutcomeNow and compares it with one taken on another road. The
// Listening must be there before the consultation begins, or the events of its first search are
// missed. The loaders are static and add to the tables, so they are called on empty ones, after
// ResetKnowledgeBase when a test loads twice.
class ConsultationTest : public KbTest {
  protected:
    // The goal g needs b and c; b comes from d (a nested search asks d) and also gives x, an
    // object no premise names. Questions: d, then c.
    static void LoadNested() {
        // With yes to both questions b gets 80, c has 100, the premises hold at 80, and 90% of
        // that gives g=цель at 72.
        kb::AppendRule(MakeRule("1", {{"b", "да"}, {"c", "да"}}, {{"g", "цель", 90}}));
        kb::AppendRule(MakeRule("2", {{"d", "да"}}, {{"b", "да", 80}, {"x", "1", 100}}));
        // Only d has a question text; c, b and g can be asked without one.
        kb::SetQuestion(kb::Name(W("d")), W("Есть ли d?"));
    }
    // Four questions in a row: q1..q4, each a premise of the one rule for g.
    static void LoadFour() {
        // The premises are searched in order, so a wrong answer ends this rule at once and the
        // later objects are not asked.
        kb::AppendRule(MakeRule("1", {{"q1", "1"}, {"q2", "1"}, {"q3", "1"}, {"q4", "1"}},
                                {{"g", "да", 100}}));
        // Answering q1 with 2 fails the rule above at its first premise and fires this one: g=нет
        // at 50 after a single question.
        kb::AppendRule(MakeRule("2", {{"q1", "2"}}, {{"g", "нет", 50}}));
    }

    // What the tables, the log and the listeners hold after a consultation of goal answered
    // straight with answers and abandoned at the question after them, from fresh tables.
    static Outcome StraightStoppedAfter(const std::function<void()>& load, const std::string& goal,
                                        const std::vector<GivenAnswer>& answers) {
        // Forgets whatever the caller had in the tables, so the Outcome to compare with must be
        // taken before this call.
        ResetKnowledgeBase();
        load();
        Listening listening;
        Consultation c(goal);
        for (const GivenAnswer& a : answers)
            Give(c, a);
        // If the answers finished the consultation, the snapshot would not be of a paused one. It
        // is taken while c is alive and waiting.
        EXPECT_TRUE(c.Asking());
        return OutcomeNow(listening, {});
    }
};

TEST_F(ConsultationTest, PausesAtEachQuestionAndEndsAsConsultAnsweredTheSame) {
    LoadNested();
    std::vector<std::string> questions;
    Outcome paused;
    {
        // The inner block ends both the consultation and its listener before the tables are reset;
        // the Outcome outlives them for the comparison.
        Listening listening;
        Consultation c(W("g"));
        ASSERT_TRUE(c.Asking());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("d"));
        EXPECT_EQ(c.CurrentQuestion().Prompt, W("Есть ли d?"));
        // The offered value comes from the premise d=да of rule 2.
        EXPECT_EQ(c.CurrentQuestion().Offered, std::vector<std::string>{W("да")});
        // While a question waits, the goal is already marked as given but there are no result
        // lines.
        EXPECT_TRUE(c.Result().GoalGiven && c.Result().Lines.empty());
        // The line about asking the user is in the log before the pause, so a log shown during the
        // question already has it.
        EXPECT_EQ(kb::ExplanationLog().Lines().back(),
                  W("Отыскание значения для \"d\" невозможно. Запрос у пользователя"));
        c.Answer(W("да"));
        ASSERT_TRUE(c.Asking());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("c"));
        c.Answer(W("да"));
        ASSERT_TRUE(c.Done());
        EXPECT_FALSE(c.Asking());
        EXPECT_EQ(c.Result().Lines, std::vector<std::string>{W("цель (72%)")});
        c.Answer(W("поздно")); // nothing waits: nothing happens
        c.DontKnow();
        EXPECT_EQ(c.Result().Lines, std::vector<std::string>{W("цель (72%)")});
        paused = OutcomeNow(listening, c.Result().Lines);
    }
    ResetKnowledgeBase();
    LoadNested();
    Listening listening;
    // The asker notes the order of questions and gives the same yes as the paused run; equal
    // outcomes then mean that pausing changed neither tables, log nor events.
    kb::SetAskValue([&](const kb::Question& q) {
        questions.push_back(q.ObjName);
        return W("да");
    });
    const Outcome consulted = OutcomeNow(listening, kb::Consult(W("g")).Lines);
    EXPECT_EQ(questions, (std::vector<std::string>{W("d"), W("c")}));
    EXPECT_EQ(consulted, paused);
}

TEST_F(ConsultationTest, AnEmptyGoalIsDoneAtOnceTellingNothing) {
    LoadNested();
    Listening listening;
    // The constructor runs to the first question or to the end; with no goal that is the end,
    // before anything is told or logged.
    Consultation c("");
    EXPECT_TRUE(c.Done());
    EXPECT_FALSE(c.Result().GoalGiven);
    EXPECT_FALSE(c.Back());
    EXPECT_FALSE(c.WhyAsked().has_value());
    EXPECT_TRUE(listening.trace.lines.empty() && kb::ExplanationLog().empty());
}

TEST_F(ConsultationTest, DontKnowIsTheEmptyAnswerToldAsSuch) {
    LoadNested();
    Outcome empty;
    {
        Listening listening;
        Consultation c(W("g"));
        // Asks three times: d, then b since rule 2 failed, then g since rule 1 failed. c is not
        // reached.
        while (c.Asking())
            c.Answer("");
        empty = OutcomeNow(listening, c.Result().Lines);
    }
    ResetKnowledgeBase();
    LoadNested();
    Listening listening;
    Consultation c(W("g"));
    c.DontKnow();
    const kb::Obj& d = kb::Objs(kb::FindObj(W("d")));
    // Settled without values: the mark keeps d from being asked again, and the empty list fails
    // the premise.
    EXPECT_TRUE(d.Known && d.Vals.empty());
    const std::vector<std::string> log = kb::ExplanationLog().Lines();
    EXPECT_NE(std::find(log.begin(), log.end(), W("Пользователь ответил \"\"")), log.end());
    // Rule 2 fails, so b itself is asked; then rule 1 fails, and the goal is asked.
    ASSERT_TRUE(c.Asking());
    EXPECT_EQ(c.CurrentQuestion().ObjName, W("b"));
    c.DontKnow();
    ASSERT_TRUE(c.Asking());
    EXPECT_EQ(c.CurrentQuestion().ObjName, W("g"));
    c.DontKnow();
    ASSERT_TRUE(c.Done());
    EXPECT_TRUE(c.Result().Lines.empty());
    Outcome dontKnow = OutcomeNow(listening, c.Result().Lines);
    const auto& events = dontKnow.events;
    // A listener first hears that the user did not know, and right after it the ordinary empty
    // answer, so one that heeds answers alone still works.
    const auto told = std::find(events.begin(), events.end(), "did not know d");
    ASSERT_NE(told, events.end());
    EXPECT_EQ(*(told + 1), "answered d|");
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("did not know"); }),
              3);
    // --how says "не знаю" where the empty answer says nothing more.
    EXPECT_EQ(std::count_if(dontKnow.how.begin(), dontKnow.how.end(),
                            [](const std::string& l) { return l.ends_with("«не знаю»"); }),
              std::count_if(empty.how.begin(), empty.how.end(),
                            [](const std::string& l) { return l.ends_with(": значений нет"); }));
    // Levels the differences just checked, the extra events and the words in "how"; everything
    // else must be equal as it stands.
    AsEmptyAnswers(dontKnow, empty);
    EXPECT_EQ(dontKnow, empty); // the log and the tables as for an empty answer
}

TEST_F(ConsultationTest, BackIsRefusedAtTheFirstQuestionAndWithoutLeave) {
    EXPECT_EQ(kb::kNoEarlierQuestion, W("Это первый вопрос консультации: предыдущего вопроса нет"));
    LoadNested();
    Listening listening;
    {
        Consultation c(W("g"), Consultation::GoingBack::Allowed);
        // A refused step back must leave no trace, so the state after three refusals is compared
        // with this one.
        const Outcome before = OutcomeNow(listening, {});
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(c.CanGoBack());
            EXPECT_FALSE(c.Back());
        }
        EXPECT_TRUE(c.Asking());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("d"));
        EXPECT_FALSE(c.EarlierAnswer().has_value());
        EXPECT_EQ(OutcomeNow(listening, {}), before);
    }
    ResetKnowledgeBase();
    LoadNested();
    Consultation straight(W("g")); // going back not allowed: no journal, no answers kept
    straight.Answer(W("да"));
    EXPECT_FALSE(straight.CanGoBack());
    EXPECT_FALSE(straight.Back());
    // The refusal leaves the second question waiting.
    EXPECT_EQ(straight.CurrentQuestion().ObjName, W("c"));
    EXPECT_TRUE(straight.Answers().empty());
}

TEST_F(ConsultationTest, BackOverANestedSearchUndoesAllItChanged) {
    LoadNested();
    Outcome back;
    {
        Listening listening;
        Consultation c(W("g"), Consultation::GoingBack::Allowed);
        c.Answer(W("да")); // d: rule 2 fires, b and the new object x get values
        ASSERT_EQ(c.CurrentQuestion().ObjName, W("c"));
        // Makes sure there is something to undo: rule 2 has made the object x.
        ASSERT_NE(kb::FindObj(W("x")), -1);
        ASSERT_TRUE(c.Back());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("d"));
        // The answer taken back is no longer among the given ones but is offered again with its
        // question.
        EXPECT_EQ(c.EarlierAnswer(), (GivenAnswer{W("да"), false}));
        // The new object itself is gone, not merely emptied.
        EXPECT_EQ(kb::FindObj(W("x")), -1);
        // The 80 that b got is taken back, so the full 100 is free again.
        EXPECT_EQ(kb::FreeCertainty(W("b")), 100);
        EXPECT_TRUE(c.Answers().empty());
        back = OutcomeNow(listening, {});
    }
    // No answers: the state must be that of a consultation that has just stopped at its first
    // question.
    EXPECT_EQ(back, StraightStoppedAfter(LoadNested, W("g"), {}));
}

TEST_F(ConsultationTest, SeveralBacksInARowThenTheSameAnswersOrOthers) {
    LoadFour();
    const std::vector<GivenAnswer> given{{W("1"), false}, {W("1"), false}, {W("1"), false}};
    Listening listening;
    Consultation c(W("g"), Consultation::GoingBack::Allowed);
    std::vector<Outcome> at; // at[k]: everything as question k + 1 is first asked
    for (std::size_t k = 0; k < 3; ++k) {
        // Taken before the answer, so at[k] belongs to the question that given[k] answers.
        at.push_back(OutcomeNow(listening, {}));
        Give(c, given[k]);
    }
    at.push_back(OutcomeNow(listening, {}));
    ASSERT_EQ(c.CurrentQuestion().ObjName, W("q4"));
    // Each step back from q4 must land on q3, q2 and q1 with the answer once given there and the
    // very state of that moment. k is signed because the loop ends at -1.
    for (int k = 2; k >= 0; --k) {
        ASSERT_TRUE(c.Back());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("q") + std::to_string(k + 1));
        EXPECT_EQ(c.EarlierAnswer(), given[k]);
        EXPECT_EQ(OutcomeNow(listening, {}), at[k]);
    }
    EXPECT_FALSE(c.Back()); // at the first question again
    EXPECT_EQ(c.CurrentQuestion().ObjName, W("q1"));
    for (std::size_t k = 0; k < 3; ++k) {
        // Giving the same answer again keeps the later ones on offer: after q1 the old answer to
        // q2 is still there, and so on up to q4.
        ASSERT_EQ(c.EarlierAnswer(), given[k]);
        Give(c, *c.EarlierAnswer());
        EXPECT_EQ(OutcomeNow(listening, {}), at[k + 1]);
    }
    EXPECT_FALSE(c.EarlierAnswer().has_value()); // q4 was never answered
    c.DontKnow(); // rule 1 fails, and so does rule 2: the goal is asked
    ASSERT_EQ(c.CurrentQuestion().ObjName, W("g"));
    ASSERT_TRUE(c.Back());
    EXPECT_EQ(c.EarlierAnswer(), (GivenAnswer{"", true}));
    EXPECT_EQ(OutcomeNow(listening, {}), at[3]);

    // Another answer to q1 takes another way (rule 1 fails, rule 2 fires): nothing taken back
    // is offered any more.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(c.Back());
    c.Answer(W("2"));
    ASSERT_TRUE(c.Done());
    EXPECT_EQ(c.Result().Lines, std::vector<std::string>{W("нет (50%)")});
    // The answers of the road left behind are dropped, both as given and as offered ones.
    EXPECT_EQ(c.Answers(), (std::vector<GivenAnswer>{{W("2"), false}}));
    // A finished consultation can go back too, here over its single answer.
    ASSERT_TRUE(c.Back());
    EXPECT_EQ(c.EarlierAnswer(), (GivenAnswer{W("2"), false}));
}

TEST_F(ConsultationTest, BackFromTheEndAsksTheLastQuestionAgain) {
    LoadNested();
    Listening listening;
    Consultation c(W("g"), Consultation::GoingBack::Allowed);
    c.Answer(W("да"));
    const Outcome atC = OutcomeNow(listening, {});
    // Both later states are kept, because the two steps back below pass through them in reverse
    // order.
    c.Answer(W("нет")); // rule 1 fails: the goal itself is asked
    const Outcome atG = OutcomeNow(listening, {});
    c.Answer(W("сам"));
    ASSERT_TRUE(c.Done());
    // A value the user gives counts at 100, with no rule to lower it.
    EXPECT_EQ(c.Result().Lines, std::vector<std::string>{W("сам (100%)")});
    ASSERT_TRUE(c.Back());
    EXPECT_TRUE(c.Asking());
    EXPECT_EQ(c.CurrentQuestion().ObjName, W("g"));
    EXPECT_EQ(c.EarlierAnswer(), (GivenAnswer{W("сам"), false}));
    // Going back from the end takes the result away as well; a caller must look at Asking again
    // before it shows a result.
    EXPECT_TRUE(c.Result().Lines.empty());
    EXPECT_EQ(OutcomeNow(listening, {}), atG);
    ASSERT_TRUE(c.Back());
    EXPECT_EQ(c.CurrentQuestion().ObjName, W("c"));
    EXPECT_EQ(c.EarlierAnswer(), (GivenAnswer{W("нет"), false}));
    EXPECT_TRUE(c.Result().Lines.empty());
    EXPECT_EQ(OutcomeNow(listening, {}), atC);
    c.Answer(W("да"));
    // Neither the refused c nor the goal's own answer leaves anything behind: the result is the 72
    // of a straight yes to both.
    EXPECT_EQ(c.Result().Lines, std::vector<std::string>{W("цель (72%)")});
}

TEST_F(ConsultationTest, WhyNamesTheRulesWaitingDownToTheGoal) {
    LoadNested();
    Consultation c(W("g"), Consultation::GoingBack::Allowed);
    std::optional<kb::Why> why = c.WhyAsked();
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->asked, kb::Name(W("d")));
    // The levels run from the rule nearest the question to the one for the goal: rule 2 seeks b
    // because rule 1 seeks g. A level counts its sought premise from 1.
    ASSERT_EQ(why->levels.size(), 2u);
    EXPECT_EQ(why->levels[0].rule, 2);
    EXPECT_EQ(why->levels[0].obj, kb::Name(W("b")));
    EXPECT_EQ(why->levels[0].sought, 1);
    EXPECT_EQ(why->levels[1].rule, 1);
    EXPECT_EQ(why->levels[1].obj, kb::Name(W("g")));
    EXPECT_EQ(why->levels[1].sought, 1);
    // The listing keeps the order of the levels. A premise shows as being sought, as not yet
    // checked, or, once it has held, with its certainty.
    EXPECT_EQ(kb::WhyLines(*why),
              (std::vector<std::string>{
                  W("Спрашиваю «d»: без этого значения нельзя проверить правила, ведущие к цели "
                    "«g»:"),
                  W("правило2 ищет значение «b»:"), W("  если d=да — ищется сейчас"),
                  W("  то b=да (80%)"), W("  и x=1 (100%)"), W("правило1 ищет значение «g»:"),
                  W("  если b=да — ищется сейчас"), W("  и c=да — ещё не проверялось"),
                  W("  то g=цель (90%)")}));
    c.Answer(W("да"));
    // What was got before describes the earlier question, so it is asked for anew. Rule 2 is
    // finished and has left the chain.
    why = c.WhyAsked();
    ASSERT_TRUE(why.has_value());
    ASSERT_EQ(why->levels.size(), 1u);
    EXPECT_EQ(why->levels[0].sought, 2);
    // Holds the certainties of the premises before the sought one, here the 80 of b=да.
    EXPECT_EQ(why->levels[0].heldCf, std::vector<std::int32_t>{80});
    EXPECT_EQ(kb::WhyLines(*why),
              (std::vector<std::string>{
                  W("Спрашиваю «c»: без этого значения нельзя проверить правила, ведущие к цели "
                    "«g»:"),
                  W("правило1 ищет значение «g»:"), W("  если b=да — выполнено (80%)"),
                  W("  и c=да — ищется сейчас"), W("  то g=цель (90%)")}));
    // A fresh listener has heard nothing, so this compares the tables, the log and the "how"
    // around the calls.
    const Outcome before = OutcomeNow(Listening{}, {});
    for (int k = 0; k < 3; ++k)
        c.WhyAsked(); // asking why changes nothing
    EXPECT_EQ(OutcomeNow(Listening{}, {}), before);
    c.DontKnow(); // rule 1 fails: the goal itself is asked
    why = c.WhyAsked();
    ASSERT_TRUE(why.has_value());
    // No rule waits when the goal itself is asked, so the levels are empty though a question is
    // there. At the end there is no question, and so no Why at all.
    EXPECT_TRUE(why->levels.empty());
    EXPECT_EQ(kb::WhyLines(*why),
              std::vector<std::string>{W("Спрашиваю «g»: это цель консультации, и ни одно "
                                         "правило не дало её значения.")});
    c.DontKnow();
    EXPECT_FALSE(c.WhyAsked().has_value());
}

TEST_F(ConsultationTest, AbandonedHalfWayLeavesTheTablesAsAStraightConsultationStoppedThere) {
    LoadNested();
    Outcome abandoned;
    {
        // Outlives the consultation below, so the state can be taken after that one is destroyed
        // in the middle of a question.
        Listening listening;
        {
            Consultation c(W("g"), Consultation::GoingBack::Allowed);
            // This answer fails rule 2 and leads to a question about b; after the step back
            // nothing of it may remain in what is compared.
            c.Answer(W("нет"));
            ASSERT_TRUE(c.Back());
            c.Answer(W("да"));
            ASSERT_EQ(c.CurrentQuestion().ObjName, W("c"));
        }
        abandoned = OutcomeNow(listening, {});
        EXPECT_EQ(kb::JournalMark(), 0u); // the journal went with it
        // Added after the snapshot, so it does not enter the comparison. It shows that changes are
        // no longer noted once the consultation is gone.
        kb::AddFact(kb::Name(W("y")), kb::Name(W("1")), 100);
        EXPECT_EQ(kb::JournalMark(), 0u);
    }
    // A straight Consult whose asker gives up at the second question.
    ResetKnowledgeBase();
    LoadNested();
    Listening listening;
    // A type of its own, so that no other error can satisfy EXPECT_THROW.
    struct GaveUp {};
    int asked = 0;
    kb::SetAskValue([&](const kb::Question&) {
        // The first question, d, is answered and the second, c, is not: the same place where the
        // consultation above was left. The exception passes through Consult.
        if (++asked == 2) throw GaveUp{};
        return W("да");
    });
    EXPECT_THROW(kb::Consult(W("g")), GaveUp);
    EXPECT_EQ(OutcomeNow(listening, {}), abandoned);
}

TEST_F(ConsultationTest, ALaterConsultationEndsAnEarlierOnesGoingBack) {
    LoadNested();
    Consultation first(W("g"), Consultation::GoingBack::Allowed);
    first.Answer(W("да"));
    ASSERT_TRUE(first.CanGoBack());
    // Beginning it is enough, with no answer given: the earlier consultation loses its way back
    // though it still exists.
    Consultation second(W("c"));
    EXPECT_FALSE(first.CanGoBack());
    EXPECT_FALSE(first.Back());
}

// After d=да both b and x have values, so each edit removes something the way back would have to
// restore. Each edit gets a fresh base, because a lost way back does not return.
TEST_F(ConsultationTest, ClearingOrDeletingWhilePausedTakesAwayGoingBack) {
    const std::vector<std::function<void()>> edits{
        [] { kb::DeleteFact(W("b"), 1); }, [] { kb::ClearObjFacts(W("x")); },
        [] { kb::ClearFacts(); }, [] { kb::ClearObjects(); }};
    for (const auto& edit : edits) {
        ResetKnowledgeBase();
        LoadNested();
        Consultation c(W("g"), Consultation::GoingBack::Allowed);
        c.Answer(W("да"));
        ASSERT_TRUE(c.CanGoBack());
        edit();
        EXPECT_FALSE(c.CanGoBack());
        EXPECT_FALSE(c.Back());
        // The question still waits; going back is the one thing lost.
        EXPECT_TRUE(c.Asking());
    }
}

TEST_F(ConsultationTest, ALongChainGoesBackAndSaysWhyWithoutADeepStack) {
    // No rule gives the last object, so the first search goes down the whole chain before it asks.
    // One nested call for each rule would need 100000 of them.
    constexpr int kRules = 100000; // rule k: o{k}=1 -> o{k-1}=1; the last object is asked
    for (int k = 1; k <= kRules; ++k)
        kb::AppendRule(MakeRule("r", {{"o" + std::to_string(k), "1"}},
                                {{"o" + std::to_string(k - 1), "1", 100}}));
    Consultation c("o0", Consultation::GoingBack::Allowed);
    ASSERT_TRUE(c.Asking());
    EXPECT_EQ(c.CurrentQuestion().ObjName, "o" + std::to_string(kRules));
    // The explanation has a level for each of the waiting rules.
    EXPECT_EQ(c.WhyAsked()->levels.size(), static_cast<std::size_t>(kRules));
    c.Answer("1");
    ASSERT_TRUE(c.Done());
    EXPECT_EQ(c.Result().Lines, std::vector<std::string>{"1 (100%)"});
    ASSERT_TRUE(c.Back());
    // A single step back undoes the values of the whole chain, up to the goal.
    EXPECT_EQ(kb::FreeCertainty("o0"), 100);
    EXPECT_EQ(c.EarlierAnswer(), (GivenAnswer{"1", false}));
    c.Answer("1");
    EXPECT_TRUE(c.Done());
    EXPECT_EQ(c.Result().Lines, std::vector<std::string>{"1 (100%)"});
}

// ---- The invariant ----

// A random base: up to 6 objects o0..o5 (o0 the goal) with values a, b, c; up to 8 rules of 1 to
// 3 premises and 1 or 2 conclusions at assorted certainties (cycles included); a few facts and
// questions.
void LoadRandomBase(unsigned seed) {
    // The generator starts from the seed inside the function, so a second call with the same seed
    // on empty tables loads the same base. That is what makes two runs comparable.
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // From 2 to 6 objects. With so few names rules often share objects, lead back to each other or
    // conclude their own premise.
    const int objects = 2 + pick(5);
    auto obj = [&] { return "o" + std::to_string(pick(objects)); };
    auto value = [&] { return std::string(1, static_cast<char>('a' + pick(3))); };
    // The 150 lies above the usual range and is drawn for conclusions only: facts pick among the
    // first four, up to 100.
    const int cfs[] = {20, 50, 80, 100, 150};
    const int rules = 1 + pick(8);
    for (int r = 1; r <= rules; ++r) {
        std::vector<std::pair<std::string, std::string>> prems;
        // The count includes zero, so a draw of 0 to 2 gives 1 to 3 premises; conclusions below
        // get 1 or 2 in the same way.
        for (int j = pick(3); j >= 0; --j)
            prems.emplace_back(obj(), value());
        std::vector<C> cons;
        for (int k = pick(2); k >= 0; --k)
            cons.push_back({obj(), value(), cfs[pick(5)]});
        kb::AppendRule(MakeRule(std::to_string(r), prems, cons));
    }
    // Here the count stops before zero: from none to 3 facts, and below from none to 2 questions.
    // The same object may be drawn twice.
    for (int f = pick(4); f > 0; --f)
        kb::AddFact(kb::Name(obj()), kb::Name(value()), static_cast<std::uint8_t>(cfs[pick(4)]));
    for (int q = pick(3); q > 0; --q)
        kb::SetQuestion(kb::Name(obj()), "?");
}

// Steps for the script: mostly answers, with back, why and "I don't know" among them.
std::function<unsigned()> RandomSteps(unsigned seed) {
    // A std::function may be copied; the shared pointer lets the copies go on with one sequence
    // instead of each repeating it.
    auto random = std::make_shared<std::mt19937>(seed);
    return [random] { return static_cast<unsigned>((*random)() % 9); };
}

// A base by its name for the failure message, the function that fills empty tables with it, and
// the goal to consult.
struct Base {
    const char* name;
    std::function<void()> load;
    std::string goal;
};

TEST_F(ConsultationTest, WithBackStepsEndsAsAnsweredStraightOnSmallBases) {
    // The examples lie two folders above the test data.
    const std::string examples = std::string(KB_TEST_DATA) + "/../../examples/";
    const std::vector<Base> bases{
        {"nested", [] { ConsultationTest::LoadNested(); }, W("g")},
        {"four questions", [] { ConsultationTest::LoadFour(); }, W("g")},
        {"the goal asked",
         [] {
             // The only rule gives b, so nothing leads to g and it is the first and last question.
             kb::AppendRule(MakeRule("1", {{"a", "1"}}, {{"b", "1", 100}}));
         },
         W("g")},
        {"a cycle",
         [] {
             // The search for b needs a, which rule 2 would take from b again; rule 3 is the way
             // out, by asking c.
             kb::AppendRule(MakeRule("1", {{"a", "1"}}, {{"b", "1", 60}}));
             kb::AppendRule(MakeRule("2", {{"b", "1"}}, {{"a", "1", 60}}));
             kb::AppendRule(MakeRule("3", {{"c", "1"}}, {{"a", "1", 70}}));
         },
         W("b")},
        {"combined certainties, facts, a value before its search",
         [] {
             // Here h has 50 from a fact and gets 40 more from rule 1, while k gets its value from
             // rule 1 before anything seeks it. Both values of g can come from two rules, so their
             // certainties are combined.
             kb::AppendRule(
                 MakeRule("1", {{"p", "1"}}, {{"g", "да", 60}, {"h", "1", 40}, {"k", "1", 30}}));
             kb::AppendRule(MakeRule("2", {{"q", "1"}, {"h", "1"}}, {{"g", "да", 50}}));
             kb::AppendRule(MakeRule("3", {{"r", "1"}}, {{"g", "нет", 30}}));
             kb::AppendRule(MakeRule("4", {{"k", "1"}}, {{"g", "нет", 20}}));
             kb::AddFact(kb::Name(W("q")), kb::Name(W("1")), 90);
             kb::AddFact(kb::Name(W("h")), kb::Name(W("1")), 50);
         },
         W("g")},
        {"walk",
         [examples] {
             // Unlike the other bases this one is read from files on every load.
             kb::ReadRules(examples + "walk.rul");
             kb::ReadFacts(examples + "walk.fct");
             kb::ReadQuestions(examples + "walk.qst");
         },
         W("одежда")},
        {"an empty goal", [] { ConsultationTest::LoadNested(); }, ""},
    };
    for (const Base& base : bases)
        for (unsigned seed = 0; seed < 60; ++seed) {
            SCOPED_TRACE(std::string(base.name) + ", steps " + std::to_string(seed));
            // The steps start anew from their seed for every run, so the name and number in the
            // trace are enough to repeat a failure.
            CheckStepsInvariant(base.load, base.goal, RandomSteps(seed), 40, kExpect);
        }
}

TEST_F(ConsultationTest, WithBackStepsEndsAsAnsweredStraightOnRandomBases) {
    for (unsigned seed = 0; seed < 400; ++seed) {
        SCOPED_TRACE("base " + std::to_string(seed));
        // The steps get a seed other than the base's, so the two do not draw the same sequence.
        CheckStepsInvariant([seed] { LoadRandomBase(seed); }, "o0", RandomSteps(seed * 7 + 1), 30,
                            kExpect);
    }
}

} // namespace
