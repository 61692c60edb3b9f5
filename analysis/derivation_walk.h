// The walks over a derivation record and the composition of its tree's lines: the one place that
// says which lines a derivation shows, in which order, and what each kind of line reads. Not part
// of the analysis interface: derivation.cpp (the window's tree, Windows-1251) and report.cpp (the
// console's listing, UTF-8 straight into its blocks, through analysis/fastsink.h) use it, so that
// the two are the same lines without either converting the other's. It reads the record through
// its public calls alone.
//
// The how-walk is a preorder walk of each goal value's tree on an explicit stack of what is still
// to describe (a chain of a million rules does not recurse). A value gives its line, then each of
// its contributions; a contribution its line, then each of its premises, which are values again.
// A value is described once: a later mention says "см. выше". A value's contributions are taken
// one at a time: the task of a slice of them stands for its first and those after it, which come
// once the first one's premises are described.
//
// The walks hand out lines in preorder as HowLine records (each one a child of the last line one
// level up) to a sink:
//   void Line(const HowLine& line);               the next line
//   void Ahead(std::span<const HowTask> todo);    before each step of the how-walk: what is still
//                                                 to describe, the next last
//   void AheadOfFailure(std::int32_t k);          before the lines of failure k
// A sink that does not fetch ahead of the walk (analysis/fastsink.h does) leaves the last two
// empty. ComposeLine then turns a record into text; the two are apart so that a long listing can
// be walked on one thread and composed on others. An output Out composes one line at a time from
// pieces, each of which it turns into its own encoding:
//   void Begin(int depth);             a line at depth (0 for a root) begins
//   void Add(kb::BothForms text);      a fixed text
//   void Add(kb::Name name);           the text of a name
//   void AddText(std::string_view s);  a text of the base (Windows-1251), as a rule's name
//   void AddInt(std::int32_t n);       a number in decimal
//   void End();                        the line is complete
// ComposeLine calls Out directly (a template, not a function per piece).
#pragma once

#include "analysis/derivation.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

// A line of a tree before its text is composed: what it shows.
struct HowLine {
    enum class Kind : std::uint8_t {
        Value,        // "obj=value (n%)": explained on the lines below, or held by a failed
                      // premise's object
        Fact,         // "obj=value (n%) — факт"
        SeeAbove,     // "obj=value (n%) — см. выше"
        Answer,       // "obj=value (n%) — ответ пользователя"
        HeldBefore,   // "факт: n%": what the value held before its first contribution
        Contribution, // contribution n (a rule's or an answer's)
        NoValues, // "obj: значений нет", and when n is 1 (the user answered "I don't know"
                  // when asked about obj) " — пользователь ответил «не знаю»"
        Failure,    // failure n: the rule and its first premise that failed
        WhyNotHead, // "не сработали правила об объекте «obj»:"
    };
    Kind kind;
    std::int32_t depth;
    kb::Name obj, value;
    std::int32_t n; // a certainty, or the record the line shows
};

namespace walk {

using namespace kb::literals;

template <class Out> void AddPercent(Out& out, std::int32_t cf) {
    out.AddInt(cf);
    out.Add("%"_both);
}

template <class Out> void AddValue(Out& out, kb::Name obj, kb::Name value, std::int32_t cf) {
    out.Add(obj);
    out.Add("="_both);
    out.Add(value);
    out.Add(" ("_both);
    AddPercent(out, cf);
    out.Add(")"_both);
}

// "правило NAME" as the rules file writes it, or the rule's number when the table no longer
// holds it.
template <class Out> void AddRuleName(Out& out, std::int32_t r) {
    if (r >= 1 && r <= kb::RuleCount()) {
        out.Add("правило"_both);
        out.AddText(kb::Rules(r).Name);
    } else {
        out.Add("правило № "_both);
        out.AddInt(r);
    }
}

// A contribution's line: the rule, its certainties and how the value was combined.
template <class Out> void AddContribution(Out& out, const DerivationRecord::Contribution& c) {
    const std::int32_t given = c.given;
    if (c.rule == 0) {
        out.Add("ответ пользователя: "_both);
    } else {
        AddRuleName(out, c.rule);
        out.Add(": условия "_both);
        AddPercent(out, c.ruleCf);
        out.Add(", заключение "_both);
        AddPercent(out, c.conCf);
        out.Add(" -> "_both);
    }
    AddPercent(out, given);
    if (c.held) {
        out.Add("; "_both);
        AddPercent(out, c.before);
        out.Add(" и "_both);
        AddPercent(out, given);
        out.Add(" -> "_both);
        AddPercent(out, c.after);
    }
}

// A failure's line: the rule and its first premise that failed.
template <class Out> void AddFailure(Out& out, const DerivationRecord::Failure& f) {
    AddRuleName(out, f.rule);
    out.Add(": не выполнено условие "_both);
    out.AddInt(f.premise);
    out.Add(": "_both);
    out.Add(f.premObj);
    out.Add("="_both);
    out.Add(f.premValue);
}

} // namespace walk

// The text of one line.
template <class Out>
void ComposeLine(const DerivationRecord& record, const HowLine& line, Out& out) {
    using namespace kb::literals;
    using Kind = HowLine::Kind;
    out.Begin(line.depth);
    switch (line.kind) {
    case Kind::Value:
    case Kind::Fact:
    case Kind::SeeAbove:
    case Kind::Answer:
        walk::AddValue(out, line.obj, line.value, line.n);
        if (line.kind == Kind::Fact) out.Add(" — факт"_both);
        if (line.kind == Kind::SeeAbove) out.Add(" — см. выше"_both);
        if (line.kind == Kind::Answer) out.Add(" — ответ пользователя"_both);
        break;
    case Kind::HeldBefore:
        out.Add("факт: "_both);
        walk::AddPercent(out, line.n);
        break;
    case Kind::Contribution:
        walk::AddContribution(out, record.ContributionAt(line.n));
        break;
    case Kind::NoValues:
        out.Add(line.obj);
        out.Add(": значений нет"_both);
        if (line.n == 1) out.Add(" — пользователь ответил «не знаю»"_both);
        break;
    case Kind::Failure:
        walk::AddFailure(out, record.FailureAt(line.n));
        break;
    case Kind::WhyNotHead:
        out.Add("не сработали правила об объекте «"_both);
        out.Add(line.obj);
        out.Add("»:"_both);
        break;
    }
    out.End();
}

// What the how-walk still has to describe: a value (no contributions), or the contributions of
// a value from the first of the slice on.
struct HowTask {
    int depth;
    DerivationRecord::Held value;
    std::span<const std::int32_t> contributions;
};

template <class Sink> class HowWalk {
  public:
    HowWalk(const DerivationRecord& record, Sink& sink)
        : rec_(record), sink_(sink), described_(record.ValueCount(), false) {}

    void Walk() {
        if (rec_.GoalValues().empty())
            Line(Kind::NoValues, 0, {rec_.Goal(), {}, rec_.NotKnown(rec_.Goal()) ? 1 : 0});
        for (const Held& v : rec_.GoalValues())
            Tree(v);
    }

  private:
    using Kind = HowLine::Kind;
    using Held = DerivationRecord::Held;
    using Contribution = DerivationRecord::Contribution;

    void Line(Kind kind, int depth, const Held& v) {
        sink_.Line({kind, depth, v.obj, v.value, v.cf});
    }
    void Line(Kind kind, int depth, std::int32_t n) { sink_.Line({kind, depth, {}, {}, n}); }

    void Tree(const Held& root) {
        todo_.push_back({0, root, {}});
        while (!todo_.empty()) {
            sink_.Ahead(std::span<const HowTask>(todo_));
            const HowTask t = todo_.back();
            todo_.pop_back();
            if (t.contributions.empty())
                DescribeValue(t.depth, t.value);
            else
                DescribeContribution(t.depth, t.contributions);
        }
    }

    // The value's line, saying what it is: a fact, told above, the user's answer, or reached by
    // contributions, listed below it after what it held before the first of them.
    void DescribeValue(int depth, const Held& v) {
        const std::int32_t found = rec_.FindValue(v.obj, v.value);
        if (found < 0) return Line(Kind::Fact, depth, v);
        if (described_[static_cast<std::size_t>(found)]) return Line(Kind::SeeAbove, depth, v);
        described_[static_cast<std::size_t>(found)] = true;
        const std::span<const std::int32_t> contributions = rec_.Contributions(found);
        const Contribution& first = rec_.ContributionAt(contributions.front());
        if (contributions.size() == 1 && first.rule == 0 && !first.held)
            return Line(Kind::Answer, depth, v);
        Line(Kind::Value, depth, v);
        if (first.held) Line(Kind::HeldBefore, depth + 1, first.before);
        todo_.push_back({depth + 1, {}, contributions});
    }

    // The first contribution's line and its premises below it; the rest after them.
    void DescribeContribution(int depth, std::span<const std::int32_t> contributions) {
        if (contributions.size() > 1) todo_.push_back({depth, {}, contributions.subspan(1)});
        const std::int32_t n = contributions.front();
        Line(Kind::Contribution, depth, n);
        const auto premises = rec_.Premises(rec_.ContributionAt(n));
        for (std::size_t p = premises.size(); p-- > 0;)
            todo_.push_back({depth + 1, premises[p], {}});
    }

    const DerivationRecord& rec_;
    Sink& sink_;
    std::vector<bool> described_; // by value
    std::vector<HowTask> todo_;
};

// For each value of the last goal, how it was reached (WalkHow's lines). Nothing when no
// consultation was recorded.
template <class Sink> void WalkHowTo(const DerivationRecord& record, Sink& sink) {
    if (record.Consulted()) HowWalk<Sink>(record, sink).Walk();
}

// Each rule about obj that was tried and did not fire (WalkWhyNot's lines), the roots at depth:
// the rule and its premise that failed, then the values that premise's object held.
template <class Sink>
void WalkWhyNotTo(const DerivationRecord& record, kb::Name obj, Sink& sink, int depth) {
    using Kind = HowLine::Kind;
    for (const std::int32_t k : record.FailuresFor(obj)) {
        sink.AheadOfFailure(k);
        sink.Line({Kind::Failure, depth, {}, {}, k});
        const DerivationRecord::Failure& f = record.FailureAt(k);
        const auto held = record.HeldAt(f);
        if (held.empty())
            sink.Line({Kind::NoValues, depth + 1, f.premObj, {}, record.NotKnown(f.premObj)});
        for (std::size_t v = 0; v < held.size(); ++v)
            sink.Line({Kind::Value, depth + 1, held[v].obj, held[v].value, held[v].cf});
    }
}

// The console's listing: WalkHowTo's lines, then, when some rule about the goal was given up,
// "не сработали правила об объекте «GOAL»:" and WalkWhyNotTo's lines one level in. Nothing when
// no consultation was recorded.
template <class Sink> void WalkListingTo(const DerivationRecord& record, Sink& sink) {
    if (!record.Consulted()) return;
    WalkHowTo(record, sink);
    if (record.FailuresFor(record.Goal()).empty()) return;
    sink.Line({HowLine::Kind::WhyNotHead, 0, record.Goal(), {}, 0});
    WalkWhyNotTo(record, record.Goal(), sink, 1);
}

// A sink that composes each line as it comes, into out, and fetches nothing ahead.
template <class Out> class ComposingSink {
  public:
    ComposingSink(const DerivationRecord& record, Out& out) : record_(record), out_(out) {}
    void Line(const HowLine& line) { ComposeLine(record_, line, out_); }
    void Ahead(std::span<const HowTask>) {}
    void AheadOfFailure(std::int32_t) {}

  private:
    const DerivationRecord& record_;
    Out& out_;
};

} // namespace analysis
