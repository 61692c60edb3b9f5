// The console text of what analysis/ computes: one place that turns findings, needs and
// derivations into lines. Lines are UTF-8 (the terminal's), without their line end; texts of
// the knowledge base are converted from Windows-1251, file paths are kept as given.
#pragma once

#include "analysis/derivation.h"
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

// Trees as indented lines, two blanks per level, the first level indented by depth levels.
std::vector<std::string> TreeLines(const std::vector<HowNode>& roots, int depth = 0);

// The last consultation as --how shows it: the tree of each value of its goal, then, when some
// rule about the goal was tried and did not fire, "не сработали правила об объекте «GOAL»:" and
// each such rule one level in. Empty when no consultation was recorded.
std::vector<std::string> DerivationLines(const DerivationRecord& record);

} // namespace analysis
