/*
 * Records places and findings while a reader reports a file, then answers look-ups by rule number
 * or by name. BeginFile must come first for each file, since findings take their path from the
 * last file begun. Line gathers evidence of the encoding, Event stores places and complaints, and
 * EndFile judges the encoding and may leave a single finding in place of the file's others. A
 * place holds an index into the list of paths, which only grows, so earlier places stay valid. A
 * look-up that finds nothing answers with file -1.
 */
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

std::string Quoted(std::string_view text) {
    return "«"_w + std::string(text) + "»"_w;
}

// True for an empty text too; a tab counts as content.
bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The value a fact gets from a certainty cf: its low 8 bits.
std::int32_t HeldCertainty(std::int32_t cf) {
    // For example 300 is held as 44 (300 - 256), and -1 as 255.
    return static_cast<std::uint8_t>(cf);
}

std::string CertaintyOutOfRange(std::int32_t cf, bool conclusion) {
    // A conclusion's certainty is first scaled as if its premises held with certainty 100: 300
    // becomes 30000, then 300 again, and is held as 44. A fact's certainty is cut to 8 bits
    // directly.
    const std::int32_t held = HeldCertainty(conclusion ? kb::Mul32(cf, 100) / 100 : cf);
    return "уверенность "_w + kb::IntToStr(cf) + " вне пределов 0..100: в факт попадёт "_w +
           kb::IntToStr(held) +
           (conclusion ? " (при полной уверенности посылок)"_w : std::string()) +
           ". Укажите уверенность от 0 до 100."_w;
}

} // namespace

void SourceMap::BeginFile(const std::string& path, kb::FileKind kind) {
    files_.push_back(path);
    kind_ = kind;
    encoding_ = {};
    lastEncoding_ = -1;
    // Findings from this index on belong to the new file; CheckEncoding removes from here and
    // leaves those of earlier files alone.
    fileFindings_ = findings_.size();
}

void SourceMap::Add(Severity severity, std::int32_t line, std::string text) {
    Finding f;
    f.severity = severity;
    f.file = files_.back();
    f.line = line;
    f.text = std::move(text);
    findings_.push_back(std::move(f));
}

// A file written in UTF-8 shows, read byte by byte, two-byte sequences of Cyrillic letters and
// no byte above 7F outside a valid sequence; a Windows-1251 text of any length breaks that rule
// at once (a lowercase letter followed by another is no valid sequence).
void SourceMap::Line(std::int32_t line, std::string_view raw) {
    if (line == 1 && raw.starts_with("\xEF\xBB\xBF")) encoding_.bom = true;
    // One invalid sequence settles the matter for the whole file, so later lines are not decoded.
    if (encoding_.invalid) return;
    for (std::size_t i = 0; i < raw.size();) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char32_t cp = kb::detail::DecodeUtf8(raw, i);
        // U+FFFD is the decoder's answer to a bad sequence, but a file may also contain that
        // character properly encoded as EF BF BD; comparing the raw bytes tells the two apart.
        if (cp == 0xFFFD && raw.substr(start, 3) != "\xEF\xBF\xBD") {
            encoding_.invalid = true;
            return;
        }
        // Keeps the first such line for the warning to point at; 0 means none yet. The bytes D0
        // 90, for instance, decode to U+0410 and count.
        if (cp >= 0x400 && cp <= 0x4FF && encoding_.cyrillic == 0) encoding_.cyrillic = line;
    }
}

void SourceMap::CheckEncoding() {
    // The mark alone is enough, even when invalid bytes follow it. Without it, both a Cyrillic
    // letter and the absence of invalid sequences are required, so a plain ASCII file gets no
    // warning.
    if (encoding_.bom) {
        Add(Severity::Warning, 1,
            "файл начинается меткой UTF-8 (BOM) и записан, видимо, в UTF-8, а читается как "
            "Windows-1251: первая строка прочтётся с лишними знаками в начале (в файле правил "
            "пропадёт первое правило), а русские буквы будут искажены. Сохраните файл в "
            "кодировке Windows-1251."_w);
    } else if (encoding_.cyrillic > 0 && !encoding_.invalid) {
        Add(Severity::Warning, encoding_.cyrillic,
            "файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква "
            "прочтётся как два других знака, и имена не совпадут с теми, что вводит "
            "пользователь. Сохраните файл в кодировке Windows-1251."_w);
    } else {
        return;
    }
    // What else was found in the file follows from reading it in the wrong encoding.
    findings_.erase(findings_.begin() + static_cast<std::ptrdiff_t>(fileFindings_),
                    findings_.end() - 1);
    // The warning was added last and is the only one kept, so it now stands where the file's
    // findings began: with 4 earlier findings and 3 from this file, entries 4 to 6 go and the
    // warning moves from 7 to 4.
    lastEncoding_ = static_cast<std::int64_t>(findings_.size()) - 1;
}

// Null until EndFile has run for the current file. The pointer goes into findings_, so it must not
// be kept across reading another file, which may move or add entries.
const Finding* SourceMap::LastFileEncoding() const {
    return lastEncoding_ < 0 ? nullptr : &findings_[static_cast<std::size_t>(lastEncoding_)];
}

void SourceMap::EndFile() {
    CheckEncoding();
}

void SourceMap::Event(const kb::ReadEvent& e) {
    if (detail_ == Detail::EncodingOnly) return;
    const auto file = static_cast<std::int32_t>(files_.size()) - 1;
    switch (e.kind) {
    case Kind::RuleHeader:
        // Rule numbers start at 1, so rule n lies in slot n - 1. The first conclusion's line stays
        // 0 until its event arrives.
        rules_.grow_to(static_cast<std::size_t>(e.rule));
        rules_[e.rule - 1] = {file, e.line, 0};
        break;
    case Kind::Premise:
        if (e.noEquals)
            Add(Severity::Warning, e.line,
                Blank(e.text) ? "пустая строка среди посылок прочитана как посылка, которая "
                                "никогда не выполнится, и правило не сработает. Уберите "
                                "пустую строку."_w
                              : "в посылке "_w + Quoted(e.text) +
                                    " нет «=»: она никогда не выполнится, и правило не "
                                    "сработает. Запишите посылку как «объект=значение»."_w);
        break;
    case Kind::Conclusion:
        // Only the first conclusion's line is stored; Conclusion counts the others from it. The
        // size test skips a rule whose header was not recorded.
        if (e.item == 1 && static_cast<std::size_t>(e.rule) <= rules_.size())
            rules_[e.rule - 1].firstConclusion = e.line;
        if (e.noEquals && e.text.starts_with("правило"_w))
            Add(Severity::Warning, e.line,
                "заголовок "_w + Quoted(e.text) +
                    " прочитан как заключение предыдущего правила, потому что последнее "
                    "заключение того правила не кончается точкой. Поставьте «.» в конце "
                    "последнего заключения."_w);
        else if (e.noEquals && e.text == "то"_w)
            Add(Severity::Warning, e.line,
                "строка «то» прочитана как заключение: строка перед ней стоит сразу после "
                "последней посылки и потому не читается. Уберите лишнюю строку перед «то»."_w);
        else if (e.noEquals)
            Add(Severity::Warning, e.line,
                "в заключении "_w + Quoted(e.text) +
                    " нет «=»: оно даст значение объекту с пустым именем. Запишите заключение "
                    "как «объект=значение,кд=уверенность»."_w);
        else if (e.noCertainty)
            Add(Severity::Note, e.line,
                "у заключения "_w + Quoted(e.text) + " не указана уверенность: берётся 100."_w);
        // Tested apart from the chain above, so one line can yield two findings.
        if (e.cf < 0 || e.cf > 100) Add(Severity::Warning, e.line, CertaintyOutOfRange(e.cf, true));
        break;
    case Kind::Fact:
        facts_.TryEmplace(Key(e.obj, e.value), Place{file, e.line});
        if (e.cf < 0 || e.cf > 100)
            Add(Severity::Warning, e.line, CertaintyOutOfRange(e.cf, false));
        break;
    case Kind::Question:
        // Assignment, unlike the facts above, lets a later question for the same object replace
        // the earlier place.
        questions_[e.obj.id()] = Place{file, e.line};
        if (e.noEquals)
            Add(Severity::Warning, e.line,
                "в строке вопроса нет «=»: вопрос достанется объекту с пустым именем. "
                "Запишите «объект=текст вопроса»."_w);
        break;
    case Kind::Skipped:
        if (Blank(e.text)) break;
        Add(Severity::Warning, e.line,
            kind_ == kb::FileKind::Rules
                ? "строка "_w + Quoted(e.text) +
                      " стоит вне правила и пропускается. Правило начинается строкой "
                      "«правило<имя>:если»."_w
                : "строка "_w + Quoted(e.text) +
                      " без «=» пропускается. Факт записывается как "
                      "«объект=значение,кд=уверенность»."_w);
        break;
    case Kind::Dropped: {
        // Trimming changes its argument, so it works on a copy and the message still quotes the
        // line as it was read.
        std::string trimmed(e.text);
        kb::TrimSpaces(trimmed);
        if (trimmed == "то"_w || trimmed.empty()) break; // as written, or harmless
        Add(Severity::Warning, e.line,
            "строка "_w + Quoted(e.text) +
                " не читается: посылка перед ней не кончается на « и», поэтому считается "
                "последней, а строка после последней посылки пропускается (там ожидается "
                "«то»). Допишите « и» в конец предыдущей посылки или поставьте «то»."_w);
        break;
    }
    case Kind::CutShort:
        Add(Severity::Warning, e.line,
            "файл кончился посреди правила: у последнего правила нет «то», заключений или "
            "точки в конце последнего заключения. Допишите правило."_w);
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
