#include "inference/explanation.h"

#include "kb/text.h"

namespace kb {

std::uint32_t ExplanationLines::Intern(std::string_view text) {
    if (auto it = ids_.find(text); it != ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(texts_.back(), id);
    return id;
}

void ExplanationLines::Add(Kind kind, std::string_view a, std::string_view b, std::int32_t cf) {
    entries_.push_back(Entry{kind, Intern(a), Intern(b), cf});
}

void ExplanationLines::clear() {
    entries_ = {};
    ids_ = {};
    texts_ = {};
}

ExplanationLines& ExplanationLines::operator=(const std::vector<std::string>& lines) {
    clear();
    for (const std::string& line : lines)
        push_back(line);
    return *this;
}

std::string ExplanationLines::operator[](std::size_t k) const {
    const Entry& e = entries_.at(k);
    const std::string& a = texts_[e.a];
    const std::string& b = texts_[e.b];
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
