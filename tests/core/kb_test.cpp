/*
 * Drives the object table and the rule table through their free functions and checks what each
 * change leaves behind. Facts go in by name with AddFact and are read back through Objs, FindVal
 * and FreeCertainty; rules go in with AddRule or AppendRule and are read through Rules and
 * FindRuleFor. Positions count from 1, though Vals, Prems and Cons are indexed from 0, and a
 * failed search gives -1. The tables are shared state, so the fixed positions expected here hold
 * only if a test starts with both empty. Premises reach the object table when
 * RegisterPremiseValues runs, not when a rule is added.
 */
#include "helpers.h"

#include <stdexcept>

using namespace kb;
using kbtest::W;

class Objects : public kbtest::KbTest {};

TEST_F(Objects, MissingObjectLookups) {
    EXPECT_EQ(FindObj("x"), -1);
    EXPECT_EQ(FreeCertainty("x"), 100);
    EXPECT_EQ(FindVal("x", "a"), -1);
    EXPECT_FALSE(ClearObjFacts("x"));
    EXPECT_FALSE(DeleteFact("x", 1));
    // None of the lookups or refused deletions above may create the object they were asked about.
    EXPECT_EQ(ObjCount(), 0);
}

TEST_F(Objects, AddFactWithEmptyValueOnlyCreatesTheObject) {
    // An empty value makes the object but stores no fact, so Known stays false. The second call
    // must find the first object instead of adding another.
    AddFact(Name("x"), Name(), 0);
    AddFact(Name("x"), Name(), 0);
    ASSERT_EQ(ObjCount(), 1);
    EXPECT_EQ(FindObj("x"), 1);
    EXPECT_EQ(Objs(1).Name, "x");
    EXPECT_FALSE(Objs(1).Known);
    EXPECT_EQ(Objs(1).ValCount(), 0);
    EXPECT_EQ(Objs(1).Question, "");
}

TEST_F(Objects, ReinforcementAndFreeCertainty) {
    AddFact(Name("x"), Name("v"), 70);
    EXPECT_TRUE(Objs(1).Known);
    EXPECT_EQ(FreeCertainty("x"), 30);
    AddFact(Name("x"), Name("v"), 50);
    ASSERT_EQ(Objs(1).ValCount(), 1);
    // Reinforcing works in hundredths: (70*100 + 50*100 - 70*50) div 100 = 85, which leaves 100 -
    // 85 = 15 free.
    EXPECT_EQ(Objs(1).Vals[0].Cf, 85);
    EXPECT_EQ(FreeCertainty("x"), 15);
    AddFact(Name("x"), Name("w"), 40); // added whatever the free certainty
    EXPECT_EQ(Objs(1).ValCount(), 2);
    // The certainties of different values are summed: 85 + 40 = 125 is over 100, so nothing is
    // free, and the result stops at 0.
    EXPECT_EQ(FreeCertainty("x"), 0);
    EXPECT_EQ(FindVal("x", "w"), 2);
    EXPECT_EQ(FindVal("x", ""), -1);
    // A value text never used anywhere is not found, and looking for it names nothing.
    const std::uint32_t names = Name::Count();
    EXPECT_EQ(FindVal("x", "never used"), -1);
    EXPECT_EQ(FindLeg(1, "never used"), -1);
    EXPECT_EQ(Name::Count(), names);
}

TEST_F(Objects, CertaintyArithmetic) {
    struct Case {
        // The division drops the fraction towards zero: 33 by 33 is 5511 div 100 = 55, and 255 by
        // 255 is -14025 div 100 = -140, not -141.
        int first, second, stored;
    } cases[] = {{33, 33, 55}, {50, 1, 50}, {60, 50, 80}, {255, 255, -140}, {0, 0, 0}, {80, 0, 80}};
    for (const auto& c : cases) {
        // Without this the next case would reinforce the value left by the previous one, and its
        // first certainty would not be stored as given.
        ClearObjects();
        AddFact(Name("x"), Name("v"), static_cast<std::uint8_t>(c.first));
        AddFact(Name("x"), Name("v"), static_cast<std::uint8_t>(c.second));
        EXPECT_EQ(Objs(1).Vals[0].Cf, c.stored) << c.first << " by " << c.second;
    }
    // A caller's 32-bit certainty arrives as its low 8 bits.
    ClearObjects();
    AddFact(Name("x"), Name("a"), static_cast<std::uint8_t>(300));
    AddFact(Name("x"), Name("b"), static_cast<std::uint8_t>(-10));
    AddFact(Name("y"), Name("c"), 150);
    // 300 - 256 = 44, and -10 + 256 = 246.
    EXPECT_EQ(Objs(1).Vals[0].Cf, 44);
    EXPECT_EQ(Objs(1).Vals[1].Cf, 246);
    EXPECT_EQ(FreeCertainty("y"), 0);
    // A negative sum leaves more than 100 free.
    AddFact(Name("y"), Name("c"), 255); // 150 by 255 -> (15000 + 25500 - 38250) div 100 = 22
    EXPECT_EQ(Objs(2).Vals[0].Cf, 22);
    ClearObjects();
    AddFact(Name("z"), Name("a"), 255);
    AddFact(Name("z"), Name("a"), 255);
    // The stored certainty is -140, so 100 - (-140) = 240.
    EXPECT_EQ(FreeCertainty("z"), 240);
}

TEST_F(Objects, RepeatedReinforcementWrapsLikeA32BitInteger) {
    // 255 reinforced by 255 swings further from zero each time; the product leaves 32 bits
    // after a few dozen rounds and must wrap, never trap.
    AddFact(Name("z"), Name("a"), 255);
    std::int64_t expected = 255;
    for (int i = 0; i < 60; ++i) {
        AddFact(Name("z"), Name("a"), 255);
        // The sum is formed in unsigned arithmetic, where wrapping is defined; in signed
        // arithmetic the overflow would be undefined behaviour in the test itself.
        auto t = static_cast<std::uint32_t>(expected) * 100u + 25500u -
                 255u * static_cast<std::uint32_t>(expected);
        // The cast back to signed comes before the division, because dividing the unsigned sum
        // would turn negative results into large positive ones. The first rounds give -140 and
        // then 472.
        expected = static_cast<std::int32_t>(t) / 100;
        ASSERT_EQ(Objs(1).Vals[0].Cf, expected) << i;
    }
    std::int32_t sum = Objs(1).Vals[0].Cf;
    EXPECT_EQ(FreeCertainty("z"), sum < 100 ? 100 - static_cast<std::int64_t>(sum) : 0);
}

TEST_F(Objects, RefreshLegAndSetQuestion) {
    RefreshLeg(Name("y"), Name("a"));
    RefreshLeg(Name("y"), Name("a"));
    // An empty text counts as an admissible value here, whereas AddFact stores no value for it.
    // The repeated "a" is dropped.
    RefreshLeg(Name("y"), Name());
    ASSERT_EQ(ObjCount(), 1);
    EXPECT_EQ(kbtest::Texts(Objs(1).Legs), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(Objs(1).ValCount(), 0);
    EXPECT_FALSE(Objs(1).Known);

    SetQuestion(Name("q"), "Why?");
    SetQuestion(Name(), "Empty name");
    EXPECT_EQ(Objs(FindObj("q")).Question, "Why?");
    EXPECT_FALSE(Objs(FindObj("q")).Known);
    // SetQuestion creates the objects it does not find: y is 1, q is 2 and the empty name is 3.
    EXPECT_EQ(FindObj(""), 3);
    SetQuestion(Name("q"), "");
    EXPECT_EQ(Objs(FindObj("q")).Question, "");
}

TEST_F(Objects, DeletingAndClearingFacts) {
    AddFact(Name("x"), Name("a"), 10);
    AddFact(Name("x"), Name("b"), 20);
    AddFact(Name("x"), Name("d"), 30);
    EXPECT_FALSE(DeleteFact("x", 0));
    // With three values the valid positions are 1 to 3, so both 0 and 4 are refused.
    EXPECT_FALSE(DeleteFact("x", 4));
    EXPECT_TRUE(DeleteFact("x", 2));
    ASSERT_EQ(Objs(1).ValCount(), 2);
    EXPECT_EQ(Objs(1).Vals[0].Value, "a");
    EXPECT_EQ(Objs(1).Vals[1].Value, "d");
    // "d" has moved down to the second place, and 10 + 30 leaves 60 free.
    EXPECT_EQ(FreeCertainty("x"), 60);
    EXPECT_TRUE(Objs(1).Known);

    AddFact(Name("y"), Name("only"), 50);
    EXPECT_TRUE(DeleteFact("y", 1));
    // Removing the last value turns Known off but keeps the object, so the next deletion is
    // refused for lack of a value, not of an object.
    EXPECT_FALSE(Objs(2).Known);
    EXPECT_FALSE(DeleteFact("y", 1));
    EXPECT_EQ(FreeCertainty("y"), 100);

    // The question and the admissible value set here must outlive both ClearObjFacts and
    // ClearFacts; they are checked after the loop below.
    SetQuestion(Name("x"), "Q");
    RefreshLeg(Name("x"), Name("leg"));
    EXPECT_TRUE(ClearObjFacts("x"));
    EXPECT_FALSE(Objs(1).Known);
    EXPECT_EQ(FreeCertainty("x"), 100);

    AddFact(Name("x"), Name("a"), 90);
    AddFact(Name("y"), Name("b"), 90);
    ClearFacts();
    for (std::int32_t i = 1; i <= ObjCount(); ++i) {
        EXPECT_FALSE(Objs(i).Known);
        EXPECT_EQ(Objs(i).ValCount(), 0);
        EXPECT_EQ(FreeCertainty(Objs(i).Name), 100);
    }
    EXPECT_EQ(Objs(1).Question, "Q");
    EXPECT_EQ(kbtest::Texts(Objs(1).Legs), std::vector<std::string>{"leg"});

    ClearObjects();
    EXPECT_EQ(ObjCount(), 0);
    EXPECT_EQ(FindObj("x"), -1);
    AddFact(Name("y"), Name("b"), 5); // indexes start afresh
    EXPECT_EQ(FindObj("y"), 1);
}

class RulesTable : public kbtest::KbTest {};

TEST_F(RulesTable, FindRuleForVisitsConcludersInOrder) {
    EXPECT_EQ(FindRuleFor(Name("a"), 1), -1);
    // "a2" must not be taken for "a", and rule 2, which has "a" only as a premise, must not be
    // found as a concluder of it.
    AddRule("1", {{"a", "x"}}, {{"a2", "v", 100}, {"a", "v", 100}});
    AddRule("2", {{"a", "x"}}, {{"b", "v", 100}});
    AddRule("3", {}, {{"b", "v", 100}, {"a", "v", 100}, {"a", "w", 100}});
    EXPECT_EQ(FindRuleFor(Name("a"), 1), 1);
    EXPECT_EQ(FindRuleFor(Name("a"), 2), 3);
    EXPECT_EQ(FindRuleFor(Name("a"), 4), -1);
    EXPECT_EQ(FindRuleFor(Name("b"), 1), 2);
    EXPECT_EQ(FindRuleFor(Name("z"), 1), -1);
    EXPECT_EQ(FindRuleFor(Name("a"), 100), -1);
    // The index follows every change of the table.
    EXPECT_EQ(DeleteRule("1"), 1);
    // The old rule 3 is now rule 2, so the numbers held by the index have to move down with the
    // rules.
    EXPECT_EQ(FindRuleFor(Name("a"), 1), 2);
    Rule r;
    r.Name = "new";
    r.Cons.push_back({Name("a"), Name("q"), 1});
    ReplaceRule(1, r);
    EXPECT_EQ(FindRuleFor(Name("a"), 1), 1);
    AppendRule(Rule{"empty", {}, {}});
    // The conclusion is added to a rule already in the table, which had none when it was appended;
    // the index must pick it up from here too.
    AddCon(RuleCount(), {Name("z"), Name("v"), 5});
    EXPECT_EQ(FindRuleFor(Name("z"), 1), 3);
}

TEST_F(RulesTable, RegisterPremiseValuesCreatesObjectsInOrderOfMention) {
    AddRule("1", {{"x", "p"}, {"y", "q"}}, {{"c", "v", 100}});
    AddRule("2", {{"x", "p"}, {"x", "s"}}, {{"c", "w", 100}});
    RegisterPremiseValues();
    // The second call must change nothing. Rule 2 repeats x=p, which is dropped, and adds "s"
    // after it.
    RegisterPremiseValues();
    ASSERT_EQ(ObjCount(), 2);
    EXPECT_EQ(Objs(1).Name, "x");
    EXPECT_EQ(kbtest::Texts(Objs(1).Legs), (std::vector<std::string>{"p", "s"}));
    EXPECT_EQ(Objs(2).Name, "y");
    EXPECT_EQ(kbtest::Texts(Objs(2).Legs), std::vector<std::string>{"q"});
    EXPECT_FALSE(Objs(1).Known);
    // "c" is only concluded, never a premise, so it gets no object.
    EXPECT_EQ(FindObj("c"), -1);
}

TEST_F(RulesTable, DeleteRuleRemovesTheFirstOfAName) {
    for (const char* n : {"1", "d", "3", "d", "5"})
        AddRule(n, {}, {{"o", n, 100}});
    EXPECT_EQ(DeleteRule("nope"), -1);
    EXPECT_EQ(RuleCount(), 5);
    // The result is the position the rule had before removal. The second "d" stays and moves from
    // 4 to 3.
    EXPECT_EQ(DeleteRule("d"), 2);
    ASSERT_EQ(RuleCount(), 4);
    EXPECT_EQ(Rules(2).Name, "3");
    EXPECT_EQ(Rules(3).Name, "d");
    EXPECT_EQ(Rules(4).Name, "5");
    EXPECT_EQ(DeleteRule("5"), 4); // above the new count
    EXPECT_EQ(RuleCount(), 3);
    ClearRules();
    EXPECT_EQ(DeleteRule("d"), -1);
}

// A large table is kept in blocks: deleting near the start moves every later rule across the
// block boundaries, and a rule appended afterwards takes the place freed at the end.
TEST_F(RulesTable, DeleteRuleInALargeTable) {
    const int n = 2500;
    for (int k = 1; k <= n; ++k)
        AddRule(std::to_string(k), {{"p" + std::to_string(k), "v"}}, {{"o", "w", k % 100}});
    EXPECT_EQ(DeleteRule("3"), 3);
    ASSERT_EQ(RuleCount(), n - 1);
    for (int r = 3; r < n; ++r) {
        // With rule 3 gone, every place from 3 on holds the rule that was one further along.
        ASSERT_EQ(Rules(r).Name, std::to_string(r + 1)) << r;
        ASSERT_EQ(Rules(r).Prems[0].ObjName.str(), "p" + std::to_string(r + 1)) << r;
    }
    // Every rule concludes "o", so the search from here must give 1024 itself; that place now
    // holds the rule named 1025, whose certainty is 25.
    EXPECT_EQ(FindRuleFor(Name("o"), 1024), 1024);
    EXPECT_EQ(Rules(1024).Cons[0].Cf, 1025 % 100);
    // 2499 rules are left, so n is one past the end.
    EXPECT_THROW(Rules(n), std::out_of_range);
    AppendRule(Rule{"new", {}, {}});
    EXPECT_EQ(Rules(n).Name, "new");
    // The new rule must show nothing of the rule that stood in this place before the deletion.
    EXPECT_TRUE(Rules(n).Prems.empty());
    EXPECT_TRUE(Rules(n).Cons.empty());
}

TEST_F(RulesTable, ClearRulesKeepsObjects) {
    AddRule("1", {{"x", "p"}}, {{"c", "v", 100}});
    RegisterPremiseValues();
    AddFact(Name("x"), Name("p"), 50);
    SetQuestion(Name("x"), "Q");
    ClearRules();
    EXPECT_EQ(RuleCount(), 0);
    ASSERT_EQ(ObjCount(), 1);
    EXPECT_EQ(Objs(1).Question, "Q");
    EXPECT_EQ(kbtest::Texts(Objs(1).Legs), std::vector<std::string>{"p"});
    EXPECT_EQ(Objs(1).ValCount(), 1);
}

// What a long desktop session does again and again: names typed into the facts box are looked
// up, their free certainty shown, their facts deleted or cleared; consultations end with result
// lines that differ each time. None of it may add to the table of names.
TEST_F(Objects, LookupsAndConsultationsLeaveTheNameTableAlone) {
    AddRule("1", {{"a", "1"}}, {{"g", "yes", 80}});
    AddFact(Name("a"), Name("1"), 50);
    Consult("g");
    // Counted after a first consultation, so that names which a consultation makes once are
    // already in the table.
    const std::uint32_t names = Name::Count();
    for (int k = 0; k < 10000; ++k) {
        const std::string typed = "typed " + std::to_string(k);
        EXPECT_EQ(FindObj(typed), -1);
        EXPECT_EQ(FreeCertainty(typed), 100);
        EXPECT_FALSE(DeleteFact(typed, 1));
        EXPECT_FALSE(ClearObjFacts(typed));
        EXPECT_EQ(FindVal(typed, typed), -1);
    }
    for (int k = 1; k <= 100; ++k) {
        // Without this AddFact would reinforce the certainty of the previous round instead of
        // storing k.
        ClearFacts();
        AddFact(Name("a"), Name("1"), static_cast<std::uint8_t>(k));
        // The percentage is whole-number division: k = 1 gives 0 and k = 99 gives 79.
        EXPECT_EQ(Consult("g").Lines[0], "yes (" + std::to_string(k * 80 / 100) + "%)");
    }
    EXPECT_EQ(Name::Count(), names);
}
