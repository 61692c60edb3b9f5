#include "analysis/report.h"

#include "analysis/derivation_walk.h"
#include "analysis/fastsink.h"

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

// Writes text at a cursor into a string that has room for a line or more past it, so that a piece
// is copied in without the string's size being kept up to date at each one. A listing appends a
// few million short pieces, most of them fixed texts: the cursor's moves are inlined where they
// are used, so that a fixed text is copied with its length known. The string keeps its size from
// one use to the next (what lies past Used() is of no account), so it is not cleared each time.
class TextCursor {
  public:
    explicit TextCursor(std::string& text) : text_(text) {
        if (text_.size() < kRoom) text_.resize(kRoom);
        at_ = text_.data();
        limit_ = text_.data() + text_.size();
    }
    TextCursor(const TextCursor&) = delete;
    TextCursor& operator=(const TextCursor&) = delete;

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
    std::size_t Used() const { return static_cast<std::size_t>(at_ - text_.data()); }

  private:
    static constexpr std::size_t kRoom = 64 * 1024;
    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t used = Used();
        text_.resize(std::max(2 * text_.size(), used + n));
        at_ = text_.data() + used;
        limit_ = text_.data() + text_.size();
    }
    std::string& text_;
    char* at_;
    char* limit_;
};

// Composes a tree's lines in UTF-8 into text from its start: the indentation of each line's
// level, then its pieces, fixed texts as they were written and texts of the base converted as
// they are written.
class Utf8Lines {
  public:
    explicit Utf8Lines(std::string& text) : cursor_(text) {}
    std::size_t Used() const { return cursor_.Used(); }

    void Begin(int depth) {
        const int indented = std::min(depth, kIndentedLevels - 1);
        char* to = cursor_.Room(2 * static_cast<std::size_t>(indented));
        std::memset(to, ' ', 2 * static_cast<std::size_t>(indented));
        cursor_.Wrote(to + 2 * indented);
        if (depth > indented) {
            Add("[уровень "_both);
            AddInt(depth + 1);
            Add("] "_both);
        }
    }
    [[gnu::always_inline]] void Add(kb::BothForms text) { cursor_.Append(text.utf8); }
    void Add(kb::Name name) { AddText(name.str()); }
    void AddText(std::string_view cp1251) {
        cursor_.Wrote(kb::WriteCp1251AsUtf8(cursor_.Room(kb::Utf8Room(cp1251.size())), cp1251));
    }
    void AddInt(std::int32_t n) { cursor_.Wrote(kb::WriteInt(cursor_.Room(kb::kIntRoom), n)); }
    void End() { Add("\n"_both); }

  private:
    TextCursor cursor_;
};

} // namespace

void WriteDerivation(const DerivationRecord& record,
                     const std::function<void(std::string_view text)>& write) {
    if (!record.Consulted()) return;
    // A long listing is composed and written on the sink's threads while it is walked here.
    FastSink<Utf8Lines> sink(record, write);
    WalkListingTo(record, sink);
    sink.Finish();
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
