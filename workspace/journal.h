// The journal of changes: what serves undo and redo of the workspace's editing operations.
//
// Each editing operation (a load, clearing the base or the facts, adding or deleting a fact or
// the facts of an object, setting a question, adding, replacing or deleting a rule) records one
// Step: the records the change replaced, moved or copied out of the tables, with the source map
// and the file names as they were where the change touched them, and the words the menu shows
// ("удаление правила «2»"). Taking a step back exchanges what it holds with what the tables
// hold now (kb/kb.h, "Putting changes back"); the step then holds what the change made, and the
// same exchange makes it again. So undo and redo are one operation, a step is never copied,
// and the tables come back byte for byte: rules, objects, values, questions and admissible
// values in their order, with the places of what was read and the remembered file names.
//
// What a step holds, by kind of change:
//   - rules added (by hand or by a load): how many; the rules themselves once taken back;
//   - a rule replaced or deleted: the rule as it was;
//   - objects created: the count before; the objects themselves once taken back;
//   - objects changed (facts, questions, admissible values): their images before the change;
//   - the source map, whole, where the change touched it (not for a rule added or a question
//     set); the file names, where a load or clearing the base changed them.
// A load of a big base into an empty one holds no copy of it: taking it back moves the rules
// and objects out of the tables into the step.
//
// Memory is bounded: the steps together hold at most Limit() bytes (an estimate of what their
// records take; 256 MiB unless set). Recording a step drops the oldest steps until the sum fits;
// a step that alone exceeds the limit is not kept, and the journal is emptied, since the steps
// before it can be taken back only through it. The steps taken back (the redo list) are
// forgotten when a new change is recorded. Undo and redo move records between the tables and a
// step, so the two together hold what they held before.
//
// Consultations are not recorded and cost nothing more: the values they derive, the answers the
// user gives and the searched marks (Obj::Known) live in the tables only. What an undo or redo
// does to them is the workspace's (workspace/workspace.h).
//
// Each step has a number; the journal answers whether a kind of table (rules, facts, questions)
// was edited between a state and the present one, for the question asked on closing.
#pragma once

#include "analysis/sources.h"
#include "kb/chunked.h"
#include "kb/kb.h"
#include "workspace/changes.h"
#include "workspace/stated.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

struct Step {
    std::string what;        // the menu's words (Windows-1251)
    Changes told;            // what the change told the listeners
    std::uint8_t edited = 0; // the kinds (bit 1 << kb::FileKind) an edit changed; 0 for a load
    std::uint64_t id = 0;    // given by the journal
    std::size_t bytes = 0;   // Bytes() when it was last counted

    // Rules [ruleAt, ruleAt + ruleCount) of the table and the rules held change places.
    bool rulesTouched = false;
    std::int32_t ruleAt = 0, ruleCount = 0;
    kb::Chunked<kb::Rule> rules;
    // The objects after the first objFrom and the objects held change places; each image and
    // the object of its index (at most objFrom) change contents.
    bool objectsTouched = false;
    std::int32_t objFrom = 0;
    kb::Chunked<kb::Obj> tail;
    std::vector<std::pair<std::int32_t, kb::Obj>> images;
    // Held whole where the change touched them.
    std::optional<analysis::SourceMap> sources;
    std::size_t sourcesBytes = 0; // BytesOf(*sources), taken beside the tables it describes
    std::optional<Stated> stated; // what was stated, held with the source map
    std::optional<std::array<std::string, 3>> names;

    // What the records held take, estimated from their sizes.
    std::size_t Bytes() const;
};

// Exchanges what step holds with the tables, the source map, what was stated and the file
// names: takes the change back, or makes it again.
void Exchange(Step& step, analysis::SourceMap& sources, Stated& stated,
              std::array<std::string, 3>& names);

// Estimates of what records take, counted against the limit; a source map's from the tables as
// they are (it tells none of its sizes), so only the map of the tables now is estimated here.
std::size_t BytesOf(const kb::Obj& o);
std::size_t BytesOf(const kb::Rule& r);
std::size_t BytesOf(const analysis::SourceMap& sources);

class Journal {
  public:
    static constexpr std::size_t kDefaultLimit = std::size_t{256} << 20;

    // A limit of 0 keeps no step at all.
    explicit Journal(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    std::size_t Limit() const { return limit_; }
    void SetLimit(std::size_t bytes);
    std::size_t Bytes() const { return bytes_; }

    // The steps undone are forgotten, step is numbered and kept as the last change (or, past the
    // limit alone, the journal is emptied).
    void Record(Step step);
    // Forgets every step; the present state is one of its own.
    void Clear();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    const std::string& UndoWhat() const { return undo_.back().what; } // CanUndo() only
    const std::string& RedoWhat() const { return redo_.back().what; } // CanRedo() only
    // The step to take back or to make again; Undone and Redone move it to the other list once
    // it is exchanged.
    Step& NextUndo() { return undo_.back(); }
    Step& NextRedo() { return redo_.back(); }
    void Undone();
    void Redone();

    // The present state: the number of the step last made (or the state the journal began or was
    // emptied in).
    std::uint64_t State() const { return undo_.empty() ? base_ : undo_.back().id; }
    // Whether a step that edits `kinds` (bits as Step::edited) lies between state and the present
    // one; nullopt when state is no longer in the journal.
    std::optional<bool> EditedSince(std::uint64_t state, std::uint8_t kinds) const;

  private:
    void DropOldest();
    void MoveLast(std::deque<Step>& from, std::deque<Step>& to);
    void Forget(std::deque<Step>& steps);

    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::uint64_t next_ = 1;
    std::uint64_t base_ = 0; // the state below the oldest step kept
    std::deque<Step> undo_;  // back: the last change made
    std::deque<Step> redo_;  // back: the next change to make again
};

} // namespace workspace
