#include "workspace/workspace.h"

#include "analysis/check.h"
#include "analysis/howpicture.h"
#include "inference/explanation.h"
#include "kb/chunked.h"
#include "kb/text.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace workspace {

Workspace::Workspace(Options options)
    : options_(options), sources_(options.detail), journal_(options.journal) {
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
    if (aside_) return;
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

namespace {

using namespace kb::literals;

constexpr std::uint8_t Bit(kb::FileKind kind) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
}
constexpr std::uint8_t kEveryKind =
    Bit(kb::FileKind::Rules) | Bit(kb::FileKind::Facts) | Bit(kb::FileKind::Questions);

using kb::Quoted;

std::string LoadWords(kb::FileKind kind) {
    switch (kind) {
    case kb::FileKind::Rules:
        return "загрузка правил из файла"_w;
    case kb::FileKind::Facts:
        return "загрузка фактов из файла"_w;
    default:
        return "загрузка вопросов из файла"_w;
    }
}

// The observer of a load: the source map's, which also keeps in the step the image of each
// object that was there before the load, before the load changes it: a line of facts or
// questions names its object before its first "=" (the whole line, none: the empty name), and
// the rules read register the values of their premises once the file is read. Past the limit
// it keeps no more, and the step cannot be kept.
class ImageKeeper : public kb::ReadObserver {
  public:
    ImageKeeper(analysis::SourceMap& sources, Step& step, std::size_t limit)
        : sources_(sources), step_(step), limit_(limit),
          kept_(static_cast<std::size_t>(step.objFrom), false) {}

    bool Overflowed() const { return overflowed_; }

    void BeginFile(const std::string& path, kb::FileKind kind) override {
        kind_ = kind;
        sources_.BeginFile(path, kind);
    }
    void Line(std::int32_t line, std::string_view raw) override {
        if (kind_ != kb::FileKind::Rules) {
            const auto eq = raw.find('=');
            Keep(
                kb::FindObj(eq == std::string_view::npos ? std::string_view() : raw.substr(0, eq)));
        }
        sources_.Line(line, raw);
    }
    void Event(const kb::ReadEvent& e) override { sources_.Event(e); }
    void EndFile() override {
        if (kind_ == kb::FileKind::Rules)
            for (std::int32_t r = step_.ruleAt + 1; r <= kb::RuleCount(); ++r)
                for (const kb::Prem& p : kb::Rules(r).Prems)
                    Keep(kb::ObjOf(p.ObjName));
        sources_.EndFile();
    }

  private:
    void Keep(std::int32_t i) {
        if (i < 1 || i > step_.objFrom || overflowed_ || kept_[static_cast<std::size_t>(i - 1)])
            return;
        kept_[static_cast<std::size_t>(i - 1)] = true;
        bytes_ += BytesOf(kb::Objs(i));
        if (bytes_ > limit_) {
            overflowed_ = true;
            step_.images = {};
            return;
        }
        step_.images.emplace_back(i, kb::Objs(i));
    }

    analysis::SourceMap& sources_;
    Step& step_;
    std::size_t limit_;
    std::vector<bool> kept_; // by object index - 1, up to step.objFrom
    std::size_t bytes_ = 0;
    bool overflowed_ = false;
    kb::FileKind kind_ = kb::FileKind::Rules;
};

} // namespace

// ---- The journal's part in the operations ----

Step Workspace::Begin(std::string what, std::uint8_t edited) {
    Step step;
    step.what = std::move(what);
    step.edited = edited;
    return step;
}

// The objects the change will create are taken back by the count before it.
void Workspace::KeepObjects(Step& step) const {
    if (!Recording()) return;
    step.objectsTouched = true;
    step.objFrom = kb::ObjCount();
}

// Object i, which the change is about to change, as it is now.
void Workspace::KeepImage(Step& step, std::int32_t i) const {
    if (Recording() && i >= 1 && i <= step.objFrom) step.images.emplace_back(i, kb::Objs(i));
}

// Rule r, which the change is about to replace or delete, as it is now.
void Workspace::KeepRule(Step& step, std::int32_t r) const {
    if (Recording()) step.rules.push_back(kb::Rules(r));
}

void Workspace::KeepSources(Step& step) const {
    if (!Recording()) return;
    step.sources.emplace(sources_);
    step.sourcesBytes = BytesOf(sources_);
    step.stated.emplace(stated_);
}

void Workspace::Finish(Step step, Changes told) {
    step.told = told;
    for (std::size_t k = 0; k < editedSince_.size(); ++k)
        if (step.edited & (1u << k)) editedSince_[k] = true;
    if (Recording()) journal_.Record(std::move(step));
    consulted_ = false;
    Tell(told);
}

// Takes away what consultations found: values no fact states, and the searched marks.
void Workspace::ForgetConsulted() {
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        if (!o.Known && o.Vals.empty()) continue;
        const kb::Name obj(o.Name);
        kb::KeepValues(i, [&](kb::Name value) { return sources_.IsStatedFact(obj, value); });
    }
}

// Exchanges the step with the tables; what changed is told once the journal has moved it.
Changes Workspace::Move(Step& step) {
    Changes told = step.told;
    if (consulted_) {
        ForgetConsulted();
        told |= Change::Objects | Change::Values;
        consulted_ = false;
    }
    Exchange(step, sources_, stated_, fileNames_);
    if (step.objectsTouched) told |= Change::Objects | Change::Values | Change::Questions;
    if (!step.told.Has(Change::Emptied) || kb::RuleCount() > 0 || kb::ObjCount() > 0)
        told = told.Without(Change::Emptied);
    if (current_) told |= Change::Record;
    current_ = false;
    return told;
}

std::string Workspace::UndoWhat() const {
    return journal_.CanUndo() ? journal_.UndoWhat() : std::string();
}

std::string Workspace::RedoWhat() const {
    return journal_.CanRedo() ? journal_.RedoWhat() : std::string();
}

bool Workspace::Undo() {
    return journal_.CanUndo() && Take(journal_.NextUndo(), &Journal::Undone);
}

bool Workspace::Redo() {
    return journal_.CanRedo() && Take(journal_.NextRedo(), &Journal::Redone);
}

// Exchanges step, lets the journal move it to its other list, then tells what changed.
bool Workspace::Take(Step& step, void (Journal::*moved)()) {
    const Changes told = Move(step);
    (journal_.*moved)();
    Tell(told);
    return true;
}

bool Workspace::Edited(kb::FileKind kind) const {
    const auto k = static_cast<std::size_t>(kind);
    const std::optional<bool> edited =
        Recording() ? journal_.EditedSince(saved_[k], Bit(kind)) : std::nullopt;
    return edited ? *edited : editedSince_[k];
}

bool Workspace::Edited() const {
    for (const FileKindRow& row : FileKinds())
        if (Edited(row.kind)) return true;
    return false;
}

// ---- Files ----

void Workspace::Load(kb::FileKind kind, const std::string& path) {
    const FileKindRow& row = FileKindOf(kind);
    Step step = Begin(LoadWords(kind), 0);
    step.rulesTouched = kind == kb::FileKind::Rules;
    step.ruleAt = kb::RuleCount();
    KeepObjects(step);
    KeepSources(step);
    step.names = fileNames_;
    FileName(kind) = path;
    ImageKeeper keeper(sources_, step, journal_.Limit());
    kb::ReadObserver* observer = Recording() ? static_cast<kb::ReadObserver*>(&keeper) : &sources_;
    Stated::FactsReading noting(*observer, stated_); // a facts file's facts are stated facts
    if (kind == kb::FileKind::Facts) observer = &noting;
    // What was read before an error stays in the tables, and is taken back as a whole load.
    auto finish = [&] {
        step.ruleCount = kb::RuleCount() - step.ruleAt;
        if (keeper.Overflowed()) {
            journal_.Clear(); // editedSince_ tells the edits from now on
            Tell(row.loading);
            return;
        }
        Finish(std::move(step), row.loading);
    };
    try {
        row.read(path, observer);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void Workspace::LoadByName(const std::string& path, std::string_view shown) {
    const FileKindRow* row = FileKindByName(path);
    if (!row) throw kb::KbError(UnknownKindText(shown));
    Load(row->kind, path);
}

void Workspace::Save(kb::FileKind kind) {
    FileKindOf(kind).write(FileName(kind));
    const auto k = static_cast<std::size_t>(kind);
    saved_[k] = journal_.State();
    editedSince_[k] = false;
}

void Workspace::SaveAs(kb::FileKind kind, const std::string& path) {
    FileName(kind) = path;
    Save(kind);
}

// ---- Editing ----

// The tables' records move into the step, so that clearing costs no copy.
void Workspace::ClearBase() {
    Step step = Begin("очистка базы знаний"_w, kEveryKind);
    if (Recording()) {
        step.rulesTouched = true;
        step.objectsTouched = true;
        step.sourcesBytes = BytesOf(sources_);
        kb::ExchangeRules(0, kb::RuleCount(), step.rules);
        kb::ExchangeObjTail(0, step.tail);
        step.sources.emplace(std::move(sources_));
        step.stated.emplace(stated_);
        step.names = fileNames_;
    }
    for (std::string& name : fileNames_)
        name.clear();
    kb::ClearRules();
    kb::ClearObjects();
    sources_ = analysis::SourceMap(options_.detail);
    stated_.BaseCleared();
    MakeStale();
    Finish(std::move(step), Change::Rules | Change::Objects | Change::Values | Change::Questions |
                                Change::Record | Change::Emptied);
}

void Workspace::ClearFacts() {
    Step step = Begin("очистка базы фактов"_w, Bit(kb::FileKind::Facts));
    KeepObjects(step);
    for (std::int32_t i = 1; Recording() && i <= kb::ObjCount(); ++i)
        if (kb::Objs(i).Known || kb::Objs(i).ValCount() > 0) KeepImage(step, i);
    KeepSources(step);
    kb::ClearFacts();
    sources_.FactsCleared();
    stated_.FactsCleared();
    Finish(std::move(step), Change::Values);
}

kb::FactChange Workspace::AddFact(kb::Name obj, kb::Name value, std::uint8_t cf) {
    Step step = Begin("добавление факта "_w + Quoted(obj.str() + "=" + value.str()),
                      Bit(kb::FileKind::Facts));
    KeepObjects(step);
    KeepImage(step, kb::ObjOf(obj));
    KeepSources(step);
    const kb::FactChange change = kb::AddFact(obj, value, cf);
    sources_.FactStated(obj, value);
    stated_.Fact(obj, value, cf);
    Finish(std::move(step), Change::Objects | Change::Values);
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

bool Workspace::DropValues(std::string what, const std::string& obj, std::int32_t k) {
    const std::int32_t i = kb::FindObj(obj);
    const std::vector<kb::Name> dropped = ValuesOf(obj, k);
    if (i < 1 || (k > 0 && dropped.empty())) return false;
    Step step = Begin(std::move(what), Bit(kb::FileKind::Facts));
    KeepObjects(step);
    KeepImage(step, i);
    KeepSources(step);
    const bool done = k > 0 ? kb::DeleteFact(obj, k) : kb::ClearObjFacts(obj);
    for (const kb::Name& value : dropped) {
        sources_.FactDropped(kb::Name(obj), value);
        stated_.Dropped(kb::Name(obj), value);
    }
    Finish(std::move(step), Change::Values);
    return done;
}

bool Workspace::DeleteFact(const std::string& obj, std::int32_t k) {
    if (k < 1) return false;
    const std::vector<kb::Name> value = ValuesOf(obj, k);
    if (value.empty()) return false;
    return DropValues("удаление факта "_w + Quoted(obj + "=" + value.front().str()), obj, k);
}

bool Workspace::ClearObjFacts(const std::string& obj) {
    return DropValues("удаление всех фактов объекта "_w + Quoted(obj), obj, 0);
}

void Workspace::SetQuestion(kb::Name obj, std::string text) {
    Step step =
        Begin("изменение вопроса к объекту "_w + Quoted(obj.str()), Bit(kb::FileKind::Questions));
    KeepObjects(step);
    KeepImage(step, kb::ObjOf(obj));
    kb::SetQuestion(obj, std::move(text));
    Finish(std::move(step), Change::Objects | Change::Questions);
}

void Workspace::AddRule(kb::Rule rule) {
    Step step = Begin("добавление правила "_w + Quoted(rule.Name), Bit(kb::FileKind::Rules));
    step.rulesTouched = true;
    step.ruleAt = kb::RuleCount();
    step.ruleCount = 1;
    kb::AppendRule(std::move(rule));
    Finish(std::move(step), Change::Rules);
}

void Workspace::ReplaceRule(std::int32_t r, kb::Rule rule) {
    Step step = Begin("изменение правила "_w + Quoted(kb::Rules(r).Name), Bit(kb::FileKind::Rules));
    step.rulesTouched = true;
    step.ruleAt = r - 1;
    step.ruleCount = 1;
    KeepRule(step, r);
    KeepSources(step);
    kb::ReplaceRule(r, std::move(rule));
    sources_.RuleReplaced(r);
    Finish(std::move(step), Change::Rules);
}

std::int32_t Workspace::DeleteRule(std::string name) {
    std::int32_t p = -1;
    for (std::int32_t r = 1; r <= kb::RuleCount() && p == -1; ++r)
        if (kb::Rules(r).Name == name) p = r;
    if (p == -1) return p;
    Step step = Begin("удаление правила "_w + Quoted(name), Bit(kb::FileKind::Rules));
    KeepSources(step);
    step.rulesTouched = true;
    step.ruleAt = p - 1;
    KeepRule(step, p);
    kb::DeleteRule(std::move(name));
    sources_.RuleDeleted(p);
    MakeStale(); // the record names rules by their places, which moved
    Finish(std::move(step), Change::Rules | Change::Record);
    return p;
}

// ---- Consulting and what the knowledge engineer asks ----

kb::ConsultResult Workspace::Consult(const std::string& goal) {
    if (goal.empty()) return kb::Consult(goal);
    consulted_ = true;
    // A consultation that stops on an error leaves no whole record.
    if (current_) {
        MakeStale();
        Tell(Change::Record);
    }
    const std::int32_t before = kb::ObjCount();
    kb::ConsultResult result = kb::Consult(goal);
    stated_.MadeByConsultation(before);
    current_ = options_.record && record_.Consulted();
    Tell(Change::Objects | Change::Values | Change::Record);
    return result;
}

// The object table is copied once into a holder that changes places with the table afterwards;
// the log is kept by exchange, what was stated by a copy (12 bytes a fact), the front end's
// consultation by moving it out of the way. What the consultations of work derive, register or
// ask is forgotten with them.
void Workspace::Aside(const std::function<void()>& work) {
    kb::Chunked<kb::Obj> objects;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i)
        objects.push_back(kb::Objs(i));
    kb::ExplanationLines log;
    log.swap(kb::ExplanationLog());
    Stated stated = stated_;
    std::unique_ptr<kb::Consultation> held = std::move(consultation_);
    const std::int32_t heldFrom = consultedFrom_;
    const bool consulted = consulted_, current = current_;
    if (options_.record) kb::RemoveSearchListener(record_);
    aside_ = true;
    auto putBack = [&] {
        EndConsultation();
        kb::ExchangeObjTail(0, objects);
        kb::ExplanationLog().swap(log);
        stated_ = std::move(stated);
        consultation_ = std::move(held);
        consultedFrom_ = heldFrom;
        if (options_.record) kb::AddSearchListener(record_);
        consulted_ = consulted;
        current_ = current;
        aside_ = false;
    };
    try {
        work();
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

void Workspace::AddPassingFact(kb::Name obj, kb::Name value, std::uint8_t cf) {
    const std::int32_t before = kb::ObjCount();
    kb::AddFact(obj, value, cf);
    stated_.MadeByConsultation(before);
    Tell(Change::Objects | Change::Values);
}

void Workspace::Check(const std::function<void(const analysis::Finding&)>& report) const {
    analysis::CheckBase(&sources_, report);
}

std::vector<analysis::Finding> Workspace::Check() const {
    return analysis::CheckBase(&sources_);
}

std::vector<analysis::Need> Workspace::Needs(std::string_view goal) const {
    const std::int32_t before = kb::ObjCount();
    std::vector<analysis::Need> needs = analysis::Needs(goal);
    stated_.MadeByConsultation(before);
    return needs;
}

std::vector<analysis::Need> Workspace::NeedsAfresh(std::string_view goal) {
    std::vector<analysis::Need> needs;
    Aside([&] {
        NewConsultation();
        needs = Needs(goal);
    });
    return needs;
}

// ---- Consulting step by step, and starting anew ----

const kb::Consultation& Workspace::BeginConsultation(const std::string& goal) {
    EndConsultation();
    if (!goal.empty() && current_) {
        MakeStale();
        Tell(Change::Record);
    }
    if (!goal.empty()) consulted_ = true;
    consultedFrom_ = kb::ObjCount();
    consultation_ = std::make_unique<kb::Consultation>(goal, kb::Consultation::GoingBack::Allowed);
    if (!goal.empty()) StepDone();
    return *consultation_;
}

// Once the consultation is done, told as Consult tells it.
void Workspace::StepDone() {
    if (!consultation_->Done()) return;
    stated_.MadeByConsultation(consultedFrom_);
    current_ = options_.record && record_.Consulted();
    Tell(Change::Objects | Change::Values | Change::Record);
}

void Workspace::Answer(std::string text) {
    if (!consultation_ || !consultation_->Asking()) return;
    consultation_->Answer(std::move(text));
    StepDone();
}

void Workspace::DontKnow() {
    if (!consultation_ || !consultation_->Asking()) return;
    consultation_->DontKnow();
    StepDone();
}

bool Workspace::Back() {
    if (!consultation_ || !consultation_->Back()) return false;
    if (current_) { // from the end: the consultation is open again
        MakeStale();
        Tell(Change::Record);
    }
    return true;
}

void Workspace::EndConsultation() {
    if (!consultation_) return;
    const bool paused = consultation_->Asking();
    consultation_.reset();
    if (paused) {
        stated_.MadeByConsultation(consultedFrom_);
        Tell(Change::Objects | Change::Values);
    }
}

void Workspace::NewConsultation() {
    EndConsultation();
    stated_.Restore();
    // The table was rebuilt: the journal's steps name objects by places that may have moved.
    // Aside puts the table back as it was, places and all.
    if (!aside_) journal_.Clear();
    MakeStale();
    Tell(Change::Objects | Change::Values | Change::Record);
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
