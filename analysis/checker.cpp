/*
 * Collects the findings of the table walk and hands them out sorted. Begin sets the severity and
 * question flag, the At methods look up a place and pass it to Add, and Add queues an entry whose
 * text is still an uncalled function. Report then sorts the queue and makes each text, so it has
 * to come after the whole walk.
 */
#include "analysis/checker.h"

#include "analysis/checktext.h"
#include "analysis/readchecks.h"
#include "kb/text.h"

#include <algorithm>
#include <utility>

namespace analysis {

using namespace kb::literals;

Checker::Checker(const SourceMap* sources) : sources_(sources) {
    RankFiles();
}

// k counts from 0, object indexes from 1. An index of 0 means the table has no such object, so the
// tests on i keep Objs and FirstFact from being called with it. A name that some rule concludes
// gets the place of that conclusion, even if an earlier rule tests it.
NameSubject Checker::AboutName(std::size_t k) const {
    const NameUse& u = index_.NameAt(k);
    const std::int32_t i = kb::ObjOf(u.name);
    return {u, i, i > 0 && !kb::Objs(i).Question.empty(), i > 0 ? FirstFact(i, u.name) : nullptr,
            u.concludedBy ? ConclusionPlace(u.concludedBy, u.conclusionK)
                          : PremisePlace(u.testedBy, u.premiseJ)};
}

ObjectSubject Checker::AboutObject(std::int32_t i) const {
    const kb::Name n = index_.NameOfObject(i);
    return {i, kb::Objs(i), n, index_.IsUsed(n)};
}

const kb::Val* FirstStatedFact(const SourceMap* sources, std::int32_t i, kb::Name n) {
    for (const kb::Val& v : kb::Objs(i).Vals)
        if (!sources || sources->IsStatedFact(n, v.Value)) return &v;
    return nullptr;
}

const kb::Val* Checker::FirstFact(std::int32_t i, kb::Name n) const {
    return FirstStatedFact(sources_, i, n);
}

// ---- where a finding is ----

void Checker::Add(Place place, std::int32_t rule, const kb::Name* object, TextFn text) {
    // Severity and question flag are copied now because the next Begin overwrites them. The name
    // is copied too, since callers pass the address of their own parameter.
    pending_.push_back({severity_, place, RankOf(place.file), rule, object ? *object : kb::Name(),
                        object != nullptr, question_, std::move(text)});
}

void Checker::AtNote(const ReadNote& note, TextFn text) {
    Add(Place{note.file, note.line}, 0, nullptr, std::move(text));
}

void Checker::AtRule(std::int32_t r, TextFn text) {
    Add(RulePlace(r), r, nullptr, std::move(text));
}

void Checker::AtPremise(std::int32_t r, std::int32_t j, TextFn text) {
    Add(PremisePlace(r, j), r, nullptr, std::move(text));
}

void Checker::AtConclusion(std::int32_t r, std::int32_t k, TextFn text) {
    Add(ConclusionPlace(r, k), r, nullptr, std::move(text));
}

void Checker::AtObject(Place place, kb::Name obj, TextFn text) {
    Add(place, 0, &obj, std::move(text));
}

void Checker::AtRuleAndObject(Place place, std::int32_t r, kb::Name obj, TextFn text) {
    Add(place, r, &obj, std::move(text));
}

Place Checker::RulePlace(std::int32_t r) const {
    return sources_ ? sources_->RuleHeader(r) : Place{};
}
Place Checker::PremisePlace(std::int32_t r, std::int32_t j) const {
    return sources_ ? sources_->Premise(r, j) : Place{};
}
Place Checker::ConclusionPlace(std::int32_t r, std::int32_t k) const {
    return sources_ ? sources_->Conclusion(r, k) : Place{};
}
Place Checker::FactPlace(kb::Name obj, kb::Name value) const {
    return sources_ ? sources_->Fact(obj, value) : Place{};
}
Place Checker::QuestionPlace(kb::Name obj) const {
    return sources_ ? sources_->Question(obj) : Place{};
}

std::string Checker::RuleRef(std::int32_t r, bool withPlace) const {
    std::string ref = Quoted("правило"_w + kb::Rules(r).Name);
    const Place p = RulePlace(r);
    // File names are held in UTF-8 while the finding's text is Windows-1251, hence the conversion.
    if (withPlace && p.file >= 0)
        ref +=
            " ("_w + kb::Utf8ToCp1251(sources_->Files()[p.file]) + ":" + kb::IntToStr(p.line) + ")";
    return ref;
}

// ---- the result ----

// Each file's place when files are put in name order (a file read twice has one place); what
// comes from no file goes after them all.
void Checker::RankFiles() {
    if (!sources_) return;
    std::vector<std::string> names = sources_->Files();
    std::sort(names.begin(), names.end());
    // lower_bound gives equal names the same rank: files b, a, b sort to a, b, b and get ranks 1,
    // 0, 1.
    for (const std::string& f : sources_->Files())
        ranks_.push_back(static_cast<std::int32_t>(std::lower_bound(names.begin(), names.end(), f) -
                                                   names.begin()));
}

std::int32_t Checker::RankOf(std::int32_t file) const {
    // Ranks by name stay below the number of files, so that number itself sorts last; without a
    // source map it is 0 for every finding.
    return file >= 0 ? ranks_[file] : static_cast<std::int32_t>(ranks_.size());
}

void Checker::Report(const std::function<void(const Finding&)>& report) {
    // The sort must be stable: findings on one line keep the order they were added in, which puts
    // the readers' notes first.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.place.line < b.place.line;
    });
    // One Finding is refilled for each call, so a receiver that keeps it must copy it.
    Finding f;
    for (const Pending& p : pending_) {
        f.severity = p.severity;
        f.file = p.place.file >= 0 ? sources_->Files()[p.place.file] : std::string();
        f.line = p.place.file >= 0 ? p.place.line : 0;
        f.rule = p.rule;
        f.object = p.aboutObject ? p.object.str() : std::string();
        f.aboutQuestion = p.aboutQuestion;
        // Text functions run only here, so whatever they captured by reference, such as the note
        // in CheckNotes, must still exist.
        f.text = p.text();
        report(f);
    }
}

} // namespace analysis
