// The explanation file (.log): the given lines in order, each ended by CR LF, as the log holds
// them (Windows-1251 bytes); no lines give a file of 0 bytes. The file is replaced through the
// atomic writer; a failure raises "Cannot create file {path}" or "Stream write error".
// The name is used as given: adding ".log" to a name without one is the caller's business.
#pragma once

#include "inference/explanation.h"

#include <string>

namespace kb {

void WriteExplanation(const std::string& path, const ExplanationLines& lines);

} // namespace kb
