/*
 * Writes facts and questions to text files, reads them back and checks both the exact bytes and
 * the objects that result. Facts are lines of the form name=value,кд=certainty and questions are
 * lines of the form name=question, in Windows-1251. Reading adds to the objects already in memory,
 * so a test clears them when it needs a fresh start and otherwise sees values reinforced or
 * questions replaced.
 */
#include "helpers.h"

#include "files/factsfile.h"

using namespace kb;
using kbtest::CrLf;
using kbtest::Slurp;
using kbtest::Spit;
using kbtest::W;

class FactsFiles : public kbtest::KbTest {
  protected:
    // Also the way to load facts from a literal: the facts stay in memory afterwards, and "(no
    // error)" means the whole text was read.
    std::string ReadFactsError(const std::string& utf8) {
        Spit(Path("f.fct"), W(utf8));
        return kbtest::ErrorTextOf([&] { ReadFacts(Path("f.fct")); });
    }
    std::vector<std::pair<std::string, int>> ValsOf(const std::string& utf8Name) {
        std::vector<std::pair<std::string, int>> out;
        std::int32_t i = FindObj(W(utf8Name));
        // A missing object and an object without values both give an empty list, so a caller that
        // must tell them apart checks FindObj itself.
        if (i < 1) return out;
        for (const Val& v : Objs(i).Vals)
            out.emplace_back(v.Value.str(), v.Cf);
        return out;
    }
};

TEST_F(FactsFiles, ExampleWritesAndReadsBack) {
    AddFact(Name(W("погода")), Name(W("дождь")), 100);
    SetQuestion(Name(W("погода")), W("Какая сейчас погода?"));
    AddFact(Name(W("ветер")), Name(W("сильный")), 70);
    AddFact(Name(W("ветер")), Name(W("слабый")), 20);
    // An empty value creates the object but gives it no value, so it has no line in the file and
    // two objects come back, not three.
    AddFact(Name(W("пусто")), Name(), 0);
    WriteFacts(Path("a.fct"));
    WriteQuestions(Path("a.qst"));
    EXPECT_EQ(Slurp(Path("a.fct")),
              CrLf({W("погода=дождь,кд=100"), W("ветер=сильный,кд=70"), W("ветер=слабый,кд=20")}));
    EXPECT_EQ(Slurp(Path("a.qst")), CrLf({W("погода=Какая сейчас погода?")}));

    ClearObjects();
    ReadFacts(Path("a.fct"));
    ReadQuestions(Path("a.qst"));
    ASSERT_EQ(ObjCount(), 2);
    EXPECT_TRUE(Objs(1).Known);
    EXPECT_TRUE(Objs(2).Known);
    EXPECT_EQ(Objs(1).Question, W("Какая сейчас погода?"));
    EXPECT_EQ(ValsOf("ветер"),
              (std::vector<std::pair<std::string, int>>{{W("сильный"), 70}, {W("слабый"), 20}}));
    ReadFacts(Path("a.fct")); // a second read reinforces
    // Equal values combine: 70 + 70 * (100 - 70) / 100 = 91. A value at 100 has no room left and
    // stays at 100.
    EXPECT_EQ(ValsOf("ветер")[0].second, 91);
    EXPECT_EQ(ValsOf("погода")[0].second, 100);
}

TEST_F(FactsFiles, EmptyAndUnknownObjectsGiveNoLines) {
    AddFact(Name("searched"), Name(), 0);
    SetKnown(1); // searched during a consultation, no value found
    WriteFacts(Path("e.fct"));
    WriteQuestions(Path("e.qst"));
    EXPECT_EQ(Slurp(Path("e.fct")), "");
    EXPECT_EQ(Slurp(Path("e.qst")), "");
}

TEST_F(FactsFiles, FactLines) {
    using V = std::vector<std::pair<std::string, int>>;
    // The first "=" ends the name. After the comma three bytes are skipped and the rest is the
    // number: "$10" is hexadecimal 16, leading blanks are allowed, and only the low byte is kept,
    // so 300 gives 44 and -5 gives 251. Without a comma the certainty is 100.
    struct Case {
        std::string file, obj;
        V vals;
    } cases[] = {
        {"без равенства\n\nx=a,кд=80\n", "x", {{"a", 80}}},
        {"x=\n", "x", {}},
        {"x=a\n", "x", {{"a", 100}}},
        {"x=a,кд=300\nx=b,кд=-5\nx=c,кд=  7\n", "x", {{"a", 44}, {"b", 251}, {"c", 7}}},
        {"x=a,xyz$10\n", "x", {{"a", 16}}}, // the three characters are not compared
        {" x=a\n", " x", {{"a", 100}}},
        {"x=y=a,кд=1\n", "x", {{"y=a", 1}}},
        {"x=a,кд=50\r\nx=a,кд=50\r\n", "x", {{"a", 75}}},
        {"x=a,кд=80\nx=a,кд=80\n", "x", {{"a", 96}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this the values of x would be reinforced by those of the previous case.
        ClearObjects();
        EXPECT_EQ(ReadFactsError(c.file), "(no error)");
        ASSERT_NE(FindObj(W(c.obj)), -1);
        V want;
        for (const auto& [v, cf] : c.vals)
            want.emplace_back(W(v), cf);
        EXPECT_EQ(ValsOf(c.obj), want);
    }
}

TEST_F(FactsFiles, BadCertaintyStopsTheLoadKeepingEarlierLines) {
    // The number starts three bytes after the first comma: ",80" leaves nothing, and ",b,кд=50"
    // leaves "д=50". A trailing blank is an error, unlike a leading one.
    struct Case {
        std::string file, text;
    } cases[] = {
        {"x=a,80\n", "'' is not a valid integer value"},
        {"x=a,b,кд=50\n", "'д=50' is not a valid integer value"},
        {"x=a,кд=50 \n", "'50 ' is not a valid integer value"},
        {"x=a,кд=\n", "'' is not a valid integer value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadFactsError(c.file), W(c.text)) << c.file;
    ClearObjects();
    EXPECT_EQ(ReadFactsError("y=b,кд=10\nx=a,кд=bad\nz=c\n"), "'bad' is not a valid integer value");
    // Lines before the bad one stay loaded, and those after it are not read.
    EXPECT_EQ(ValsOf("y").size(), 1u);
    EXPECT_EQ(FindObj("z"), -1);
}

TEST_F(FactsFiles, QuestionLines) {
    SetQuestion(Name("keep"), "kept");
    SetQuestion(Name(), "old");
    // A question is split at its first "=", so later ones belong to the text. For a repeated name
    // the last line wins.
    Spit(Path("q.qst"), W("a=Сколько = лет?\r\nno equals\r\nb=first\r\nb=second\r\n\r\nc=\r\n"));
    ReadQuestions(Path("q.qst"));
    EXPECT_EQ(Objs(FindObj("keep")).Question, "kept");
    EXPECT_EQ(Objs(FindObj("a")).Question, W("Сколько = лет?"));
    EXPECT_EQ(Objs(FindObj("b")).Question, "second");
    EXPECT_EQ(Objs(FindObj("")).Question, ""); // "no equals", then removed by the blank line
    EXPECT_EQ(Objs(FindObj("c")).Question, "");
    EXPECT_FALSE(Objs(FindObj("a")).Known);

    SetQuestion(Name(), "empty name");
    WriteQuestions(Path("out.qst"));
    // Questions come out in order of object registration, and c is left out because its question
    // is empty.
    EXPECT_EQ(Slurp(Path("out.qst")),
              CrLf({"keep=kept", "=empty name", W("a=Сколько = лет?"), "b=second"}));
    ClearObjects();
    ReadQuestions(Path("out.qst"));
    EXPECT_EQ(Objs(FindObj("")).Question, "empty name");
}

TEST_F(FactsFiles, ReadErrors) {
    using Reader = void (*)(const std::string&);
    // Both readers must report the same two failures; FAIL() is reached only if no error was
    // thrown.
    for (Reader read : std::initializer_list<Reader>{ReadFacts, ReadQuestions}) {
        try {
            read(Path("none"));
            FAIL();
        } catch (const KbError& e) {
            EXPECT_EQ(e.Text(), "File not found");
        }
        try {
            read(dir.string());
            FAIL();
        } catch (const KbError& e) {
            EXPECT_EQ(e.Text(), "File access denied");
        }
    }
    EXPECT_EQ(ObjCount(), 0);
}
