#include "analysis/report.h"

#include "analysis/derivation_walk.h"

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

// Composes a tree's lines in UTF-8 straight into the blocks: the indentation of each line's level
// (the roots being shifted levels in), then its pieces, fixed texts as they were written and texts
// of the base converted as they are appended; head, if any, before the first line.
class Utf8Lines {
  public:
    Utf8Lines(Blocks& blocks, int shift, std::string head = {})
        : blocks_(blocks), out_(blocks.Text()), shift_(shift), head_(std::move(head)) {}

    void Begin(int depth) {
        if (!head_.empty()) {
            out_ += head_;
            head_.clear();
        }
        depth += shift_;
        const int indented = std::min(depth, kIndentedLevels - 1);
        out_.append(2 * static_cast<std::size_t>(indented), ' ');
        if (depth > indented) {
            out_ += "[уровень "_both.utf8;
            kb::AppendInt(out_, depth + 1);
            out_ += "] ";
        }
    }
    void Add(kb::BothForms text) { out_ += text.utf8; }
    void Add(kb::Name name) { kb::AppendCp1251AsUtf8(out_, name.str()); }
    void AddText(std::string_view cp1251) { kb::AppendCp1251AsUtf8(out_, cp1251); }
    void AddInt(std::int32_t n) { kb::AppendInt(out_, n); }
    void End() {
        out_ += '\n';
        blocks_.LineDone();
    }

  private:
    Blocks& blocks_;
    std::string& out_;
    int shift_;
    std::string head_;
};

} // namespace

void WriteDerivation(const DerivationRecord& record,
                     const std::function<void(std::string_view text)>& write) {
    if (!record.Consulted()) return;
    Blocks blocks(write);
    Utf8Lines how(blocks, 0);
    WalkHowTo(record, how);
    Utf8Lines whyNot(
        blocks, 1,
        kb::Cp1251ToUtf8("не сработали правила об объекте «"_w + record.Goal().str() + "»:\n"_w));
    WalkWhyNotTo(record, record.Goal(), whyNot);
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
