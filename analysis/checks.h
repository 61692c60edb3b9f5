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

#include <cstdint>
#include <span>

namespace analysis {

class CheckIndex;
struct NameUse;

std::span<const CheckRow> TableChecks();

// What some rows find, for one subject each, for a caller that asks about a few subjects rather
// than walking the table (the picture of the rule network, analysis/network.h): premise j of
// rule r never holds; a name the rules conclude wants a question; a fact is stated for a name
// the rules conclude; a name is likely a goal. question and fact: whether the name has a
// question, and a value stated as a fact.
bool PremiseNeverHoldsAt(const CheckIndex& index, std::int32_t r, std::int32_t j);
bool WantsQuestion(const CheckIndex& index, const NameUse& use, bool question, bool fact);
bool FactOnConcluded(const NameUse& use, bool fact);
bool LikelyGoalName(const NameUse& use);

} // namespace analysis
