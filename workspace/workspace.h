// The workspace: one session of work with one knowledge base, behind every front end.
//
// The tables themselves are global (kb/kb.h); what a session holds beside them lives here: the
// remembered file name of each kind, the source map (where every rule, fact and question read
// came from, and which facts were stated, from a file or by hand), the record of how the last
// consultation reached its values and whether it is still current, and the asker in use. The
// front ends (the console's items, the desktop's windows) read their input, call one operation
// here and show its result; none keeps a source map, a record or file names of its own.
//
// Every operation that changes something tells the listeners what it changed (workspace/
// changes.h) once it is done, so that a view refreshes the lists that show those parts without
// knowing which command ran. A load that stops on an error tells what it read before the error
// (it stays in the tables) and passes the error on; a consultation that stops on an error tells
// nothing but leaves the record no longer current. The record is current after a consultation
// with a goal, until the base is cleared or a rule is deleted (the record names rules by their
// places) or the next consultation begins.
//
// The record follows the search only when the front end asks for it (Options::record): without
// it a consultation costs what kb::Consult costs. The source map keeps every place only with
// Detail::Everything, which the checker's findings by file and line need.
//
// With a journal of changes (Options::journal, or History().SetLimit), every editing operation
// records in it (workspace/journal.h) what takes it back, so that Undo and Redo can take back the
// last changes and make them again, the tables byte for byte with their places and file names,
// the listeners told what changed as by the operation itself. The journal holds at most its
// limit (the desktop's: Journal::kDefaultLimit, 256 MiB; the oldest changes are forgotten
// first). Without one (the default, as the console has no undo) an operation copies and keeps
// nothing more than it did before the journal existed. An operation that changes nothing records
// nothing; saving and consulting record nothing. After an undo or redo the record is no longer
// current (it told other tables). An undo or redo that follows a consultation (since the last
// change recorded, undone or redone) first takes away the values no fact states, those the
// consultation derived and the answers given, and every object's mark of having been searched: they
// may rest on what is taken back or made again, and the next consultation derives and asks them
// anew. A value derived before the change stays, as it rests on the base the undo returns to.
//
// Edited(kind) tells whether edits (not loads, not consultations) changed a kind's table since
// it was last saved, for the question asked on closing; an undo back to the state saved makes
// it false again.
//
// It shows nothing, asks nothing itself (the asker does), knows nothing of Qt or of a terminal,
// and adds no rule of its own to the operations: loading, saving, editing, consulting, checking
// and the needs are those of files/, kb/, inference/ and analysis/, called in the order both
// programs called them before. One workspace at a time: it installs the engine's asker and the
// record as the engine's listener, which are global as the tables are.
#pragma once

#include "analysis/derivation.h"
#include "analysis/findings.h"
#include "analysis/needs.h"
#include "analysis/network.h"
#include "analysis/picture.h"
#include "analysis/sources.h"
#include "inference/consultation.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "workspace/changes.h"
#include "workspace/filekinds.h"
#include "workspace/journal.h"
#include "workspace/stated.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

class Workspace {
  public:
    struct Options {
        analysis::SourceMap::Detail detail = analysis::SourceMap::Detail::Everything;
        bool record = false; // the derivation record follows every consultation
        // What the journal of changes may hold (bytes); 0: no journal, no undo, no cost.
        std::size_t journal = 0;
    };
    Workspace() : Workspace(Options{}) {}
    explicit Workspace(Options options);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    void AddListener(Listener& listener);
    void RemoveListener(Listener& listener);

    // The engine's AskValue from now on (an empty hook answers with the empty text); taken back
    // when the workspace ends.
    void SetAsker(kb::AskValueHook hook);

    // ---- Files ----
    // The remembered name of the kind's file (empty for none): the last one loaded or saved.
    const std::string& FileName(kb::FileKind kind) const;
    std::string& FileName(kb::FileKind kind);
    // Appends the file to the tables. Its name is remembered before it is opened, so it stays
    // remembered when the reading fails.
    void Load(kb::FileKind kind, const std::string& path);
    // Loads by the extension of path; a name of no known kind raises UnknownKindText(shown).
    void LoadByName(const std::string& path, std::string_view shown);
    // Writes the whole table to the remembered name (which must not be empty), or to path,
    // remembered first.
    void Save(kb::FileKind kind);
    void SaveAs(kb::FileKind kind, const std::string& path);

    // ---- Editing ----
    // Empties every table, forgets the file names and the places; the record is not current.
    void ClearBase();
    // Every object loses its values; objects, questions and admissible values stay.
    void ClearFacts();
    // A fact stated by hand (kb::AddFact), from now on one of the stated facts.
    kb::FactChange AddFact(kb::Name obj, kb::Name value, std::uint8_t cf);
    // The object named by the text loses its value k (1-based), or all of its values; false,
    // changing nothing, when there is no such object or value.
    bool DeleteFact(const std::string& obj, std::int32_t k);
    bool ClearObjFacts(const std::string& obj);
    // An object the name names not is created, the empty name included.
    void SetQuestion(kb::Name obj, std::string text);
    void AddRule(kb::Rule rule);
    // Rule r (1..RuleCount()) is rewritten in place: it no longer stands in any file.
    void ReplaceRule(std::int32_t r, kb::Rule rule);
    // The first rule of that name goes; its former place (1-based), or -1 when none has it.
    std::int32_t DeleteRule(std::string name);

    // ---- Undo and redo ----
    bool CanUndo() const { return journal_.CanUndo(); }
    bool CanRedo() const { return journal_.CanRedo(); }
    // What Undo would take back and Redo make again, in the menu's words ("удаление правила
    // «2»", Windows-1251); empty when there is nothing.
    std::string UndoWhat() const;
    std::string RedoWhat() const;
    // Takes back the last change made (or made again); false, changing nothing, when none is left.
    bool Undo();
    bool Redo();
    // The journal itself: its limit, what it holds.
    Journal& History() { return journal_; }
    const Journal& History() const { return journal_; }
    // Whether edits changed the kind's table since it was last saved (or since the start).
    bool Edited(kb::FileKind kind) const;
    bool Edited() const;

    // ---- Consulting and what the knowledge engineer asks ----
    // kb::Consult; an empty goal changes nothing and gives GoalGiven false.
    kb::ConsultResult Consult(const std::string& goal);

    // A consultation driven step by step, by a front end that asks the user itself (and may say
    // why, take "I don't know" and go back: kb::Consultation with going back allowed). Begin
    // runs it to its first question or its end; each step runs it to the next one. Once it is
    // done, the record and the listeners are told as after Consult; one begun while another is
    // paused abandons that one (its tables stay as a consultation stopped there leaves them).
    // An empty goal changes nothing: done at once, GoalGiven false. While it is paused, nothing
    // else should change the tables (kb::Consultation).
    const kb::Consultation& BeginConsultation(const std::string& goal);
    // The consultation begun, done or paused, until the next begins or it is ended; null: none.
    const kb::Consultation* Consulting() const { return consultation_.get(); }
    void Answer(std::string text);
    void DontKnow();
    bool Back(); // false, changing nothing, at the first question (kb::kNoEarlierQuestion)
    // Forgets the consultation begun; one paused stays stopped where it is.
    void EndConsultation();

    // Starting anew: what consultations derived, reinforced and were told is forgotten, the
    // stated facts stand at their stated certainties, and the objects only consultations made
    // go (workspace/stated.h): the next consultation goes and logs as after the same loads and
    // edits from an empty base. It starts no consultation; the explanation log stays until the
    // next one empties it; the record is no longer current; the undo journal is emptied (its steps
    // name objects by places the rebuilt table may have moved).
    void NewConsultation();
    // The checker's findings, with the places of what was read.
    void Check(const std::function<void(const analysis::Finding&)>& report) const;
    std::vector<analysis::Finding> Check() const;
    std::vector<analysis::Need> Needs(std::string_view goal) const;
    // What a consultation of goal begun anew (NewConsultation) would ask, the tables left as they
    // are (Aside: started anew, listed, and put back).
    std::vector<analysis::Need> NeedsAfresh(std::string_view goal);
    // The pictures: the rule network around the object named obj (Windows-1251), and how the
    // last consultation went (empty when the record is not current). Without Detail::Everything
    // every value the object table holds counts as a stated fact in the network's marks.
    analysis::Picture Network(std::string_view obj, analysis::NetworkSteps steps) const;
    analysis::Picture HowPicture() const;
    // Runs work, consultations that are to change nothing (a run of cases: workspace/caserun.h),
    // and then puts back the object table (values, certainties, settled marks, admissible
    // values), the explanation log and what was stated as they were before it, also when work
    // raises an error; the record does not follow the consultations of work and stays as it
    // was, and so does the journal. The listeners are told nothing, during work or after it.
    // The consultation begun by the front end is moved out of the way and back: one done keeps
    // its result; one paused should not go on afterwards (its search stands on records that
    // moved), so a front end calls this between its commands, not while it asks.
    void Aside(const std::function<void()>& work);
    // A fact for the next consultation only (a case's): added as kb::AddFact adds it, but not
    // stated, so that the next start anew forgets it as it forgets what consultations derived,
    // and the object it made with it.
    void AddPassingFact(kb::Name obj, kb::Name value, std::uint8_t cf);

    // Whether the record tells the last consultation of the tables as they now are.
    bool RecordCurrent() const { return current_; }
    const analysis::DerivationRecord& Record() const { return record_; }
    const analysis::SourceMap& Sources() const { return sources_; }

  private:
    void Tell(Changes what);
    static Step Begin(std::string what, std::uint8_t edited);
    bool Recording() const { return journal_.Limit() > 0; }
    void KeepObjects(Step& step) const;
    void KeepImage(Step& step, std::int32_t i) const;
    void KeepRule(Step& step, std::int32_t r) const;
    void KeepSources(Step& step) const;
    void Finish(Step step, Changes told);
    Changes Move(Step& step);
    bool Take(Step& step, void (Journal::*moved)());
    bool DropValues(std::string what, const std::string& obj, std::int32_t k);
    void ForgetConsulted();
    void MakeStale();
    std::vector<kb::Name> ValuesOf(const std::string& obj, std::int32_t k) const;
    void StepDone();

    Options options_;
    std::array<std::string, 3> fileNames_; // by kb::FileKind
    analysis::SourceMap sources_;
    analysis::DerivationRecord record_;
    bool current_ = false;
    std::vector<Listener*> listeners_;
    bool aside_ = false; // within Aside: nothing is told, the journal is kept
    Journal journal_;
    bool consulted_ = false;               // a consultation since the journal last moved
    std::array<std::uint64_t, 3> saved_{}; // by kind: the journal's state when last saved
    std::array<bool, 3> editedSince_{};    // by kind: an edit since then, undo not counted
    mutable Stated stated_;                // listing the needs registers premises, making objects
    std::unique_ptr<kb::Consultation> consultation_;
    std::int32_t consultedFrom_ = 0; // kb::ObjCount() when consultation_ began
};

} // namespace workspace
