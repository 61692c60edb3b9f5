#include "analysis/report.h"

#include "kb/text.h"

#include <algorithm>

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

namespace {

// One line of a tree at depth (0 for a root), into out.
void TreeLine(std::string& out, int depth, std::string_view cp1251) {
    out.clear();
    const int indented = std::min(depth, kIndentedLevels - 1);
    out.append(2 * static_cast<std::size_t>(indented), ' ');
    if (depth > indented) {
        kb::AppendCp1251AsUtf8(out, "[уровень "_w);
        out += kb::IntToStr(depth + 1);
        out += "] ";
    }
    kb::AppendCp1251AsUtf8(out, cp1251);
}

} // namespace

void WriteDerivation(const DerivationRecord& record,
                     const std::function<void(const std::string& line)>& line) {
    if (!record.Consulted()) return;
    std::string buffer;
    WalkHow(record, [&](int depth, std::string_view text) {
        TreeLine(buffer, depth, text);
        line(buffer);
    });
    bool headed = false;
    WalkWhyNot(record, record.Goal(), [&](int depth, std::string_view text) {
        if (!headed) {
            line(kb::Cp1251ToUtf8("не сработали правила об объекте «"_w + record.Goal().str() +
                                  "»:"_w));
            headed = true;
        }
        TreeLine(buffer, depth + 1, text);
        line(buffer);
    });
}

std::vector<std::string> DerivationLines(const DerivationRecord& record) {
    std::vector<std::string> lines;
    WriteDerivation(record, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

} // namespace analysis
