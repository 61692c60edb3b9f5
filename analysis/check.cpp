// The checker walks its table: the readers' notes, each turned into a finding by the row of its
// kind, then the rows over the tables, scope by scope, each over that scope's subjects in order.
#include "analysis/check.h"

#include "analysis/checker.h"
#include "analysis/checks.h"
#include "analysis/checktext.h"
#include "analysis/nearest.h"
#include "analysis/readchecks.h"
#include "analysis/sources.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace analysis {

using namespace kb::literals;

namespace {

template <class Scope> std::vector<const CheckRow*> RowsOf(Scope CheckRow::*scope) {
    std::vector<const CheckRow*> rows;
    for (const CheckRow& row : TableChecks())
        if (row.*scope) rows.push_back(&row);
    return rows;
}

void CheckNotes(Checker& c, const SourceMap& sources) {
    for (const ReadNote& note : sources.Notes()) {
        const CheckRow& row = ReadCheckOf(note.kind);
        c.Begin(row);
        c.AtNote(note, [&row, &note] { return row.note(note); });
    }
}

void CheckTables(Checker& c) {
    const auto ruleRows = RowsOf(&CheckRow::rule);
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r) {
        const RuleSubject s{r, kb::Rules(r)};
        for (const CheckRow* row : ruleRows) {
            c.Begin(*row);
            row->rule(c, s);
        }
    }
    for (const CheckRow* row : RowsOf(&CheckRow::base)) {
        c.Begin(*row);
        row->base(c);
    }
    const auto nameRows = RowsOf(&CheckRow::used);
    for (std::size_t k = 0; k < c.Index().NameCount(); ++k) {
        const NameSubject s = c.AboutName(k);
        for (const CheckRow* row : nameRows) {
            c.Begin(*row);
            row->used(c, s);
        }
    }
    const auto objectRows = RowsOf(&CheckRow::object);
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const ObjectSubject s = c.AboutObject(i);
        for (const CheckRow* row : objectRows) {
            c.Begin(*row);
            row->object(c, s);
        }
    }
}

} // namespace

void CheckBase(const SourceMap* sources, const std::function<void(const Finding&)>& report) {
    Checker c(sources);
    if (sources) CheckNotes(c, *sources);
    CheckTables(c);
    c.Report(report);
}

std::vector<Finding> CheckBase(const SourceMap* sources) {
    std::vector<Finding> all;
    CheckBase(sources, [&](const Finding& f) { all.push_back(f); });
    return all;
}

bool HasWarning(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Warning; });
}

namespace {

// The names of the objects the base knows (concluded by a rule, with a value or a question) that
// differ from name by blanks, case or one character: at most kShown, in the order of the rules'
// conclusions, then of the object table.
std::vector<std::string> NearestObjects(std::string_view name) {
    constexpr std::size_t kShown = 3;
    const NearText near(name);
    std::vector<std::string> found;
    std::unordered_set<std::uint32_t> seen;
    const auto consider = [&](kb::Name n) {
        if (found.size() < kShown && seen.insert(n.id()).second && near.Near(n.str()))
            found.push_back(n.str());
    };
    for (std::int32_t r = 1; r <= kb::RuleCount() && found.size() < kShown; ++r)
        for (const kb::Con& con : kb::Rules(r).Cons)
            consider(con.ObjName);
    for (std::int32_t i = 1; i <= kb::ObjCount() && found.size() < kShown; ++i)
        if (kb::Objs(i).ValCount() > 0 || !kb::Objs(i).Question.empty())
            consider(kb::Name(kb::Objs(i).Name));
    return found;
}

} // namespace

std::optional<std::string> UnknownGoal(std::string_view goal) {
    if (goal.empty()) return std::nullopt;
    kb::Name n;
    if (kb::Name::Find(goal, n) && kb::FindRuleFor(n, 1) > 0) return std::nullopt;
    if (const std::int32_t i = kb::FindObj(goal);
        i > 0 && (kb::Objs(i).ValCount() > 0 || !kb::Objs(i).Question.empty()))
        return std::nullopt;
    std::string text = "цель "_w + Quoted(goal) +
                       " не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её "
                       "значение просто спросят."_w;
    const std::vector<std::string> near = NearestObjects(goal);
    if (near.empty()) return text + " Проверьте, нет ли в имени опечатки."_w;
    text += " Возможно, имелось в виду "_w;
    for (std::size_t k = 0; k < near.size(); ++k)
        text += (k == 0 ? ""_w : k + 1 < near.size() ? ", "_w : " или "_w) + Quoted(near[k]);
    return text + "."_w;
}

} // namespace analysis
