// The facts file (.fct: {name}={value},кд={Cf} per value of every known object) and the
// questions file (.qst: {name}={question} per object with a question). Writers replace the file;
// readers apply every line through AddFact / SetQuestion, adding to what is loaded. Nothing is
// trimmed. Errors are raised as KbError; a certainty that does not convert names the file and
// the line (KbError::Path, KbError::Line). An observer, when given, is told where each fact and
// question came from and which lines were skipped (files/readobserver.h).
#pragma once

#include <string>

namespace kb {

void WriteFacts(const std::string& path);
class ReadObserver;

void ReadFacts(const std::string& path);
void ReadFacts(const std::string& path, ReadObserver* observer);
void WriteQuestions(const std::string& path);
void ReadQuestions(const std::string& path);
void ReadQuestions(const std::string& path, ReadObserver* observer);

} // namespace kb
