// The walks over a derivation record and the composition of its tree's lines: the one place that
// says which lines a derivation shows, in which order, and what each kind of line reads. Not part
// of the analysis interface: derivation.cpp and report.cpp use it, each with its own output, so
// that the window's tree (Windows-1251 texts) and the console's listing (UTF-8 straight into its
// blocks) are the same lines without either converting the other's.
//
// The walks hand out lines in preorder as HowLine records (each one a child of the last line one
// level up) to a sink with void Line(const HowLine&); ComposeLine then turns a record into text.
// The two are apart so that a long listing can be walked on one thread and composed on others.
// An output Out composes one line at a time from pieces, each of which it turns into its own
// encoding:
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
#include "kb/prefetch.h"
#include "kb/text.h"

#include <cstdint>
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
        NoValues,     // "obj: значений нет"
        Failure,      // failure n: the rule and its first premise that failed
        WhyNotHead,   // "не сработали правила об объекте «obj»:"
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

// A contribution's line: the rule, its certainties and how the value was combined (c a
// DerivationRecord::Contribution).
template <class Out, class C> void AddContribution(Out& out, const C& c) {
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

// A failure's line: the rule and its first premise that failed (f a DerivationRecord::Failure).
template <class Out, class F> void AddFailure(Out& out, const F& f) {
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
        walk::AddContribution(out, record.contributions_[static_cast<std::size_t>(line.n)]);
        break;
    case Kind::NoValues:
        out.Add(line.obj);
        out.Add(": значений нет"_both);
        break;
    case Kind::Failure:
        walk::AddFailure(out, record.failures_[static_cast<std::size_t>(line.n)]);
        break;
    case Kind::WhyNotHead:
        out.Add("не сработали правила об объекте «"_both);
        out.Add(line.obj);
        out.Add("»:"_both);
        break;
    }
    out.End();
}

// Start fetching what a line will read, for one who composes it some lines later: the record it
// shows, then (a few lines later, when the record has come) the texts it names.
inline void FetchLineRecord(const DerivationRecord& record, const HowLine& line) {
    if (line.kind == HowLine::Kind::Contribution)
        kb::FetchRecord(record.contributions_[static_cast<std::size_t>(line.n)]);
    else if (line.kind == HowLine::Kind::Failure)
        kb::FetchRecord(record.failures_[static_cast<std::size_t>(line.n)]);
}
inline void FetchLineTexts(const DerivationRecord& record, const HowLine& line) {
    using Kind = HowLine::Kind;
    switch (line.kind) {
    case Kind::Contribution:
        kb::PrefetchRuleName(record.contributions_[static_cast<std::size_t>(line.n)].rule);
        break;
    case Kind::Failure: {
        const DerivationRecord::Failure& f = record.failures_[static_cast<std::size_t>(line.n)];
        kb::PrefetchRuleName(f.rule);
        kb::PrefetchText(f.premObj);
        kb::PrefetchText(f.premValue);
        break;
    }
    case Kind::HeldBefore:
        break;
    default:
        kb::PrefetchText(line.obj);
        kb::PrefetchText(line.value);
    }
}

// Walks the trees in preorder on an explicit stack of what is still to describe. A value's
// contributions are taken one at a time: the task of a contribution stands for it and those after
// it, which come once its premises are described.
template <class Sink> class HowWalker {
  public:
    HowWalker(const DerivationRecord& record, Sink& sink)
        : rec_(record), sink_(sink), described_(record.valueRecs_.size(), false) {}

    void Walk() {
        if (rec_.goalValues_.empty()) Emit(HowLine::Kind::NoValues, 0, {rec_.goal_, {}, 0});
        for (const auto& v : rec_.goalValues_)
            ValueTree(v);
    }

  private:
    using Held = DerivationRecord::Held;
    using Contribution = DerivationRecord::Contribution;
    struct Task {
        int depth;
        Held value;           // a value to describe, when at < 0
        std::int32_t at, end; // else the contributions listed in byValue_ from at to end
    };

    void Emit(HowLine::Kind kind, int depth, const Held& v) {
        sink_.Line({kind, depth, v.obj, v.value, v.cf});
    }
    void Emit(HowLine::Kind kind, int depth, std::int32_t n) {
        sink_.Line({kind, depth, {}, {}, n});
    }

    void ValueTree(const Held& v) {
        todo_.push_back({0, v, -1, -1});
        while (!todo_.empty()) {
            if (todo_.size() > kAhead) FetchValue(todo_[todo_.size() - 1 - kAhead]);
            const Task t = todo_.back();
            todo_.pop_back();
            if (t.at < 0)
                DescribeValue(t.depth, t.value);
            else
                DescribeContribution(t.depth, t.at, t.end);
        }
    }

    const Contribution& ContributionAt(std::int32_t at) const {
        return rec_
            .contributions_[static_cast<std::size_t>(rec_.byValue_[static_cast<std::size_t>(at)])];
    }

    // Over a large base the records a walk reads are scattered, and each one read waits for
    // memory; so they are fetched ahead. Where the record keeps the values of a value's object,
    // for a value a few tasks below the top: the stack holds them already.
    static constexpr std::size_t kAhead = 12;
    void FetchValue(const Task& t) const {
        if (t.at < 0) rec_.values_.Prefetch(t.value.obj.id());
    }
    // Along a value's contributions, in three stages, each reading what the one before fetched:
    // the record kRecord places ahead of the next to describe, the premises of the one kPremises
    // ahead, where the record keeps their objects' values for the one kValues ahead.
    static constexpr std::int32_t kRecord = 24, kPremises = 12, kValues = 4;
    void FetchRecord(std::int32_t at, std::int32_t end) const {
        if (at < end) kb::FetchRecord(ContributionAt(at));
    }
    void FetchPremises(std::int32_t at, std::int32_t end) const {
        if (at >= end) return;
        const Contribution& c = ContributionAt(at);
        if (c.premBegin < c.premEnd) {
            kb::Fetch(&rec_.premises_[static_cast<std::size_t>(c.premBegin)]);
            kb::Fetch(&rec_.premises_[static_cast<std::size_t>(c.premEnd - 1)].cf);
        }
    }
    void FetchValues(std::int32_t at, std::int32_t end) const {
        if (at >= end) return;
        const Contribution& c = ContributionAt(at);
        for (std::int32_t p = c.premBegin; p < c.premEnd; ++p)
            rec_.values_.Prefetch(rec_.premises_[static_cast<std::size_t>(p)].obj.id());
    }
    // When at is next to describe and the ones before it were fetched.
    void FetchAhead(std::int32_t at, std::int32_t end) const {
        FetchRecord(at + kRecord, end);
        FetchPremises(at + kPremises, end);
        FetchValues(at + kValues, end);
    }
    // When at is the first of a value's contributions: each stage up to its distance.
    void FetchFirst(std::int32_t at, std::int32_t end) const {
        for (std::int32_t k = 0; k <= kRecord; ++k)
            FetchRecord(at + k, end);
        for (std::int32_t k = 0; k <= kPremises; ++k)
            FetchPremises(at + k, end);
        for (std::int32_t k = 0; k <= kValues; ++k)
            FetchValues(at + k, end);
    }

    void DescribeValue(int depth, const Held& v) {
        using Kind = HowLine::Kind;
        const std::int32_t found = rec_.FindValue(v.obj, v.value);
        if (found < 0) return Emit(Kind::Fact, depth, v);
        const auto k = static_cast<std::size_t>(found);
        if (described_[k]) return Emit(Kind::SeeAbove, depth, v);
        described_[k] = true;
        const DerivationRecord::Value& rec = rec_.valueRecs_[k];
        const std::int32_t end = rec.begin + rec.count;
        FetchFirst(rec.begin, end);
        const Contribution& first = ContributionAt(rec.begin);
        if (rec.count == 1 && first.rule == 0 && !first.held) return Emit(Kind::Answer, depth, v);
        Emit(Kind::Value, depth, v);
        if (first.held) Emit(Kind::HeldBefore, depth + 1, first.before);
        todo_.push_back({depth + 1, {}, rec.begin, end});
    }

    void DescribeContribution(int depth, std::int32_t at, std::int32_t end) {
        if (at + 1 < end) {
            todo_.push_back({depth, {}, at + 1, end});
            FetchAhead(at + 1, end);
        }
        const std::int32_t index = rec_.byValue_[static_cast<std::size_t>(at)];
        const Contribution& c = rec_.contributions_[static_cast<std::size_t>(index)];
        Emit(HowLine::Kind::Contribution, depth, index);
        for (std::int32_t p = c.premEnd; p-- > c.premBegin;)
            todo_.push_back({depth + 1, rec_.premises_[static_cast<std::size_t>(p)], -1, -1});
    }

    const DerivationRecord& rec_;
    Sink& sink_;
    std::vector<bool> described_; // by value record
    std::vector<Task> todo_;
};

// For each value of the last goal, how it was reached (WalkHow's lines). Nothing when no
// consultation was recorded.
template <class Sink> void WalkHowTo(const DerivationRecord& record, Sink& sink) {
    if (!record.consulted_) return;
    HowWalker<Sink>(record, sink).Walk();
}

// Each rule about obj that was tried and did not fire (WalkWhyNot's lines), the roots at depth.
template <class Sink>
void WalkWhyNotTo(const DerivationRecord& record, kb::Name obj, Sink& sink, int depth) {
    using Kind = HowLine::Kind;
    const std::int32_t found = record.failed_.Find(obj.id());
    if (found < 0) return;
    // The values each failure shows lie anywhere: they are fetched for the failure kAhead places
    // further along the list (the records of the list lie mostly in a row).
    constexpr int kAhead = 8;
    const auto fetch = [&](std::int32_t k) {
        const auto& f = record.failures_[static_cast<std::size_t>(k)];
        if (f.valsBegin < f.valsEnd)
            kb::Fetch(&record.snapshots_[static_cast<std::size_t>(f.valsBegin)]);
    };
    const std::int32_t first = record.failedLists_[static_cast<std::size_t>(found)].first;
    std::int32_t ahead = first;
    for (int step = 0; step < kAhead && ahead >= 0; ++step) {
        fetch(ahead);
        ahead = record.failures_[static_cast<std::size_t>(ahead)].next;
    }
    for (std::int32_t k = first; k >= 0; k = record.failures_[static_cast<std::size_t>(k)].next) {
        if (ahead >= 0) {
            fetch(ahead);
            ahead = record.failures_[static_cast<std::size_t>(ahead)].next;
        }
        const auto& f = record.failures_[static_cast<std::size_t>(k)];
        sink.Line({Kind::Failure, depth, {}, {}, k});
        if (f.valsBegin == f.valsEnd) sink.Line({Kind::NoValues, depth + 1, f.premObj, {}, 0});
        for (std::int32_t v = f.valsBegin; v < f.valsEnd; ++v) {
            const auto& held = record.snapshots_[static_cast<std::size_t>(v)];
            sink.Line({Kind::Value, depth + 1, held.obj, held.value, held.cf});
        }
    }
}

// A sink that composes each line as it comes, into out.
template <class Out> class ComposingSink {
  public:
    ComposingSink(const DerivationRecord& record, Out& out) : record_(record), out_(out) {}
    void Line(const HowLine& line) { ComposeLine(record_, line, out_); }

  private:
    const DerivationRecord& record_;
    Out& out_;
};

} // namespace analysis
