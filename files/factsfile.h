// The facts file (.fct: {name}={value},кд={Cf} per value of every known object) and the
// questions file (.qst: {name}={question} per object with a question). Writers replace the file;
// readers apply every line through AddFact / SetQuestion, adding to what is loaded. Nothing is
// trimmed. Errors are raised as KbError.
#pragma once

#include <string>

namespace kb {

void WriteFacts(const std::string& path);
void ReadFacts(const std::string& path);
void WriteQuestions(const std::string& path);
void ReadQuestions(const std::string& path);

} // namespace kb
