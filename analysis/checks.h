// The checks of the tables: the rows of the checker's table after the readers' ones
// (analysis/readchecks.h), each a kind of finding with its function and texts
// (analysis/checks.cpp).
//
// About rules: no conclusions, no premises, a name a save would change, a name another rule
// has, premise and conclusion values a save would change, a premise that can never hold. About
// the rules as a whole: a rule repeating another, a rule including another, a cycle among
// rules. About each name the rules use: a name a save would change, an object concluded without
// a question, an object tested that nothing gives, a fact for an object the rules conclude, the
// likely goals. About each object of the table: fact values and questions a save would change,
// an object, fact or question no rule uses.
#pragma once

#include "analysis/checkrow.h"

#include <span>

namespace analysis {

std::span<const CheckRow> TableChecks();

} // namespace analysis
