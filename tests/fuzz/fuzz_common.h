// Shared pieces of the fuzz targets: a scratch file in memory-backed storage for the readers
// (which take a path), resetting the global tables between runs, snapshots of the tables, and
// the round-trip property of the three file formats with the conditions under which it holds.
//
// The conditions are the formats' own limits: a name or value that the reader splits, trims or
// cuts differently (a "=" in an object name, a "," in a conclusion value, a premise beginning
// with "то", a byte that ends a line or the file...) cannot come back as it went out, and for
// such tables only "no crash, no undefined behaviour" is checked.
#pragma once

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"
#include "tests/kb_helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fuzz {

// Stops the run with a message when a property fails; libFuzzer then saves the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A file path of this process in /dev/shm (or the temporary folder), one per slot.
inline std::string ScratchPath(const char* slot) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/kbfuzz-" + std::to_string(getpid()) + "-" + slot;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
}

inline void ResetAll() {
    kbtest::ResetKnowledgeBase();
}

// The start of each run: empty tables, and no name kept from the runs before (millions of runs
// would otherwise keep every name ever read). Snapshots of one run hold Names, so the names are
// forgotten only here.
inline void BeginRun() {
    ResetAll();
    kb::ForgetNames();
}

// An error raised by a reader must be one of the texts the user may be shown.
inline void CheckReaderError(const kb::KbError& e) {
    const std::string text = e.Text();
    const bool conversion = text.size() >= 2 && text.front() == '\'' &&
                            text.ends_with("' is not a valid integer value");
    if (!conversion) std::fprintf(stderr, "error text: %s\n", text.c_str());
    FUZZ_CHECK(conversion);
}

// ---- Snapshots ----

inline std::vector<kb::Rule> RulesSnapshot() {
    std::vector<kb::Rule> out;
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        out.push_back(kb::Rules(r));
    return out;
}

// The facts a facts file holds: every known object with values, its values in order.
struct FactLine {
    std::string name, value;
    std::int32_t cf;
    bool operator==(const FactLine&) const = default;
};

inline std::vector<FactLine> FactsSnapshot() {
    std::vector<FactLine> out;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        if (!o.Known) continue;
        for (const kb::Val& v : o.Vals)
            out.push_back({o.Name, v.Value.str(), v.Cf});
    }
    return out;
}

struct QuestionLine {
    std::string name, question;
    bool operator==(const QuestionLine&) const = default;
};

inline std::vector<QuestionLine> QuestionsSnapshot() {
    std::vector<QuestionLine> out;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i)
        if (!kb::Objs(i).Question.empty()) out.push_back({kb::Objs(i).Name, kb::Objs(i).Question});
    return out;
}

// ---- What each format carries ----

// No byte that ends a line or the file for the readers (a lone CR is dropped).
inline bool OneLine(std::string_view s) {
    return s.find_first_of("\r\n\x1A") == s.npos;
}

inline bool Carriable(const kb::Rule& rule) {
    using kb::operator""_w;
    const std::string& kAnd = " и"_w;
    if (!OneLine(rule.Name) || rule.Name.find(':') != std::string::npos) return false;
    for (std::size_t j = 0; j < rule.Prems.size(); ++j) {
        const std::string& obj = rule.Prems[j].ObjName.str();
        const std::string& value = rule.Prems[j].Value.str();
        const bool last = j + 1 == rule.Prems.size();
        if (!OneLine(obj) || !OneLine(value)) return false;
        if (obj.find('=') != std::string::npos || obj.starts_with(' ') || obj.starts_with("то"_w))
            return false;
        if (value.find(kAnd) != std::string::npos) return false;
        if (last && value.ends_with(' ')) return false;
    }
    for (std::size_t k = 0; k < rule.Cons.size(); ++k) {
        const std::string& obj = rule.Cons[k].ObjName.str();
        const std::string& value = rule.Cons[k].Value.str();
        const bool last = k + 1 == rule.Cons.size();
        if (!OneLine(obj) || !OneLine(value)) return false;
        if (obj.find('=') != std::string::npos || obj.starts_with(' ')) return false;
        if (value.find(',') != std::string::npos) return false;
        if (!last && value.find('.') != std::string::npos) return false;
    }
    return true;
}

inline bool Carriable(const std::vector<kb::Rule>& rules) {
    for (const kb::Rule& r : rules)
        if (!Carriable(r)) return false;
    return true;
}

inline bool Carriable(const std::vector<FactLine>& facts) {
    for (const FactLine& f : facts)
        if (!OneLine(f.name) || !OneLine(f.value) || f.name.find('=') != std::string::npos ||
            f.value.find(',') != std::string::npos || f.cf < 0 || f.cf > 255)
            return false;
    return true;
}

inline bool Carriable(const std::vector<QuestionLine>& questions) {
    for (const QuestionLine& q : questions)
        if (!OneLine(q.name) || !OneLine(q.question) || q.name.find('=') != std::string::npos)
            return false;
    return true;
}

// ---- Round trips: write the table, read it back into an empty table, compare ----

// A reader may refuse a file that the writer made from a table the format cannot carry.
template <class Read> bool TryReadWith(const Read& read) {
    try {
        read();
        return true;
    } catch (const kb::KbError& e) {
        CheckReaderError(e);
        return false;
    }
}

inline bool TryRead(void (*read)(const std::string&), const std::string& path) {
    return TryReadWith([&] { read(path); });
}

inline void CheckRulesRoundTrip() {
    const auto before = RulesSnapshot();
    const std::string path = ScratchPath("back.rul");
    kb::WriteRules(path);
    kb::ClearRules();
    kb::ClearObjects();
    const bool read = TryRead(kb::ReadRules, path);
    if (Carriable(before)) {
        FUZZ_CHECK(read);
        FUZZ_CHECK(before == RulesSnapshot());
    }
}

inline void CheckFactsRoundTrip() {
    const auto before = FactsSnapshot();
    const std::string path = ScratchPath("back.fct");
    kb::WriteFacts(path);
    kb::ClearObjects();
    const bool read = TryRead(kb::ReadFacts, path);
    if (Carriable(before)) {
        FUZZ_CHECK(read);
        FUZZ_CHECK(before == FactsSnapshot());
    }
}

inline void CheckQuestionsRoundTrip() {
    const auto before = QuestionsSnapshot();
    const std::string path = ScratchPath("back.qst");
    kb::WriteQuestions(path);
    kb::ClearObjects();
    kb::ReadQuestions(path); // raises only I/O errors
    if (Carriable(before)) FUZZ_CHECK(before == QuestionsSnapshot());
}

// ---- The indexes behind the tables answer as a scan of the tables would ----

// For every name that some rule concludes about, FindRuleFor from every start that matters
// (before, at and after each of its rules) gives the first such rule at or after the start.
inline void CheckRuleIndex() {
    std::map<std::string, std::vector<std::int32_t>> expected; // ascending, each rule once
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        for (const kb::Con& c : kb::Rules(r).Cons) {
            auto& list = expected[c.ObjName.str()];
            if (list.empty() || list.back() != r) list.push_back(r);
        }
    const std::int32_t n = kb::RuleCount();
    for (const auto& [name, list] : expected) {
        std::vector<std::int32_t> starts{-1, 0, 1, n, n + 1};
        for (std::int32_t r : list)
            starts.insert(starts.end(), {r - 1, r, r + 1});
        for (std::int32_t start : starts) {
            auto first = std::lower_bound(list.begin(), list.end(), start);
            FUZZ_CHECK(kb::FindRuleFor(kb::Name(name), start) ==
                       (first == list.end() ? -1 : *first));
        }
    }
}

inline void CheckObjectIndex() {
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        FUZZ_CHECK(kb::FindObj(o.Name) == i);
        std::int32_t sum = 0;
        for (std::int32_t k = 1; k <= o.ValCount(); ++k) {
            FUZZ_CHECK(kb::FindVal(o.Name, o.Vals[k - 1].Value.str()) == k);
            sum = kb::Add32(sum, o.Vals[k - 1].Cf);
        }
        const std::int64_t free = sum < 100 ? 100 - static_cast<std::int64_t>(sum) : 0;
        FUZZ_CHECK(kb::FreeCertainty(o.Name) ==
                   static_cast<std::int32_t>(static_cast<std::uint32_t>(free)));
        FUZZ_CHECK(o.Vals.empty() || o.Known);
    }
}

} // namespace fuzz
