/*
 * Keeps a log of stated facts and removals, plus the index ranges of objects that consultations
 * made, and rebuilds the object table from them. FactsReading feeds the log while a facts file is
 * read; edits add to it directly. Restore copies out the objects worth keeping, clears the table,
 * puts them back in order and then replays the log.
 */
#include "workspace/stated.h"

#include "kb/kb.h"

#include <algorithm>

namespace workspace {

void Stated::Fact(kb::Name obj, kb::Name value, std::uint8_t cf) {
    if (!value.empty()) steps_.push_back({Step::Kind::Fact, cf, obj, value});
}

void Stated::Dropped(kb::Name obj, kb::Name value) {
    steps_.push_back({Step::Kind::Dropped, 0, obj, value});
}

void Stated::ObjCleared(kb::Name obj) {
    steps_.push_back({Step::Kind::ObjCleared, 0, obj, {}});
}

// made_ stays, since its ranges are still needed to tell which objects of the table consultations
// made.
void Stated::FactsCleared() {
    steps_.clear();
}

void Stated::BaseCleared() {
    steps_.clear();
    made_.clear();
}

// Indices are 1-based and both ends belong to the range: 3 objects before and 5 now give [4, 5].
void Stated::MadeByConsultation(std::int32_t before) {
    if (kb::ObjCount() > before) made_.emplace_back(before + 1, kb::ObjCount());
}

// Object i goes: a consultation made it, and no stated fact or question is about it.
bool Stated::Removable(std::int32_t i, const std::vector<bool>& statedNames) const {
    const bool made = std::any_of(made_.begin(), made_.end(),
                                  [i](const auto& m) { return m.first <= i && i <= m.second; });
    if (!made || !kb::Objs(i).Question.empty()) return false;
    const kb::Name name(kb::Objs(i).Name);
    // A name whose id lies past the vector was not there when Restore sized it, so no step can be
    // about it.
    return name.id() >= statedNames.size() || !statedNames[name.id()];
}

void Stated::Redo(const Step& step) const {
    switch (step.kind) {
    case Step::Kind::Fact:
        kb::AddFact(step.obj, step.value, step.cf);
        return;
    case Step::Kind::Dropped:
        // The log holds the value and not its place, so the place is looked up in the rebuilt
        // table; a value not found there is skipped.
        if (const std::int32_t i = kb::ObjOf(step.obj); i >= 1)
            if (const std::int32_t k = kb::FindValIn(i, step.value); k >= 1)
                kb::DeleteFact(step.obj.str(), k);
        return;
    case Step::Kind::ObjCleared:
        kb::ClearObjFacts(step.obj.str());
        return;
    }
}

void Stated::Restore() {
    std::vector<bool> statedNames(kb::Name::Count(), false);
    // Removals mark their object too, not just facts.
    for (const Step& step : steps_)
        statedNames[step.obj.id()] = true;
    struct Kept {
        kb::Name name;
        std::string question;
        std::vector<kb::Name> legs;
    };
    std::vector<Kept> kept;
    kept.reserve(static_cast<std::size_t>(kb::ObjCount()));
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        if (Removable(i, statedNames)) continue;
        const kb::Obj& o = kb::Objs(i);
        kept.push_back({kb::Name(o.Name), o.Question, {o.Legs.begin(), o.Legs.end()}});
    }
    kb::ClearObjects();
    for (const Kept& k : kept) {
        kb::AddFact(k.name, kb::Name(), 0); // the object alone: no value is asserted
        if (!k.question.empty()) kb::SetQuestion(k.name, k.question);
        for (const kb::Name& leg : k.legs)
            kb::RefreshLeg(k.name, leg);
    }
    for (const Step& step : steps_)
        Redo(step);
    // The ranges hold places in the old table. Once object 2 of 3 is gone, the old object 3 sits
    // at 2, and a range [2, 2] would wrongly mark it.
    made_.clear();
}

void Stated::FactsReading::BeginFile(const std::string& path, kb::FileKind kind) {
    next_.BeginFile(path, kind);
}

void Stated::FactsReading::Line(std::int32_t line, std::string_view raw) {
    next_.Line(line, raw);
}

void Stated::FactsReading::Event(const kb::ReadEvent& e) {
    if (e.kind == kb::ReadEvent::Kind::Fact)
        stated_.Fact(e.obj, e.value, static_cast<std::uint8_t>(e.cf));
    next_.Event(e);
}

void Stated::FactsReading::EndFile() {
    next_.EndFile();
}

} // namespace workspace
