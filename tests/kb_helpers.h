// Helpers shared by the core, window and fuzz tests: readable texts, rules built from them, an
// empty knowledge base, and the error text a call raises. No test framework is assumed.
#pragma once

#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kbtest {

// The Windows-1251 bytes of a readable UTF-8 test text.
inline std::string W(std::string_view utf8) {
    return kb::Utf8ToCp1251(utf8);
}

// A conclusion in readable form.
struct C {
    std::string obj, value;
    int cf;
};

// A rule from readable UTF-8 texts: its name, premises {obj, value}, conclusions {obj, value, cf}.
inline kb::Rule MakeRule(std::string_view name,
                         const std::vector<std::pair<std::string, std::string>>& prems,
                         const std::vector<C>& cons) {
    kb::Rule rule;
    rule.Name = W(name);
    for (const auto& [obj, value] : prems)
        rule.Prems.push_back({kb::Name(W(obj)), kb::Name(W(value))});
    for (const C& c : cons)
        rule.Cons.push_back({kb::Name(W(c.obj)), kb::Name(W(c.value)), c.cf});
    return rule;
}

// Both tables empty, the explanation log empty, no asker installed.
inline void ResetKnowledgeBase() {
    kb::ClearRules();
    kb::ClearObjects();
    kb::ExplanationLog().clear();
    kb::SetAskValue(nullptr);
}

// The text of the error f raises, or "(no error)".
inline std::string ErrorTextOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const kb::KbError& e) {
        return e.Text();
    }
    return "(no error)";
}

} // namespace kbtest
