// Whether a name as typed is, most likely, a misspelling of another: the two differ only by
// blanks and case (Windows-1251 letters: A-Z, А-Я, Ё), or by one character inserted, removed or
// replaced. The checker offers such a value for a premise that never holds, the console such an
// object name for a goal the base does not know. It measures no larger distance.
#pragma once

#include <string>
#include <string_view>

namespace analysis {

namespace nearest_detail {

inline char Lower(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 0x20);
    return b == 0xA8 ? '\xB8' : c;
}

inline std::string Folded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(Lower(c));
    return out;
}

// a and b differ by one character inserted, removed or replaced.
inline bool OneEditApart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (a.size() == b.size()) return a.substr(i + 1) == b.substr(i + 1);
    return a.substr(i) == b.substr(i + 1);
}

} // namespace nearest_detail

// What a wanted text is compared with: folded once, each candidate in turn.
class NearText {
  public:
    explicit NearText(std::string_view wanted)
        : wanted_(wanted), folded_(nearest_detail::Folded(wanted)) {}
    bool Near(std::string_view candidate) const {
        return nearest_detail::Folded(candidate) == folded_ ||
               nearest_detail::OneEditApart(wanted_, candidate);
    }

  private:
    std::string wanted_, folded_;
};

} // namespace analysis
