/*
 * Tests each line for the form of a rule header, a fact or a question, keeps the first line of
 * each form, and from these judges whether the file is of another kind than it was read as. Lines
 * are compared as Windows-1251 bytes, and the verdict can be asked for at any point.
 */
#include "analysis/kindsigns.h"

#include "kb/text.h"

namespace analysis {

namespace {

using namespace kb::literals;

std::string_view TrimmedEnd(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view TrimmedStart(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

bool IsHeader(std::string_view line) {
    return line.starts_with("правило"_w) && TrimmedEnd(line).ends_with(":если"_w);
}

// A sign alone is no number. The digits are not converted, so their count has no limit.
bool IsNumber(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsFact(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == 0 || eq == std::string_view::npos) return false;
    const std::string& cf = ",кд="_w;
    // Only the first ",кд=" counts: "a=b,кд=5,кд=6" is no fact, as "5,кд=6" is not a number.
    const auto at = line.find(cf, eq + 1);
    return at != std::string_view::npos && IsNumber(line.substr(at + cf.size()));
}

bool IsQuestion(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == 0 || eq == std::string_view::npos) return false;
    const std::string_view text = line.substr(eq + 1);
    return text.find(',') == std::string_view::npos && TrimmedEnd(text).ends_with('?');
}

} // namespace

void KindSigns::First::Take(std::int32_t n, std::string_view raw) {
    line = n;
    // Copied, so the caller may reuse its line buffer.
    text = raw;
}

void KindSigns::Read(std::int32_t line, std::string_view raw) {
    const std::string_view text = TrimmedStart(raw);
    ruleStart_ = ruleStart_ || text.starts_with("правило"_w);
    // Needs no test for an earlier header, since Line stops calling Read after one.
    if (IsHeader(text)) header_.Take(line, raw);
    if (fact_.line == 0 && IsFact(raw)) fact_.Take(line, raw);
    if (question_.line == 0 && IsQuestion(raw)) question_.Take(line, raw);
}

std::optional<KindSigns::Look> KindSigns::Verdict(kb::FileKind read) const {
    using K = kb::FileKind;
    const auto look = [](K kind, const First& first) { return Look{kind, first.line, first.text}; };
    // A fact and a question together cancel out, leaving only the header test to decide.
    const bool facts = fact_.line > 0 && question_.line == 0;
    const bool questions = question_.line > 0 && fact_.line == 0;
    if (read != K::Rules && header_.line > 0) return look(K::Rules, header_);
    if (read == K::Rules && ruleStart_) return std::nullopt;
    if (read != K::Facts && facts) return look(K::Facts, fact_);
    if (read != K::Questions && questions) return look(K::Questions, question_);
    return std::nullopt;
}

} // namespace analysis
