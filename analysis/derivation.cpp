#include "analysis/derivation.h"

#include "kb/kb.h"
#include "kb/prefetch.h"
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
    // Sized for the names and objects there are now; one made during the search grows them.
    values_.Reset(kb::Name::Count());
    failures_.clear();
    failedLists_.clear();
    failed_.Reset(kb::Name::Count());
    snapshots_.clear();
    lastSnapshots_.clear();
    lastSnapshot_.Reset(static_cast<std::size_t>(kb::ObjCount()) + 1);
}

void DerivationRecord::ConsultationBegun(kb::Name) {
    Clear();
}

void DerivationRecord::SearchBegun(kb::Name) {
    frames_.push_back(static_cast<std::uint32_t>(premStack_.size()));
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
    for (std::size_t k = from; k < premStack_.size(); ++k)
        premises_.push_back(premStack_[k]);
    firedEnd_ = static_cast<std::int32_t>(premises_.size());
    firedCf_ = cf;
}

void DerivationRecord::ValueAsserted(const kb::Assertion& a) {
    if (a.value.empty()) return; // the table keeps nothing for it
    const bool byRule = a.rule > 0;
    Contribution c{a.rule,
                   byRule ? firedCf_ : 100,
                   byRule ? kb::Rules(a.rule).Cons[a.con - 1].Cf : 100,
                   a.before,
                   a.after,
                   byRule ? firedBegin_ : 0,
                   byRule ? firedEnd_ : 0,
                   -1,
                   static_cast<std::uint8_t>(a.given),
                   a.held};
    std::int32_t index = FindValue(a.obj, a.value);
    if (index < 0) {
        std::int32_t& latest = values_.At(a.obj.id());
        index = static_cast<std::int32_t>(valueRecs_.size());
        valueRecs_.push_back({a.value, -1, -1, latest});
        latest = index;
    }
    Value& v = valueRecs_[static_cast<std::size_t>(index)];
    const auto k = static_cast<std::int32_t>(contributions_.size());
    contributions_.push_back(c);
    if (v.last >= 0)
        contributions_[static_cast<std::size_t>(v.last)].next = k;
    else
        v.first = k;
    v.last = k;
}

std::int32_t DerivationRecord::FindValue(kb::Name obj, kb::Name value) const {
    std::int32_t k = values_.Find(obj.id());
    while (k >= 0 && valueRecs_[static_cast<std::size_t>(k)].value != value)
        k = valueRecs_[static_cast<std::size_t>(k)].sibling;
    return k;
}

// The values object objIndex holds now, in snapshots_; the last snapshot of the object again
// when neither the number of its values nor their certainty sum changed since.
std::pair<std::int32_t, std::int32_t> DerivationRecord::ValuesOf(kb::Name obj,
                                                                 std::int32_t objIndex) {
    const kb::Obj& o = kb::Objs(objIndex);
    const std::int32_t free = kb::FreeCertainty(obj);
    std::int32_t& index = lastSnapshot_.At(static_cast<std::uint32_t>(objIndex));
    const bool fresh = index < 0;
    if (fresh) {
        index = static_cast<std::int32_t>(lastSnapshots_.size());
        lastSnapshots_.push_back({});
    }
    Snapshot& s = lastSnapshots_[static_cast<std::size_t>(index)];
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
    std::int32_t& index = failed_.At(obj.id());
    if (index < 0) {
        index = static_cast<std::int32_t>(failedLists_.size());
        failedLists_.push_back({});
    }
    List& list = failedLists_[static_cast<std::size_t>(index)];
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

void AppendPercent(std::string& out, std::int32_t cf) {
    kb::AppendInt(out, cf);
    out += '%';
}

void AppendValue(std::string& out, kb::Name obj, kb::Name value, std::int32_t cf) {
    out += obj.str();
    out += '=';
    out += value.str();
    out += " (";
    AppendPercent(out, cf);
    out += ')';
}

std::string NoValues(kb::Name obj) {
    return obj.str() + ": значений нет"_w;
}

// "правило NAME" as the rules file writes it, or the rule's number when the table no longer
// holds it.
void AppendRuleName(std::string& out, std::int32_t r) {
    if (r >= 1 && r <= kb::RuleCount()) {
        out += "правило"_w;
        out += kb::Rules(r).Name;
    } else {
        out += "правило № "_w;
        kb::AppendInt(out, r);
    }
}

} // namespace

// Walks the trees in preorder on an explicit stack of what is still to describe, composing each
// node's text in one reused buffer. A value's contributions are taken one at a time: the task of
// a contribution stands for it and those after it, which come once its premises are described.
class HowWalker {
  public:
    HowWalker(const DerivationRecord& record, const HowSink& sink)
        : rec_(record), sink_(sink), described_(record.valueRecs_.size(), false) {}

    void Root(std::string_view text) { sink_(0, text); }

    void ValueTree(const DerivationRecord::Held& v) {
        todo_.push_back({0, v, -1});
        while (!todo_.empty()) {
            if (todo_.size() > kAhead) FetchTexts(todo_[todo_.size() - 1 - kAhead]);
            const Task t = todo_.back();
            todo_.pop_back();
            if (t.contribution < 0)
                DescribeValue(t.depth, t.value);
            else
                DescribeContribution(t.depth, t.contribution);
        }
    }

  private:
    struct Task {
        int depth;
        DerivationRecord::Held value; // a value to describe, when contribution < 0
        std::int32_t contribution;    // else this contribution and those after it
    };

    // Over a large base the records and names a listing reads are scattered, and each one read
    // waits for memory; so they are fetched ahead. The texts of a value a few tasks below the
    // top: the stack holds them already.
    static constexpr std::size_t kAhead = 12;
    void FetchTexts(const Task& t) const {
        if (t.contribution >= 0) return;
        kb::PrefetchText(t.value.obj);
        kb::PrefetchText(t.value.value);
    }
    // A value's contributions are linked one to the next: when one is described, FetchAfter
    // reads the next one, k (fetched by the step before), fetches the names it will show and
    // the record after it.
    void FetchAfter(std::int32_t k) const {
        const auto& c = rec_.contributions_[static_cast<std::size_t>(k)];
        if (c.next >= 0) __builtin_prefetch(&rec_.contributions_[static_cast<std::size_t>(c.next)]);
        kb::PrefetchRuleName(c.rule);
        for (std::int32_t p = c.premBegin; p < c.premEnd; ++p)
            kb::PrefetchText(rec_.premises_[static_cast<std::size_t>(p)].obj);
    }

    void Emit(int depth) { sink_(depth, line_); }

    void DescribeValue(int depth, const DerivationRecord::Held& v) {
        line_.clear();
        AppendValue(line_, v.obj, v.value, v.cf);
        const std::int32_t found = rec_.FindValue(v.obj, v.value);
        if (found < 0) {
            line_ += " — факт"_w;
            return Emit(depth);
        }
        const auto k = static_cast<std::size_t>(found);
        if (described_[k]) {
            line_ += " — см. выше"_w;
            return Emit(depth);
        }
        described_[k] = true;
        const DerivationRecord::Value& rec = rec_.valueRecs_[k];
        const auto& first = rec_.contributions_[static_cast<std::size_t>(rec.first)];
        if (rec.first == rec.last && first.rule == 0 && !first.held) {
            line_ += " — ответ пользователя"_w;
            return Emit(depth);
        }
        Emit(depth);
        if (first.held) {
            line_ = "факт: "_w;
            AppendPercent(line_, first.before);
            Emit(depth + 1);
        }
        todo_.push_back({depth + 1, {}, rec.first});
        FetchAfter(rec.first);
    }

    void DescribeContribution(int depth, std::int32_t index) {
        const auto& c = rec_.contributions_[static_cast<std::size_t>(index)];
        if (c.next >= 0) {
            todo_.push_back({depth, {}, c.next});
            FetchAfter(c.next);
        }
        const std::int32_t given = c.given;
        line_.clear();
        if (c.rule == 0) {
            line_ += "ответ пользователя: "_w;
        } else {
            AppendRuleName(line_, c.rule);
            line_ += ": условия "_w;
            AppendPercent(line_, c.ruleCf);
            line_ += ", заключение "_w;
            AppendPercent(line_, c.conCf);
            line_ += " -> ";
        }
        AppendPercent(line_, given);
        if (c.held) {
            line_ += "; ";
            AppendPercent(line_, c.before);
            line_ += " и "_w;
            AppendPercent(line_, given);
            line_ += " -> ";
            AppendPercent(line_, c.after);
        }
        Emit(depth);
        for (std::int32_t p = c.premEnd; p-- > c.premBegin;)
            todo_.push_back({depth + 1, rec_.premises_[static_cast<std::size_t>(p)], -1});
    }

    const DerivationRecord& rec_;
    const HowSink& sink_;
    std::vector<bool> described_; // by value record
    std::vector<Task> todo_;
    std::string line_;
};

void WalkHow(const DerivationRecord& record, const HowSink& sink) {
    if (!record.consulted_) return;
    HowWalker walker(record, sink);
    if (record.goalValues_.empty()) walker.Root(NoValues(record.goal_));
    for (const auto& v : record.goalValues_)
        walker.ValueTree(v);
}

void WalkWhyNot(const DerivationRecord& record, kb::Name obj, const HowSink& sink) {
    const std::int32_t found = record.failed_.Find(obj.id());
    if (found < 0) return;
    std::string line;
    for (std::int32_t k = record.failedLists_[static_cast<std::size_t>(found)].first; k >= 0;
         k = record.failures_[static_cast<std::size_t>(k)].next) {
        const auto& f = record.failures_[static_cast<std::size_t>(k)];
        line.clear();
        AppendRuleName(line, f.rule);
        line += ": не выполнено условие "_w;
        kb::AppendInt(line, f.premise);
        line += ": ";
        line += f.premObj.str();
        line += '=';
        line += f.premValue.str();
        sink(0, line);
        if (f.valsBegin == f.valsEnd) sink(1, NoValues(f.premObj));
        for (std::int32_t v = f.valsBegin; v < f.valsEnd; ++v) {
            const auto& held = record.snapshots_[static_cast<std::size_t>(v)];
            line.clear();
            AppendValue(line, held.obj, held.value, held.cf);
            sink(1, line);
        }
    }
}

namespace {

// Nests nodes handed out in preorder: each one is a child of the last node one level up.
class Nester {
  public:
    HowSink Sink() {
        return [this](int depth, std::string_view text) {
            path_.resize(static_cast<std::size_t>(depth));
            std::vector<HowNode>& siblings = depth == 0 ? roots_ : path_.back()->children;
            siblings.emplace_back(std::string(text));
            // Only siblings move as this vector grows; the path holds their ancestors.
            path_.push_back(&siblings.back());
        };
    }
    std::vector<HowNode> Take() { return std::move(roots_); }

  private:
    std::vector<HowNode> roots_;
    std::vector<HowNode*> path_;
};

} // namespace

std::vector<HowNode> BuildHow(const DerivationRecord& record) {
    Nester nester;
    WalkHow(record, nester.Sink());
    return nester.Take();
}

std::vector<HowNode> BuildWhyNot(const DerivationRecord& record, kb::Name obj) {
    Nester nester;
    WalkWhyNot(record, obj, nester.Sink());
    return nester.Take();
}

} // namespace analysis
