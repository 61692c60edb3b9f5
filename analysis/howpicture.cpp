/*
 * Feeds a walk over the derivation record into a picture of nodes and labelled arrows. Each line
 * of the walk carries a depth, and the drawing remembers the node last placed at every depth, so a
 * line finds what it belongs to one level up. Maps from ids to node indexes let a value or rule
 * met again get a new arrow instead of a second node. Rules that failed are drawn after the walk,
 * because their arrows start from value nodes the walk has made.
 */
#include "analysis/howpicture.h"

#include "analysis/derivation_walk.h"

#include <map>
#include <utility>

namespace analysis {

namespace {

using namespace kb::literals;

// Composes the walk's pieces into one Windows-1251 text.
struct TextOut {
    // Everything added runs into this one string, so Begin and End do nothing and a label's line
    // breaks are those put into its pieces.
    std::string text;
    void Begin(int) {}
    void Add(kb::BothForms s) { text += s.cp1251; }
    void Add(kb::Name name) { text += name.str(); }
    void AddText(std::string_view s) { text += s; }
    void AddInt(std::int32_t n) { text += kb::IntToStr(n); }
    void End() {}
};

template <class F> std::string Compose(F&& f) {
    TextOut out;
    f(out);
    // The move is needed: a member of a local object is not moved implicitly on return, so without
    // it the text would be copied.
    return std::move(out.text);
}

class HowDrawing {
  public:
    explicit HowDrawing(const DerivationRecord& record) : rec_(record) {}

    // The sink of the walk.
    void Line(const HowLine& line) {
        using Kind = HowLine::Kind;
        switch (line.kind) {
        case Kind::Value:
        case Kind::Fact:
        case Kind::SeeAbove:
        case Kind::Answer:
            return ValueLine(line);
        case Kind::HeldBefore:
            // A certainty held beforehand gets no node of its own; it lengthens the label of the
            // value one level up, and the nodes remembered by depth stay as they were.
            pic_.nodes[Parent(line.depth)].label += Compose([&](TextOut& o) {
                o.Add("\nфакт: "_both);
                walk::AddPercent(o, line.n);
            });
            return;
        case Kind::Contribution:
            return ContributionLine(line);
        case Kind::NoValues:
            Place(line.depth, Add(PictureNode::Kind::Object, Compose([&](TextOut& o) {
                                      o.Add(line.obj);
                                      o.Add(": значений нет"_both);
                                  })));
            return;
        // Failures are not taken from the walk: DrawFailures reads them from the record itself.
        case Kind::Failure:
        case Kind::WhyNotHead:
            return;
        }
    }
    void Ahead(std::span<const HowTask>) {}
    void AheadOfFailure(std::int32_t) {}

    // Good for one call, since the picture is moved out at the end. The walk must come before
    // DrawFailures, which looks in values_ for nodes already drawn.
    Picture Draw() {
        if (!rec_.Consulted()) return {};
        WalkHowTo(rec_, *this);
        DrawFailures();
        return std::move(pic_);
    }

  private:
    // Returns an index rather than a reference: indexes stay good while the node list grows, and
    // the edges and maps refer to nodes by them.
    std::size_t Add(PictureNode::Kind kind, std::string label) {
        pic_.nodes.push_back(NodeOf(kind, std::move(label)));
        return pic_.nodes.size() - 1;
    }
    // Cutting the list to depth entries forgets the previous line at this depth and all below it.
    // With nodes 4, 7, 9 at depths 0, 1, 2, placing node 12 at depth 1 leaves 4, 12.
    void Place(int depth, std::size_t node) {
        parents_.resize(static_cast<std::size_t>(depth));
        parents_.push_back(node);
    }
    // Needs a depth of at least 1: at 0 the index would wrap round, which is why ValueLine tests
    // the depth before drawing its arrow.
    std::size_t Parent(int depth) const { return parents_[static_cast<std::size_t>(depth) - 1]; }

    // A value: its node (made the first time), and, below a rule, the arrow to that rule.
    void ValueLine(const HowLine& line) {
        const auto key = std::make_pair(line.obj.id(), line.value.id());
        auto at = values_.find(key);
        if (at == values_.end()) {
            std::string label = Compose([&](TextOut& o) {
                walk::AddValue(o, line.obj, line.value, line.n);
                if (line.kind == HowLine::Kind::Fact) o.Add("\nфакт"_both);
                if (line.kind == HowLine::Kind::Answer) o.Add("\nответ пользователя"_both);
            });
            const std::size_t k = Add(PictureNode::Kind::Object, std::move(label));
            pic_.nodes[k].object = line.obj;
            at = values_.emplace(key, k).first;
        }
        if (line.depth > 0) pic_.edges.push_back({at->second, Parent(line.depth), {}});
        // Done for a value drawn earlier too, so that lines below this one attach to its existing
        // node.
        Place(line.depth, at->second);
    }

    // A contribution: the rule's node and its arrow to the value it gave, or the answer said on
    // the value itself.
    void ContributionLine(const HowLine& line) {
        const DerivationRecord::Contribution& c = rec_.ContributionAt(line.n);
        const std::size_t value = Parent(line.depth);
        // Rule 0 stands for the user's answer. The value's own node is placed at this depth as
        // well, so a deeper line would still find a parent.
        if (c.rule == 0) {
            pic_.nodes[value].label += Compose([&](TextOut& o) {
                o.Add("\nответ пользователя: "_both);
                walk::AddPercent(o, c.given);
            });
            Place(line.depth, value);
            return;
        }
        const std::size_t rule = RuleNode(c);
        // Each contribution adds its own arrow, even from a rule node already there. Where the
        // value held 50%, the rule gave 60% and the result was 80%, the label gives 60, then 50 и
        // 60 -> 80.
        pic_.edges.push_back({rule, value, Compose([&](TextOut& o) {
                                  walk::AddPercent(o, c.given);
                                  if (!c.held) return;
                                  o.Add("; "_both);
                                  walk::AddPercent(o, c.before);
                                  o.Add(" и "_both);
                                  walk::AddPercent(o, c.given);
                                  o.Add(" -> "_both);
                                  walk::AddPercent(o, c.after);
                              })});
        Place(line.depth, rule);
    }

    std::size_t RuleNode(const DerivationRecord::Contribution& c) {
        if (auto at = rules_.find(c.rule); at != rules_.end()) return at->second;
        const std::size_t k = Add(PictureNode::Kind::Rule, Compose([&](TextOut& o) {
                                      walk::AddRuleName(o, c.rule);
                                      o.Add("\nусловия "_both);
                                      walk::AddPercent(o, c.ruleCf);
                                      o.Add(", заключение "_both);
                                      walk::AddPercent(o, c.conCf);
                                  }));
        pic_.nodes[k].rule = c.rule;
        rules_.emplace(c.rule, k);
        return k;
    }

    // The goal's rules given up: dashed, from the object of the premise that failed.
    void DrawFailures() {
        const kb::Name goal = rec_.Goal();
        if (rec_.FailuresFor(goal).empty()) return;
        // The goal's node is made first: should a failed premise be about the goal too, ObjectNode
        // then finds this node, with its note, instead of making one without it.
        const std::size_t goalNode = ObjectNode(goal); // "GOAL\nцель"
        for (const std::int32_t k : rec_.FailuresFor(goal)) {
            const DerivationRecord::Failure& f = rec_.FailureAt(k);
            // A fresh node for each failure, kept out of rules_, so it never merges with the node
            // of a rule that gave a value.
            const std::size_t rule = Add(PictureNode::Kind::Rule, Compose([&](TextOut& o) {
                                             walk::AddRuleName(o, f.rule);
                                             o.Add("\nне сработало"_both);
                                         }));
            pic_.nodes[rule].rule = f.rule;
            pic_.nodes[rule].marks = kNotFired;
            pic_.edges.push_back({HeldNode(f), rule, "нужно: "_w + f.premValue.str(), true});
            pic_.edges.push_back({rule, goalNode, {}, true});
        }
    }

    // Where the failed premise's arrow starts: the node of the first value its object held, when
    // drawn, or else the object's.
    std::size_t HeldNode(const DerivationRecord::Failure& f) {
        const auto held = rec_.HeldAt(f);
        if (!held.empty())
            if (auto at = values_.find({held[0].obj.id(), held[0].value.id()}); at != values_.end())
                return at->second;
        return ObjectNode(f.premObj, {});
    }

    // The note counts only when the node is made; a later call for the same object returns the
    // node with its first label.
    std::size_t ObjectNode(kb::Name obj, kb::BothForms note = "\nцель"_both) {
        if (auto at = objects_.find(obj.id()); at != objects_.end()) return at->second;
        const std::size_t k = Add(PictureNode::Kind::Object, obj.str() + std::string(note.cp1251));
        pic_.nodes[k].object = obj;
        objects_.emplace(obj.id(), k);
        return k;
    }

    // Held by reference, so the record must outlive the drawing.
    const DerivationRecord& rec_;
    Picture pic_;
    std::vector<std::size_t> parents_; // by depth: the node of the last line there
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> values_; // (obj, value)
    std::map<std::int32_t, std::size_t> rules_;                             // rules that gave
    std::map<std::uint32_t, std::size_t> objects_; // objects of failed premises, the goal
};

} // namespace

Picture HowPicture(const DerivationRecord& record) {
    return HowDrawing(record).Draw();
}

} // namespace analysis
