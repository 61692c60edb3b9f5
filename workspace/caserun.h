// Running a cases file (files/casefile.h) against the knowledge base in a workspace, and what a
// run tells: which case passed, what a failed one expected and got, which answers no
// consultation needed, and the coverage (the rules that fired in no case, the objects of the
// questions files that no case asked about), as test tools for rule bases report it.
//
// Algorithm: the whole file is read first (an error runs no case). Then, aside from the tables
// (Workspace::Aside: they are put back as they were, certainties included), each case starts
// anew (Workspace::NewConsultation: the base as loaded, whatever consultations derived or were
// answered forgotten), its facts are given for that consultation only, and its goal is consulted
// step by step, each question answered from the case ("OBJECT=" as "I don't know"). A question
// the case has no answer for fails the case and stops its consultation. A case that ran to its
// end is compared: "ожидается: ничего" passes when the goal got no value; otherwise the result
// lines and the expected lines are matched one for one, in order, a whole line as text, a value
// whatever its certainty. Coverage counts what fired and was asked in every case, a stopped one
// too.
//
// The recorder is the other way round: it follows the consultations of a front end and makes of
// the last one a case that replays it (its goal, its answers in the order asked, its result
// lines as expected), noting when it reused what an earlier consultation derived or was
// answered, which a replay from the base as loaded would not have.
//
// It shows nothing: the console prints the lines made here, the desktop fills its window.
#pragma once

#include "analysis/findings.h"
#include "files/casefile.h"
#include "inference/search_events.h"
#include "kb/name.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace analysis {
class SourceMap;
}

namespace workspace {

class Workspace;

struct CaseOutcome {
    bool passed = false;
    bool stopped = false;   // a question had no answer in the case
    std::string failure;    // what went wrong (Windows-1251), empty when passed
    std::string difference; // the first difference ("строка 2: ..."), when compared
    std::vector<std::string> obtained; // the result lines, as the consultation showed them
    std::vector<std::string> howLines; // how a failed case's values were reached (Options::how)
};

struct CasesRun {
    std::string path; // the cases file as given
    std::vector<kb::Case> cases;
    std::vector<CaseOutcome> outcomes;       // by case
    std::vector<analysis::Finding> warnings; // the file in UTF-8; answers never needed
    std::vector<analysis::Finding>
        coverage; // notes: rules that fired in no case, objects asked in none
    std::int32_t Passed() const;
    std::int32_t Failed() const;
};

struct CaseRunOptions {
    bool how = false; // keep the how lines of each failed case
    // Told each warning as it arises (also kept in CasesRun::warnings): the file's UTF-8 before
    // an error of its reading is passed on.
    std::function<void(const analysis::Finding&)> warn;
    // A search listener of the front end's that is not to follow the cases' consultations (its
    // case recorder): taken off for the run and put back after it.
    kb::SearchListener* unheard = nullptr;
};

// Reads and runs the cases file at path. The places of the coverage come from the workspace's
// source map (with SourceMap::Detail::Everything; without it a note has no place).
CasesRun RunCases(Workspace& work, const std::string& path, const CaseRunOptions& options = {});

// ---- The console's lines (UTF-8, the path as given) ----
// "{path}:{line}: пройден: NAME" (" (ничего не проверяет)" after a case without expectations),
// or "{path}:{line}: НЕ ПРОЙДЕН: NAME: {failure}".
std::string CaseLine(const CasesRun& run, std::size_t k);
// "примеров: N, пройдено: P, не пройдено: F"
std::string SummaryLine(const CasesRun& run);

// JUnit XML of the runs: one testsuite per cases file, one testcase per case (name: the case's,
// classname: the file's path), a failure with its message for a case that did not pass.
void WriteJUnit(const std::string& path, const std::vector<CasesRun>& runs);

// Follows the consultations (a search listener, registered by its owner) and makes a case of the
// last one.
class CaseRecorder : public kb::SearchListener {
  public:
    // sources tells which values were stated (SourceMap::Detail::Everything).
    explicit CaseRecorder(const analysis::SourceMap& sources) : sources_(sources) {}

    // A consultation with a goal has ended since the recorder began to listen.
    bool Recorded() const { return ended_; }
    // The last consultation as a case named name (its "случай:" line; the goal and the date
    // when empty).
    kb::Case LastCase(const std::string& name) const;
    // The last consultation began its search of an object that held values no fact states, or
    // that an earlier consultation had settled: a replay from the base as loaded may go otherwise.
    bool Reused() const { return reused_; }
    // The text that says so (Windows-1251).
    static const std::string& ReusedText();

    void ConsultationBegun(kb::Name goal) override;
    void SearchBegun(kb::Name obj) override;
    void UserAnswered(const kb::Question& q, const std::string& answer) override;
    void ConsultationEnded(kb::Name goal, std::int32_t goalObj,
                           const std::vector<std::string>& lines) override;

  private:
    const analysis::SourceMap& sources_;
    std::string goal_;
    std::vector<kb::CaseAnswer> answers_;
    std::vector<std::string> lines_;
    std::unordered_set<std::uint32_t> searched_; // the objects searched in this consultation
    bool ended_ = false;
    bool reused_ = false;
};

} // namespace workspace
