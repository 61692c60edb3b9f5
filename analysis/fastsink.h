// FastSink: the sink of a derivation's walk (analysis/derivation_walk.h) for the console's long
// listing. It does what the plain ComposingSink does, composing each line with ComposeLine into an
// output of the caller's, but with the two tricks that make a listing of millions of lines quick:
// - the lines go through a LinePipe (analysis/linepipe.h): gathered in batches, composed into
//   text on other threads and written in order, while the walk goes on; a listing shorter than a
//   batch is composed and written on the caller's thread at Finish and starts no thread;
// - what the walk and the composers are about to read is fetched ahead of them (Lookahead below).
// The lines and their text are the same as the plain sink's, byte for byte. In the plain build
// (kb/plain.h) nothing is fetched ahead (ListingLookahead says so) and the pipe composes and
// writes each batch on the caller's thread (LinePipe says so).
//
// Lines is the output: made on a batch's text (Lines(std::string& text)), an Out of ComposeLine,
// and std::size_t Used() const, the end of what it composed.
#pragma once

#include "analysis/derivation.h"
#include "analysis/derivation_walk.h"
#include "analysis/linepipe.h"
#include "kb/plain.h"
#include "kb/prefetch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace analysis {

// Fetches ahead of the walk and of the composers what they will read. Over a large base the
// records a walk reads are scattered, and each one read waits for memory (a dependent read over
// 256 MB costs 330-580 ns on the machines measured, the same reads overlapped 26-37 ns); so each
// is asked for some steps before it is read. Leaving any of it out changes no line, only the time:
// without all of it (the pipe's threads kept) the 1e6 fan's --how took 1.14 times as long (user
// time 1.26), the dag's 1.06 times the user time, the chain's the same (one contribution a value,
// nothing to fetch along), medians of 9 pairs.
class Lookahead {
  public:
    explicit Lookahead(const DerivationRecord& record) : rec_(record) {}

    // Before each step of the how-walk, todo being what is still to describe (the next last).
    void Walking(std::span<const HowTask> todo) {
        if (todo.size() > kValueTasks) {
            const HowTask& t = todo[todo.size() - 1 - kValueTasks];
            if (t.contributions.empty()) rec_.PrefetchValue(t.value.obj);
        }
        if (!todo.back().contributions.empty()) Along(todo.back().contributions);
    }

    // Before the lines of failure k of an object's list: the values each failure shows lie
    // anywhere, so they are fetched for the failure kFailures further along the list (the
    // records of the list itself lie mostly in a row).
    void Failing(std::int32_t k) {
        if (k != expected_) {
            ahead_ = k;
            for (int step = 0; step < kFailures && ahead_ >= 0; ++step)
                ahead_ = FetchHeld(ahead_);
        }
        if (ahead_ >= 0) ahead_ = FetchHeld(ahead_);
        expected_ = rec_.FailureAt(k).next;
    }

    // Before a composer composes line, the batch ending at last: the record a line shows is
    // fetched kRecordLines lines ahead, the texts it names (which that record tells) kTextLines
    // ahead. Reads only the record and the tables, none of the walk's state above, which lies
    // on other cache lines than what the composers read (see FastSink).
    static void Composing(const DerivationRecord& record, const HowLine* line,
                          const HowLine* last) {
        if (last - line > kRecordLines) FetchLineRecord(record, line[kRecordLines]);
        if (last - line > kTextLines) FetchLineTexts(record, line[kTextLines]);
    }

  private:
    // Where the record keeps the values of a value's object, for a value kValueTasks tasks below
    // the top of the walk's stack: the stack holds them already.
    static constexpr std::size_t kValueTasks = 12;

    // Along a value's contributions, in three stages, each reading what the one before fetched:
    // the record kRecord places ahead of the next to describe, its premises kPremises ahead, where
    // the record keeps their objects' values kValues ahead. Each stage remembers how far it has
    // fetched; a slice goes on with the one before when it ends where that one ended (the rest of
    // one value's contributions), else the stages start again at its first. The walk over the
    // 1e6 fan's record alone: 0.094 s without, 0.051 s at 8, 4 and 2 ahead, 0.023 s at 24, 12, 4.
    // The third stage alone (then one step ahead), counted by perf samples on the 1e6 fan's --how:
    // the look-up of a premise's value from 4.4-5.2 % of the run to 0.8 %, the composition waiting
    // behind it from 5.4-5.6 % to 2.8 %.
    static constexpr std::ptrdiff_t kRecord = 24, kPremises = 12, kValues = 4;
    void Along(std::span<const std::int32_t> slice) {
        const std::int32_t* at = slice.data();
        const std::int32_t* end = at + slice.size();
        if (end != end_) {
            end_ = end;
            records_ = premises_ = values_ = at;
        }
        for (; records_ < end && records_ <= at + kRecord; ++records_)
            kb::FetchRecord(rec_.ContributionAt(*records_));
        for (; premises_ < end && premises_ <= at + kPremises; ++premises_)
            FetchPremises(*premises_);
        for (; values_ < end && values_ <= at + kValues; ++values_)
            FetchValues(*values_);
    }
    void FetchPremises(std::int32_t n) const {
        const auto premises = rec_.Premises(rec_.ContributionAt(n));
        if (premises.empty()) return;
        kb::Fetch(&premises[0]);
        kb::Fetch(&premises[premises.size() - 1].cf);
    }
    void FetchValues(std::int32_t n) const {
        const auto premises = rec_.Premises(rec_.ContributionAt(n));
        for (std::size_t p = 0; p < premises.size(); ++p)
            rec_.PrefetchValue(premises[p].obj);
    }

    static constexpr int kFailures = 8;
    // Fetches the first value failure k shows; returns the next failure of the list.
    std::int32_t FetchHeld(std::int32_t k) const {
        const DerivationRecord::Failure& f = rec_.FailureAt(k);
        const auto held = rec_.HeldAt(f);
        if (!held.empty()) kb::Fetch(&held[0]);
        return f.next;
    }

    // The composers' distances: the record first, then, once it has come, the texts it names.
    static constexpr std::ptrdiff_t kRecordLines = 16, kTextLines = 8;
    static void FetchLineRecord(const DerivationRecord& record, const HowLine& line) {
        if (line.kind == HowLine::Kind::Contribution)
            kb::FetchRecord(record.ContributionAt(line.n));
        else if (line.kind == HowLine::Kind::Failure)
            kb::FetchRecord(record.FailureAt(line.n));
    }
    static void FetchLineTexts(const DerivationRecord& record, const HowLine& line) {
        using Kind = HowLine::Kind;
        switch (line.kind) {
        case Kind::Contribution:
            kb::PrefetchRuleName(record.ContributionAt(line.n).rule);
            break;
        case Kind::Failure: {
            const DerivationRecord::Failure& f = record.FailureAt(line.n);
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

    const DerivationRecord& rec_;
    const std::int32_t* end_ = nullptr; // of the slice the stages are fetching along
    const std::int32_t *records_ = nullptr, *premises_ = nullptr, *values_ = nullptr;
    std::int32_t ahead_ = -1, expected_ = -1; // along a list of failures
};

// The same calls, fetching nothing: the plain build's.
class NoLookahead {
  public:
    explicit NoLookahead(const DerivationRecord&) {}
    void Walking(std::span<const HowTask>) {}
    void Failing(std::int32_t) {}
    static void Composing(const DerivationRecord&, const HowLine*, const HowLine*) {}
};

// The listing fetches ahead except in the plain build: the one place that chooses.
using ListingLookahead = std::conditional_t<kb::kPlain, NoLookahead, Lookahead>;

template <class Lines> class FastSink {
  public:
    // write gets the text in pieces of whole lines, in order, on one thread at a time (not
    // necessarily the caller's); the record and the tables must not change until Finish returns.
    FastSink(const DerivationRecord& record, std::function<void(std::string_view text)> write)
        : ahead_(record),
          pipe_([&record](const HowLine* first, const HowLine* last,
                          std::string& text) { return Compose(record, first, last, text); },
                std::move(write)) {}

    void Line(const HowLine& line) { pipe_.Add(line); }
    void Ahead(std::span<const HowTask> todo) { ahead_.Walking(todo); }
    void AheadOfFailure(std::int32_t k) { ahead_.Failing(k); }

    // Waits until the last line is written; passes on what compose or write threw.
    void Finish() { pipe_.Finish(); }

  private:
    // On a composer's thread.
    static std::size_t Compose(const DerivationRecord& record, const HowLine* first,
                               const HowLine* last, std::string& text) {
        Lines out(text);
        for (const HowLine* line = first; line != last; ++line) {
            ListingLookahead::Composing(record, line, last);
            ComposeLine(record, *line, out);
        }
        return out.Used();
    }

    ListingLookahead ahead_; // written by the walk at every step
    // What the composers read (the pipe's compose), on a cache line apart from the look-ahead's
    // state: sharing one, each step of the walk waited for the line to come back from a
    // composer's core (the 1e6 chain's --how 11 % slower). The last member: the pipe's threads
    // stop before the look-ahead goes.
    alignas(64) LinePipe<HowLine> pipe_;
};

} // namespace analysis
