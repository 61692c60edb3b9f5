// The console text of what analysis/ computes: one place that turns findings, needs and
// derivations into lines. Lines are UTF-8 (the terminal's), without their line end; texts of
// the knowledge base are converted from Windows-1251, file paths are kept as given.
#pragma once

#include "analysis/findings.h"
#include "analysis/needs.h"

#include <string>
#include <string_view>
#include <vector>

namespace analysis {

// "FILE:LINE: предупреждение: text", "FILE:LINE: замечание: text", or without the place for a
// finding about the tables alone.
std::string FindingLine(const Finding& f);

// A warning of the console about what it is doing (text in Windows-1251):
// "предупреждение: text", or for a finding "предупреждение: FILE:LINE: text".
std::string WarningLine(std::string_view text);
std::string WarningLine(const Finding& f);

// Each object a goal needs: "object — спросят: prompt" (or "..., если не сработают его
// правила: ..."), then its offered values indented by two blanks.
std::vector<std::string> NeedsLines(const std::vector<Need>& needs);

} // namespace analysis
