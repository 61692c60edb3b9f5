// The rules file (.rul): the rule table as blocks of lines
//   правило{Name}:если / {obj}={value}[ и] ... / то / {obj}={value},кд={Cf}( и|.) ...
// WriteRules replaces the file with the whole table; ReadRules appends the file's rules to the
// table, then registers the premise values of all rules. Errors are raised as KbError; one
// raised while converting a line names the file and the line (KbError::Path, KbError::Line).
// An observer, when given, is told where each rule, premise and conclusion came from and which
// lines were skipped or dropped (files/readobserver.h).
#pragma once

#include <string>

namespace kb {

void WriteRules(const std::string& path);
class ReadObserver;

void ReadRules(const std::string& path);
void ReadRules(const std::string& path, ReadObserver* observer);
// Removes leading and trailing blanks (byte 20 only) in place.
void TrimSpaces(std::string& s);

} // namespace kb
