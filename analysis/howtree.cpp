// The derivation's tree as texts (Windows-1251): the walks of analysis/derivation_walk.h with
// each line composed in one reused buffer and handed to a sink, or nested into nodes for a window
// that opens them one by one. The console's long listing takes the fast sink instead
// (analysis/report.cpp, analysis/fastsink.h); the lines are the same.
#include "analysis/derivation.h"
#include "analysis/derivation_walk.h"

#include "kb/text.h"

namespace analysis {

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

// ---- The tree ----

namespace {

// Composes each line in Windows-1251 in one reused buffer and hands it to a sink.
class Cp1251Lines {
  public:
    explicit Cp1251Lines(const HowSink& sink) : sink_(sink) {}
    void Begin(int depth) {
        depth_ = depth;
        line_.clear();
    }
    void Add(kb::BothForms text) { line_ += text.cp1251; }
    void Add(kb::Name name) { line_ += name.str(); }
    void AddText(std::string_view cp1251) { line_ += cp1251; }
    void AddInt(std::int32_t n) { kb::AppendInt(line_, n); }
    void End() { sink_(depth_, line_); }

  private:
    const HowSink& sink_;
    int depth_ = 0;
    std::string line_;
};

} // namespace

void WalkHow(const DerivationRecord& record, const HowSink& sink) {
    Cp1251Lines lines(sink);
    ComposingSink composing(record, lines);
    WalkHowTo(record, composing);
}

void WalkWhyNot(const DerivationRecord& record, kb::Name obj, const HowSink& sink) {
    Cp1251Lines lines(sink);
    ComposingSink composing(record, lines);
    WalkWhyNotTo(record, obj, composing, 0);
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
