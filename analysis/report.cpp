#include "analysis/report.h"

#include "kb/text.h"

#include <utility>

namespace analysis {

using namespace kb::literals;

std::string FindingLine(const Finding& f) {
    std::string line;
    if (!f.file.empty()) line = f.file + ":" + kb::IntToStr(f.line) + ": ";
    line +=
        kb::Cp1251ToUtf8(f.severity == Severity::Warning ? "предупреждение: "_w : "замечание: "_w);
    return line + kb::Cp1251ToUtf8(f.text);
}

std::string WarningLine(std::string_view text) {
    return kb::Cp1251ToUtf8("предупреждение: "_w + std::string(text));
}

std::string WarningLine(const Finding& f) {
    std::string place;
    if (!f.file.empty()) place = f.file + ":" + kb::IntToStr(f.line) + ": ";
    return kb::Cp1251ToUtf8("предупреждение: "_w) + place + kb::Cp1251ToUtf8(f.text);
}

std::vector<std::string> NeedsLines(const std::vector<Need>& needs) {
    std::vector<std::string> lines;
    for (const Need& n : needs) {
        lines.push_back(
            kb::Cp1251ToUtf8(n.object +
                             (n.onlyIfRulesFail ? " — спросят, если не сработают его правила: "_w
                                                : " — спросят: "_w) +
                             n.prompt));
        for (const std::string& v : n.offered)
            lines.push_back("  " + kb::Cp1251ToUtf8(v));
    }
    return lines;
}

std::vector<std::string> TreeLines(const std::vector<HowNode>& roots, int depth) {
    std::vector<std::string> lines;
    // Nodes still to print, last first, with their depth: a deep tree needs no deep call stack.
    std::vector<std::pair<const HowNode*, int>> todo;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        todo.emplace_back(&*it, depth);
    while (!todo.empty()) {
        const auto [node, level] = todo.back();
        todo.pop_back();
        lines.push_back(std::string(2 * static_cast<std::size_t>(level), ' ') +
                        kb::Cp1251ToUtf8(node->text));
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            todo.emplace_back(&*it, level + 1);
    }
    return lines;
}

std::vector<std::string> DerivationLines(const DerivationRecord& record) {
    if (!record.Consulted()) return {};
    std::vector<std::string> lines = TreeLines(BuildHow(record));
    const std::vector<HowNode> whyNot = BuildWhyNot(record, record.Goal());
    if (whyNot.empty()) return lines;
    lines.push_back(
        kb::Cp1251ToUtf8("не сработали правила об объекте «"_w + record.Goal().str() + "»:"_w));
    for (std::string& line : TreeLines(whyNot, 1))
        lines.push_back(std::move(line));
    return lines;
}

} // namespace analysis
