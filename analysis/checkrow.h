// A row of the checker's table: one kind of finding, with its name (the one its golden case in
// tests/checks carries), its severity, and the function that looks for it. The checker
// (analysis/check.cpp) walks the rows of each scope in table order over that scope's subjects:
// what the readers noted while reading (in the order read), every rule (in rule order), the base
// as a whole, every name the rules use (in the order first used), every object of the table (in
// index order). A row sets exactly one of the functions; its findings then carry its severity.
//
// Adding a check is a row, its function beside its texts, and its golden case.
#pragma once

#include "analysis/findings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace analysis {

class Checker;
struct ReadNote;
enum class NoteKind : std::uint8_t;
struct RuleSubject;
struct NameSubject;
struct ObjectSubject;

struct CheckRow {
    std::string_view name;
    Severity severity;
    bool question = false; // its findings are about an object's question (or its lack)
    // A note of the readers (analysis/readchecks.h) of kind `kind`: the text of its finding.
    NoteKind kind{};
    std::string (*note)(const ReadNote& n) = nullptr;
    // A check of the tables, over one scope's subjects.
    void (*rule)(Checker& c, const RuleSubject& s) = nullptr;
    void (*base)(Checker& c) = nullptr;
    void (*used)(Checker& c, const NameSubject& s) = nullptr; // a name the rules use
    void (*object)(Checker& c, const ObjectSubject& s) = nullptr;
};

} // namespace analysis
