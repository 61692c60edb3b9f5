#include "analysis/derivation.h"

#include "kb/kb.h"
#include "kb/text.h"

#include <algorithm>

namespace analysis {

using namespace kb::literals;

HowNode::~HowNode() {
    // Children are taken apart level by level here, so that each node destroyed below has none.
    std::vector<HowNode> pending = std::move(children);
    while (!pending.empty()) {
        HowNode node = std::move(pending.back());
        pending.pop_back();
        for (HowNode& child : node.children)
            pending.push_back(std::move(child));
        node.children.clear();
    }
}

// ---- Recording ----

void DerivationRecord::Clear() {
    consulted_ = false;
    goal_ = kb::Name();
    goalValues_.clear();
    frames_.clear();
    premStack_.clear();
    premises_.clear();
    contributions_.clear();
    valueRecs_.clear();
    values_.clear();
    failures_.clear();
    failed_.clear();
    snapshots_.clear();
    lastSnapshot_.clear();
}

void DerivationRecord::ConsultationBegun(kb::Name) {
    Clear();
}

void DerivationRecord::SearchBegun(kb::Name) {
    frames_.push_back(premStack_.size());
}

void DerivationRecord::SearchEnded(kb::Name) {
    if (frames_.empty()) return;
    premStack_.resize(frames_.back());
    frames_.pop_back();
}

void DerivationRecord::RuleTried(kb::Name, std::int32_t) {
    premStack_.resize(frames_.empty() ? 0 : frames_.back());
}

void DerivationRecord::PremiseTested(const kb::PremiseTest& t) {
    if (t.val < 1) return;
    const kb::Prem& p = kb::Rules(t.rule).Prems[t.premise - 1];
    premStack_.push_back({p.ObjName, p.Value, t.cf});
}

void DerivationRecord::RuleFired(kb::Name, std::int32_t, std::int32_t cf) {
    firedBegin_ = static_cast<std::int32_t>(premises_.size());
    const std::size_t from = frames_.empty() ? 0 : frames_.back();
    premises_.insert(premises_.end(), premStack_.begin() + static_cast<std::ptrdiff_t>(from),
                     premStack_.end());
    firedEnd_ = static_cast<std::int32_t>(premises_.size());
    firedCf_ = cf;
}

void DerivationRecord::ValueAsserted(const kb::Assertion& a) {
    if (a.value.empty()) return; // the table keeps nothing for it
    const bool byRule = a.rule > 0;
    Contribution c{a.rule,
                   byRule ? firedCf_ : 100,
                   byRule ? kb::Rules(a.rule).Cons[a.con - 1].Cf : 100,
                   a.given,
                   a.held,
                   a.before,
                   a.after,
                   byRule ? firedBegin_ : 0,
                   byRule ? firedEnd_ : 0,
                   -1};
    const auto [it, fresh] =
        values_.try_emplace(Key(a.obj, a.value), static_cast<std::int32_t>(valueRecs_.size()));
    if (fresh) valueRecs_.emplace_back();
    Value& v = valueRecs_[static_cast<std::size_t>(it->second)];
    const auto k = static_cast<std::int32_t>(contributions_.size());
    contributions_.push_back(c);
    if (v.last >= 0)
        contributions_[static_cast<std::size_t>(v.last)].next = k;
    else
        v.first = k;
    v.last = k;
}

// The values object objIndex holds now, in snapshots_; the last snapshot of the object again
// when neither the number of its values nor their certainty sum changed since.
std::pair<std::int32_t, std::int32_t> DerivationRecord::ValuesOf(kb::Name obj,
                                                                 std::int32_t objIndex) {
    const kb::Obj& o = kb::Objs(objIndex);
    const std::int32_t free = kb::FreeCertainty(obj);
    const auto [it, fresh] = lastSnapshot_.try_emplace(objIndex);
    Snapshot& s = it->second;
    if (!fresh && s.count == o.ValCount() && s.free == free) return {s.begin, s.end};
    s.begin = static_cast<std::int32_t>(snapshots_.size());
    for (const kb::Val& v : o.Vals)
        snapshots_.push_back({obj, v.Value, v.Cf});
    s.end = static_cast<std::int32_t>(snapshots_.size());
    s.count = o.ValCount();
    s.free = free;
    return {s.begin, s.end};
}

void DerivationRecord::RuleGivenUp(kb::Name obj, std::int32_t r, std::int32_t premise,
                                   std::int32_t premObj) {
    const kb::Prem& p = kb::Rules(r).Prems[premise - 1];
    const auto [begin, end] = ValuesOf(p.ObjName, premObj);
    const auto k = static_cast<std::int32_t>(failures_.size());
    failures_.push_back({r, premise, p.ObjName, p.Value, begin, end, -1});
    List& list = failed_[obj.id()];
    if (list.last >= 0)
        failures_[static_cast<std::size_t>(list.last)].next = k;
    else
        list.first = k;
    list.last = k;
}

void DerivationRecord::ConsultationEnded(kb::Name goal, std::int32_t goalObj,
                                         const std::vector<std::string>&) {
    goalValues_.clear();
    for (const kb::Val& v : kb::Objs(goalObj).Vals)
        goalValues_.push_back({goal, v.Value, v.Cf});
    goal_ = goal;
    consulted_ = true;
}

// ---- The tree ----

namespace {

std::string Percent(std::int32_t cf) {
    return kb::IntToStr(cf) + "%";
}

std::string ValueText(kb::Name obj, kb::Name value, std::int32_t cf) {
    return obj.str() + "=" + value.str() + " (" + Percent(cf) + ")";
}

std::string NoValues(kb::Name obj) {
    return obj.str() + ": значений нет"_w;
}

// "правило NAME" as the rules file writes it, or the rule's number when the table no longer
// holds it.
std::string RuleName(std::int32_t r) {
    if (r >= 1 && r <= kb::RuleCount()) return "правило"_w + kb::Rules(r).Name;
    return "правило № "_w + kb::IntToStr(r);
}

} // namespace

// Builds the trees in preorder on an explicit stack of what is still to describe, as a flat
// list of nodes with their parents, and nests them at the end.
class HowBuilder {
  public:
    explicit HowBuilder(const DerivationRecord& record)
        : rec_(record), described_(record.valueRecs_.size(), false) {}

    void AddRoot(std::string text) { Add(-1, std::move(text)); }

    void AddValueTree(const DerivationRecord::Held& v) {
        todo_.push_back({-1, v, -1});
        while (!todo_.empty()) {
            const Task t = todo_.back();
            todo_.pop_back();
            if (t.contribution < 0)
                DescribeValue(t.parent, t.value);
            else
                DescribeContribution(t.parent, t.contribution);
        }
    }

    std::vector<HowNode> Finish() {
        std::vector<HowNode> nodes;
        nodes.reserve(flat_.size());
        for (Flat& f : flat_)
            nodes.emplace_back(std::move(f.text));
        // Children come after their parent: from the end, each node is complete when reached.
        // They were added to their parent last first.
        std::vector<HowNode> roots;
        for (std::size_t k = nodes.size(); k-- > 0;) {
            std::reverse(nodes[k].children.begin(), nodes[k].children.end());
            const std::int32_t parent = flat_[k].parent;
            (parent < 0 ? roots : nodes[static_cast<std::size_t>(parent)].children)
                .push_back(std::move(nodes[k]));
        }
        std::reverse(roots.begin(), roots.end());
        return roots;
    }

  private:
    struct Task {
        std::int32_t parent;
        DerivationRecord::Held value; // a value to describe, when contribution < 0
        std::int32_t contribution;
    };
    struct Flat {
        std::string text;
        std::int32_t parent;
    };

    std::int32_t Add(std::int32_t parent, std::string text) {
        flat_.push_back({std::move(text), parent});
        return static_cast<std::int32_t>(flat_.size()) - 1;
    }

    void DescribeValue(std::int32_t parent, const DerivationRecord::Held& v) {
        const std::string text = ValueText(v.obj, v.value, v.cf);
        const auto found = rec_.values_.find(DerivationRecord::Key(v.obj, v.value));
        if (found == rec_.values_.end()) {
            Add(parent, text + " — факт"_w);
            return;
        }
        const auto k = static_cast<std::size_t>(found->second);
        if (described_[k]) {
            Add(parent, text + " — см. выше"_w);
            return;
        }
        described_[k] = true;
        const DerivationRecord::Value& rec = rec_.valueRecs_[k];
        const auto& first = rec_.contributions_[static_cast<std::size_t>(rec.first)];
        if (rec.first == rec.last && first.rule == 0 && !first.held) {
            Add(parent, text + " — ответ пользователя"_w);
            return;
        }
        const std::int32_t node = Add(parent, text);
        if (first.held) Add(node, "факт: "_w + Percent(first.before));
        const std::size_t mark = todo_.size();
        for (std::int32_t c = rec.first; c >= 0;
             c = rec_.contributions_[static_cast<std::size_t>(c)].next)
            todo_.push_back({node, {}, c});
        std::reverse(todo_.begin() + static_cast<std::ptrdiff_t>(mark), todo_.end());
    }

    void DescribeContribution(std::int32_t parent, std::int32_t index) {
        const auto& c = rec_.contributions_[static_cast<std::size_t>(index)];
        // The table keeps the low 8 bits of the certainty given, and combines those.
        const std::int32_t given = static_cast<std::uint8_t>(c.given);
        std::string text = c.rule == 0
                               ? "ответ пользователя: "_w + Percent(given)
                               : RuleName(c.rule) + ": условия "_w + Percent(c.ruleCf) +
                                     ", заключение "_w + Percent(c.conCf) + " -> " + Percent(given);
        if (c.held)
            text +=
                "; "_w + Percent(c.before) + " и "_w + Percent(given) + " -> " + Percent(c.after);
        const std::int32_t node = Add(parent, std::move(text));
        for (std::int32_t p = c.premEnd; p-- > c.premBegin;)
            todo_.push_back({node, rec_.premises_[static_cast<std::size_t>(p)], -1});
    }

    const DerivationRecord& rec_;
    std::vector<bool> described_; // by value record
    std::vector<Task> todo_;
    std::vector<Flat> flat_;
};

std::vector<HowNode> BuildHow(const DerivationRecord& record) {
    if (!record.consulted_) return {};
    HowBuilder builder(record);
    if (record.goalValues_.empty()) builder.AddRoot(NoValues(record.goal_));
    for (const auto& v : record.goalValues_)
        builder.AddValueTree(v);
    return builder.Finish();
}

std::vector<HowNode> BuildWhyNot(const DerivationRecord& record, kb::Name obj) {
    std::vector<HowNode> nodes;
    const auto found = record.failed_.find(obj.id());
    if (found == record.failed_.end()) return nodes;
    for (std::int32_t k = found->second.first; k >= 0;
         k = record.failures_[static_cast<std::size_t>(k)].next) {
        const auto& f = record.failures_[static_cast<std::size_t>(k)];
        HowNode node(RuleName(f.rule) + ": не выполнено условие "_w + kb::IntToStr(f.premise) +
                     ": " + f.premObj.str() + "=" + f.premValue.str());
        if (f.valsBegin == f.valsEnd) node.children.emplace_back(NoValues(f.premObj));
        for (std::int32_t v = f.valsBegin; v < f.valsEnd; ++v) {
            const auto& held = record.snapshots_[static_cast<std::size_t>(v)];
            node.children.emplace_back(ValueText(held.obj, held.value, held.cf));
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace analysis
