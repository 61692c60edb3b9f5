// What an operation of the workspace changed, as its listeners are told: a small set of the
// parts of a knowledge base a view may show (the rules, the objects, their values, their
// questions, the record of the last consultation), and whether the whole base was emptied.
//
// It says what changed, not why nor how much: a view refreshes the lists that show the parts
// named. Nothing here reads or changes a table.
#pragma once

#include <cstdint>

namespace workspace {

enum class Change : std::uint8_t {
    Rules = 1,     // rules were added, replaced or deleted
    Objects = 2,   // objects may have been created (for facts, questions, answers; the objects
                   // of rules' premises are registered with the rules and come with Rules)
    Values = 4,    // values (facts) were added or taken away
    Questions = 8, // questions were set
    Record = 16,   // the derivation record became current, or no longer is
    Emptied = 32,  // the whole base was cleared: every table is empty
};

class Changes {
  public:
    constexpr Changes() = default;
    constexpr Changes(Change c) : bits_(static_cast<std::uint8_t>(c)) {}

    constexpr bool Has(Change c) const { return (bits_ & static_cast<std::uint8_t>(c)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    // Whether a table changed (rules, objects, values or questions), not only the record.
    constexpr bool TablesChanged() const {
        return (bits_ & ~static_cast<std::uint8_t>(Change::Record)) != 0;
    }
    constexpr Changes Without(Change c) const {
        Changes rest;
        rest.bits_ = static_cast<std::uint8_t>(bits_ & ~static_cast<std::uint8_t>(c));
        return rest;
    }
    constexpr Changes& operator|=(Changes other) {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr Changes operator|(Changes a, Changes b) { return a |= b; }
    friend constexpr bool operator==(Changes a, Changes b) = default;

  private:
    std::uint8_t bits_ = 0;
};

constexpr Changes operator|(Change a, Change b) {
    return Changes(a) | Changes(b);
}

// Told after every operation that changed something, with what it changed.
class Listener {
  public:
    virtual ~Listener() = default;
    virtual void Changed(Changes what) = 0;
};

} // namespace workspace
