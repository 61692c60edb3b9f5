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

// One line of a tree at depth (0 for a root), with its LF, appended to out.
void AppendTreeLine(std::string& out, int depth, std::string_view cp1251) {
    const int indented = std::min(depth, kIndentedLevels - 1);
    out.append(2 * static_cast<std::size_t>(indented), ' ');
    if (depth > indented) {
        static const std::string level = kb::Cp1251ToUtf8("[уровень "_w);
        out += level;
        kb::AppendInt(out, depth + 1);
        out += "] ";
    }
    kb::AppendCp1251AsUtf8(out, cp1251);
    out += '\n';
}

// Gathers lines and hands them on in pieces large enough that writing each costs little.
class Blocks {
  public:
    explicit Blocks(const std::function<void(std::string_view text)>& write) : write_(write) {
        text_.reserve(kSize + 4096);
    }
    ~Blocks() {
        if (!text_.empty()) write_(text_);
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    std::string& Text() { return text_; }
    // After each line appended to Text().
    void LineDone() {
        if (text_.size() < kSize) return;
        write_(text_);
        text_.clear();
    }

  private:
    static constexpr std::size_t kSize = 64 * 1024;
    const std::function<void(std::string_view text)>& write_;
    std::string text_;
};

} // namespace

void WriteDerivation(const DerivationRecord& record,
                     const std::function<void(std::string_view text)>& write) {
    if (!record.Consulted()) return;
    Blocks blocks(write);
    WalkHow(record, [&](int depth, std::string_view text) {
        AppendTreeLine(blocks.Text(), depth, text);
        blocks.LineDone();
    });
    bool headed = false;
    WalkWhyNot(record, record.Goal(), [&](int depth, std::string_view text) {
        if (!headed) {
            kb::AppendCp1251AsUtf8(blocks.Text(), "не сработали правила об объекте «"_w +
                                                      record.Goal().str() + "»:\n"_w);
            headed = true;
        }
        AppendTreeLine(blocks.Text(), depth + 1, text);
        blocks.LineDone();
    });
}

std::vector<std::string> DerivationLines(const DerivationRecord& record) {
    std::vector<std::string> lines;
    WriteDerivation(record, [&](std::string_view text) {
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
             text.remove_prefix(end + 1))
            lines.emplace_back(text.substr(0, end));
    });
    return lines;
}

} // namespace analysis
