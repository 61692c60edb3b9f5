#include "analysis/network.h"

#include "analysis/checker.h"
#include "analysis/checks.h"
#include "analysis/checktext.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <unordered_map>
#include <vector>

namespace analysis {

using namespace kb::literals;

namespace {

std::string ValueWithCf(kb::Name value, std::int32_t cf) {
    return value.str() + " ("_w + kb::IntToStr(cf) + "%)"_w;
}

// "и ещё K правил", the noun agreeing with K.
std::string MoreRules(std::size_t k) {
    const std::size_t last = k % 10, lastTwo = k % 100;
    const bool teen = lastTwo >= 11 && lastTwo <= 14;
    const std::string noun = !teen && last == 1                ? "правило"_w
                             : !teen && last >= 2 && last <= 4 ? "правила"_w
                                                               : "правил"_w;
    return "и ещё "_w + kb::IntToStr(static_cast<std::int32_t>(k)) + " "_w + noun;
}

std::vector<std::int32_t> RulesConcluding(kb::Name obj) {
    std::vector<std::int32_t> rules;
    for (std::int32_t r = kb::FindRuleFor(obj, 1); r > 0; r = kb::FindRuleFor(obj, r + 1))
        rules.push_back(r);
    return rules;
}

class NetworkBuilder {
  public:
    NetworkBuilder(const CheckIndex& index, const SourceMap* sources)
        : index_(index), sources_(sources) {}

    Picture Build(kb::Name centre, NetworkSteps steps) {
        pic_.nodes[ObjectNode(centre)].centre = true;
        held_ = steps.down > 0; // for the node of the centre's rules left out going down
        Spread(centre, steps.up, true);
        held_ = 0;
        Spread(centre, steps.down, false);
        Join();
        return std::move(pic_);
    }

  private:
    // Levels of steps from the centre, one way.
    void Spread(kb::Name centre, int levels, bool up) {
        std::vector<kb::Name> level{centre}, next;
        for (int step = 0; step < levels && !level.empty(); ++step) {
            next.clear();
            const bool deeper = step + 1 < levels;
            for (std::size_t k = 0; k < level.size(); ++k)
                Step(level[k], up, level.size() - k, deeper, next);
            level.swap(next);
        }
    }

    // The rules of obj one way, with the objects they reach, the new ones into next. Room is kept
    // for a node of the rules left out of each object still to be stepped from: obj and those
    // after it on the level (waiting), the objects of the next level when one follows (deeper),
    // and the centre when the other way is still to come (held_).
    void Step(kb::Name obj, bool up, std::size_t waiting, bool deeper,
              std::vector<kb::Name>& next) {
        const std::vector<std::int32_t> rules =
            up ? RulesConcluding(obj) : index_.RulesTesting(obj);
        std::size_t shown = 0;
        for (std::size_t drawn = 0; shown < rules.size() && drawn < kMaxRulesPerStep; ++shown) {
            const std::int32_t r = rules[shown];
            if (ruleNode_.contains(r)) continue;
            const std::vector<kb::Name> reached = NewObjects(r, up);
            const std::size_t held = waiting + held_ + (deeper ? next.size() + reached.size() : 0);
            if (pic_.nodes.size() + 1 + reached.size() + held > kMaxNodes) break;
            RuleNode(r);
            ++drawn;
            for (const kb::Name n : reached) {
                ObjectNode(n);
                next.push_back(n);
            }
        }
        if (shown < rules.size() && pic_.nodes.size() < kMaxNodes) {
            const std::size_t more =
                Add(NodeOf(PictureNode::Kind::More, MoreRules(rules.size() - shown)));
            const std::size_t at = objectNode_.at(obj.id());
            pic_.edges.push_back(up ? PictureEdge{more, at, {}} : PictureEdge{at, more, {}});
        }
    }

    // The objects rule r reaches one way that are not drawn yet, each once.
    std::vector<kb::Name> NewObjects(std::int32_t r, bool up) const {
        std::vector<kb::Name> found;
        auto take = [&](kb::Name n) {
            if (objectNode_.contains(n.id())) return;
            for (const kb::Name f : found)
                if (f == n) return;
            found.push_back(n);
        };
        const kb::Rule& rule = kb::Rules(r);
        if (up)
            for (const kb::Prem& p : rule.Prems)
                take(p.ObjName);
        else
            for (const kb::Con& c : rule.Cons)
                take(c.ObjName);
        return found;
    }

    std::size_t Add(PictureNode node) {
        pic_.nodes.push_back(std::move(node));
        return pic_.nodes.size() - 1;
    }

    std::size_t ObjectNode(kb::Name n) {
        if (auto at = objectNode_.find(n.id()); at != objectNode_.end()) return at->second;
        PictureNode node = NodeOf(PictureNode::Kind::Object, n.str());
        node.object = n;
        node.marks = ObjectMarks(n);
        const std::size_t k = Add(std::move(node));
        objectNode_.emplace(n.id(), k);
        return k;
    }

    void RuleNode(std::int32_t r) {
        PictureNode node = NodeOf(PictureNode::Kind::Rule, "правило"_w + kb::Rules(r).Name);
        node.rule = r;
        node.marks = RuleMarks(r);
        ruleNode_.emplace(r, Add(std::move(node)));
        rules_.push_back(r);
    }

    std::uint8_t ObjectMarks(kb::Name n) const {
        const NameUse* use = index_.FindUse(n);
        if (!use) return 0;
        const std::int32_t i = kb::ObjOf(n);
        const bool question = i > 0 && !kb::Objs(i).Question.empty();
        const bool fact = i > 0 && FirstStatedFact(sources_, i, n) != nullptr;
        std::uint8_t marks = 0;
        if (index_.OnCycle(n)) marks |= kOnCycle;
        if (WantsQuestion(index_, *use, question, fact)) marks |= kNoQuestion;
        if (LikelyGoalName(*use)) marks |= kGoal;
        if (FactOnConcluded(*use, fact)) marks |= kFactOnConcluded;
        return marks;
    }

    std::uint8_t RuleMarks(std::int32_t r) const {
        std::uint8_t marks = index_.RuleOnCycle(r) ? kOnCycle : 0;
        for (std::int32_t j = 1; j <= kb::Rules(r).PremCount(); ++j)
            if (PremiseNeverHoldsAt(index_, r, j)) marks |= kNeverHolds;
        return marks;
    }

    // The arrows of every rule drawn to and from the objects drawn, in the order drawn.
    void Join() {
        for (const std::int32_t r : rules_) {
            const std::size_t at = ruleNode_.at(r);
            const kb::Rule& rule = kb::Rules(r);
            for (const kb::Prem& p : rule.Prems)
                if (auto o = objectNode_.find(p.ObjName.id()); o != objectNode_.end())
                    pic_.edges.push_back({o->second, at, p.Value.str()});
            for (const kb::Con& c : rule.Cons)
                if (auto o = objectNode_.find(c.ObjName.id()); o != objectNode_.end())
                    pic_.edges.push_back({at, o->second, ValueWithCf(c.Value, c.Cf)});
        }
    }

    const CheckIndex& index_;
    const SourceMap* sources_;
    Picture pic_;
    std::unordered_map<std::uint32_t, std::size_t> objectNode_; // name id -> node
    std::unordered_map<std::int32_t, std::size_t> ruleNode_;    // rule -> node
    std::vector<std::int32_t> rules_;                           // in the order drawn
    std::size_t held_ = 0;                                      // room kept, see Step
};

// An object that no rule uses and that has neither a fact nor a question: most likely a
// misspelled name.
bool Unknown(const CheckIndex& index, kb::Name n) {
    if (index.IsUsed(n)) return false;
    const std::int32_t i = kb::ObjOf(n);
    return i <= 0 || (kb::Objs(i).ValCount() == 0 && kb::Objs(i).Question.empty());
}

} // namespace

Picture Network(const CheckIndex& index, const SourceMap* sources, std::string_view obj,
                NetworkSteps steps) {
    const kb::Name centre(obj);
    Picture picture = NetworkBuilder(index, sources).Build(centre, steps);
    if (Unknown(index, centre))
        picture.warning = "объект "_w + Quoted(centre.str()) +
                          " не встречается в правилах, и нет ни факта, ни вопроса о нём: на "
                          "рисунке он один. Проверьте, нет ли в имени опечатки."_w;
    return picture;
}

} // namespace analysis
