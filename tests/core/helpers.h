// Shared fixture of the core tests: an empty knowledge base before every test, a scratch
// folder, and byte-level file helpers; with the helpers of every test (tests/kb_helpers.h), such
// as W("…"), which turns readable UTF-8 test text into the Windows-1251 bytes the core works with.
#pragma once

#include "tests/kb_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace kb {
// How a failing check shows a name and a rule.
inline void PrintTo(Name name, std::ostream* os) {
    *os << '"' << name.str() << '"';
}
inline void PrintTo(const Rule& r, std::ostream* os) {
    *os << r.Name << ":";
    for (const Prem& p : r.Prems)
        *os << " " << p.ObjName.str() << "=" << p.Value.str();
    *os << " ->";
    for (const Con& c : r.Cons)
        *os << " " << c.ObjName.str() << "=" << c.Value.str() << "/" << c.Cf;
}
} // namespace kb

namespace kbtest {

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Spit(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The texts of a list of names (an object's admissible values), for comparing with literals.
template <class Names> std::vector<std::string> Texts(const Names& names) {
    std::vector<std::string> texts;
    for (kb::Name n : names)
        texts.push_back(n.str());
    return texts;
}

// Lines joined with CR LF, each one ended.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

class KbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetKnowledgeBase();
        char tmpl[] = "/tmp/kbtest-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
        ResetKnowledgeBase();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Appends a rule "if prems then cons" built from readable UTF-8 texts.
    static void AddRule(std::string_view name,
                        const std::vector<std::pair<std::string, std::string>>& prems,
                        const std::vector<C>& cons) {
        kb::AppendRule(MakeRule(name, prems, cons));
    }

    std::filesystem::path dir;
};

} // namespace kbtest
