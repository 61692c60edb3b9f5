/*
 * Decides which things in a rule base are worth telling its author, and words each finding in
 * Russian. A check gets one subject (a rule, a name the rules use, an object of the table) or the
 * base as a whole, tests it against the CheckIndex and the kb tables, and gives the checker a
 * place and a function that builds the text. The table at the end ties the checks to their names
 * and severities and fixes their order. The checks change no table and share only the checker and
 * its index, whose answers describe the tables as they were when it was made.
 */
#include "analysis/checks.h"

#include "analysis/checker.h"
#include "analysis/checktext.h"
#include "analysis/nearest.h"
#include "inference/question.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <span>
#include <string_view>

namespace analysis {

using namespace kb::literals;

namespace {

// ---- rules ----

void RuleWithoutConclusions(Checker& c, const RuleSubject& s) {
    // The number is copied out because the text function captures it instead of s, and so does not
    // depend on the subject living as long as the function does. The other rule checks do the same
    // and look the rule up again by number when the text is built.
    const std::int32_t r = s.r;
    if (!s.rule.Cons.empty()) return;
    c.AtRule(r, [&c, r] {
        return c.RuleRef(r) + ": нет заключений, правило ничего не даёт. Допишите заключения "
                              "после «то» или удалите правило."_w;
    });
}

// A rule with neither premises nor conclusions is left to RuleWithoutConclusions, so it gets one
// finding of the two.
void RuleWithoutPremises(Checker& c, const RuleSubject& s) {
    const std::int32_t r = s.r;
    const kb::Rule& rule = s.rule;
    // The test for empty conclusions also guards the text below, which reads Cons[0].
    if (rule.Cons.empty() || !rule.Prems.empty()) return;
    c.AtRule(r, [&c, r] {
        return c.RuleRef(r) +
               ": нет посылок, правило срабатывает всякий раз, когда ищется значение "_w +
               Quoted(kb::Rules(r).Cons[0].ObjName.str()) + "."_w;
    });
}

// Either sign alone is enough for a finding. A name with both a ":" and a line break gets one
// finding, and its text speaks of the break.
void RuleNameSign(Checker& c, const RuleSubject& s) {
    const std::int32_t r = s.r;
    const std::string& name = s.rule.Name;
    if (!Contains(name, ':') && !HasBreak(name)) return;
    c.AtRule(r, [&c, r] {
        return "имя правила "_w + c.RuleRef(r) +
               (HasBreak(kb::Rules(r).Name) ? " содержит перевод строки или знак конца файла"_w
                                            : " содержит «:»"_w) +
               ": после сохранения и загрузки имя прочтётся иначе. Уберите этот знак из "
               "имени."_w;
    });
}

// The index gives the first rule of that name, so when rules 2, 5 and 9 share a name, 5 and 9 are
// each reported against 2, and 2 itself is not reported. Rules are numbered from 1, which leaves 0
// free to mean that there is none.
void RuleNamesake(Checker& c, const RuleSubject& s) {
    const std::int32_t r = s.r;
    const std::int32_t other = c.Index().EarlierNamesake(r);
    if (other == 0) return;
    c.AtRule(r, [&c, r, other] {
        return "то же имя "_w + c.RuleRef(r) + " носит и "_w + c.RuleRef(other, true) +
               ": правила с одним именем не различить при правке и удалении. Дайте правилам "
               "разные имена."_w;
    });
}

// Gives at most one finding for a premise, for the first reason that applies. A trailing blank
// counts in the last premise alone: of three premises ending in a blank, the third is reported and
// the first two are not.
void PremiseText(Checker& c, const RuleSubject& s) {
    const std::int32_t r = s.r;
    const kb::Rule& rule = s.rule;
    // Premises are counted from 1 here, as the index and the checker's places count them, while
    // the vector starts at 0; hence the j - 1 below.
    for (std::int32_t j = 1; j <= rule.PremCount(); ++j) {
        const kb::Prem& p = rule.Prems[j - 1];
        const std::uint8_t signs = c.Index().TextSigns(p.Value);
        // Points at the string the literal operator yields, not at a copy. The text function
        // captures this pointer, so it relies on that string outliving the call.
        const std::string* why = nullptr;
        if (signs & kBreak)
            why = &" содержит перевод строки или знак конца файла"_w;
        else if (signs & kAnd)
            why = &" содержит « и», на котором посылка оборвётся"_w;
        else if (j == rule.PremCount() && (signs & kEndBlank))
            why = &" кончается пробелом, который пропадёт"_w;
        // The object and the value are captured as names of their own, since p is a reference into
        // the rule.
        if (why)
            c.AtPremise(r, j, [=, obj = p.ObjName, value = p.Value] {
                return "значение посылки "_w + Quoted(Line(obj, value)) + *why +
                       ": после сохранения и загрузки посылка прочтётся иначе. Исправьте "
                       "значение."_w;
            });
    }
}

// A conclusion's value is cut at its first ","; a "." ends the rule's conclusions unless it
// stands in the last one.
void ConclusionText(Checker& c, const RuleSubject& s) {
    const std::int32_t r = s.r;
    const kb::Rule& rule = s.rule;
    // The last conclusion differs from the others in one way: with two conclusions, a "." in the
    // first is reported and a "." in the second is not, while a "," is reported in both.
    for (std::int32_t k = 1; k <= rule.ConCount(); ++k) {
        const kb::Con& con = rule.Cons[k - 1];
        const std::uint8_t signs = c.Index().TextSigns(con.Value);
        // The order of the cases picks the sign that is named: a value with both "," and "." is
        // reported for the comma, whatever its place in the rule.
        const std::string* sign = signs & kBreak ? &"перевод строки или знак конца файла"_w
                                  : signs & kComma ? &"«,»"_w
                                  : signs & kDot && k < rule.ConCount()
                                      ? &"«.», а заключение не последнее"_w
                                      : nullptr;
        if (sign)
            c.AtConclusion(r, k, [=, obj = con.ObjName, value = con.Value] {
                return "значение заключения "_w + Quoted(Line(obj, value)) + " содержит "_w +
                       *sign +
                       ": после сохранения и загрузки заключение прочтётся иначе. Уберите этот "
                       "знак из значения."_w;
            });
    }
}

// The value meant, most likely, by a premise value that nothing gives: one that differs only
// by blanks, case or one character.
const kb::Name* Nearest(std::string_view wanted, std::span<const kb::Name> values) {
    // Values past this count are not looked at, so a near value further on goes unmentioned; the
    // finding itself does not depend on it.
    constexpr std::size_t kLook = 1000; // enough for a hand-written base, bounded for any other
    const NearText near(wanted);
    // Takes the first value that is near, in the order given, not the nearest of several. The
    // pointer returned leads into the caller's span and is good for as long as that storage is.
    for (std::size_t k = 0; k < values.size() && k < kLook; ++k)
        if (near.Near(values[k].str())) return &values[k];
    return nullptr;
}

} // namespace

// A premise about an object only rules conclude, with a value no rule concludes and no fact
// gives, never holds.
bool PremiseNeverHoldsAt(const CheckIndex& index, std::int32_t r, std::int32_t j) {
    // Two quick ways out from the index: an object no rule concludes is not this check's business,
    // and a premise some rule concludes as it stands may hold.
    if (!index.PremiseObjectConcluded(r, j) || index.PremiseConcluded(r, j)) return false;
    const kb::Prem& p = kb::Rules(r).Prems[j - 1];
    const std::int32_t i = kb::ObjOf(p.ObjName);
    // An object missing from the table has neither question nor fact, so the premise has no source
    // left. For one in the table, a question is enough to answer false, as the user's reply might
    // be this very value; otherwise the fact values are searched for it. The test of i must come
    // first, because Objs and FindValIn need a real index.
    return i <= 0 || (kb::Objs(i).Question.empty() && kb::FindValIn(i, p.Value) <= 0);
}

// An object the rules conclude whose value, when none of its rules fires, is asked with the
// default prompt.
bool WantsQuestion(const CheckIndex& index, const NameUse& u, bool question, bool fact) {
    // The caller says whether a question and a fact exist; the rest comes from the rules.
    // alwaysConcluded covers a rule without premises, and SurelyConcluded also covers chains: if a
    // fact gives A and a rule concludes B from A alone, B surely gets a value and its prompt is
    // not wanted. The name must have existed when the index was made, since SurelyConcluded looks
    // it up by number without a bounds check.
    return u.concludedBy && !question && !fact && !u.alwaysConcluded &&
           !index.SurelyConcluded(u.name);
}

// concludedBy is a rule number, with 0 for a name no rule concludes, so it serves as a yes or no
// here and in the predicates beside it.
bool FactOnConcluded(const NameUse& u, bool fact) {
    return u.concludedBy && fact;
}

// A name that is concluded but not tested ends its chain of rules, as no other rule waits for it.
// NoQuestion asks for a tested name, so one name cannot get both that finding and LikelyGoal's.
bool LikelyGoalName(const NameUse& u) {
    return u.concludedBy && !u.testedBy;
}

namespace {

// Reports each such premise by itself, so a rule with two of them gets two findings.
void PremiseNeverHolds(Checker& c, const RuleSubject& s) {
    const std::int32_t r = s.r;
    const kb::Rule& rule = s.rule;
    for (std::int32_t j = 1; j <= rule.PremCount(); ++j) {
        if (!PremiseNeverHoldsAt(c.Index(), r, j)) continue;
        const kb::Prem& p = rule.Prems[j - 1];
        // The checker is captured because the search for a similar value is left to the text
        // function; deciding on the finding does not need it.
        c.AtPremise(r, j, [&c, obj = p.ObjName, value = p.Value] {
            std::string text = "посылка "_w + Quoted(Line(obj, value)) +
                               " никогда не выполнится: ни одно правило не даёт объекту "_w +
                               Quoted(obj.str()) + " значение "_w + Quoted(value.str()) +
                               ", и такого факта нет."_w;
            // ValuesConcluded must be asked about a name the rules use, which holds here because
            // obj stands in a premise. The suggestion is thus a value some rule really concludes
            // for the same object.
            if (const kb::Name* near = Nearest(value.str(), c.Index().ValuesConcluded(obj)))
                return text + " Возможно, имелось в виду "_w + Quoted(near->str()) + "."_w;
            return text + " Исправьте значение или добавьте правило."_w;
        });
    }
}

// ---- rules compared with rules, cycles ----

// The first conclusion of rule r whose certainty differs from that of the same conclusion of
// rule other, with both certainties; nothing when they are all the same.
struct CertaintyDiff {
    // Null means no difference was found, and the two certainties then mean nothing. Otherwise it
    // points into the rule table and is good while that rule stays as it is.
    const kb::Con* con = nullptr;
    // "mine" is the certainty in rule r, "theirs" the one in the other rule.
    std::int32_t mine = 0, theirs = 0;
};
// Compares every conclusion of r with every one of the other rule until a difference turns up, so
// the order of the conclusions in the two rules does not matter. A conclusion without a match is
// passed over.
CertaintyDiff DifferentCertainty(std::int32_t r, std::int32_t other) {
    const kb::Rule& b = kb::Rules(other);
    for (const kb::Con& a : kb::Rules(r).Cons)
        for (const kb::Con& o : b.Cons)
            if (o.ObjName == a.ObjName && o.Value == a.Value && o.Cf != a.Cf)
                return {&a, a.Cf, o.Cf};
    return {};
}

// What two conclusions of these certainties give together, with premises of full certainty
// (as the engine scales a conclusion and keeps its low 8 bits).
std::int32_t Together(std::int32_t a, std::int32_t b) {
    // Scaling by a full 100 and back leaves an ordinary certainty as it was (80 gives 8000, then
    // 80), but the cast keeps 8 bits: 300 comes back as 300 and is held as 44. Leaving the cast
    // out would make the text promise a number the engine does not reach.
    const auto held = [](std::int32_t cf) {
        return static_cast<std::uint8_t>(kb::Mul32(cf, 100) / 100);
    };
    return kb::CombinedCf(held(a), held(b));
}

// The numbers are shown as written in the rules, before the 8-bit cut, and in the order passed.
// The callers pick that order to suit their sentence.
std::string Combination(std::int32_t a, std::int32_t b) {
    return "из "_w + kb::IntToStr(a) + " и "_w + kb::IntToStr(b) + " выйдет "_w +
           kb::IntToStr(Together(a, b)) + " (при полной уверенности посылок)"_w;
}

// The finding stands at the later rule and names the first of its kind, so three equal rules give
// two findings.
void RuleRepeated(Checker& c) {
    for (const RulePair& pair : c.Index().Repeats()) {
        const std::int32_t r = pair.rule, first = pair.other;
        c.AtRule(r, [&c, r, first] {
            // Looked up inside the text function because it changes the wording alone; a repeated
            // rule is reported with or without a difference. The index disregards certainties when
            // it calls two rules repeats, so both cases do occur.
            const CertaintyDiff d = DifferentCertainty(r, first);
            std::string text = c.RuleRef(r) + " повторяет "_w + c.RuleRef(first, true) +
                               ": те же посылки и заключения"_w;
            if (!d.con)
                return text + ", сработают оба, и уверенность заключения усилится дважды. Удалите "
                              "одно из них."_w;
            // The earlier rule's certainty goes first in the combination: with 70 in the first
            // rule and 90 in the repeat, the text speaks of 90 instead of 70, then of what 70 and
            // 90 give.
            return text + ", только у "_w + Quoted(Line(d.con->ObjName, d.con->Value)) +
                   " уверенность "_w + kb::IntToStr(d.mine) + ", а не "_w + kb::IntToStr(d.theirs) +
                   ". Сработают оба, и уверенности сложатся: "_w + Combination(d.theirs, d.mine) +
                   ". Удалите одно из них."_w;
        });
    }
}

// The opening shared by the two inclusion checks: r is the rule with more premises, other the one
// whose premises it contains.
std::string Includes(Checker& c, std::int32_t r, std::int32_t other) {
    return "посылки "_w + c.RuleRef(r) + " включают все посылки "_w + c.RuleRef(other, true);
}

// When the larger rule fires, the smaller fires too, and the conclusion is reinforced twice.
void RuleIncluded(Checker& c) {
    // The certainties are compared before reporting, since here they decide whether there is a
    // finding. Pairs that differ go to RuleIncludedCertainty, which uses the opposite test, so a
    // pair is reported by exactly one of the two.
    for (const RulePair& pair : c.Index().Inclusions())
        if (const std::int32_t r = pair.rule, other = pair.other; !DifferentCertainty(r, other).con)
            c.AtRule(r, [&c, r, other] {
                return Includes(c, r, other) +
                       ", а заключения у них те же: когда сработает первое, сработает и второе, "
                       "и уверенность заключения усилится дважды. Удалите лишнее правило или "
                       "измените его заключения."_w;
            });
}

// The same with a conclusion of another certainty: most often on purpose (the narrower rule
// surer than the wider), so a note of what the two give together.
void RuleIncludedCertainty(Checker& c) {
    for (const RulePair& pair : c.Index().Inclusions()) {
        const std::int32_t r = pair.rule, other = pair.other;
        // The difference is captured by value and used again in the text, so the finding and its
        // numbers come from the same comparison. Only the first differing conclusion is named,
        // even if others differ too.
        if (const CertaintyDiff d = DifferentCertainty(r, other); d.con)
            c.AtRule(r, [&c, r, other, d] {
                return Includes(c, r, other) + ", а заключения у них те же, но у "_w +
                       Quoted(Line(d.con->ObjName, d.con->Value)) + " уверенность "_w +
                       kb::IntToStr(d.mine) + " у первого и "_w + kb::IntToStr(d.theirs) +
                       " у второго. Когда сработает первое, сработает и второе, если до него "
                       "дойдёт поиск (он идёт, пока уверенности значений объекта в сумме "
                       "меньше 100), и уверенности сложатся: "_w +
                       Combination(d.mine, d.theirs) +
                       ". Если так и задумано, ничего делать не нужно; если нет, удалите лишнее "
                       "правило или измените его заключения."_w;
            });
    }
}

// Said at the rule of the cycle's first link, with at most 12 links shown.
void Cycle(Checker& c) {
    // The index gives one name for a cycle, so a circle is reported once and not again for each
    // object on it.
    for (const kb::Name name : c.Index().Cycles()) {
        const std::vector<CycleStep> steps = c.Index().CycleThrough(name);
        constexpr std::size_t kShown = 12;
        std::string chain = Quoted(name.str()), rules;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            // The limit is tested before a link is added: 12 links are written in full, while with
            // 13 the last gives way to an ellipsis in both lists. The way ends at the name it
            // began with, so a rule that tests its own conclusion shows as that name, an arrow and
            // the same name again.
            if (k == kShown) {
                chain += " -> …"_w;
                rules += ", …"_w;
                break;
            }
            chain += " -> "_w + Quoted(steps[k].to.str());
            // The rule listed at place k makes the k-th arrow of the chain, so the two lists can
            // be read side by side. A rule that makes several links is listed for each.
            rules += (k ? ", "_w : std::string()) + c.RuleRef(steps[k].rule);
        }
        std::string text =
            "правила образуют круг (стрелка ведёт от объекта к тому, что нужно для его "
            "вывода): "_w +
            chain + " ("_w + rules +
            "). Когда поиск доходит до объекта, который уже ищется, его значения ещё нет, и "
            "посылка не выполняется. Разорвите круг."_w;
        // There is at least one step, because the way leads from a name on a cycle back to itself.
        const std::int32_t r = steps[0].rule;
        // Unlike in the other checks the text is already built here, so it is moved into the
        // function; the function returns a copy and leaves its own text whole.
        c.AtRuleAndObject(c.RulePlace(r), r, name, [text = std::move(text)] { return text; });
    }
}

// ---- the names the rules use ----

// A name that will not survive a save and a load (said once, where it is first used).
void ObjectNameText(Checker& c, const NameSubject& s) {
    // The reasons are tried in order and the first that applies is told. The test for "то"
    // compares the beginning of the name, not a whole word, so a name like "товар" is caught too;
    // it is made for tested names alone, as the trouble arises in a premise line.
    const std::string& name = s.use.name.str();
    const std::string* why = nullptr;
    if (HasBreak(name))
        why = &" содержит перевод строки или знак конца файла"_w;
    else if (Contains(name, '='))
        why = &" содержит «=», который отделит имя от значения"_w;
    else if (name.starts_with(' '))
        why = &" начинается с пробела, который пропадёт"_w;
    else if (s.use.testedBy && name.starts_with("то"_w))
        why = &" начинается с «то», и строка посылки будет принята за «то»"_w;
    if (why)
        c.AtObject(s.first, s.use.name, [n = s.use.name, why] {
            return "имя объекта "_w + Quoted(n.str()) + *why +
                   ": после сохранения и загрузки правила прочтутся иначе. Переименуйте "
                   "объект."_w;
        });
}

// An object premises test whose value, when none of its rules fires, is asked with the default
// prompt (a likely goal without a question is said by LikelyGoal).
void NoQuestion(Checker& c, const NameSubject& s) {
    // s.fact is null when the object has no fact; the predicate needs just that yes or no.
    if (!s.use.testedBy || !WantsQuestion(c.Index(), s.use, s.question, s.fact != nullptr)) return;
    c.AtObject(s.first, s.use.name, [n = s.use.name] {
        return "объект "_w + Quoted(n.str()) +
               " выводят правила, но вопроса для него нет: если ни одно его правило не "
               "сработает, пользователя спросят "_w +
               Quoted(kb::DefaultPrompt(n.str())) +
               ", и ответ решит дело. Добавьте вопрос, который спросит об этом словами "
               "пользователя. Правило без посылок значения по умолчанию не даст: оно "
               "сработает, если до него дойдёт поиск, и добавит своё значение к тем, что дали "
               "правила выше него."_w;
    });
}

void NothingGives(Checker& c, const NameSubject& s) {
    // There is no need to look at testedBy: a name the rules use is either concluded or tested, so
    // one that no rule concludes must stand in a premise, as the text says.
    if (s.use.concludedBy || s.question || s.fact) return;
    c.AtObject(s.first, s.use.name, [n = s.use.name] {
        return "объект "_w + Quoted(n.str()) +
               " проверяется в посылках, но его не выводит ни одно правило, и нет ни факта, ни "
               "вопроса о нём: пользователя спросят "_w +
               Quoted(kb::DefaultPrompt(n.str())) + ". Добавьте вопрос, факт или правило."_w;
    });
}

void FactForConcluded(Checker& c, const NameSubject& s) {
    // This must come before the next line, which reads through s.fact: past it the fact is known
    // to exist.
    if (!FactOnConcluded(s.use, s.fact != nullptr)) return;
    const kb::Name n = s.use.name, value = s.fact->Value;
    c.AtObject(c.FactPlace(n, value), n, [n, value] {
        return "факт "_w + Quoted(Line(n, value)) +
               " задан для объекта, который выводят правила: пока факт стоит, правила для "_w +
               Quoted(n.str()) + " не запускаются. Удалите факт или эти правила."_w;
    });
}

void LikelyGoal(Checker& c, const NameSubject& s) {
    if (!LikelyGoalName(s.use)) return;
    // Affects the wording, not whether the finding is made. A goal concluded by a rule without
    // premises gets the short text, since its default prompt is not wanted.
    const bool asked = WantsQuestion(c.Index(), s.use, s.question, s.fact != nullptr);
    c.AtObject(s.first, s.use.name, [n = s.use.name, asked] {
        std::string text = "объект "_w + Quoted(n.str()) +
                           " выводят правила, но он не проверяется ни в одной посылке: "
                           "вероятно, это цель консультации"_w;
        if (!asked) return text + "."_w;
        return text + ", и вопроса для него нет: "_w + Quoted(kb::DefaultPrompt(n.str())) +
               " спросят, только если не сработает ни одно его правило. Чтобы спросить "
               "понятнее, добавьте вопрос."_w;
    });
}

// ---- the objects of the table ----

// A fact's value a save would change.
void FactValueText(Checker& c, const ObjectSubject& s) {
    // Every value is looked at, so an object with two such facts gets two findings. The other
    // signs of a value's text (" и", a trailing blank, ".") do not count for facts.
    for (const kb::Val& v : s.obj.Vals)
        if (c.Index().TextSigns(v.Value) & (kComma | kBreak))
            c.AtObject(c.FactPlace(s.name, v.Value), s.name, [n = s.name, value = v.Value] {
                return "значение факта "_w + Quoted(Line(n, value)) +
                       " содержит «,», перевод строки или знак конца файла: сохранённый файл "
                       "фактов прочтётся иначе или не загрузится. Исправьте значение."_w;
            });
}

void QuestionText(Checker& c, const ObjectSubject& s) {
    // Made for used and unused objects alike, since the question is saved in either case.
    if (!HasBreak(s.obj.Question)) return;
    c.AtObject(c.QuestionPlace(s.name), s.name, [n = s.name] {
        return "вопрос об объекте "_w + Quoted(n.str()) +
               " содержит перевод строки или знак конца файла: сохранённый файл вопросов "
               "прочтётся иначе. Исправьте вопрос."_w;
    });
}

// Facts and questions of objects no rule mentions serve nothing: most likely a misspelled name.
void UnusedObjectName(Checker& c, const ObjectSubject& s) {
    // Names the rules use are left to ObjectNameText, so one name is not reported twice. The
    // finding gets an empty place, where its neighbours look up that of a fact or a question.
    if (s.used || (!HasBreak(s.obj.Name) && !Contains(s.obj.Name, '='))) return;
    c.AtObject(Place{}, s.name, [n = s.name] {
        return "имя объекта "_w + Quoted(n.str()) +
               " содержит «=», перевод строки или знак конца файла: после сохранения и "
               "загрузки оно прочтётся иначе. Переименуйте объект."_w;
    });
}

void UnusedFact(Checker& c, const ObjectSubject& s) {
    // The count is tested before Vals[0] is read. An object with several facts gets one finding,
    // which shows the first of them.
    if (s.used || s.obj.ValCount() == 0) return;
    const kb::Name n = s.name, value = s.obj.Vals[0].Value;
    c.AtObject(c.FactPlace(n, value), n, [n, value] {
        return "факт "_w + Quoted(Line(n, value)) + " не нужен ни одному правилу: объект "_w +
               Quoted(n.str()) +
               " не встречается в правилах. Проверьте, нет ли в имени опечатки."_w;
    });
}

void UnusedQuestion(Checker& c, const ObjectSubject& s) {
    // Independent of UnusedFact: an unused object with both a fact and a question gets a finding
    // for each.
    if (s.used || s.obj.Question.empty()) return;
    c.AtObject(c.QuestionPlace(s.name), s.name, [n = s.name] {
        return "вопрос об объекте "_w + Quoted(n.str()) +
               " не нужен ни одному правилу: объект не встречается в правилах. Проверьте, нет "
               "ли в имени опечатки."_w;
    });
}

constexpr Severity W = Severity::Warning, N = Severity::Note;

// In the order their findings come on one line (and without a file, in all).
constexpr CheckRow kChecks[] = {
    {.name = "rule-without-conclusions", .severity = W, .rule = RuleWithoutConclusions},
    {.name = "rule-without-premises", .severity = N, .rule = RuleWithoutPremises},
    {.name = "rule-name-sign", .severity = W, .rule = RuleNameSign},
    {.name = "rule-namesake", .severity = W, .rule = RuleNamesake},
    {.name = "premise-text", .severity = W, .rule = PremiseText},
    {.name = "conclusion-text", .severity = W, .rule = ConclusionText},
    {.name = "premise-never-holds", .severity = W, .rule = PremiseNeverHolds},
    {.name = "rule-repeated", .severity = W, .base = RuleRepeated},
    {.name = "rule-included", .severity = W, .base = RuleIncluded},
    {.name = "rule-included-certainty", .severity = N, .base = RuleIncludedCertainty},
    {.name = "cycle", .severity = W, .base = Cycle},
    {.name = "object-name-text", .severity = W, .used = ObjectNameText},
    {.name = "no-question", .severity = W, .question = true, .used = NoQuestion},
    {.name = "nothing-gives", .severity = W, .used = NothingGives},
    {.name = "fact-for-concluded", .severity = W, .used = FactForConcluded},
    {.name = "likely-goal", .severity = N, .used = LikelyGoal},
    {.name = "fact-value-text", .severity = W, .object = FactValueText},
    {.name = "question-text", .severity = W, .question = true, .object = QuestionText},
    {.name = "unused-object-name", .severity = W, .object = UnusedObjectName},
    {.name = "unused-fact", .severity = W, .object = UnusedFact},
    {.name = "unused-question", .severity = W, .question = true, .object = UnusedQuestion},
};

// Adds up the yes and no answers: a row with one function gives 1, with none 0, with two 2.
// Functions a row does not mention stay null by the defaults of CheckRow, which is what makes the
// count work.
constexpr int ScopesOf(const CheckRow& row) {
    return (row.rule != nullptr) + (row.base != nullptr) + (row.used != nullptr) +
           (row.object != nullptr);
}

// A row with a note function is refused as well, because notes are about what the readers saw and
// not about the tables.
constexpr bool OneScopeEach() {
    for (const CheckRow& row : kChecks)
        if (row.note || ScopesOf(row) != 1) return false;
    return true;
}
// Checked while compiling, so a new row that names no function, or two, stops the build instead of
// being skipped or run in two scopes.
static_assert(OneScopeEach(), "a row checks one scope");

} // namespace

// The span views an array that lives as long as the program, so callers may keep it. Its order is
// the order of the rows above.
std::span<const CheckRow> TableChecks() {
    return kChecks;
}

} // namespace analysis
