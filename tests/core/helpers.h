// Shared fixture of the core tests: an empty knowledge base before every test, a scratch
// folder, and byte-level file helpers. W("…") turns readable UTF-8 test text into the
// Windows-1251 bytes the core works with.
#pragma once

#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kbtest {

inline std::string W(std::string_view utf8) {
    return kb::Utf8ToCp1251(utf8);
}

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
    return {names.begin(), names.end()};
}

// Lines joined with CR LF, each one ended.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

inline void ResetKnowledgeBase() {
    kb::ClearRules();
    kb::ClearObjects();
    kb::ExplanationLog().clear();
    kb::SetAskValue({});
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
    static void AddRule(const std::string& name,
                        std::vector<std::pair<std::string, std::string>> prems,
                        std::vector<std::tuple<std::string, std::string, int>> cons) {
        kb::Rule r;
        r.Name = W(name);
        for (auto& [o, v] : prems)
            r.Prems.push_back({W(o), W(v)});
        for (auto& [o, v, cf] : cons)
            r.Cons.push_back({W(o), W(v), cf});
        kb::AppendRule(std::move(r));
    }

    std::filesystem::path dir;
};

} // namespace kbtest
