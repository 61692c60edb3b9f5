// What the loads and edits stated, kept so that a new consultation can start from it: the facts
// in the order they were given (read from a facts file or added by hand), the values taken away
// by hand since, and which objects only consultations made.
//
// Starting anew rebuilds the object table from it (Restore): the objects that loads and edits
// made, or that a stated fact or a question is about, stay in their order with their questions
// and admissible values; every value, certainty and settled flag goes; then the stated facts
// and the removals by hand are done again in their order, as the loads and edits did them. So
// the values stand exactly as after the same loads and edits from an empty base, stated facts at
// their stated certainties, whatever consultations derived, reinforced or were answered since.
// An object a consultation made (the objects of premises it registered, the goal, the objects
// its rules concluded about) goes, unless a stated fact or a question is about it; the next
// consultation registers the premises' objects again, as one after the loads would.
//
// Cost: 12 bytes per stated fact and per removal, kept until the facts are cleared; the facts
// reader's observer passes every line on with one call more. Restore takes a pass over the
// object table and one over the stated facts, about what reading the facts again costs without
// the parsing, and the next consultation registers every rule's premises again (a pass over the
// rules). What it does not restore: an object a consultation made that was later given a stated
// fact or a question keeps its place in the table (a fresh base would have it where the edit made
// it), and admissible values a consultation registered for a rule since rewritten or deleted stay.
#pragma once

#include "files/readobserver.h"
#include "kb/name.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

class Stated {
  public:
    // A fact stated (read or added by hand); the value taken away by hand; all the object's
    // values taken away by hand; every fact cleared; the whole base cleared.
    void Fact(kb::Name obj, kb::Name value, std::uint8_t cf);
    void Dropped(kb::Name obj, kb::Name value);
    void ObjCleared(kb::Name obj);
    void FactsCleared();
    void BaseCleared();
    // The objects after the first `before` of the table (kb::ObjCount() then) were made by a
    // consultation, or by listing the needs, which registers the premises as a consultation does.
    void MadeByConsultation(std::int32_t before);

    // Rebuilds the object table from what was stated (see above).
    void Restore();

    // What it keeps, estimated (the undo journal counts it against its limit).
    std::size_t Bytes() const {
        return sizeof(*this) + steps_.size() * sizeof(Step) + made_.size() * sizeof(made_[0]);
    }

    // The observer for a facts file's reading: notes each fact read and passes everything on.
    class FactsReading : public kb::ReadObserver {
      public:
        FactsReading(kb::ReadObserver& next, Stated& stated) : next_(next), stated_(stated) {}
        void BeginFile(const std::string& path, kb::FileKind kind) override;
        void Line(std::int32_t line, std::string_view raw) override;
        void Event(const kb::ReadEvent& e) override;
        void EndFile() override;

      private:
        kb::ReadObserver& next_;
        Stated& stated_;
    };

  private:
    struct Step {
        enum class Kind : std::uint8_t { Fact, Dropped, ObjCleared };
        Kind kind;
        std::uint8_t cf;
        kb::Name obj, value;
    };
    bool Removable(std::int32_t i, const std::vector<bool>& statedNames) const;
    void Redo(const Step& step) const;

    std::vector<Step> steps_;
    std::vector<std::pair<std::int32_t, std::int32_t>> made_; // [from, to] by consultations
};

} // namespace workspace
