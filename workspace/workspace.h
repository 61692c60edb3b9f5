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
#include "inference/engine.h"
#include "kb/kb.h"
#include "workspace/changes.h"
#include "workspace/filekinds.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

class Workspace {
  public:
    struct Options {
        analysis::SourceMap::Detail detail = analysis::SourceMap::Detail::Everything;
        bool record = false; // the derivation record follows every consultation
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

    // ---- Consulting and what the knowledge engineer asks ----
    // kb::Consult; an empty goal changes nothing and gives GoalGiven false.
    kb::ConsultResult Consult(const std::string& goal);
    // The checker's findings, with the places of what was read.
    void Check(const std::function<void(const analysis::Finding&)>& report) const;
    std::vector<analysis::Finding> Check() const;
    std::vector<analysis::Need> Needs(std::string_view goal) const;
    // The pictures: the rule network around the object named obj (Windows-1251), and how the
    // last consultation went (empty when the record is not current). Without Detail::Everything
    // every value the object table holds counts as a stated fact in the network's marks.
    analysis::Picture Network(std::string_view obj, analysis::NetworkSteps steps) const;
    analysis::Picture HowPicture() const;
    // Whether the record tells the last consultation of the tables as they now are.
    bool RecordCurrent() const { return current_; }
    const analysis::DerivationRecord& Record() const { return record_; }
    const analysis::SourceMap& Sources() const { return sources_; }

  private:
    void Tell(Changes what);
    void MakeStale();
    std::vector<kb::Name> ValuesOf(const std::string& obj, std::int32_t k) const;
    void Dropped(const std::string& obj, const std::vector<kb::Name>& values);

    Options options_;
    std::array<std::string, 3> fileNames_; // by kb::FileKind
    analysis::SourceMap sources_;
    analysis::DerivationRecord record_;
    bool current_ = false;
    std::vector<Listener*> listeners_;
};

} // namespace workspace
