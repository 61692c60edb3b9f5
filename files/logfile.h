// The explanation file (.log): the lines of ExplanationLog in order, each ended by CR LF, as the
// log holds them (Windows-1251 bytes); an empty log gives a file of 0 bytes. The file is replaced
// through the atomic writer; a failure raises "Cannot create file {path}" or "Stream write error".
// The name is used as given: adding ".log" to a name without one is the caller's business.
#pragma once

#include <string>

namespace kb {

void WriteExplanation(const std::string& path);

} // namespace kb
