// The checker: what a knowledge engineer should know about the knowledge base loaded so far,
// before a consultation finds it out. It reads the tables (and, when given, where their lines
// came from) and changes nothing.
//
// The findings: what the readers passed over or took with a default (from the SourceMap); texts
// that will not survive a save and a load; cycles among rules; rules without conclusions or
// premises, identical rules, a rule whose premises include another's with the same
// conclusions, several rules with one name; objects the rules conclude that have no question,
// objects tested that nothing concludes or asks; premise values that can never hold; facts about
// objects the rules conclude, facts and questions no rule uses; the likely goals.
//
// The checker is a table (analysis/checkrow.h): the readers' rows (analysis/readchecks.h) and
// the rows over the tables (analysis/checks.h), each a kind of finding with its severity and its
// function, walked over one index of the base (analysis/checkindex.h), which keeps every pass
// linear in the size of the base, or nearly.
#pragma once

#include "analysis/findings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

class SourceMap;

// The findings, sorted by file and line (files by name), those about the tables alone after
// them. sources may be null: the findings then name rules and objects only. The first form
// hands them to report one by one, each text made just before (a base of a million rules may
// have a million findings); the second gathers them.
void CheckBase(const SourceMap* sources, const std::function<void(const Finding&)>& report);
std::vector<Finding> CheckBase(const SourceMap* sources);

bool HasWarning(const std::vector<Finding>& findings);

// The warning (Windows-1251) for a goal that no rule concludes, no fact gives and no question
// asks: most likely a misspelled name, whose value would simply be asked; it names the known
// object names nearest to it (analysis/nearest.h), when there are some. Nothing when the goal is
// known to the base (or empty).
std::optional<std::string> UnknownGoal(std::string_view goal);

} // namespace analysis
