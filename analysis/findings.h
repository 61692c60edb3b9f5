// A finding of the checker: what is wrong or worth knowing about a knowledge base, where it is,
// and what to do about it. Plain data, for any front end to show (the console prints them one
// per line, analysis/report.h; a window may list them).
#pragma once

#include <cstdint>
#include <string>

namespace analysis {

enum class Severity : std::uint8_t {
    Warning, // the base will not do what it seems to say
    Note,    // worth knowing, nothing is wrong
};

struct Finding {
    Severity severity = Severity::Warning;
    std::string file;           // the file's path as given; empty: a finding about the tables only
    std::int32_t line = 0;      // 1-based; 0 with an empty file
    std::int32_t rule = 0;      // the rule it is about (index in the rule table), 0: none
    std::string object;         // the object it is about (Windows-1251), empty: none
    bool aboutQuestion = false; // about the object's question: shown where questions are edited
    std::string text;           // Windows-1251; names the rule or the object itself
};

} // namespace analysis
