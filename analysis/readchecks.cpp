/*
 * Turns the notes taken while a knowledge base file is read into findings for the user, worded in
 * Russian. A constexpr table holds one row per kind of note, with its name, severity and a
 * function that builds the text from the note. ReadFinding picks the row by using the note's kind
 * as an index, calls its function and adds the file and line. The table must therefore stand in
 * the order of NoteKind, which a static_assert checks for the rows present. Apart from the
 * function-local table of file kind words, built on first use, nothing is kept between calls.
 */
#include "analysis/readchecks.h"

#include "kb/kb.h"
#include "kb/text.h"

namespace analysis {

using namespace kb::literals;

namespace {

using kb::Quoted;

// The note is unused, but the parameter stays: the table holds pointers to functions of exactly
// this signature.
std::string BlankPremise(const ReadNote&) {
    return "пустая строка среди посылок прочитана как посылка, которая никогда не выполнится, "
           "и правило не сработает. Уберите пустую строку."_w;
}

std::string PremiseWithoutEquals(const ReadNote& n) {
    return "в посылке "_w + Quoted(n.text) +
           " нет «=»: она никогда не выполнится, и правило не сработает. Запишите посылку как "
           "«объект=значение»."_w;
}

// Conclusions run on until one ends with a full stop. Without it the next rule's header is taken
// as one more conclusion, so the text points at the line before the one quoted.
std::string HeaderAsConclusion(const ReadNote& n) {
    return "заголовок "_w + Quoted(n.text) +
           " прочитан как заключение предыдущего правила, потому что последнее заключение того "
           "правила не кончается точкой. Поставьте «.» в конце последнего заключения."_w;
}

// The line right after the last premise is passed over unread, as «то» is expected there. An extra
// line in that place uses up the skip, and the real «то» then falls among the conclusions.
std::string ThenAsConclusion(const ReadNote&) {
    return "строка «то» прочитана как заключение: строка перед ней стоит сразу после последней "
           "посылки и потому не читается. Уберите лишнюю строку перед «то»."_w;
}

std::string ConclusionWithoutEquals(const ReadNote& n) {
    return "в заключении "_w + Quoted(n.text) +
           " нет «=»: оно даст значение объекту с пустым именем. Запишите заключение как "
           "«объект=значение,кд=уверенность»."_w;
}

std::string CertaintyDefaulted(const ReadNote& n) {
    return "у заключения "_w + Quoted(n.text) + " не указана уверенность: берётся 100."_w;
}

// What a certainty outside 0..100 becomes: the fact keeps the low 8 bits of its certainty (a
// conclusion's, with premises of full certainty, scaled as the engine scales it).
std::string CertaintyOutOfRange(std::int32_t cf, bool conclusion) {
    // The range is not tested here; the caller passes a certainty already found to be outside it.
    // For example, 300 is held as 44 (300 - 256) and -1 in a fact as 255, while 150 fits in 8 bits
    // and stays 150.
    const std::int32_t held = static_cast<std::uint8_t>(conclusion ? kb::Mul32(cf, 100) / 100 : cf);
    return "уверенность "_w + kb::IntToStr(cf) + " вне пределов 0..100: в факт попадёт "_w +
           kb::IntToStr(held) +
           (conclusion ? " (при полной уверенности посылок)"_w : std::string()) +
           ". Укажите уверенность от 0 до 100."_w;
}

std::string ConclusionCertainty(const ReadNote& n) {
    return CertaintyOutOfRange(n.cf, true);
}

std::string FactCertainty(const ReadNote& n) {
    return CertaintyOutOfRange(n.cf, false);
}

std::string QuestionWithoutEquals(const ReadNote&) {
    return "в строке вопроса нет «=»: вопрос достанется объекту с пустым именем. Запишите "
           "«объект=текст вопроса»."_w;
}

std::string OutsideRule(const ReadNote& n) {
    return "строка "_w + Quoted(n.text) +
           " стоит вне правила и пропускается. Правило начинается строкой "
           "«правило<имя>:если»."_w;
}

// Such a line adds nothing, whereas a conclusion or question without «=» is kept under an empty
// object name.
std::string FactWithoutEquals(const ReadNote& n) {
    return "строка "_w + Quoted(n.text) +
           " без «=» пропускается. Факт записывается как «объект=значение,кд=уверенность»."_w;
}

// The counterpart of ThenAsConclusion: here the line passed over is a premise, because the one
// before it lacks the closing « и».
std::string Dropped(const ReadNote& n) {
    return "строка "_w + Quoted(n.text) +
           " не читается: посылка перед ней не кончается на « и», поэтому считается последней, "
           "а строка после последней посылки пропускается (там ожидается «то»). Допишите « и» в "
           "конец предыдущей посылки или поставьте «то»."_w;
}

std::string CutShort(const ReadNote&) {
    return "файл кончился посреди правила: у последнего правила нет «то», заключений или точки "
           "в конце последнего заключения. Допишите правило."_w;
}

std::string Utf8Mark(const ReadNote&) {
    return "файл начинается меткой UTF-8 (BOM) и записан, видимо, в UTF-8, а читается как "
           "Windows-1251: первая строка прочтётся с лишними знаками в начале (в файле правил "
           "пропадёт первое правило), а русские буквы будут искажены. Сохраните файл в "
           "кодировке Windows-1251."_w;
}

std::string Utf8(const ReadNote&) {
    return "файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква "
           "прочтётся как два других знака, и имена не совпадут с теми, что вводит "
           "пользователь. Сохраните файл в кодировке Windows-1251."_w;
}

// Of each kind: its name in the genitive, as in "файл правил", and what becomes of a file's lines
// read as that kind when they are of another.
struct KindWords {
    // Both members are references, so the strings they are bound to must live as long as the table
    // in WordsOf.
    const std::string& name;
    const std::string& readWrong;
};
const KindWords& WordsOf(kb::FileKind kind) {
    static const KindWords words[] = {
        // by kb::FileKind
        {"правил"_w, "правил из него не прочитано"_w},
        {"фактов"_w, "его строки станут неверными фактами"_w},
        {"вопросов"_w, "его строки станут неверными вопросами"_w},
    };
    // Indexed by the enum's value with no check, so a new or moved FileKind needs the same change
    // in the table above.
    return words[static_cast<std::size_t>(kind)];
}

// n.read is the kind the file was loaded as, kind the one its quoted line suggests. sign follows
// the quotation directly, so it brings its own leading space.
std::string LooksLike(const ReadNote& n, kb::FileKind kind, std::string_view sign) {
    const KindWords &read = WordsOf(n.read), &looks = WordsOf(kind);
    return "файл читается как файл "_w + read.name + ", но похож на файл "_w + looks.name +
           ": строка "_w + Quoted(n.text) + std::string(sign) + ", и "_w + read.readWrong +
           ". Загрузите его как файл "_w + looks.name + "."_w;
}

// This wrapper and the next two fix kind and sign, since a table row can only hold a function of
// the note alone.
std::string LooksLikeRules(const ReadNote& n) {
    return LooksLike(n, kb::FileKind::Rules, " — заголовок правила"_w);
}

std::string LooksLikeFacts(const ReadNote& n) {
    return LooksLike(n, kb::FileKind::Facts, " записана как факт"_w);
}

std::string LooksLikeQuestions(const ReadNote& n) {
    return LooksLike(n, kb::FileKind::Questions, " записана как вопрос"_w);
}

constexpr Severity W = Severity::Warning, N = Severity::Note;
using K = NoteKind;

// Sets just these four members; any others of CheckRow keep their defaults.
constexpr CheckRow Row(std::string_view name, Severity severity, NoteKind kind,
                       std::string (*text)(const ReadNote&)) {
    return {.name = name, .severity = severity, .kind = kind, .note = text};
}

// clang-format off
constexpr CheckRow kReadChecks[] = {
    Row("blank-premise", W, K::BlankPremise, BlankPremise),
    Row("premise-without-equals", W, K::PremiseWithoutEquals, PremiseWithoutEquals),
    Row("header-as-conclusion", W, K::HeaderAsConclusion, HeaderAsConclusion),
    Row("then-as-conclusion", W, K::ThenAsConclusion, ThenAsConclusion),
    Row("conclusion-without-equals", W, K::ConclusionWithoutEquals, ConclusionWithoutEquals),
    Row("certainty-defaulted", N, K::CertaintyDefaulted, CertaintyDefaulted),
    Row("conclusion-certainty", W, K::ConclusionCertainty, ConclusionCertainty),
    Row("fact-certainty", W, K::FactCertainty, FactCertainty),
    Row("question-without-equals", W, K::QuestionWithoutEquals, QuestionWithoutEquals),
    Row("line-outside-rule", W, K::OutsideRule, OutsideRule),
    Row("fact-without-equals", W, K::FactWithoutEquals, FactWithoutEquals),
    Row("line-dropped", W, K::Dropped, Dropped),
    Row("cut-short", W, K::CutShort, CutShort),
    Row("utf8-mark", W, K::Utf8Mark, Utf8Mark),
    Row("utf8", W, K::Utf8, Utf8),
    Row("looks-like-rules", W, K::LooksLikeRules, LooksLikeRules),
    Row("looks-like-facts", W, K::LooksLikeFacts, LooksLikeFacts),
    Row("looks-like-questions", W, K::LooksLikeQuestions, LooksLikeQuestions),
};
// clang-format on

constexpr bool InKindOrder() {
    // Compares each row's kind with its position. It sees only the rows that exist: a kind added
    // at the end of NoteKind without a row would still pass, so add both together.
    for (std::size_t i = 0; i < std::size(kReadChecks); ++i)
        if (static_cast<std::size_t>(kReadChecks[i].kind) != i) return false;
    return true;
}
static_assert(InKindOrder(), "a note's row is found by its kind");

} // namespace

// The span views the static table, so it stays valid for the whole run and lists the rows in
// NoteKind order.
std::span<const CheckRow> ReadChecks() {
    return kReadChecks;
}

const CheckRow& ReadCheckOf(NoteKind kind) {
    return kReadChecks[static_cast<std::size_t>(kind)];
}

// The note does not carry the file's name, so the caller supplies it. row.note is called without a
// null test, which means every row needs a text function.
Finding ReadFinding(const ReadNote& note, const std::string& file) {
    const CheckRow& row = ReadCheckOf(note.kind);
    Finding f;
    f.severity = row.severity;
    f.file = file;
    f.line = note.line;
    f.text = row.note(note);
    return f;
}

} // namespace analysis
