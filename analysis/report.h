// The console text of what analysis/ computes: one place that turns findings, needs and
// derivations into lines. Lines are UTF-8 (the terminal's), without their line end; texts of
// the knowledge base are converted from Windows-1251, file paths are kept as given.
#pragma once

#include "analysis/derivation.h"
#include "analysis/findings.h"
#include "analysis/needs.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

// "FILE:LINE: предупреждение: text", "FILE:LINE: замечание: text", or without the place for a
// finding about the tables alone.
std::string FindingLine(const Finding& f);
// The same line appended to line: one who prints many findings keeps one buffer for them all.
void AppendFindingLine(std::string& line, const Finding& f);

// A warning of the console about what it is doing (text in Windows-1251):
// "предупреждение: text", or for a finding "предупреждение: FILE:LINE: text".
std::string WarningLine(std::string_view text);
std::string WarningLine(const Finding& f);

// Each object a goal needs: "object — спросят: prompt" (or "..., если не сработают его
// правила: ..."), then its offered values indented by two blanks.
std::vector<std::string> NeedsLines(const std::vector<Need>& needs);

// A tree's lines are indented by two blanks per level, the roots being level 1, down to level
// kIndentedLevels; a deeper line keeps that level's indentation and begins with its level in
// brackets ("[уровень 25] "), so that the text of a deep derivation grows with its nodes, not
// with the square of its depth.
inline constexpr int kIndentedLevels = 17;

// The last consultation as --how shows it: the tree of each value of its goal, then, when some
// rule about the goal was tried and did not fire, "не сработали правила об объекте «GOAL»:" and
// each such rule one level in. The text is composed straight into one buffer, converted as it
// goes, and handed to write in pieces of whole lines, each ended by LF, of some tens of
// kilobytes (a million-node tree is never held). A listing longer than a piece is composed and
// written on other threads while it is walked (analysis/fastsink.h): write is then called on one
// of them, one call at a time, and returns before WriteDerivation does. Nothing when no
// consultation was recorded.
void WriteDerivation(const DerivationRecord& record,
                     const std::function<void(std::string_view text)>& write);
// The same lines, gathered, without their line ends.
std::vector<std::string> DerivationLines(const DerivationRecord& record);

} // namespace analysis
