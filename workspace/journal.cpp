/*
 * Estimates what a step's records take, exchanges them with the live tables, and keeps the steps
 * in two deques under a byte limit. To undo, the caller passes NextUndo to Exchange and only then
 * calls Undone, which recounts the step and moves it across; redo mirrors this. bytes_ is the sum
 * of the bytes fields of the steps in both deques, so whatever adds or removes a step must adjust
 * it too.
 */
#include "workspace/journal.h"

namespace workspace {

namespace {

std::size_t HeapOf(const std::string& s) {
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}

// Past the inlined count all the items are counted, not just the excess: 3 items with 2 inlined
// cost 3 * sizeof(items[0]).
template <class V> std::size_t HeapOf(const V& items, std::size_t inlined) {
    return items.size() > inlined ? items.size() * sizeof(items[0]) : 0;
}

} // namespace

std::size_t BytesOf(const kb::Obj& o) {
    return sizeof(kb::Obj) + HeapOf(o.Name) + HeapOf(o.Question) + HeapOf(o.Vals, 2) +
           HeapOf(o.Legs, 4);
}

std::size_t BytesOf(const kb::Rule& r) {
    return sizeof(kb::Rule) + HeapOf(r.Name) + HeapOf(r.Prems, 4) + HeapOf(r.Cons, 2);
}

// The source map keeps a few numbers per rule, per fact read and per question, and its
// findings; it tells none of its sizes, so they are taken from the tables it describes.
std::size_t BytesOf(const analysis::SourceMap& sources) {
    std::size_t bytes =
        sizeof(analysis::SourceMap) + 12 * static_cast<std::size_t>(kb::RuleCount());
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i)
        bytes += 24 * static_cast<std::size_t>(kb::Objs(i).ValCount()) + 8;
    for (const analysis::Finding& f : sources.ReadFindings())
        bytes += sizeof(f) + f.text.size() + f.file.size();
    for (const std::string& file : sources.Files())
        bytes += sizeof(file) + file.size();
    return bytes;
}

std::size_t Step::Bytes() const {
    std::size_t bytes = sizeof(Step) + what.size();
    for (std::size_t k = 0; k < rules.size(); ++k)
        bytes += BytesOf(rules[k]);
    for (std::size_t k = 0; k < tail.size(); ++k)
        bytes += BytesOf(tail[k]);
    for (const auto& image : images)
        bytes += BytesOf(image.second) + sizeof(image.first);
    // The stored figure is used because BytesOf would measure the tables as they are now, not
    // those this map describes.
    if (sources) bytes += sourcesBytes;
    if (stated) bytes += stated->Bytes();
    if (names)
        for (const std::string& name : *names)
            bytes += sizeof(name) + name.size();
    return bytes;
}

void Exchange(Step& step, analysis::SourceMap& sources, Stated& stated,
              std::array<std::string, 3>& names) {
    // The map now in use is estimated beside the tables it describes, before they change.
    const std::size_t live = step.sources ? BytesOf(sources) : 0;
    // The count returned replaces ruleCount, so that the next call with the same step exchanges
    // the other way.
    if (step.rulesTouched)
        step.ruleCount = kb::ExchangeRules(step.ruleAt, step.ruleCount, step.rules);
    if (step.objectsTouched) {
        for (auto& [i, image] : step.images)
            kb::ExchangeObj(i, image);
        kb::ExchangeObjTail(step.objFrom, step.tail);
    }
    if (step.sources) {
        std::swap(*step.sources, sources);
        step.sourcesBytes = live;
    }
    if (step.stated) std::swap(*step.stated, stated);
    if (step.names) std::swap(*step.names, names);
}

// ---- The journal ----

void Journal::SetLimit(std::size_t bytes) {
    limit_ = bytes;
    if (limit_ == 0) Clear();
    while (bytes_ > limit_ && !undo_.empty())
        DropOldest();
    if (bytes_ > limit_) Forget(redo_);
}

void Journal::Record(Step step) {
    Forget(redo_);
    step.id = next_++;
    step.bytes = step.Bytes();
    // A step too big to keep still uses up its number: it becomes the base state, so EditedSince
    // finds no earlier state and gives nullopt.
    if (step.bytes > limit_) {
        Forget(undo_);
        base_ = step.id;
        return;
    }
    // This ends before undo_ runs out: the redo list is already empty and the step fits alone.
    while (bytes_ + step.bytes > limit_)
        DropOldest();
    bytes_ += step.bytes;
    undo_.push_back(std::move(step));
}

void Journal::Clear() {
    Forget(undo_);
    Forget(redo_);
    // A fresh number keeps a state remembered from before the clearing from matching the present
    // one.
    base_ = next_++;
}

void Journal::Forget(std::deque<Step>& steps) {
    for (const Step& step : steps)
        bytes_ -= step.bytes;
    steps.clear();
}

void Journal::DropOldest() {
    bytes_ -= undo_.front().bytes;
    // The dropped step can no longer be taken back, so the state it led to becomes the lowest one
    // known.
    base_ = undo_.front().id;
    undo_.pop_front();
}

// A step's records changed sides in the exchange: what it holds is counted again.
void Journal::MoveLast(std::deque<Step>& from, std::deque<Step>& to) {
    Step& step = from.back();
    bytes_ -= step.bytes;
    step.bytes = step.Bytes();
    bytes_ += step.bytes;
    to.push_back(std::move(step));
    from.pop_back();
}

void Journal::Undone() {
    MoveLast(undo_, redo_);
}

void Journal::Redone() {
    MoveLast(redo_, undo_);
}

std::optional<bool> Journal::EditedSince(std::uint64_t state, std::uint8_t kinds) const {
    if (state == State()) return false;
    std::uint8_t edited = 0;
    for (std::size_t k = undo_.size(); k-- > 0;) { // back from the present
        edited |= undo_[k].edited;
        // The state below step k is the id of the step before it. With base_ 2 and undone-to steps
        // 3 and 5, asking for state 3 looks at the edits of step 5 only.
        if ((k > 0 ? undo_[k - 1].id : base_) == state) return (edited & kinds) != 0;
    }
    edited = 0;
    for (std::size_t k = redo_.size(); k-- > 0;) { // forward from the present
        edited |= redo_[k].edited;
        // Here the state is the one reached by making step k again, so that step's own edits
        // count.
        if (redo_[k].id == state) return (edited & kinds) != 0;
    }
    return std::nullopt;
}

} // namespace workspace
