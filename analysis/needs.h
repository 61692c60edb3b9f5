// The "needs" walk: which objects a consultation of a goal may ask the user for, before it is
// run. It follows the search's order (an object's rules in table order, each rule's premises in
// order) as if every premise held, and lists each object the search would ask for, in the order
// the search first reaches it: an object no rule concludes is asked whenever it is reached, one
// that rules conclude only if they all fail. An object that already holds a fact (or was settled
// by an earlier consultation) is not searched, and neither is what lies behind it; an object
// with a rule without premises is always concluded and never asked.
//
// Nothing is asked and no table changes. The walk keeps its own stack (a chain of a million
// rules is walked without a deep call stack) and visits each object once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace analysis {

struct Need {
    std::string object;               // Windows-1251
    std::string prompt;               // its question, or the default prompt
    std::vector<std::string> offered; // its admissible values, in order
    bool onlyIfRulesFail = false;     // rules conclude it: asked only when none of them fires
};

std::vector<Need> Needs(std::string_view goal);

} // namespace analysis
