#include "analysis/needs.h"

#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"

namespace analysis {

namespace {

// The object being walked: its rules are tried in order, each rule's premises in order.
struct Frame {
    kb::Name name;
    std::int32_t r; // the rule being walked, -1 past the last
    std::int32_t j; // its next premise (1-based)
};

Need NeedOf(kb::Name name, bool hasRules) {
    Need need;
    need.object = name.str();
    need.onlyIfRulesFail = hasRules;
    const std::int32_t i = kb::ObjOf(name);
    if (i < 1) {
        need.prompt = kb::DefaultPrompt(need.object);
        return need;
    }
    kb::Question q = kb::QuestionAbout(i);
    need.prompt = std::move(q.Prompt);
    need.offered = std::move(q.Offered);
    return need;
}

bool Settled(kb::Name name) {
    const std::int32_t i = kb::ObjOf(name);
    return i > 0 && kb::Objs(i).Known;
}

bool AlwaysConcluded(kb::Name name) {
    for (std::int32_t r = kb::FindRuleFor(name, 1); r > 0; r = kb::FindRuleFor(name, r + 1))
        if (kb::Rules(r).Prems.empty()) return true;
    return false;
}

} // namespace

std::vector<Need> Needs(std::string_view goal) {
    std::vector<Need> needs;
    if (goal.empty()) return needs;
    kb::RegisterPremiseValues(); // as a consultation does first: the offered values are complete
    std::vector<bool> seen(kb::Name::Count() + 1, false);
    std::vector<Frame> stack;
    // Reaching an object: listed when it may be asked, walked when it has rules.
    auto reach = [&](kb::Name name) {
        if (name.id() < seen.size()) {
            if (seen[name.id()]) return;
            seen[name.id()] = true;
        }
        if (Settled(name)) return;
        const std::int32_t first = kb::FindRuleFor(name, 1);
        if (first > 0 && AlwaysConcluded(name)) return;
        needs.push_back(NeedOf(name, first > 0));
        if (first > 0) stack.push_back({name, first, 1});
    };
    kb::Name goalName;
    if (!kb::Name::Find(goal, goalName)) {
        Need need;
        need.object = std::string(goal);
        need.prompt = kb::DefaultPrompt(need.object);
        needs.push_back(need);
        return needs;
    }
    reach(goalName);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const kb::Rule& rule = kb::Rules(f.r);
        if (f.j > rule.PremCount()) {
            f.r = kb::FindRuleFor(f.name, f.r + 1);
            f.j = 1;
            if (f.r < 0) stack.pop_back();
            continue;
        }
        reach(rule.Prems[f.j++ - 1].ObjName);
    }
    return needs;
}

} // namespace analysis
