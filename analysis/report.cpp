#include "analysis/report.h"

#include "kb/text.h"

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

} // namespace analysis
