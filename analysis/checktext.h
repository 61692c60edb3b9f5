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

inline bool HasBreak(std::string_view text) {
    return text.find_first_of("\r\n\x1A") != std::string_view::npos;
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A fact, premise or conclusion as a file line holds it.
inline std::string Line(kb::Name obj, kb::Name value) {
    return obj.str() + "=" + value.str();
}

} // namespace analysis
