#include "inference/explanation.h"

#include "kb/text.h"

namespace kb {

void ExplanationLines::Add(Kind kind, Name a, Name b, std::int32_t cf) {
    entries_.push_back(Entry{kind, a, b, cf});
}

void ExplanationLines::clear() {
    entries_ = {};
}

ExplanationLines& ExplanationLines::operator=(const std::vector<std::string>& lines) {
    clear();
    for (const std::string& line : lines)
        push_back(line);
    return *this;
}

std::string ExplanationLines::operator[](std::size_t k) const {
    const Entry& e = entries_.at(k);
    const std::string& a = e.a.str();
    const std::string& b = e.b.str();
    auto quoted = [&](const std::string& before, const std::string& after = {}) {
        return before + "\"" + a + "\"" + after;
    };
    auto pair = [&](const std::string& before) {
        return before + a + "=" + b + " (" + IntToStr(e.cf) + "%)";
    };
    switch (e.kind) {
    case Kind::Text:
        return a;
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

bool operator==(const ExplanationLines& log, const std::vector<std::string>& lines) {
    if (log.size() != lines.size()) return false;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (log[k] != lines[k]) return false;
    return true;
}

} // namespace kb
