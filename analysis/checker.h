// What a row of the checker's table (analysis/checkrow.h) works with: the index of the base
// (analysis/checkindex.h), where things stand in the files (the SourceMap, when given), and the
// findings so far. A row adds findings about a rule, a premise, a conclusion, an object or a note
// of the readers; each takes the severity of the row being walked, and its text is made only
// when it is reported, so that a base with a million findings never holds a million texts.
// The findings are reported by file (name order) and line, those without a file after them, in
// the order found; on one line, what the readers noted first.
#pragma once

#include "analysis/checkindex.h"
#include "analysis/checkrow.h"
#include "analysis/findings.h"
#include "analysis/sources.h"
#include "kb/hugemem.h"
#include "kb/kb.h"

#include <cstdint>
#include <functional>
#include <string>

namespace analysis {

// A rule, as the rows of that scope see it.
struct RuleSubject {
    std::int32_t r; // its index in the rule table
    const kb::Rule& rule;
};

// A name the rules use, as the rows of that scope see it.
struct NameSubject {
    const NameUse& use;
    std::int32_t object; // its index in the object table, 0: none
    bool question;       // it has a question
    const kb::Val* fact; // its first value given as a fact (not derived), or null
    Place first;         // where the rules first use it
};

// An object of the table.
struct ObjectSubject {
    std::int32_t index;
    const kb::Obj& obj;
    kb::Name name;
    bool used; // some rule mentions it
};

// The first value of object i (named n) given as a fact, not derived by a consultation (with no
// source map, the first value it holds), or null.
const kb::Val* FirstStatedFact(const SourceMap* sources, std::int32_t i, kb::Name n);

class Checker {
  public:
    using TextFn = std::function<std::string()>;

    // sources may be null: the findings then name rules and objects only.
    explicit Checker(const SourceMap* sources);

    const CheckIndex& Index() const { return index_; }
    NameSubject AboutName(std::size_t k) const; // the k-th name in order of first use
    ObjectSubject AboutObject(std::int32_t i) const;

    // The row whose findings follow.
    void Begin(const CheckRow& row) {
        severity_ = row.severity;
        question_ = row.question;
    }
    void AtNote(const ReadNote& note, TextFn text);
    void AtRule(std::int32_t r, TextFn text);
    void AtPremise(std::int32_t r, std::int32_t j, TextFn text);
    void AtConclusion(std::int32_t r, std::int32_t k, TextFn text);
    void AtObject(Place place, kb::Name obj, TextFn text);
    // About rule r and the object obj, at place.
    void AtRuleAndObject(Place place, std::int32_t r, kb::Name obj, TextFn text);

    Place RulePlace(std::int32_t r) const;
    Place FactPlace(kb::Name obj, kb::Name value) const;
    Place QuestionPlace(kb::Name obj) const;
    // A rule as the knowledge engineer wrote its header, quoted, with its place in parentheses
    // after the quotes when asked for and known.
    std::string RuleRef(std::int32_t r, bool withPlace = false) const;

    // Hands report the findings in their order.
    void Report(const std::function<void(const Finding&)>& report);

  private:
    struct Pending {
        Severity severity;
        Place place;
        std::int32_t rank; // the file's place in name order; past the last: no file
        std::int32_t rule;
        kb::Name object;
        bool aboutObject, aboutQuestion;
        TextFn text;
    };
    void Add(Place place, std::int32_t rule, const kb::Name* object, TextFn text);
    Place PremisePlace(std::int32_t r, std::int32_t j) const;
    Place ConclusionPlace(std::int32_t r, std::int32_t k) const;
    const kb::Val* FirstFact(std::int32_t i, kb::Name n) const;
    void RankFiles();
    std::int32_t RankOf(std::int32_t file) const;

    const SourceMap* sources_;
    CheckIndex index_;
    Severity severity_ = Severity::Warning;
    bool question_ = false;
    kb::BigVector<std::int32_t> ranks_; // by file index
    kb::BigVector<Pending> pending_;
};

} // namespace analysis
