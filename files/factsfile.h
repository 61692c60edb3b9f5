// The facts file (.fct: {name}={value},кд={Cf} per value of every known object) and the
// questions file (.qst: {name}={question} per object with a question). Writers replace the file;
// readers apply every line through AddFact / SetQuestion, adding to what is loaded. Nothing is
// trimmed. Errors are raised as KbError; a certainty that does not convert names the file and
// the line (KbError::Path, KbError::Line). An observer, when given, is told where each fact and
// question came from and which lines were skipped (files/readobserver.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

void WriteFacts(const std::string& path);
class ReadObserver;

void ReadFacts(const std::string& path);

// One line of a facts file, split as the reader splits it: the name before the first "=" (at
// eq), the value up to the first "," after it, the certainty after the three characters that
// follow that "," (100 when there is no ","). Raises the conversion's error for a certainty
// that does not convert (without a place: the reader names the file and the line).
struct FactLine {
    std::string_view obj, value; // views into the line
    std::int32_t cf = 100;       // as read, before the table keeps its low 8 bits
    bool noCertainty = false;    // no "," was written: the default taken
};
FactLine ParseFactLine(std::string_view line, std::size_t eq);
void ReadFacts(const std::string& path, ReadObserver* observer);
void WriteQuestions(const std::string& path);
void ReadQuestions(const std::string& path);
void ReadQuestions(const std::string& path, ReadObserver* observer);

} // namespace kb
