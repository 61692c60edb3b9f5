/*
 * Checks the reader and the writer of case files through real files: a test writes bytes to c.tst,
 * reads them with ReadCases and compares the cases, or the line and text of the KbError raised.
 * Literals passed through W get the encoding the reader expects; one left as it stands stays UTF-8
 * and is refused. Line numbers count from 1 over the whole file, notes and blank lines included.
 * AppendCase is checked both by the exact bytes it adds and by reading them back.
 */
#include "helpers.h"

#include "files/casefile.h"
#include "kb/text.h"

using namespace kb;
using kbtest::CrLf;
using kbtest::Slurp;
using kbtest::Spit;
using kbtest::W;

class CaseFiles : public kbtest::KbTest {
  protected:
    // Rewrites c.tst on every call, so one test can read several texts in turn. A KbError is not
    // caught here and fails the test; texts that should fail go through ErrorOf.
    std::vector<Case> Read(std::string_view bytes) {
        Spit(Path("c.tst"), bytes);
        return ReadCases(Path("c.tst"));
    }
    // "LINE: text" of the error reading the file raises, or "" when it reads.
    std::string ErrorOf(std::string_view bytes) {
        Spit(Path("c.tst"), bytes);
        try {
            ReadCases(Path("c.tst"));
        } catch (const KbError& e) {
            // The path is checked here for every error, so the rows of a table need to hold just
            // the line and the text.
            EXPECT_EQ(e.Path(), Path("c.tst"));
            return IntToStr(e.Line()) + ": " + e.Text();
        }
        // No expected string of a table is empty, so a text that reads without an error fails its
        // comparison.
        return "";
    }
};

TEST_F(CaseFiles, ReadsEveryKindOfLine) {
    // The first case ends its lines with CR LF and the later two with a bare LF, so one file mixes
    // both. The line of two spaces counts as blank: it is neither an unknown line nor an answer.
    const auto cases = Read(W("# одежда по погоде\r\n"
                              "\r\n"
                              "случай: прохладно, дождь обещают\r\n"
                              "цель: одежда\r\n"
                              "факт: небо=тучи,кд=70\r\n"
                              "термометр=от 0 до 15\r\n"
                              "  \r\n"
                              "ожидается: плащ (50%)\r\n"
                              "ожидается: куртка\r\n"
                              "случай: \n"
                              "цель:  одежда \n"
                              "термометр=\n"
                              " a = b=c\n"
                              "=\n"
                              "ожидается: ничего\n"
                              "случай: записи\n"
                              "цель: x\n"
                              "факт: y=z\n"
                              "ожидается: ничего (5%)\n"));
    ASSERT_EQ(cases.size(), 3u);
    const Case& a = cases[0];
    EXPECT_EQ(a.name, W("прохладно, дождь обещают"));
    EXPECT_EQ(a.line, 3);
    EXPECT_EQ(a.goal, W("одежда"));
    ASSERT_EQ(a.facts.size(), 1u);
    EXPECT_EQ(a.facts[0].obj + "|" + a.facts[0].value, W("небо|тучи"));
    EXPECT_EQ(a.facts[0].cf, 70);
    EXPECT_EQ(a.facts[0].line, 5);
    ASSERT_EQ(a.answers.size(), 1u);
    EXPECT_EQ(a.answers[0].obj + "|" + a.answers[0].value, W("термометр|от 0 до 15"));
    EXPECT_EQ(a.answers[0].line, 6);
    ASSERT_EQ(a.expected.size(), 2u);
    EXPECT_EQ(a.expected[0].text, W("плащ (50%)"));
    EXPECT_TRUE(a.expected[0].whole);
    EXPECT_EQ(a.expected[0].line, 8);
    EXPECT_EQ(a.expected[1].text, W("куртка"));
    EXPECT_FALSE(a.expected[1].whole);
    // Two different things: expectsNothing means the case demands an empty result, ChecksNothing
    // means it has no expectation at all.
    EXPECT_FALSE(a.expectsNothing || a.ChecksNothing());

    const Case& b = cases[1];
    // An empty name is allowed, while an empty goal is an error (see Errors).
    EXPECT_EQ(b.name, "");
    // Of the two spaces after the colon the first belongs to the prefix and the second to the
    // goal.
    EXPECT_EQ(b.goal, W(" одежда ")); // nothing trimmed
    ASSERT_EQ(b.answers.size(), 3u);
    EXPECT_EQ(b.answers[0].value, ""); // "I don't know"
    // The first "=" splits the line: " a = b=c" gives the object " a " and the value " b=c",
    // spaces kept.
    EXPECT_EQ(b.answers[1].obj + "|" + b.answers[1].value, " a | b=c");
    // A lone "=" is still an answer, with both sides empty.
    EXPECT_EQ(b.answers[2].obj + "|" + b.answers[2].value, "|");
    EXPECT_TRUE(b.expectsNothing);
    EXPECT_TRUE(b.expected.empty());

    const Case& c = cases[2];
    EXPECT_EQ(c.facts[0].cf, 100); // no certainty written
    ASSERT_EQ(c.expected.size(), 1u);
    EXPECT_EQ(c.expected[0].text, W("ничего (5%)")); // the word with its certainty is a value
    EXPECT_FALSE(c.expectsNothing);
}

TEST_F(CaseFiles, ACaseWithoutExpectationsChecksNothing) {
    // The answer line keeps the case valid without making it check something.
    const auto cases = Read(W("случай: a\nцель: g\nx=1\n"));
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_TRUE(cases[0].ChecksNothing());
}

TEST_F(CaseFiles, ByteOneAEndsTheFileAndAnEmptyFileHasNoCases) {
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and the "a" of "anything" is one. Were the rest read, it would raise the error for an
    // unknown line.
    EXPECT_EQ(Read(W("случай: a\nцель: g\n\x1A"
                     "anything at all"))
                  .size(),
              1u);
    EXPECT_TRUE(Read("").empty());
    EXPECT_TRUE(Read(W("# только заметка\r\n\r\n")).empty());
}

TEST_F(CaseFiles, WholeResultLines) {
    // A line is whole when it ends with a space and digits with a percent sign in round brackets,
    // nothing after them. The text before the space may be empty, as in " (100%)", but the space
    // may not be missing, as in "(50%)".
    const std::pair<const char*, bool> rows[] = {
        {"a (50%)", true},   {"a (0%)", true},    {" (100%)", true}, {"a (%)", false},
        {"a(50%)", false},   {"a (5 0%)", false}, {"(50%)", false},  {"a (-5%)", false},
        {"a (50 %)", false}, {"a (50%) ", false}, {"50%)", false},   {"", false},
    };
    for (const auto& [text, whole] : rows)
        EXPECT_EQ(IsWholeResultLine(text), whole) << text;
}

// Every error, with its line.
TEST_F(CaseFiles, Errors) {
    const std::string unknown = W("непонятная строка: ожидается «случай: », «цель: », «факт: », "
                                  "«ожидается: » или ОБЪЕКТ=ЗНАЧЕНИЕ");
    const std::pair<const char*, std::string> rows[] = {
        {"# a\nx=1\n", W("строка до первого примера: пример начинается строкой «случай: ИМЯ»")},
        {"цель: g\n", W("строка до первого примера: пример начинается строкой «случай: ИМЯ»")},
        {"случай: a\nx=1\nслучай: b\nцель: g\n", W("у примера нет цели: нужна строка «цель: ИМЯ»")},
        {"случай: a\nцель: g\n\nслучай: b\nx=1\n",
         W("у примера нет цели: нужна строка «цель: ИМЯ»")},
        {"случай: a\nцель: g\nцель: h\n", W("вторая цель примера: цель уже задана в строке 2")},
        {"случай: a\nцель: \n", W("пустая цель: после «цель: » должно стоять имя объекта")},
        {"случай: a\nцель: g\nx=1\ny=2\nx=3\n",
         W("второй ответ для «x» в примере: первый дан в строке 3")},
        {"случай: a\nцель: g\nx=\nx=\n",
         W("второй ответ для «x» в примере: первый дан в строке 3")},
        {"случай: a\nцель: g\nфакт: нет равенства\n",
         W("в строке «факт: » нет знака «=»: ожидается «факт: ОБЪЕКТ=ЗНАЧЕНИЕ,кд=КД»")},
        {"случай: a\nцель: g\nфакт: x=1,кд=много\n",
         "'" + W("много") + "' is not a valid integer value"},
        {"случай: a\nцель: g\nожидается: b\nожидается: ничего\n",
         W("«ожидается: ничего» вместе с другими строками «ожидается: » в одном примере")},
        {"случай: a\nцель: g\nожидается: ничего\nожидается: b\n",
         W("«ожидается: ничего» вместе с другими строками «ожидается: » в одном примере")},
        {"случай: a\nцель: g\nответ без равенства\n", unknown},
        {"случай: a\nцель: g\nожидается:плащ\n", unknown},
        {"случай:a\n", W("строка до первого примера: пример начинается строкой «случай: ИМЯ»")},
    };
    // Runs parallel to rows: entry k is the line of row k, so a new row needs its number at the
    // same place. A missing goal is told at the heading of its case, not where the lack shows: the
    // third row gives 1, the fourth gives 4.
    const char* lines[] = {"2", "1", "1", "4", "3", "2", "5", "4",
                           "3", "3", "4", "4", "3", "3", "1"};
    std::size_t k = 0;
    for (const auto& [utf8, text] : rows) {
        EXPECT_EQ(ErrorOf(W(utf8)), std::string(lines[k]) + ": " + text) << utf8;
        ++k;
    }
}

// The same file with CR LF line ends reads the same; a UTF-8 file is no cases file.
TEST_F(CaseFiles, LineEnds) {
    const std::string lf = W("случай: a\nцель: g\nx=1\nожидается: b (5%)\n");
    std::string crlf;
    for (char ch : lf)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const auto a = Read(lf), b = Read(crlf);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // A CR left on the line would make this "1\r".
    EXPECT_EQ(b[0].answers[0].value, "1");
    EXPECT_EQ(b[0].expected[0].text, a[0].expected[0].text);
    // No W here: the UTF-8 bytes do not match the heading's prefix, so the line counts as text
    // before the first case.
    EXPECT_EQ(ErrorOf("случай: a\n"), "1: " + W("строка до первого примера: пример начинается "
                                                "строкой «случай: ИМЯ»"));
}

// What the writer appends reads back as the case it was given, after what the file held, even a
// last line without its end.
TEST_F(CaseFiles, AppendedCasesReadBack) {
    Spit(Path("c.tst"), W("случай: старый\nцель: g"));
    Case c;
    c.name = W("новый");
    c.goal = W("одежда");
    // The last field is the line number. It is not written out, so zero does here.
    c.facts.push_back({W("небо"), W("тучи"), 70, 0});
    c.answers = {{W("термометр"), W("от 0 до 15"), 0}, {W("ветер"), "", 0}};
    c.expected = {{W("плащ (50%)"), true, 0}};
    AppendCase(Path("c.tst"), c);
    // Has neither expectations nor expectsNothing set, yet it is written as expecting nothing and
    // so reads back with expectsNothing true.
    Case nothing;
    nothing.name = "n";
    nothing.goal = "g";
    AppendCase(Path("c.tst"), nothing);
    // The empty first entry is the line end that closes the unfinished "цель: g"; without it the
    // new heading would run on into the old goal. The old line ends stay as they were.
    EXPECT_EQ(Slurp(Path("c.tst")),
              W("случай: старый\nцель: g") +
                  CrLf({"", W("случай: новый"), W("цель: одежда"), W("факт: небо=тучи,кд=70"),
                        W("термометр=от 0 до 15"), W("ветер="), W("ожидается: плащ (50%)"),
                        W("случай: n"), W("цель: g"), W("ожидается: ничего")}));
    const auto cases = ReadCases(Path("c.tst"));
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[1].name, c.name);
    EXPECT_EQ(cases[1].answers[1].obj, W("ветер"));
    EXPECT_EQ(cases[1].answers[1].value, "");
    EXPECT_EQ(cases[1].facts[0].cf, 70);
    EXPECT_TRUE(cases[1].expected[0].whole);
    EXPECT_TRUE(cases[2].expectsNothing);
    // The writer does not make missing folders: the failure comes out as an error.
    EXPECT_EQ(kbtest::ErrorTextOf([&] { AppendCase(Path("no/such/folder/c.tst"), c); }),
              "Invalid filename");
}
