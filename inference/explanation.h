// The explanation log: the lines that record the last consultation, in order. It is the
// engine's first search listener (inference/search_events.h): each step it hears of becomes the
// line that tells of it, and a consultation's closing block ends it. The engine tells it of each
// step by a direct call (its handlers are inline, so a step it does not record costs nothing).
//
// A consultation over a large base writes millions of lines that differ only in a few names,
// values and numbers, so the log keeps each line as a small entry (its kind, the texts it
// quotes as Names, a certainty) and renders the line's bytes when it is read. Reading gives
// exactly the line the engine meant; nothing here knows how lines are shown or saved.
// The texts stay with the Names (kb/name.h): the log is to be cleared before ForgetNames().
#pragma once

#include "inference/search_events.h"
#include "kb/chunked.h"
#include "kb/name.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kb {

class ExplanationLines final : public SearchListener {
  public:
    ExplanationLines() = default;
    ExplanationLines(const ExplanationLines&) = delete;
    ExplanationLines& operator=(const ExplanationLines&) = delete;

    void clear();
    // Exchanges the lines with other's (a run that is to leave the log as it was keeps it aside).
    void swap(ExplanationLines& other) noexcept { std::swap(entries_, other.entries_); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::string operator[](std::size_t k) const; // line k (0-based), rendered
    std::vector<std::string> Lines() const;

    // The steps that make lines; the others pass unrecorded.
    void ConsultationBegun(Name) override { clear(); }
    void SearchBegun(Name obj) override { Add(Kind::Search, obj); }
    void ObjectCreated(Name obj) override { Add(Kind::Absent, obj); }
    void RuleTried(Name obj, std::int32_t) override { Add(Kind::RuleFound, obj); }
    // Only a premise that lowers the rule's certainty is told of.
    void PremiseTested(const PremiseTest& t) override {
        if (t.val >= 1 && t.ruleCfAfter < t.ruleCfBefore) PremiseUsed(t.rule, t.premise, t.cf);
    }
    void RuleGivenUp(Name obj, std::int32_t, std::int32_t, std::int32_t) override {
        Add(Kind::RuleFails, obj);
    }
    // The user's answer is told of by UserAnswered, a rule's conclusion with the certainty
    // asserted.
    void ValueAsserted(const Assertion& a) override {
        if (a.rule > 0) Add(Kind::Conclusion, a.obj, a.value, a.given);
    }
    void UserAsked(const Question& q) override;
    void UserAnswered(const Question& q, const std::string& answer) override;
    void ConsultationEnded(Name goal, std::int32_t goalObj,
                           const std::vector<std::string>& lines) override;

  private:
    enum class Kind : std::uint8_t {
        Search,    // Поиск значения для "{a}"
        Absent,    // В базе фактов "{a}" не содержится
        RuleFound, // Найдено правило отыскания значения для "{a}"
        PremiseUsed, // >> Использование {a}={b} ({cf}%)
        RuleFails, // Найденное правило не подходит для отыскания значения объекта "{a}"
        Conclusion, // > Сделано заключение, что {a}={b} ({cf}%)
        Ask, // Отыскание значения для "{a}" невозможно. Запрос у пользователя
        Answer,      // Пользователь ответил "{a}"
        Rule,        // +++++++++++++++++++++++++++++ (29 "+")
        ResultTitle, // Конечный результат:
        Goal,        // {a}
        Result,      // {a} ({cf}%)
    };
    struct Entry {
        Kind kind;
        Name a, b;
        std::int32_t cf;
    };
    void Add(Kind kind, Name a = {}, Name b = {}, std::int32_t cf = 0) {
        entries_.push_back(Entry{kind, a, b, cf});
    }
    void PremiseUsed(std::int32_t rule, std::int32_t premise, std::int32_t cf);
    Chunked<Entry> entries_; // grows without copying what it holds
};

} // namespace kb
