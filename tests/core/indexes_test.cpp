// The name table, and the indexes behind the tables (the name index, the concluder index and the
// record of rules whose premise values are registered) answer as scans of the tables would, through
// growth and after every kind of change.
#include "helpers.h"

using namespace kb;

namespace {

class Indexes : public kbtest::KbTest {
  protected:
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (std::int32_t i = 1; i <= ObjCount(); ++i)
            out.push_back(Objs(i).Name);
        return out;
    }
    static std::vector<std::string> Legs(const std::string& name) {
        return kbtest::Texts(Objs(FindObj(name)).Legs);
    }
};

using Strings = std::vector<std::string>;

TEST_F(Indexes, ObjectLookupThroughGrowthAndClearing) {
    const int n = 20000;
    AddFact(Name(), Name(), 0); // the empty name is a name like any other
    for (int k = 0; k < n; ++k)
        AddFact(Name("n" + std::to_string(k)), Name(k % 2 ? "v" : ""), 1);
    ASSERT_EQ(ObjCount(), n + 1);
    EXPECT_EQ(FindObj(""), 1);
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(FindObj("n" + std::to_string(k)), k + 2) << k;
    EXPECT_EQ(FindObj("n" + std::to_string(n)), -1);
    EXPECT_EQ(FindObj("n0 "), -1);
    EXPECT_EQ(FindVal("n1", "v"), 1);
    ClearObjects();
    EXPECT_EQ(FindObj("n1"), -1);
    EXPECT_EQ(FindObj(""), -1);
    SetQuestion(Name("n1"), "q");
    EXPECT_EQ(FindObj("n1"), 1);
}

// Texts of every length around the 11 bytes kept in the table itself, with NUL and high bytes,
// many alike, through the table's growth: equal texts give equal Names, different ones different
// Names.
TEST_F(Indexes, NamesStandForTheirTextsExactly) {
    std::vector<std::string> texts{"", std::string(1, '\0'), std::string(2, '\0'), "\xE0",
                                   "\xE0\xE1"};
    for (std::size_t len = 9; len <= 14; ++len) {
        texts.push_back(std::string(len, 'a'));
        texts.push_back(std::string(len - 1, 'a') + '\0');
        texts.push_back(std::string(len - 1, 'a') + '\xFF');
    }
    // Thousands that share their first 8 bytes, 9 to 12 bytes long: they differ only in the part
    // of the key after the first word, and their searches run into each other in the table.
    for (int k = 0; k < 5000; ++k)
        texts.push_back("abcdefgh" + std::to_string(k));
    std::vector<Name> names;
    for (const std::string& t : texts)
        names.emplace_back(t);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        ASSERT_EQ(names[k].str(), texts[k]) << k;
        ASSERT_EQ(Name(texts[k]), names[k]) << k;
        if (k > 0) {
            ASSERT_FALSE(names[k] == names[k - 1]) << k;
        }
        Name found;
        ASSERT_TRUE(Name::Find(texts[k], found));
        ASSERT_EQ(found, names[k]);
    }
    EXPECT_TRUE(Name().empty());
    EXPECT_EQ(Name(), Name());

    const std::uint32_t count = Name::Count();
    Name found;
    EXPECT_FALSE(Name::Find("never named", found));
    EXPECT_FALSE(Name::Find(std::string(12, 'a') + "b", found));
    EXPECT_EQ(Name::Count(), count); // looking a text up makes no Name
}

// An object keeps each admissible value once, in order of first registration, however many it
// has and however often they come again (the first few are kept apart from the rest).
TEST_F(Indexes, AdmissibleValuesOncePerObjectInOrder) {
    const Strings order{"e", "a", "d", "a", "b", "e", "f", "c", "b", "a", "", "f", ""};
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& v : order) {
            RefreshLeg(Name("x"), Name(v));
            RefreshLeg(Name("y"), Name(v + v));
        }
        EXPECT_EQ(Legs("x"), (Strings{"e", "a", "d", "b", "f", "c", ""}));
        EXPECT_EQ(Legs("y"), (Strings{"ee", "aa", "dd", "bb", "ff", "cc", ""}));
        EXPECT_EQ(FindLeg(FindObj("x"), "c"), 6);
        ClearObjects(); // forgets the values registered with the objects
    }
}

// Registering passes only over rules not registered since the last change that could matter;
// the result must be that of a pass over the whole table every time.
TEST_F(Indexes, PremiseRegistrationFollowsEveryChange) {
    AddRule("1", {{"x", "p"}}, {{"c", "v", 100}});
    AddRule("2", {{"y", "q"}}, {{"c", "w", 100}});
    RegisterPremiseValues();
    EXPECT_EQ(Names(), (Strings{"x", "y"}));

    ReplaceRule(1, kbtest::MakeRule("1", {{"x", "r"}, {"z", "s"}},
                                    {})); // a registered rule gets new premises
    RegisterPremiseValues();
    EXPECT_EQ(Legs("x"), (Strings{"p", "r"}));
    EXPECT_EQ(Names(), (Strings{"x", "y", "z"}));

    AddPrem(1, {Name("w"), Name("t")}); // a premise added to a registered rule
    RegisterPremiseValues();
    EXPECT_EQ(Legs("w"), Strings{"t"});

    EXPECT_EQ(DeleteRule("1"), 1);
    AddRule("3", {{"v", "u"}}, {});
    RegisterPremiseValues();
    EXPECT_EQ(Names(), (Strings{"x", "y", "z", "w", "v"}));

    ClearObjects(); // every rule registers again, in table order
    RegisterPremiseValues();
    EXPECT_EQ(Names(), (Strings{"y", "v"}));
    EXPECT_EQ(Legs("y"), Strings{"q"});

    ClearRules();
    AddRule("4", {{"y", "n"}}, {});
    Consult(""); // registers too
    EXPECT_EQ(Legs("y"), (Strings{"q", "n"}));
}

} // namespace
