// Small helpers for the texts of the checker's findings (Windows-1251).
#pragma once

#include "kb/name.h"
#include "kb/text.h"

#include <string>
#include <string_view>

namespace analysis {

// A text shown inside quotes: line ends and the end-of-file byte, which would break the line of
// the finding, are shown as "¶".
inline std::string Quoted(std::string_view text) {
    using namespace kb::literals;
    std::string shown;
    shown.reserve(text.size() + 2);
    shown += "«"_w;
    shown += text;
    for (char& c : shown)
        if (c == '\r' || c == '\n' || c == '\x1A') c = '\xB6';
    return shown += "»"_w;
}

// A line end or the end-of-file byte. A plain loop: find_first_of, which looks each byte up in
// the set of three, made the checks of rule and object names on the 1e5 chain 48 million
// instructions instead of 28.
inline bool HasBreak(std::string_view text) {
    for (const char c : text)
        if (c == '\r' || c == '\n' || c == '\x1A') return true;
    return false;
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
inline bool Contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// A fact, premise or conclusion as a file line holds it.
inline std::string Line(kb::Name obj, kb::Name value) {
    return obj.str() + "=" + value.str();
}

} // namespace analysis
