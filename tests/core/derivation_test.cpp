// The derivation record's read calls: what a walk over it can learn, in the record's own words.
// The lines the walks make of it are checked in analysis_test.cpp and by the console's golden
// tests; here the answers themselves, on a consultation small enough to work out by hand.
#include "helpers.h"

#include "analysis/derivation.h"

#include <string>
#include <vector>

using namespace kb;
using kbtest::W;

namespace {

using Record = analysis::DerivationRecord;

struct Expected {
    std::int32_t rule, ruleCf, conCf, given;
    bool held;
    std::int32_t before, after;
    std::vector<std::string> premises; // "obj=value cf"
};

std::string Show(const Record::Held& h) {
    return h.obj.str() + "=" + h.value.str() + " " + std::to_string(h.cf);
}

// The contributions of obj=value, each with its premises, as the record gives them.
void ExpectContributions(const Record& record, const char* obj, const char* value,
                         const std::vector<Expected>& expected) {
    SCOPED_TRACE(std::string(obj) + "=" + value);
    const std::int32_t found = record.FindValue(Name(obj), Name(value));
    ASSERT_GE(found, 0);
    ASSERT_LT(static_cast<std::size_t>(found), record.ValueCount());
    const auto contributions = record.Contributions(found);
    ASSERT_EQ(contributions.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const Record::Contribution& c = record.ContributionAt(contributions[k]);
        const Expected& e = expected[k];
        EXPECT_EQ(c.rule, e.rule) << k;
        EXPECT_EQ(c.value, found) << k;
        if (e.rule > 0) {
            EXPECT_EQ(c.ruleCf, e.ruleCf) << k;
            EXPECT_EQ(c.conCf, e.conCf) << k;
        }
        EXPECT_EQ(c.given, e.given) << k;
        EXPECT_EQ(c.held, e.held) << k;
        if (e.held) {
            EXPECT_EQ(c.before, e.before) << k;
            EXPECT_EQ(c.after, e.after) << k;
        }
        std::vector<std::string> premises;
        const auto used = record.Premises(c);
        for (std::size_t p = 0; p < used.size(); ++p)
            premises.push_back(Show(used[p]));
        EXPECT_EQ(premises, e.premises) << k;
    }
}

// A failure as the record gives it: the rule, its premise, and what that premise's object held.
struct Failed {
    std::int32_t rule, premise;
    std::string tested, held;
    bool operator==(const Failed&) const = default;
};
void PrintTo(const Failed& f, std::ostream* os) {
    *os << "rule " << f.rule << " premise " << f.premise << " " << f.tested << " held " << f.held;
}

} // namespace

class DerivationRecordTest : public kbtest::KbTest {};

// Rules that fire, one that reinforces a value, one whose premises mix a fact and a concluded
// value, and two given up: one at a premise whose object has no values, one at a premise whose
// object holds another value (the goal's certainties stay below 100 in all, so that the last
// rule is tried). Each answer is what the search did, in its order.
TEST_F(DerivationRecordTest, AnswersWhatTheSearchDid) {
    AddFact(Name("w"), Name("a"), 100);
    AddRule("1", {}, {{"x", "1", 50}});
    AddRule("2", {{"x", "1"}}, {{"y", "1", 80}});
    AddRule("3", {{"z", "b"}}, {{"y", "2", 100}});
    AddRule("4", {}, {{"y", "1", 50}});
    AddRule("5", {{"w", "a"}, {"x", "1"}}, {{"y", "3", 40}});
    AddRule("6", {{"x", "2"}}, {{"y", "4", 100}});
    Record record;
    EXPECT_FALSE(record.Consulted());
    AddSearchListener(record);
    Consult("y");
    RemoveSearchListener(record);
    ASSERT_TRUE(record.Consulted());
    EXPECT_EQ(record.Goal(), Name("y"));

    std::vector<std::string> goal;
    for (const Record::Held& h : record.GoalValues())
        goal.push_back(Show(h));
    EXPECT_EQ(goal, (std::vector<std::string>{"y=1 70", "y=3 20"}));

    ExpectContributions(
        record, "y", "1",
        {{2, 50, 80, 40, false, 0, 0, {"x=1 50"}}, {4, 100, 50, 50, true, 40, 70, {}}});
    ExpectContributions(record, "y", "3", {{5, 50, 40, 20, false, 0, 0, {"w=a 100", "x=1 50"}}});
    ExpectContributions(record, "x", "1", {{1, 100, 50, 50, false, 0, 0, {}}});
    EXPECT_LT(record.FindValue(Name("w"), Name("a")), 0); // a fact before the consultation
    EXPECT_LT(record.FindValue(Name("y"), Name("2")), 0); // never asserted

    std::vector<Failed> failed;
    for (const std::int32_t k : record.FailuresFor(Name("y"))) {
        const Record::Failure& f = record.FailureAt(k);
        std::string held;
        const auto values = record.HeldAt(f);
        for (std::size_t v = 0; v < values.size(); ++v)
            held += Show(values[v]) + ";";
        failed.push_back({f.rule, f.premise, f.premObj.str() + "=" + f.premValue.str(), held});
    }
    EXPECT_EQ(failed, (std::vector<Failed>{{3, 1, "z=b", ""}, {6, 1, "x=2", "x=1 50;"}}));
    EXPECT_TRUE(record.FailuresFor(Name("x")).empty());
    EXPECT_TRUE(record.FailuresFor(Name("nothing")).empty()); // a name the record never saw

    // The next consultation forgets the last one.
    AddSearchListener(record);
    Consult("x");
    RemoveSearchListener(record);
    EXPECT_TRUE(record.FailuresFor(Name("y")).empty());
    EXPECT_LT(record.FindValue(Name("y"), Name("1")), 0);
}
