// Where the readers' results came from: an optional observer that the three readers (rules,
// facts, questions) tell, line by line, what they made of the file. The observer sees the same
// reading the tables get (there is no second parser); a reader given no observer reads exactly
// as before, at the same speed.
//
// This unit only describes what is told. What is kept of it, and what is made of it (the
// checker's findings with file and line), is the observer's business (analysis/sources.h).
#pragma once

#include "files/filekind.h"
#include "kb/name.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

struct ReadEvent {
    enum class Kind : std::uint8_t {
        RuleHeader, // a rule begins; rule is the index it will have in the rule table
        Premise,    // premise `item` (1-based) of `rule`
        Conclusion, // conclusion `item` of `rule`; cf as read (100 when none was written)
        Fact,       // obj=value; cf as read, before the table keeps its low 8 bits
        Question,   // the question of obj
        Skipped,    // a line the reader passed over (text: the line)
        Dropped,    // the line after a rule's last premise, which is not read (text: the line)
        CutShort,   // the file ended inside `rule`; line is the file's last line
    };
    explicit ReadEvent(Kind k) : kind(k) {}
    Kind kind;
    std::int32_t line = 0; // 1-based
    std::int32_t rule = 0;
    std::int32_t item = 0;
    bool noEquals = false;    // the line has no "=" (premise, conclusion, question)
    bool noCertainty = false; // no certainty was written: the reader took its default
    std::int32_t cf = 100;
    std::string_view text; // the line as the reader used it (rules: blanks at both ends removed)
    Name obj, value;
};

class ReadObserver {
  public:
    virtual ~ReadObserver() = default;
    // A reader begins the file at path (as given).
    virtual void BeginFile(const std::string& path, FileKind kind) = 0;
    // Every line as read, before the reader does anything with it.
    virtual void Line(std::int32_t line, std::string_view raw) = 0;
    virtual void Event(const ReadEvent& e) = 0;
    // The reader has finished the file (also when an error stops it).
    virtual void EndFile() = 0;
};

} // namespace kb
