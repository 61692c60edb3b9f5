/*
 * Checks that rule files are read into the rule table and written back in the same form. A test
 * writes text to a file with Spit, loads it with ReadRules and compares the table with rules built
 * by MakeRule, or it writes the table with WriteRules and compares the bytes. ReadRules appends to
 * the table and, when it finishes without an error, registers the premises as objects. Russian
 * text is kept as UTF-8 in the tests and passed through W before it meets file bytes or object
 * names.
 */
#include "helpers.h"

#include "files/rulesfile.h"

using namespace kb;
using kbtest::CrLf;
using kbtest::Slurp;
using kbtest::Spit;
using kbtest::W;

namespace {

// A rule in readable form: name; premises {obj, value}; conclusions {obj, value, cf}.
struct RuleText {
    std::string name;
    std::vector<std::pair<std::string, std::string>> prems;
    std::vector<kbtest::C> cons;
};

// Compares the whole rule at once: the name, then every premise and conclusion in order, with the
// certainties.
void ExpectRule(std::int32_t r, const RuleText& want) {
    EXPECT_EQ(Rules(r), kbtest::MakeRule(want.name, want.prems, want.cons)) << "rule " << r;
}

// The exact form the writer produces: " и" ends a line when another premise or conclusion follows,
// the last premise has no ending, "то" stands alone, and the last conclusion ends with a full
// stop.
const std::vector<std::string> kExampleLines = {
    "правило1:если",     "погода=дождь и", "ветер=сильный", "то", "зонт=нужен,кд=80 и",
    "плащ=нужен,кд=60.", "правило2:если",  "зонт=нужен",    "то", "выход=позже,кд=50."};

std::string Example() {
    std::vector<std::string> lines;
    for (const auto& l : kExampleLines)
        lines.push_back(W(l));
    return CrLf(lines);
}

} // namespace

class RulesFile : public kbtest::KbTest {
  protected:
    // Loads on top of the rules already in the table, so a caller that expects rule numbers from 1
    // must clear it first.
    void Read(const std::string& utf8Lines) {
        Spit(Path("r.rul"), W(utf8Lines));
        ReadRules(Path("r.rul"));
    }
    std::string ReadError(const std::string& utf8Lines) {
        return kbtest::ErrorTextOf([&] { Read(utf8Lines); });
    }
};

TEST_F(RulesFile, ExampleWritesAndReadsBackByteForByte) {
    Spit(Path("in.rul"), Example());
    ReadRules(Path("in.rul"));
    ASSERT_EQ(RuleCount(), 2);
    ExpectRule(1, {"1",
                   {{"погода", "дождь"}, {"ветер", "сильный"}},
                   {{"зонт", "нужен", 80}, {"плащ", "нужен", 60}}});
    ExpectRule(2, {"2", {{"зонт", "нужен"}}, {{"выход", "позже", 50}}});
    // The objects are погода, ветер and зонт. The last is concluded by rule 1 but is also a
    // premise of rule 2; плащ and выход are only concluded and get no object.
    ASSERT_EQ(ObjCount(), 3);
    EXPECT_EQ(Objs(1).Name, W("погода"));
    EXPECT_EQ(kbtest::Texts(Objs(1).Legs), std::vector<std::string>{W("дождь")});
    EXPECT_EQ(Objs(3).Name, W("зонт"));
    EXPECT_EQ(kbtest::Texts(Objs(3).Legs), std::vector<std::string>{W("нужен")});

    WriteRules(Path("out.rul"));
    EXPECT_EQ(Slurp(Path("out.rul")), Example());

    ReadRules(Path("in.rul")); // appended again
    // Names may repeat: the second load adds another "1" and "2" as rules 3 and 4.
    EXPECT_EQ(RuleCount(), 4);
    ExpectRule(4, {"2", {{"зонт", "нужен"}}, {{"выход", "позже", 50}}});
}

TEST_F(RulesFile, EmptyTableAndEmptyFile) {
    WriteRules(Path("e.rul"));
    EXPECT_EQ(Slurp(Path("e.rul")), "");
    // Adding the rule makes no object, so finding "p" below shows that loading an empty file
    // registered a rule that was in the table before.
    AddRule("x", {{"p", "q"}}, {});
    ReadRules(Path("e.rul"));
    EXPECT_EQ(RuleCount(), 1);
    EXPECT_EQ(FindObj(W("p")), 1); // registration still runs
}

// Lines outside a rule are skipped. A header must begin with lower-case "правило" after leading
// spaces, not after a tab; the name is the text up to the first colon, or empty without one. Any
// premise line beginning with "то" ends the premises, even "точка=A и". After a premise without a
// closing " и" the next line is dropped whatever it holds, so "c=d,кд=5." vanishes and "e=f." is
// the first conclusion.
TEST_F(RulesFile, ReaderEdgeCases) {
    struct Case {
        std::string file;
        // A line without "=" gets an empty object name and its text as the value. A premise value
        // stops at " и" but keeps commas and dots. A conclusion value stops at the first comma, so
        // "x=a,b,кд=50." gives "a" with 50, while "x=a и b,кд=50." keeps "a и b". A missing
        // certainty means 100. A file that ends inside a rule still leaves that rule in the table.
        std::vector<RuleText> rules;
    } cases[] = {
        {"junk\n\n   правило5:если  \nа=б\nто\nв=г.\nstray\n",
         {{"5", {{"а", "б"}}, {{"в", "г", 100}}}}},
        {"\tправило5:если\nПравило6:если\n", {}},
        {"правило А:если\nто\nx=y,кд=-20.\n", {{" А", {}, {{"x", "y", -20}}}}},
        {"правило7\nто\nx=y,кд=+5.\n", {{"", {}, {{"x", "y", 5}}}}},
        {"правило7:a:b\nто\nx=y.\n", {{"7", {}, {{"x", "y", 100}}}}},
        {"правило1:если\nточка=A и\nx=y.\n", {{"1", {}, {{"x", "y", 100}}}}},
        {"правило1:если\nТО\nx=y.\n", {{"1", {{"", "ТО"}}, {}}}},
        {"правило1:если\na=b\nc=d,кд=5.\ne=f.\n", {{"1", {{"a", "b"}}, {{"e", "f", 100}}}}},
        {"правило1:если\nx=a и b и\nто\nz=w.\n", {{"1", {{"x", "a"}}, {{"z", "w", 100}}}}},
        {"правило1:если\nx=a,b.c\nто\nz=w.\n", {{"1", {{"x", "a,b.c"}}, {{"z", "w", 100}}}}},
        {"правило1:если\n\nдропнуто\nz=w.\n", {{"1", {{"", ""}}, {{"z", "w", 100}}}}},
        {"правило1:если\nто\n\nбез равенства и\nz=нужен и\nz=w,кд=70\nпосле\n",
         {{"1",
           {},
           {{"", "", 100}, {"", "без равенства", 100}, {"z", "нужен", 100}, {"z", "w", 70}}}}},
        {"правило1:если\nто\nx=a,b,кд=50.\nx=a и b,кд=50.\n", {{"1", {}, {{"x", "a", 50}}}}},
        {"правило1:если\nто\nx=a и b,кд=50.\n", {{"1", {}, {{"x", "a и b", 50}}}}},
        {"правило1:если\nто\nx=1.5,кд=80.\n", {{"1", {}, {{"x", "1.5", 80}}}}},
        {"правило1:если\nа=б и\n", {{"1", {{"а", "б"}}, {}}}},
        {"правило1:если\nа=б\nто\n", {{"1", {{"а", "б"}}, {}}}},
        {"  правило1:если  \r\n  а=б  \r\nто\r\n  в=г ,кд=  7.  \r\n",
         {{"1", {{"а", "б"}}, {{"в", "г ", 7}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ClearRules();
        ClearObjects();
        Read(c.file);
        // Checked first, because the loop reads rules by number and Rules throws past the end.
        ASSERT_EQ(RuleCount(), static_cast<int>(c.rules.size()));
        for (std::size_t i = 0; i < c.rules.size(); ++i)
            ExpectRule(static_cast<std::int32_t>(i + 1), c.rules[i]);
    }
}

// The rule being read when the error comes stays with its premises and the conclusions before the
// bad one. Here rule "2" keeps x=a, while x=c and the whole of rule "3" are never reached.
TEST_F(RulesFile, BadCertaintyStopsTheLoadKeepingWhatWasRead) {
    AddRule("old", {{"p", "q"}}, {{"r", "s", 1}});
    EXPECT_EQ(ReadError("правило1:если\nа=б\nто\nx=y.\n"
                        "правило2:если\nв=г\nто\nx=a,кд=1 и\nx=b,кд=abc.\nx=c.\n"
                        "правило3:если\nто\nx=y.\n"),
              "'abc' is not a valid integer value");
    ASSERT_EQ(RuleCount(), 3);
    ExpectRule(2, {"1", {{"а", "б"}}, {{"x", "y", 100}}});
    ExpectRule(3, {"2", {{"в", "г"}}, {{"x", "a", 1}}});
    EXPECT_EQ(ObjCount(), 0); // no registration after an error

    struct Case {
        // The message quotes the number's text exactly as it was cut from the line: "80 " keeps
        // its closing space, which the conversion refuses, and the last case does not fit in 32
        // bits.
        std::string line, text;
    } cases[] = {
        {"x=1.5,кд=80 и", "'80 ' is not a valid integer value"},
        {"x=a,кд=.", "'' is not a valid integer value"},
        {"x=a,кд=99999999999.", "'99999999999' is not a valid integer value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError("правило1:если\nто\n" + c.line + "\n"), W(c.text)) << c.line;
}

TEST_F(RulesFile, MissingFileChangesNothing) {
    AddRule("old", {}, {});
    try {
        ReadRules(Path("missing.rul"));
        // Reached only when the load returns without an error.
        FAIL();
    } catch (const KbError& e) {
        EXPECT_EQ(e.Text(), "File not found");
    }
    EXPECT_EQ(RuleCount(), 1);
    EXPECT_EQ(ObjCount(), 0);
}

// A rule without conclusions is written as header, premises and "то", and the reader begins the
// next rule at the next header instead of swallowing it as a conclusion; a first conclusion
// about an object whose name begins with "правило" stays a conclusion.
TEST_F(RulesFile, RulesWithoutConclusionsRoundTrip) {
    AddRule("1", {{"a", "b"}}, {{"c", "d", 10}});
    AddRule("пустое", {{"e", "f"}, {"g", "h"}}, {});
    // Certainties are written as they stand, with no limit to 0..100: -3 and 300 come back
    // unchanged, and the 0 of rule "5" is written out too.
    AddRule("3", {}, {{"i", "j", -3}, {"k", "l", 300}});
    AddRule("голое", {}, {});
    // Both objects begin like a header, and the second even has the full form "правило2:если".
    // Unlike the headers in this file, the lines they produce contain "=".
    AddRule("4", {{"s", "t"}}, {{"правило", "соблюдено", 90}, {"правило2:если", "да", 5}});
    AddRule("5", {{"m", "n"}}, {{"o", "p", 0}});
    AddRule("последнее", {{"q", "r"}}, {});
    WriteRules(Path("a.rul"));
    std::vector<std::string> lines;
    for (const char* l : {"правило1:если",
                          "a=b",
                          "то",
                          "c=d,кд=10.",
                          "правилопустое:если",
                          "e=f и",
                          "g=h",
                          "то",
                          "правило3:если",
                          "то",
                          "i=j,кд=-3 и",
                          "k=l,кд=300.",
                          "правилоголое:если",
                          "то",
                          "правило4:если",
                          "s=t",
                          "то",
                          "правило=соблюдено,кд=90 и",
                          "правило2:если=да,кд=5.",
                          "правило5:если",
                          "m=n",
                          "то",
                          "o=p,кд=0.",
                          "правилопоследнее:если",
                          "q=r",
                          "то"})
        lines.push_back(W(l));
    EXPECT_EQ(Slurp(Path("a.rul")), CrLf(lines));
    // The rules are copied out because ClearRules empties the table before the file is read back.
    std::vector<Rule> before;
    for (std::int32_t r = 1; r <= RuleCount(); ++r)
        before.push_back(Rules(r));
    ClearRules();
    ReadRules(Path("a.rul"));
    ASSERT_EQ(RuleCount(), static_cast<int>(before.size()));
    for (std::int32_t r = 1; r <= RuleCount(); ++r) {
        EXPECT_EQ(Rules(r).Name, before[r - 1].Name);
        EXPECT_EQ(Rules(r).PremCount(), before[r - 1].PremCount());
        EXPECT_EQ(Rules(r).ConCount(), before[r - 1].ConCount());
    }
    // The loop above compares only names and counts. Writing again and matching the bytes also
    // covers the objects, values and certainties.
    WriteRules(Path("b.rul"));
    EXPECT_EQ(Slurp(Path("b.rul")), Slurp(Path("a.rul")));
}

TEST_F(RulesFile, BinaryJunkNeverBreaksTheReader) {
    std::string junk;
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A fixed seed gives the same bytes in every run, and the unsigned product wraps by
        // definition. Bits from 16 up are used because the low bits of such a generator repeat
        // after a short cycle.
        seed = seed * 1103515245 + 12345;
        junk.push_back(static_cast<char>(seed >> 16));
        // Random bytes would hardly ever form a header, so one is planted 40 times to get the
        // reader into the premises and conclusions.
        if (i % 5000 == 0) junk += W("правило") + "\n";
    }
    Spit(Path("junk.rul"), junk);
    try {
        ReadRules(Path("junk.rul"));
    } catch (const KbError& e) {
        // The load may succeed or stop at a bad certainty; no other error is accepted.
        EXPECT_NE(e.Text().find("is not a valid integer value"), std::string::npos);
    }
    SUCCEED();
}
