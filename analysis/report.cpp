#include "analysis/report.h"

#include "analysis/derivation_walk.h"

#include "kb/text.h"

#include <algorithm>
#include <cstring>

namespace analysis {

using namespace kb::literals;

std::string FindingLine(const Finding& f) {
    std::string line;
    AppendFindingLine(line, f);
    return line;
}

void AppendFindingLine(std::string& line, const Finding& f) {
    if (!f.file.empty()) {
        line += f.file;
        line += ':';
        kb::AppendInt(line, f.line);
        line += ": ";
    }
    line +=
        f.severity == Severity::Warning ? "предупреждение: "_both.utf8 : "замечание: "_both.utf8;
    kb::AppendCp1251AsUtf8(line, f.text);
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

// Gathers lines and hands them on in pieces large enough that writing each costs little. The
// lines are written at a cursor into a buffer that has room for a block and a line or more, so
// that a piece is copied in without the buffer's size being kept up to date at each one. A
// listing appends a few million short pieces, most of them fixed texts: the cursor's moves are
// inlined where they are used, so that a fixed text is copied with its length known.
class Blocks {
  public:
    explicit Blocks(const std::function<void(std::string_view text)>& write) : write_(write) {
        buffer_.resize(kSize + 4096);
        at_ = buffer_.data();
        limit_ = buffer_.data() + buffer_.size();
    }
    ~Blocks() {
        if (Used() > 0) write_({buffer_.data(), Used()});
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    // The cursor, with room for n bytes after it; Wrote(end) then moves it past what was written.
    [[gnu::always_inline]] char* Room(std::size_t n) {
        if (n > static_cast<std::size_t>(limit_ - at_)) Grow(n);
        return at_;
    }
    [[gnu::always_inline]] void Wrote(char* end) { at_ = end; }
    [[gnu::always_inline]] void Append(std::string_view text) {
        char* to = Room(text.size());
        std::memcpy(to, text.data(), text.size());
        at_ = to + text.size();
    }
    // After each line written.
    void LineDone() {
        if (Used() < kSize) return;
        write_({buffer_.data(), Used()});
        at_ = buffer_.data();
    }

  private:
    static constexpr std::size_t kSize = 64 * 1024;
    std::size_t Used() const { return static_cast<std::size_t>(at_ - buffer_.data()); }
    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t used = Used();
        buffer_.resize(std::max(2 * buffer_.size(), used + n));
        at_ = buffer_.data() + used;
        limit_ = buffer_.data() + buffer_.size();
    }
    const std::function<void(std::string_view text)>& write_;
    std::string buffer_;
    char* at_;
    char* limit_;
};

// Composes a tree's lines in UTF-8 straight into the blocks: the indentation of each line's level
// (the roots being shifted levels in), then its pieces, fixed texts as they were written and texts
// of the base converted as they are written; head, if any, before the first line.
class Utf8Lines {
  public:
    Utf8Lines(Blocks& blocks, int shift, std::string head = {})
        : blocks_(blocks), shift_(shift), head_(std::move(head)) {}

    void Begin(int depth) {
        if (!head_.empty()) {
            blocks_.Append(head_);
            head_.clear();
        }
        depth += shift_;
        const int indented = std::min(depth, kIndentedLevels - 1);
        char* to = blocks_.Room(2 * static_cast<std::size_t>(indented));
        std::memset(to, ' ', 2 * static_cast<std::size_t>(indented));
        blocks_.Wrote(to + 2 * indented);
        if (depth > indented) {
            Add("[уровень "_both);
            AddInt(depth + 1);
            Add("] "_both);
        }
    }
    [[gnu::always_inline]] void Add(kb::BothForms text) { blocks_.Append(text.utf8); }
    void Add(kb::Name name) { AddText(name.str()); }
    void AddText(std::string_view cp1251) {
        blocks_.Wrote(kb::WriteCp1251AsUtf8(blocks_.Room(kb::Utf8Room(cp1251.size())), cp1251));
    }
    void AddInt(std::int32_t n) { blocks_.Wrote(kb::WriteInt(blocks_.Room(kb::kIntRoom), n)); }
    void End() {
        Add("\n"_both);
        blocks_.LineDone();
    }

  private:
    Blocks& blocks_;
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
