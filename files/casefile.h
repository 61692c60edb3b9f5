// The cases file (.tst): situations with the answers a consultation is to be given and the
// results it is expected to reach, for rerunning after every change to a knowledge base.
//
//   # a comment; blank lines (blanks only) are skipped
//   случай: NAME           begins a case; every later line belongs to it
//   цель: GOAL             the goal, exactly one per case, not empty
//   OBJECT=VALUE           the answer when OBJECT is asked (split at the first "="; nothing
//                          trimmed); OBJECT= is "I don't know"; one answer per object
//   факт: OBJECT=VALUE,кд=CF   a fact stated before the consultation, split and converted as
//                          a line of a facts file (files/factsfile.h)
//   ожидается: TEXT        a result line, in order: a text ending in " (DIGITS%)" is the whole
//                          line; any other text a value at any certainty; "ожидается: ничего"
//                          alone: the goal gets no value
//
// Windows-1251, the line rules of every file of the base (files/textfile.h). The keywords, each
// with its one blank, are told apart first; any other line with "=" is an answer; anything else
// is an error. The whole file is read before anything is done with it: an error (a KbError
// naming the file and the line) leaves nothing. An observer, when given, is told of the file
// and each line as read (told as a facts file, the kind nearest to it), so that a front end can
// tell a file in UTF-8 as it does for the other files.
//
// The writer appends one case to a file, in the same form, so that reading it back gives it.
// Nothing here runs a case (workspace/caserun.h does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class ReadObserver;

struct CaseAnswer {
    std::string obj, value; // value empty: "I don't know"
    std::int32_t line = 0;
};

struct CaseFact {
    std::string obj, value;
    std::uint8_t cf = 100; // the table's low 8 bits of what was read
    std::int32_t line = 0;
};

struct CaseExpected {
    std::string text;   // the result line, or the value
    bool whole = false; // text is a whole result line "VALUE (CF%)"
    std::int32_t line = 0;
};

struct Case {
    std::string name;
    std::int32_t line = 0; // of its "случай:" line
    std::string goal;
    std::vector<CaseFact> facts;
    std::vector<CaseAnswer> answers; // in file order
    std::vector<CaseExpected> expected;
    bool expectsNothing = false; // "ожидается: ничего"
    // No "ожидается" line: the case only records what it got.
    bool ChecksNothing() const { return expected.empty() && !expectsNothing; }
};

std::vector<Case> ReadCases(const std::string& path, ReadObserver* observer = nullptr);

// Whether text is a blank, "(", decimal digits and "%)": the certainty that ends a result line.
bool IsCertaintySuffix(std::string_view text);
// Whether an expected text is a whole result line: it ends in such a certainty.
bool IsWholeResultLine(std::string_view text);

// Appends the case to the file at path (created when missing), lines ended by CR LF: its
// "случай:" and "цель:" lines, its facts, its answers in order, its expected lines
// ("ожидается: ничего" when it has no expected line). Raises the I/O error.
void AppendCase(const std::string& path, const Case& c);

} // namespace kb
