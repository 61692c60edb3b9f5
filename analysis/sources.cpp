#include "analysis/sources.h"

#include "files/rulesfile.h"
#include "kb/kb.h"
#include "kb/text.h"

namespace analysis {

using namespace kb::literals;
using Kind = kb::ReadEvent::Kind;

namespace {

// The object's number fills the high half and the value's the low half, so the order counts:
// numbers 3 and 5 give 0x300000005, while 5 and 3 give 0x500000003.
std::uint64_t Key(kb::Name obj, kb::Name value) {
    return static_cast<std::uint64_t>(obj.id()) << 32 | value.id();
}

// True for an empty text too; a tab counts as content.
bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

void SourceMap::BeginFile(const std::string& path, kb::FileKind kind) {
    files_.push_back(path);
    kind_ = kind;
    encoding_ = {};
    signs_ = {};
    lastWarning_.reset();
    fileNotes_ = notes_.size();
}

void SourceMap::Note(NoteKind kind, std::int32_t line, std::string_view text, std::int32_t cf) {
    notes_.push_back(
        {kind, static_cast<std::int32_t>(files_.size()) - 1, line, cf, std::string(text), kind_});
}

// A note that explains the whole file: what else was noted in it follows from reading it as it
// was read, and goes.
void SourceMap::OnlyNote(NoteKind kind, std::int32_t line, std::string_view text) {
    notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(fileNotes_), notes_.end());
    Note(kind, line, text);
    lastWarning_ = ReadFinding(notes_.back(), files_.back());
}

const std::vector<Finding>& SourceMap::ReadFindings() const {
    readFindings_.clear();
    for (const ReadNote& n : notes_)
        readFindings_.push_back(ReadFinding(n, files_[n.file]));
    return readFindings_;
}

// A file written in UTF-8 shows, read byte by byte, two-byte sequences of Cyrillic letters and
// no byte above 7F outside a valid sequence; a Windows-1251 text of any length breaks that rule
// at once (a lowercase letter followed by another is no valid sequence).
void SourceMap::Line(std::int32_t line, std::string_view raw) {
    if (line == 1 && raw.starts_with("\xEF\xBB\xBF")) encoding_.bom = true;
    // One test for both, and one jump while either still reads (ReadLine kept out of line): once
    // both are done a line costs no call and no frame. The load of the 1e5 chain takes 0.1 %
    // more instructions than before there were signs; with a call for each, 1.6 %.
    if (!encoding_.invalid || !signs_.Done()) ReadLine(line, raw);
}

[[gnu::noinline]] void SourceMap::ReadLine(std::int32_t line, std::string_view raw) {
    if (!encoding_.invalid) ReadEncoding(line, raw);
    signs_.Line(line, raw);
}

void SourceMap::ReadEncoding(std::int32_t line, std::string_view raw) {
    for (std::size_t i = 0; i < raw.size();) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char32_t cp = kb::detail::DecodeUtf8(raw, i);
        if (cp == 0xFFFD && raw.substr(start, 3) != "\xEF\xBF\xBD") {
            encoding_.invalid = true;
            return;
        }
        if (cp >= 0x400 && cp <= 0x4FF && encoding_.cyrillic == 0) encoding_.cyrillic = line;
    }
}

bool SourceMap::CheckEncoding() {
    if (encoding_.bom)
        OnlyNote(NoteKind::Utf8Mark, 1);
    else if (encoding_.cyrillic > 0 && !encoding_.invalid)
        OnlyNote(NoteKind::Utf8, encoding_.cyrillic);
    else
        return false;
    return true;
}

void SourceMap::CheckKind() {
    const auto look = signs_.Verdict(kind_);
    if (!look) return;
    constexpr NoteKind kNotes[] = {NoteKind::LooksLikeRules, NoteKind::LooksLikeFacts,
                                   NoteKind::LooksLikeQuestions}; // by kb::FileKind
    OnlyNote(kNotes[static_cast<std::size_t>(look->kind)], look->line, look->text);
}

const Finding* SourceMap::LastFileWarning() const {
    return lastWarning_ ? &*lastWarning_ : nullptr;
}

std::span<const ReadNote> SourceMap::LastFileNotes() const {
    return std::span(notes_).subspan(std::min(fileNotes_, notes_.size()));
}

std::vector<Finding> SourceMap::LastFileWarnings() const {
    std::vector<Finding> warnings;
    for (const ReadNote& n : LastFileNotes())
        if (ReadCheckOf(n.kind).severity == Severity::Warning)
            warnings.push_back(ReadFinding(n, files_[n.file]));
    return warnings;
}

void SourceMap::EndFile() {
    if (!CheckEncoding()) CheckKind();
}

void SourceMap::Event(const kb::ReadEvent& e) {
    if (detail_ == Detail::EncodingOnly) return;
    const auto file = static_cast<std::int32_t>(files_.size()) - 1;
    switch (e.kind) {
    case Kind::RuleHeader:
        rules_.grow_to(static_cast<std::size_t>(e.rule));
        rules_[e.rule - 1] = {file, e.line, 0};
        break;
    case Kind::Premise:
        if (e.noEquals)
            Note(Blank(e.text) ? NoteKind::BlankPremise : NoteKind::PremiseWithoutEquals, e.line,
                 e.text);
        break;
    case Kind::Conclusion:
        if (e.item == 1 && static_cast<std::size_t>(e.rule) <= rules_.size())
            rules_[e.rule - 1].firstConclusion = e.line;
        if (e.noEquals && e.text.starts_with("правило"_w))
            Note(NoteKind::HeaderAsConclusion, e.line, e.text);
        else if (e.noEquals && e.text == "то"_w)
            Note(NoteKind::ThenAsConclusion, e.line);
        else if (e.noEquals)
            Note(NoteKind::ConclusionWithoutEquals, e.line, e.text);
        else if (e.noCertainty)
            Note(NoteKind::CertaintyDefaulted, e.line, e.text);
        if (e.cf < 0 || e.cf > 100) Note(NoteKind::ConclusionCertainty, e.line, {}, e.cf);
        break;
    case Kind::Fact:
        facts_.TryEmplace(Key(e.obj, e.value), Place{file, e.line});
        if (e.cf < 0 || e.cf > 100) Note(NoteKind::FactCertainty, e.line, {}, e.cf);
        break;
    case Kind::Question:
        questions_[e.obj.id()] = Place{file, e.line};
        if (e.noEquals) Note(NoteKind::QuestionWithoutEquals, e.line);
        break;
    case Kind::Skipped:
        if (Blank(e.text)) break;
        Note(kind_ == kb::FileKind::Rules ? NoteKind::OutsideRule : NoteKind::FactWithoutEquals,
             e.line, e.text);
        break;
    case Kind::Dropped: {
        std::string trimmed(e.text);
        kb::TrimSpaces(trimmed);
        if (trimmed == "то"_w || trimmed.empty()) break; // as written, or harmless
        Note(NoteKind::Dropped, e.line, e.text);
        break;
    }
    case Kind::CutShort:
        Note(NoteKind::CutShort, e.line);
        break;
    }
}

Place SourceMap::RuleHeader(std::int32_t rule) const {
    if (rule < 1 || static_cast<std::size_t>(rule) > rules_.size()) return {};
    const RuleLines& r = rules_[rule - 1];
    return {r.file, r.header};
}

// Premises stand on the lines right after the header, conclusions one after another from the
// first: the reader takes every line in between as one of them.
Place SourceMap::Premise(std::int32_t rule, std::int32_t j) const {
    Place p = RuleHeader(rule);
    if (p.file >= 0) p.line += j;
    return p;
}

Place SourceMap::Conclusion(std::int32_t rule, std::int32_t k) const {
    Place p = RuleHeader(rule);
    const std::int32_t first = p.file >= 0 ? rules_[rule - 1].firstConclusion : 0;
    return first > 0 ? Place{p.file, first + k - 1} : p;
}

// Later rules move down one slot, so each call needs the number as it stands at that moment: to
// delete rules 3 and 5, pass 3, then 4.
void SourceMap::RuleDeleted(std::int32_t rule) {
    if (rule >= 1 && static_cast<std::size_t>(rule) <= rules_.size())
        rules_.erase(static_cast<std::size_t>(rule - 1));
}

void SourceMap::RuleReplaced(std::int32_t rule) {
    // The slot is emptied rather than erased, so that the rules after it keep their numbers.
    if (rule >= 1 && static_cast<std::size_t>(rule) <= rules_.size()) rules_[rule - 1] = {};
}

// A fact added by hand and a pair not held both give file -1; IsStatedFact tells them apart.
Place SourceMap::Fact(kb::Name obj, kb::Name value) const {
    const Place* place = facts_.Find(Key(obj, value));
    return place ? *place : Place{};
}

bool SourceMap::IsStatedFact(kb::Name obj, kb::Name value) const {
    return facts_.Contains(Key(obj, value));
}

void SourceMap::FactStated(kb::Name obj, kb::Name value) {
    // A pair already read from a file keeps its file and line; only a new one gets the empty
    // place.
    facts_.TryEmplace(Key(obj, value), Place{});
}

void SourceMap::FactDropped(kb::Name obj, kb::Name value) {
    facts_.Erase(Key(obj, value));
}

void SourceMap::FactsCleared() {
    facts_.Clear();
}

Place SourceMap::Question(kb::Name obj) const {
    auto it = questions_.find(obj.id());
    return it == questions_.end() ? Place{} : it->second;
}

} // namespace analysis
