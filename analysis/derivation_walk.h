// The walks over a derivation record that compose its tree's lines: the one place that says what
// each kind of line reads. Not part of the analysis interface: derivation.cpp and report.cpp use
// it, each with its own output, so that the window's tree (Windows-1251 texts) and the console's
// listing (UTF-8 straight into its blocks) are the same lines without either converting the
// other's.
//
// An output Out composes one line at a time from pieces, each of which it turns into its own
// encoding:
//   void Begin(int depth);             a line at depth (0 for a root) begins
//   void Add(kb::BothForms text);      a fixed text
//   void Add(kb::Name name);           the text of a name
//   void AddText(std::string_view s);  a text of the base (Windows-1251), as a rule's name
//   void AddInt(std::int32_t n);       a number in decimal
//   void End();                        the line is complete
// The walks call Out directly (a template, not a function per piece), and hand out lines in
// preorder: each one is a child of the last line one level up.
#pragma once

#include "analysis/derivation.h"
#include "kb/kb.h"
#include "kb/prefetch.h"
#include "kb/text.h"

#include <vector>

namespace analysis {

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

template <class Out> void NoValues(Out& out, int depth, kb::Name obj) {
    out.Begin(depth);
    out.Add(obj);
    out.Add(": значений нет"_both);
    out.End();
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

} // namespace walk

// Walks the trees in preorder on an explicit stack of what is still to describe. A value's
// contributions are taken one at a time: the task of a contribution stands for it and those after
// it, which come once its premises are described.
template <class Out> class HowWalker {
  public:
    HowWalker(const DerivationRecord& record, Out& out)
        : rec_(record), out_(out), described_(record.valueRecs_.size(), false) {}

    void Walk() {
        if (rec_.goalValues_.empty()) walk::NoValues(out_, 0, rec_.goal_);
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

    void ValueTree(const Held& v) {
        todo_.push_back({0, v, -1, -1});
        while (!todo_.empty()) {
            if (todo_.size() > kAhead) FetchTexts(todo_[todo_.size() - 1 - kAhead]);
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

    // Over a large base the records and names a listing reads are scattered, and each one read
    // waits for memory; so they are fetched ahead. The texts of a value a few tasks below the
    // top: the stack holds them already.
    static constexpr std::size_t kAhead = 12;
    void FetchTexts(const Task& t) const {
        if (t.at >= 0) return;
        kb::PrefetchText(t.value.obj);
        kb::PrefetchText(t.value.value);
    }
    // Along a value's contributions, in three stages, each reading what the one before fetched:
    // the record kRecord places ahead of the next to describe, the rule's name and the premises of
    // the one kPremises ahead, the premises' names and where the record keeps their objects'
    // values for the one kNames ahead.
    static constexpr std::int32_t kRecord = 8, kPremises = 4, kNames = 2;
    void FetchRecord(std::int32_t at, std::int32_t end) const {
        if (at < end) kb::FetchRecord(ContributionAt(at));
    }
    void FetchPremises(std::int32_t at, std::int32_t end) const {
        if (at >= end) return;
        const Contribution& c = ContributionAt(at);
        kb::PrefetchRuleName(c.rule);
        if (c.premBegin < c.premEnd) {
            kb::Fetch(&rec_.premises_[static_cast<std::size_t>(c.premBegin)]);
            kb::Fetch(&rec_.premises_[static_cast<std::size_t>(c.premEnd - 1)].cf);
        }
    }
    void FetchNames(std::int32_t at, std::int32_t end) const {
        if (at >= end) return;
        const Contribution& c = ContributionAt(at);
        for (std::int32_t p = c.premBegin; p < c.premEnd; ++p) {
            const kb::Name obj = rec_.premises_[static_cast<std::size_t>(p)].obj;
            kb::PrefetchText(obj);
            rec_.values_.Prefetch(obj.id());
        }
    }
    // When at is next to describe and the ones before it were fetched.
    void FetchAhead(std::int32_t at, std::int32_t end) const {
        FetchRecord(at + kRecord, end);
        FetchPremises(at + kPremises, end);
        FetchNames(at + kNames, end);
    }
    // When at is the first of a value's contributions: each stage up to its distance.
    void FetchFirst(std::int32_t at, std::int32_t end) const {
        for (std::int32_t k = 0; k <= kRecord; ++k)
            FetchRecord(at + k, end);
        for (std::int32_t k = 0; k <= kPremises; ++k)
            FetchPremises(at + k, end);
        for (std::int32_t k = 0; k <= kNames; ++k)
            FetchNames(at + k, end);
    }

    void DescribeValue(int depth, const Held& v) {
        using namespace kb::literals;
        out_.Begin(depth);
        walk::AddValue(out_, v.obj, v.value, v.cf);
        const std::int32_t found = rec_.FindValue(v.obj, v.value);
        if (found < 0) return Ending(" — факт"_both);
        const auto k = static_cast<std::size_t>(found);
        if (described_[k]) return Ending(" — см. выше"_both);
        described_[k] = true;
        const DerivationRecord::Value& rec = rec_.valueRecs_[k];
        const std::int32_t end = rec.begin + rec.count;
        FetchFirst(rec.begin, end);
        const Contribution& first = ContributionAt(rec.begin);
        if (rec.count == 1 && first.rule == 0 && !first.held)
            return Ending(" — ответ пользователя"_both);
        out_.End();
        if (first.held) {
            out_.Begin(depth + 1);
            out_.Add("факт: "_both);
            walk::AddPercent(out_, first.before);
            out_.End();
        }
        todo_.push_back({depth + 1, {}, rec.begin, end});
    }

    void Ending(kb::BothForms text) {
        out_.Add(text);
        out_.End();
    }

    void DescribeContribution(int depth, std::int32_t at, std::int32_t end) {
        using namespace kb::literals;
        const Contribution& c = ContributionAt(at);
        if (at + 1 < end) {
            todo_.push_back({depth, {}, at + 1, end});
            FetchAhead(at + 1, end);
        }
        const std::int32_t given = c.given;
        out_.Begin(depth);
        if (c.rule == 0) {
            out_.Add("ответ пользователя: "_both);
        } else {
            walk::AddRuleName(out_, c.rule);
            out_.Add(": условия "_both);
            walk::AddPercent(out_, c.ruleCf);
            out_.Add(", заключение "_both);
            walk::AddPercent(out_, c.conCf);
            out_.Add(" -> "_both);
        }
        walk::AddPercent(out_, given);
        if (c.held) {
            out_.Add("; "_both);
            walk::AddPercent(out_, c.before);
            out_.Add(" и "_both);
            walk::AddPercent(out_, given);
            out_.Add(" -> "_both);
            walk::AddPercent(out_, c.after);
        }
        out_.End();
        for (std::int32_t p = c.premEnd; p-- > c.premBegin;)
            todo_.push_back({depth + 1, rec_.premises_[static_cast<std::size_t>(p)], -1, -1});
    }

    const DerivationRecord& rec_;
    Out& out_;
    std::vector<bool> described_; // by value record
    std::vector<Task> todo_;
};

// For each value of the last goal, how it was reached (WalkHow's lines). Nothing when no
// consultation was recorded.
template <class Out> void WalkHowTo(const DerivationRecord& record, Out& out) {
    if (!record.consulted_) return;
    HowWalker<Out>(record, out).Walk();
}

// Each rule about obj that was tried and did not fire (WalkWhyNot's lines).
template <class Out> void WalkWhyNotTo(const DerivationRecord& record, kb::Name obj, Out& out) {
    using namespace kb::literals;
    const std::int32_t found = record.failed_.Find(obj.id());
    if (found < 0) return;
    // The rule name and the values each failure shows lie anywhere: they are fetched for the
    // failure kAhead places further along the list (the records of the list lie mostly in a row).
    constexpr int kAhead = 8;
    const auto fetch = [&](std::int32_t k) {
        const auto& f = record.failures_[static_cast<std::size_t>(k)];
        kb::PrefetchRuleName(f.rule);
        kb::PrefetchText(f.premObj);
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
        out.Begin(0);
        walk::AddRuleName(out, f.rule);
        out.Add(": не выполнено условие "_both);
        out.AddInt(f.premise);
        out.Add(": "_both);
        out.Add(f.premObj);
        out.Add("="_both);
        out.Add(f.premValue);
        out.End();
        if (f.valsBegin == f.valsEnd) walk::NoValues(out, 1, f.premObj);
        for (std::int32_t v = f.valsBegin; v < f.valsEnd; ++v) {
            const auto& held = record.snapshots_[static_cast<std::size_t>(v)];
            out.Begin(1);
            walk::AddValue(out, held.obj, held.value, held.cf);
            out.End();
        }
    }
}

} // namespace analysis
