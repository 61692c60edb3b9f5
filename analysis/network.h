// The rule network around an object: the rules that conclude it and the objects their premises
// test, so many steps towards the premises, and the rules that test it and the objects they
// conclude, so many steps towards the conclusions, with the checker's findings on each node.
//
// One step towards the premises goes from an object to each rule concluding it (the rule table's
// index, kb::FindRuleFor) and to the objects that rule's premises test; one step towards the
// conclusions from an object to each rule testing it (the checker's index) and to the objects
// it concludes. The steps are taken level by level, breadth first, each node once, so that the
// work is that of the nodes and arrows drawn (and of the rules of the objects met). A level that
// would pass kMaxNodes stops: the rules of an object it leaves out become one node
// "и ещё K правил" joined to that object. So do an object's rules past kMaxRulesPerStep in one
// step, so that an object concluded by thousands of rules leaves room for the levels beyond it
// and the picture stays one a person can read. The arrows are every premise and conclusion of the
// rules drawn whose object is drawn as well.
//
// The marks are the checker's (analysis/checks.h), asked of each node drawn: objects and rules
// on a cycle, rules with a premise that never holds, objects that want a question, likely goals,
// facts stated for concluded objects. The index is made by the caller, once for the base.
#pragma once

#include "analysis/checkindex.h"
#include "analysis/picture.h"
#include "analysis/sources.h"

#include <cstddef>
#include <string_view>

namespace analysis {

struct NetworkSteps {
    int up = 2;   // towards the premises
    int down = 1; // towards the conclusions
};

inline constexpr std::size_t kMaxNodes = 200;
inline constexpr std::size_t kMaxRulesPerStep = 40;

// The network around the object named obj (Windows-1251); an object no rule uses is drawn
// alone, and when it has neither a fact nor a question the picture's warning says so (most
// likely a misspelled name). sources tells which values are stated facts (null: every value is).
Picture Network(const CheckIndex& index, const SourceMap* sources, std::string_view obj,
                NetworkSteps steps);

} // namespace analysis
