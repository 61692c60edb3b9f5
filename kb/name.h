// Name: a text of the knowledge base (an object's name, a value) stored once for the whole run and
// referred to by number. Rules hold their object names and values as Names, so that a million
// rules over a few thousand objects keep each text once, and finding an object or the rules that
// conclude about it is an array access instead of a search by text.
//
// A Name is made from its text, explicitly, since making one stores the text for the rest of the
// run: whoever only looks a text up (a name the user typed) uses Find, which stores nothing.
// Equal texts give equal Names. The empty text is Name(), number 0.
// Texts are kept for the whole run (a desktop session that loads base after base keeps the names
// of all of them, a few tens of bytes each). ForgetNames() drops them all; it is for a caller
// that empties both tables and holds no Name anywhere, such as a test harness that runs millions
// of sessions one after another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

class Name {
  public:
    Name() = default;
    explicit Name(std::string_view text);

    const std::string& str() const;
    std::uint32_t id() const { return id_; }
    bool empty() const { return id_ == 0; }
    friend bool operator==(Name a, Name b) { return a.id_ == b.id_; }
    // Compares the texts, storing nothing.
    friend bool operator==(Name a, std::string_view text) { return a.str() == text; }

    // Sets found to the Name with this text and returns true when some Name has it; makes none.
    static bool Find(std::string_view text, Name& found);
    // Starts bringing the table's entry for text into the processor's cache, for a caller that
    // knows which texts it will name next; changes nothing.
    static void Prefetch(std::string_view text);
    // How many distinct texts are known (ids are 0..Count() - 1).
    static std::uint32_t Count();
    // The Name numbered id, for a caller that holds a number id() gave (as a key of its own
    // index) and turns it back without looking the text up.
    static Name FromId(std::uint32_t id) {
        Name n;
        n.id_ = id;
        return n;
    }

  private:
    std::uint32_t id_ = 0;
};

void ForgetNames();

} // namespace kb
