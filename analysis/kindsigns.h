// Which kind of knowledge-base file a file's lines look like, told line by line as it is read,
// so that a file read as the wrong kind (a rules file chosen in the questions dialog, a facts
// file given as rules) is said at once.
//
// The signs, one per kind, each the form only that kind's writer gives a line:
// - rules: a rule's header, blanks, "правило", then anything ending in ":если";
// - facts: a fact, "объект=значение,кд=число" (the number signed or not, to the end of the line);
// - questions: a question, "объект=текст" with no "," in the text, which ends in "?".
// A file read as facts or questions looks like rules when any line is a header. A file read as
// questions looks like facts when some line is a fact and none a question; a file read as facts
// looks like questions when some line is a question and none a fact. A file read as rules looks
// like facts or questions (by the same two tests) only when no line begins, after blanks, with
// "правило", the reader's own sign of a rule. Nothing else is guessed: an empty file, or one
// whose lines show no sign, looks like the kind it is read as.
#pragma once

#include "files/filekind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace analysis {

class KindSigns {
  public:
    struct Look {
        kb::FileKind kind; // the kind the file looks like
        std::int32_t line; // the first line that shows it
        std::string text;  // that line
    };
    // Once a header is seen nothing that follows changes the verdict (Done), and a line costs
    // a test (inline: a call per line made the load of the 1e5 chain 3.5 % more instructions).
    void Line(std::int32_t line, std::string_view raw) {
        if (!Done()) Read(line, raw);
    }
    bool Done() const { return header_.line > 0; }
    // What the lines told so far say of a file read as `read`: nothing when it looks like it.
    std::optional<Look> Verdict(kb::FileKind read) const;

  private:
    void Read(std::int32_t line, std::string_view raw);
    struct First {
        std::int32_t line = 0; // 0: no line shows the sign
        std::string text;
        void Take(std::int32_t n, std::string_view raw);
    };
    First header_, fact_, question_;
    bool ruleStart_ = false; // some line begins with "правило"
};

} // namespace analysis
