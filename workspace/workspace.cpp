#include "workspace/workspace.h"

#include "analysis/check.h"
#include "analysis/howpicture.h"
#include "kb/text.h"

#include <algorithm>
#include <exception>

namespace workspace {

Workspace::Workspace(Options options) : options_(options), sources_(options.detail) {
    if (options_.record) kb::AddSearchListener(record_);
}

Workspace::~Workspace() {
    kb::SetAskValue(nullptr);
    if (options_.record) kb::RemoveSearchListener(record_);
}

void Workspace::AddListener(Listener& listener) {
    listeners_.push_back(&listener);
}

void Workspace::RemoveListener(Listener& listener) {
    std::erase(listeners_, &listener);
}

void Workspace::Tell(Changes what) {
    for (Listener* listener : listeners_)
        listener->Changed(what);
}

void Workspace::MakeStale() {
    current_ = false;
}

void Workspace::SetAsker(kb::AskValueHook hook) {
    kb::SetAskValue(std::move(hook));
}

// ---- Files ----

const std::string& Workspace::FileName(kb::FileKind kind) const {
    return fileNames_[static_cast<std::size_t>(kind)];
}

std::string& Workspace::FileName(kb::FileKind kind) {
    return fileNames_[static_cast<std::size_t>(kind)];
}

void Workspace::Load(kb::FileKind kind, const std::string& path) {
    const FileKindRow& row = FileKindOf(kind);
    FileName(kind) = path;
    try {
        row.read(path, &sources_);
    } catch (...) {
        Tell(row.loading); // what was read before the error stays in the tables
        throw;
    }
    Tell(row.loading);
}

void Workspace::LoadByName(const std::string& path, std::string_view shown) {
    const FileKindRow* row = FileKindByName(path);
    if (!row) throw kb::KbError(UnknownKindText(shown));
    Load(row->kind, path);
}

void Workspace::Save(kb::FileKind kind) {
    FileKindOf(kind).write(FileName(kind));
}

void Workspace::SaveAs(kb::FileKind kind, const std::string& path) {
    FileName(kind) = path;
    Save(kind);
}

// ---- Editing ----

void Workspace::ClearBase() {
    for (std::string& name : fileNames_)
        name.clear();
    kb::ClearRules();
    kb::ClearObjects();
    sources_ = analysis::SourceMap(options_.detail);
    MakeStale();
    Tell(Change::Rules | Change::Objects | Change::Values | Change::Questions | Change::Record |
         Change::Emptied);
}

void Workspace::ClearFacts() {
    kb::ClearFacts();
    sources_.FactsCleared();
    Tell(Change::Values);
}

kb::FactChange Workspace::AddFact(kb::Name obj, kb::Name value, std::uint8_t cf) {
    const kb::FactChange change = kb::AddFact(obj, value, cf);
    sources_.FactStated(obj, value);
    Tell(Change::Objects | Change::Values);
    return change;
}

// The values obj holds: value k (1-based), or all of them when k is 0.
std::vector<kb::Name> Workspace::ValuesOf(const std::string& obj, std::int32_t k) const {
    std::vector<kb::Name> values;
    const std::int32_t i = kb::FindObj(obj);
    if (i < 1) return values;
    const auto& vals = kb::Objs(i).Vals;
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(vals.size()); ++n)
        if (k == 0 || n == k) values.push_back(vals[static_cast<std::size_t>(n - 1)].Value);
    return values;
}

void Workspace::Dropped(const std::string& obj, const std::vector<kb::Name>& values) {
    for (const kb::Name& value : values)
        sources_.FactDropped(kb::Name(obj), value);
    Tell(Change::Values);
}

bool Workspace::DeleteFact(const std::string& obj, std::int32_t k) {
    if (k < 1) return false;
    const std::vector<kb::Name> dropped = ValuesOf(obj, k);
    if (!kb::DeleteFact(obj, k)) return false;
    Dropped(obj, dropped);
    return true;
}

bool Workspace::ClearObjFacts(const std::string& obj) {
    const std::vector<kb::Name> dropped = ValuesOf(obj, 0);
    if (!kb::ClearObjFacts(obj)) return false;
    Dropped(obj, dropped);
    return true;
}

void Workspace::SetQuestion(kb::Name obj, std::string text) {
    kb::SetQuestion(obj, std::move(text));
    Tell(Change::Objects | Change::Questions);
}

void Workspace::AddRule(kb::Rule rule) {
    kb::AppendRule(std::move(rule));
    Tell(Change::Rules);
}

void Workspace::ReplaceRule(std::int32_t r, kb::Rule rule) {
    kb::ReplaceRule(r, std::move(rule));
    sources_.RuleReplaced(r);
    Tell(Change::Rules);
}

std::int32_t Workspace::DeleteRule(std::string name) {
    const std::int32_t p = kb::DeleteRule(std::move(name));
    if (p == -1) return p;
    sources_.RuleDeleted(p);
    MakeStale(); // the record names rules by their places, which moved
    Tell(Change::Rules | Change::Record);
    return p;
}

// ---- Consulting and what the knowledge engineer asks ----

kb::ConsultResult Workspace::Consult(const std::string& goal) {
    if (goal.empty()) return kb::Consult(goal);
    // A consultation that stops on an error leaves no whole record.
    if (current_) {
        MakeStale();
        Tell(Change::Record);
    }
    kb::ConsultResult result = kb::Consult(goal);
    current_ = options_.record && record_.Consulted();
    Tell(Change::Objects | Change::Values | Change::Record);
    return result;
}

void Workspace::Check(const std::function<void(const analysis::Finding&)>& report) const {
    analysis::CheckBase(&sources_, report);
}

std::vector<analysis::Finding> Workspace::Check() const {
    return analysis::CheckBase(&sources_);
}

std::vector<analysis::Need> Workspace::Needs(std::string_view goal) const {
    return analysis::Needs(goal);
}

analysis::Picture Workspace::Network(std::string_view obj, analysis::NetworkSteps steps) const {
    const analysis::CheckIndex index(analysis::CheckIndex::Scope::Network);
    // Without the places, the stated facts are not told apart: every value counts as one.
    const bool told = options_.detail == analysis::SourceMap::Detail::Everything;
    return analysis::Network(index, told ? &sources_ : nullptr, obj, steps);
}

analysis::Picture Workspace::HowPicture() const {
    return current_ ? analysis::HowPicture(record_) : analysis::Picture{};
}

} // namespace workspace
