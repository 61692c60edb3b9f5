// The short arrays of a rule: items kept inside up to their inline count, on the heap past it,
// and every copy, move and assignment keeping exactly the items, across both.
#include "kb/kb.h"
#include "kb/smallvec.h"
#include "tests/kb_helpers.h"

#include <gtest/gtest.h>

#include <vector>

using kb::SmallVec;

namespace {

using Ints = SmallVec<int, 3>;

std::vector<int> Items(const Ints& v) {
    return {v.begin(), v.end()};
}

Ints Filled(int n) {
    Ints v;
    for (int k = 1; k <= n; ++k)
        v.push_back(k * 10);
    return v;
}

std::vector<int> Expected(int n) {
    std::vector<int> out;
    for (int k = 1; k <= n; ++k)
        out.push_back(k * 10);
    return out;
}

// Sizes on both sides of the inline count, and one that grows the heap block twice.
class SmallVecSizes : public ::testing::TestWithParam<int> {};

TEST_P(SmallVecSizes, CopiesMovesAndAssignmentsKeepTheItems) {
    const int n = GetParam();
    Ints v = Filled(n);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(Items(v), Expected(n));

    Ints copy(v);
    copy.push_back(-1); // the copy owns its items
    EXPECT_EQ(Items(v), Expected(n));

    Ints moved(std::move(copy));
    std::vector<int> withMinus = Expected(n);
    withMinus.push_back(-1);
    EXPECT_EQ(Items(moved), withMinus);
    EXPECT_TRUE(copy.empty()); // a moved-from array is empty and usable
    copy.push_back(7);
    EXPECT_EQ(Items(copy), std::vector<int>{7});

    for (int m : {0, 2, 3, 4, 9}) { // assigned over arrays of every size, inline or not
        Ints target = Filled(m);
        target = v;
        EXPECT_EQ(Items(target), Expected(n)) << m;
        Ints moveTarget = Filled(m);
        moveTarget = Ints(v);
        EXPECT_EQ(Items(moveTarget), Expected(n)) << m;
    }

    if (n > 0) { // erasing, inline or on the heap, moves the later items down
        Ints erased = v;
        erased.erase(erased.begin() + n / 2);
        std::vector<int> rest = Expected(n);
        rest.erase(rest.begin() + n / 2);
        EXPECT_EQ(Items(erased), rest);
    }

    const Ints& self = v;
    v = self;
    EXPECT_EQ(Items(v), Expected(n));
    v = std::move(v);
    EXPECT_EQ(Items(v), Expected(n));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallVecSizes, ::testing::Values(0, 1, 3, 4, 13));

TEST(SmallVec, PushingItsOwnItemWhileGrowing) {
    Ints v = Filled(3); // full inline: the next push moves the items to the heap
    v.push_back(v[0]);
    v.push_back(v[3]);
    v.push_back(v[1]); // full heap block of 6: this one grows it again
    v.push_back(v[5]);
    EXPECT_EQ(Items(v), (std::vector<int>{10, 20, 30, 10, 10, 20, 20}));
}

TEST(SmallVec, AssignFromListsAndRanges) {
    Ints v = {1, 2, 3, 4, 5};
    EXPECT_EQ(Items(v), (std::vector<int>{1, 2, 3, 4, 5}));
    v = {6};
    EXPECT_EQ(Items(v), std::vector<int>{6});
    const std::vector<int> source{7, 8, 9, 10};
    v.assign(source.begin(), source.end());
    EXPECT_EQ(Items(v), source);
    v.clear();
    EXPECT_TRUE(v.empty());
}

// A rule's premises keep their texts through the table's copies of the rule.
TEST(SmallVec, RulePremisesPastTheInlineCount) {
    const kb::Rule rule = kbtest::MakeRule(
        "r", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}, {{"x", "y", 50}});
    kb::Rule copy = rule;
    ASSERT_EQ(copy.PremCount(), 5);
    EXPECT_EQ(copy.Prems[4].ObjName.str(), "e");
    EXPECT_EQ(copy.Prems[4].Value.str(), "5");
    EXPECT_EQ(copy.Cons[0].Cf, 50);
}

} // namespace
