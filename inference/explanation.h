// The explanation log: the lines that record the last consultation, in order.
//
// A consultation over a large base writes millions of lines that differ only in a few names,
// values and numbers, so the log keeps each line as a small entry (its kind, the texts it
// quotes as Names, a certainty) and renders the line's bytes when it is read. Reading gives
// exactly the line the engine meant; nothing here knows how lines are shown or saved.
// The texts stay with the Names (kb/name.h): the log is to be cleared before ForgetNames().
#pragma once

#include "kb/name.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class ExplanationLines {
  public:
    enum class Kind : std::uint8_t {
        Text,      // a line given whole
        Search,    // Поиск значения для "{a}"
        Absent,    // В базе фактов "{a}" не содержится
        RuleFound, // Найдено правило отыскания значения для "{a}"
        PremiseUsed, // >> Использование {a}={b} ({cf}%)
        RuleFails, // Найденное правило не подходит для отыскания значения объекта "{a}"
        Conclusion, // > Сделано заключение, что {a}={b} ({cf}%)
        Ask, // Отыскание значения для "{a}" невозможно. Запрос у пользователя
        Answer, // Пользователь ответил "{a}"
    };

    ExplanationLines() = default;
    ExplanationLines(const ExplanationLines&) = delete;
    ExplanationLines& operator=(const ExplanationLines&) = delete;

    void Add(Kind kind, Name a, Name b = {}, std::int32_t cf = 0);
    void push_back(std::string_view line) { Add(Kind::Text, Name(line)); }
    void clear();
    ExplanationLines& operator=(const std::vector<std::string>& lines);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::string operator[](std::size_t k) const;
    std::string back() const { return (*this)[size() - 1]; }
    std::vector<std::string> Lines() const;
    operator std::vector<std::string>() const { return Lines(); }

    // Walks the lines by index; each step renders its line.
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;
        const_iterator(const ExplanationLines* log, std::size_t k) : log_(log), k_(k) {}
        std::string operator*() const { return (*log_)[k_]; }
        std::string operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) { return {log_, k_++}; }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) { return {log_, k_--}; }
        const_iterator& operator+=(difference_type n) {
            k_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.k_) - static_cast<difference_type>(b.k_);
        }
        bool operator==(const const_iterator& o) const { return k_ == o.k_; }
        auto operator<=>(const const_iterator& o) const { return k_ <=> o.k_; }

      private:
        const ExplanationLines* log_;
        std::size_t k_;
    };
    using value_type = std::string;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const ExplanationLines& log, const std::vector<std::string>& lines);

  private:
    struct Entry {
        Kind kind;
        Name a, b;
        std::int32_t cf;
    };
    std::deque<Entry> entries_; // grows without copying what it holds
};

} // namespace kb
