/*
 * Turns the recorded steps of a consultation into Russian text, one line per entry. The handlers
 * here and in the header append compact entries while the search runs; text is built only when a
 * line is read. Rendering uses the entry alone, so later changes to the tables don't alter lines
 * already logged.
 */
#include "inference/explanation.h"

#include "inference/question.h"
#include "kb/kb.h"
#include "kb/lines.h"
#include "kb/text.h"

namespace kb {

// Runs when a consultation with a goal begins; an empty goal returns earlier in Consult, so the
// previous log stays.
void ExplanationLines::clear() {
    entries_.clear();
}

std::string ExplanationLines::operator[](std::size_t k) const {
    const Entry& e = entries_.at(k);
    const std::string& a = e.a.str();
    auto quoted = [&](const std::string& before, const std::string& after = {}) {
        return before + "\"" + a + "\"" + after;
    };
    // For conclusions and premises: a = X, b = Y, cf = 70 give X=Y (70%) after the prefix.
    auto pair = [&](const std::string& before) {
        return before + PairLine(a, ValueLine(e.b.str(), e.cf));
    };
    switch (e.kind) {
    case Kind::Search:
        return quoted("Поиск значения для "_w);
    case Kind::Absent:
        return quoted("В базе фактов "_w, " не содержится"_w);
    case Kind::RuleFound:
        return quoted("Найдено правило отыскания значения для "_w);
    case Kind::PremiseUsed:
        return pair(">> Использование "_w);
    case Kind::RuleFails:
        return quoted("Найденное правило не подходит для отыскания значения объекта "_w);
    case Kind::Conclusion:
        return pair("> Сделано заключение, что "_w);
    case Kind::Ask:
        return quoted("Отыскание значения для "_w, " невозможно. Запрос у пользователя"_w);
    case Kind::Answer:
        return quoted("Пользователь ответил "_w);
    case Kind::Rule:
        return std::string(29, '+');
    case Kind::ResultTitle:
        return "Конечный результат:"_w;
    case Kind::Goal:
        return a;
    case Kind::Result:
        return ValueLine(a, e.cf);
    }
    return a;
}

std::vector<std::string> ExplanationLines::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::size_t k = 0; k < size(); ++k)
        lines.push_back((*this)[k]);
    return lines;
}

// The premise index is 1-based, hence the - 1. A rule at 100 meeting a value at 70 drops to 70,
// and 70 is what gets logged.
void ExplanationLines::PremiseUsed(std::int32_t rule, std::int32_t premise, std::int32_t cf) {
    const Prem& p = Rules(rule).Prems[premise - 1];
    Add(Kind::PremiseUsed, p.ObjName, p.Value, cf);
}

void ExplanationLines::UserAsked(const Question& q) {
    Add(Kind::Ask, Name(q.ObjName));
}

void ExplanationLines::UserAnswered(const Question&, const std::string& answer) {
    Add(Kind::Answer, Name(answer));
}

// Reads the goal's values from the table, ignoring the rendered lines passed in. A goal without
// values ends the log with its name.
void ExplanationLines::ConsultationEnded(Name goal, std::int32_t goalObj,
                                         const std::vector<std::string>&) {
    Add(Kind::Rule);
    Add(Kind::ResultTitle);
    Add(Kind::Goal, goal);
    for (const Val& v : Objs(goalObj).Vals)
        Add(Kind::Result, v.Value, {}, v.Cf);
}

} // namespace kb
