// The readers' part of the checker's table: what a reader passed over or took with a default,
// noted by the SourceMap with its file and line while the file is read (a line dropped after a
// last premise, a line skipped between rules, a premise or conclusion without "=", a conclusion
// without a certainty, a certainty outside 0..100, a rule cut short by the end of the file, a
// file in UTF-8 read as Windows-1251, a file that looks like another kind of knowledge-base file
// than the one it is read as), and the rows that turn each kind of note into a finding.
// The rows need the note alone, so the source map can also make a finding at once (the encoding
// of the file just read) without the rest of the checker.
#pragma once

#include "analysis/checkrow.h"
#include "analysis/findings.h"
#include "files/filekind.h"

#include <cstdint>
#include <span>
#include <string>

namespace analysis {

enum class NoteKind : std::uint8_t {
    BlankPremise,            // a blank line among the premises
    PremiseWithoutEquals,    // text: the premise
    HeaderAsConclusion,      // a rule's header read as a conclusion of the rule before
    ThenAsConclusion,        // "то" read as a conclusion (the line before it was dropped)
    ConclusionWithoutEquals, // text: the conclusion
    CertaintyDefaulted,      // text: the conclusion
    ConclusionCertainty,     // cf: outside 0..100
    FactCertainty,           // cf: outside 0..100
    QuestionWithoutEquals,
    OutsideRule,        // text: a line of a rules file between rules
    FactWithoutEquals,  // text: a line of a facts file without "="
    Dropped,            // text: the line after a rule's last premise
    CutShort,           // the file ended inside a rule
    Utf8Mark,           // the file begins with the UTF-8 byte order mark
    Utf8,               // line: the first line with a UTF-8 Cyrillic letter
    LooksLikeRules,     // text: the line that shows it (analysis/kindsigns.h)
    LooksLikeFacts,     // text: the line that shows it
    LooksLikeQuestions, // text: the line that shows it
};

struct ReadNote {
    NoteKind kind;
    std::int32_t file; // index into SourceMap::Files()
    std::int32_t line;
    std::int32_t cf = 0;
    std::string text;
    kb::FileKind read = kb::FileKind::Rules; // the kind its file was read as
};

// The rows, one per kind of note, in the order of NoteKind.
std::span<const CheckRow> ReadChecks();
const CheckRow& ReadCheckOf(NoteKind kind);

// The finding of a note; file is the path of the note's file as given.
Finding ReadFinding(const ReadNote& note, const std::string& file);

} // namespace analysis
