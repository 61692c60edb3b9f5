#include "analysis/readchecks.h"

#include "kb/kb.h"
#include "kb/text.h"

namespace analysis {

using namespace kb::literals;

namespace {

std::string Quoted(std::string_view text) {
    return "«"_w + std::string(text) + "»"_w;
}

std::string BlankPremise(const ReadNote&) {
    return "пустая строка среди посылок прочитана как посылка, которая никогда не выполнится, "
           "и правило не сработает. Уберите пустую строку."_w;
}

std::string PremiseWithoutEquals(const ReadNote& n) {
    return "в посылке "_w + Quoted(n.text) +
           " нет «=»: она никогда не выполнится, и правило не сработает. Запишите посылку как "
           "«объект=значение»."_w;
}

std::string HeaderAsConclusion(const ReadNote& n) {
    return "заголовок "_w + Quoted(n.text) +
           " прочитан как заключение предыдущего правила, потому что последнее заключение того "
           "правила не кончается точкой. Поставьте «.» в конце последнего заключения."_w;
}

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

std::string FactWithoutEquals(const ReadNote& n) {
    return "строка "_w + Quoted(n.text) +
           " без «=» пропускается. Факт записывается как «объект=значение,кд=уверенность»."_w;
}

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

constexpr Severity W = Severity::Warning, N = Severity::Note;

constexpr CheckRow kReadChecks[] = {
    {.name = "blank-premise", .severity = W, .kind = NoteKind::BlankPremise, .note = BlankPremise},
    {.name = "premise-without-equals",
     .severity = W,
     .kind = NoteKind::PremiseWithoutEquals,
     .note = PremiseWithoutEquals},
    {.name = "header-as-conclusion",
     .severity = W,
     .kind = NoteKind::HeaderAsConclusion,
     .note = HeaderAsConclusion},
    {.name = "then-as-conclusion",
     .severity = W,
     .kind = NoteKind::ThenAsConclusion,
     .note = ThenAsConclusion},
    {.name = "conclusion-without-equals",
     .severity = W,
     .kind = NoteKind::ConclusionWithoutEquals,
     .note = ConclusionWithoutEquals},
    {.name = "certainty-defaulted",
     .severity = N,
     .kind = NoteKind::CertaintyDefaulted,
     .note = CertaintyDefaulted},
    {.name = "conclusion-certainty",
     .severity = W,
     .kind = NoteKind::ConclusionCertainty,
     .note = ConclusionCertainty},
    {.name = "fact-certainty",
     .severity = W,
     .kind = NoteKind::FactCertainty,
     .note = FactCertainty},
    {.name = "question-without-equals",
     .severity = W,
     .kind = NoteKind::QuestionWithoutEquals,
     .note = QuestionWithoutEquals},
    {.name = "line-outside-rule",
     .severity = W,
     .kind = NoteKind::OutsideRule,
     .note = OutsideRule},
    {.name = "fact-without-equals",
     .severity = W,
     .kind = NoteKind::FactWithoutEquals,
     .note = FactWithoutEquals},
    {.name = "line-dropped", .severity = W, .kind = NoteKind::Dropped, .note = Dropped},
    {.name = "cut-short", .severity = W, .kind = NoteKind::CutShort, .note = CutShort},
    {.name = "utf8-mark", .severity = W, .kind = NoteKind::Utf8Mark, .note = Utf8Mark},
    {.name = "utf8", .severity = W, .kind = NoteKind::Utf8, .note = Utf8},
};

constexpr bool InKindOrder() {
    for (std::size_t i = 0; i < std::size(kReadChecks); ++i)
        if (static_cast<std::size_t>(kReadChecks[i].kind) != i) return false;
    return true;
}
static_assert(InKindOrder(), "a note's row is found by its kind");

} // namespace

std::span<const CheckRow> ReadChecks() {
    return kReadChecks;
}

const CheckRow& ReadCheckOf(NoteKind kind) {
    return kReadChecks[static_cast<std::size_t>(kind)];
}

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
