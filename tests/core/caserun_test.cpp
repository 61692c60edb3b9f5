/*
 * Runs files of cases against a loaded workspace and checks both what RunCases returns (outcomes,
 * warnings, coverage) and what it leaves behind in the tables, log, record and undo. The fixture
 * loads the same three rules, one fact and two questions for every test, so the expected
 * certainties can be worked out: rain at 70 through the rule at 80 gives tea at 56. The recorder
 * goes the other way, from a consultation to a case that AppendCase stores and RunCases replays.
 */
#include "workspace_fixture.h"

#include "analysis/report.h"
#include "files/casefile.h"
#include "inference/explanation.h"
#include "kb/kb.h"
#include "workspace/caserun.h"

#include <tuple>

using namespace kb;
using kbtest::Spit;
using kbtest::W;

namespace {

// A small base: the weather gives the drink, the mood is asked, a rule no case reaches.
const char* kRules = "правило1:если\n"
                     "погода=дождь и\n"
                     "настроение=грустное\n"
                     "то\n"
                     "напиток=чай,кд=80.\n"
                     "правило2:если\n"
                     "погода=жара\n"
                     "то\n"
                     "напиток=квас,кд=90.\n"
                     "правило3:если\n"
                     "погода=снег\n"
                     "то\n"
                     "напиток=какао,кд=70.\n";

// Every object with its values, certainties, settled mark and admissible values.
std::vector<std::string> Tables() {
    // Objects are numbered from 1. The lines follow the table's order, so objects left behind or
    // moved fail a comparison as well as changed values.
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= ObjCount(); ++i) {
        const Obj& o = Objs(i);
        std::string line = o.Name + (o.Known ? "+" : "-");
        for (const Val& v : o.Vals)
            line += " " + v.Value.str() + "/" + IntToStr(v.Cf);
        line += " |";
        for (Name leg : o.Legs)
            line += " " + leg.str();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

class CaseRuns : public kbtest::WorkspaceFiles {
  protected:
    void SetUp() override {
        WorkspaceFiles::SetUp();
        WriteFile("w.rul", kRules);
        WriteFile("w.fct", "погода=дождь,кд=70\n");
        // No rule names «цвет», so a search for the drink never asks about it; the unused answer
        // and the coverage notes rest on that.
        WriteFile("w.qst", "настроение=Какое настроение?\nцвет=Какой цвет?\n");
        for (const char* f : {"w.rul", "w.fct", "w.qst"})
            work.LoadByName(Path(f), f);
    }
    workspace::CasesRun Run(const std::string& utf8) {
        WriteFile("c.tst", utf8);
        return workspace::RunCases(work, Path("c.tst"), {true, {}, nullptr});
    }
    workspace::Workspace work{{analysis::SourceMap::Detail::Everything, true}};
};

// What the cases do is forgotten: values, certainties, settled marks, admissible values, the
// log and the record as after the consultation before; nothing is told; undo still takes back
// the load before.
TEST_F(CaseRuns, TheTablesAreAsBefore) {
    // Set before the fact is added, so that the journal holds that step when UndoWhat is asked at
    // the end.
    work.History().SetLimit(workspace::Journal::kDefaultLimit);
    work.AddFact(Name(W("цвет")), Name(W("синий")), 40);
    // This mood fails the first rule, and the weather fails the other two, so the drink itself is
    // asked and gets the same text. The tables to be kept thus hold answers as well as loaded
    // facts.
    work.SetAsker([](const Question&) { return W("весёлое"); });
    work.Consult(W("напиток"));
    const auto tables = Tables();
    const auto log = ExplanationLog().Lines();
    ASSERT_TRUE(work.RecordCurrent());
    const auto how = analysis::DerivationLines(work.Record());
    // Joined after the consultation, so whatever it hears comes from the run.
    kbtest::Heard heard;
    work.AddListener(heard);

    // Tea is 70% of 80, that is 56. Cocoa comes out at 35 (50% of 70), but its line names no
    // certainty, so the value alone is enough. The second case makes an object the base does not
    // have.
    const auto run = Run("случай: грустно\nцель: напиток\nнастроение=грустное\n"
                         "факт: погода=снег,кд=50\nожидается: чай (56%)\nожидается: какао\n"
                         "случай: новый объект\nцель: пища\nфакт: пища=суп,кд=30\n"
                         "ожидается: суп (30%)\n");
    EXPECT_EQ(run.Passed(), 2) << run.outcomes[0].failure << run.outcomes[1].failure;
    EXPECT_EQ(Tables(), tables);
    EXPECT_EQ(ExplanationLog().Lines(), log);
    EXPECT_TRUE(work.RecordCurrent());
    EXPECT_EQ(analysis::DerivationLines(work.Record()), how);
    EXPECT_TRUE(heard.told.empty());
    // The object itself must go, not just its value.
    EXPECT_EQ(FindObj(W("пища")), -1);
    // The facts of the cases must not become steps to undo: the last one is still the fact added
    // above.
    EXPECT_EQ(work.UndoWhat(), W("добавление факта «цвет=синий»"));
    // The listener is a local and dies before the workspace, which is a member of the fixture.
    work.RemoveListener(heard);
}

// Each case starts from the base as loaded: what a consultation before the run or a case before
// it answered or derived, and the facts of a case before, are not there.
TEST_F(CaseRuns, EachCaseStartsAnew) {
    work.SetAsker([](const Question&) { return W("грустное"); });
    work.Consult(W("напиток")); // чай, from the answer before the run
    // With the cheerful or unknown mood no rule fires and the drink itself is asked, so those
    // cases need the line "напиток=" or they would stop. The snow fact has no certainty and counts
    // as 100, giving cocoa at 70; left behind, it would give the last case cocoa too.
    const auto run =
        Run("случай: а\nцель: напиток\nнастроение=весёлое\nнапиток=\nожидается: ничего\n"
            "случай: б\nцель: напиток\nфакт: погода=снег\nнастроение=грустное\n"
            "ожидается: чай (56%)\nожидается: какао (70%)\n"
            "случай: в\nцель: напиток\nнастроение=\nнапиток=\nожидается: ничего\n");
    ASSERT_EQ(run.outcomes.size(), 3u);
    for (const auto& o : run.outcomes)
        EXPECT_TRUE(o.passed) << kb::Cp1251ToUtf8(o.failure);
}

// The outcomes, each kind of failure with its texts, the unused answer, the coverage.
TEST_F(CaseRuns, OutcomesAndCoverage) {
    std::vector<analysis::Finding> warned;
    // Four cases in turn: one that passes with an answer to spare, one that fails, one that lacks
    // an answer, and one without expectations.
    WriteFile("c.tst", "случай: верно\nцель: напиток\nнастроение=грустное\nцвет=красный\n"
                       "ожидается: чай\n"
                       "случай: неверно\nцель: напиток\nнастроение=грустное\n"
                       "ожидается: чай (80%)\nожидается: квас\n"
                       "случай: стоп\nцель: напиток\nожидается: чай\n"
                       "случай: запись\nцель: напиток\nнастроение=грустное\n");
    const auto run = workspace::RunCases(
        work, Path("c.tst"),
        {true, [&](const analysis::Finding& f) { warned.push_back(f); }, nullptr});
    ASSERT_EQ(run.outcomes.size(), 4u);
    // The names are references into run.outcomes, not copies.
    const auto& [ok, wrong, stopped, records] =
        std::tie(run.outcomes[0], run.outcomes[1], run.outcomes[2], run.outcomes[3]);
    EXPECT_TRUE(ok.passed);
    EXPECT_FALSE(wrong.passed);
    // The failure lists everything expected and obtained; the difference names the first line
    // where they part. The extra «квас» shows in the failure alone.
    EXPECT_EQ(wrong.failure, W("ожидалось «чай (80%)», «квас»; получено «чай (56%)»"));
    EXPECT_EQ(wrong.difference, W("строка 1: ожидалось «чай (80%)», получено «чай (56%)»"));
    EXPECT_FALSE(wrong.howLines.empty());
    EXPECT_EQ(wrong.obtained, std::vector<std::string>{W("чай (56%)")});
    // The rain holds, so the first rule goes on to the mood, for which this case has no answer.
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.failure, W("спрошено «настроение», а ответа в примере нет"));
    EXPECT_TRUE(records.passed);
    // The case is given by its index from 0, and the line shown is that of its heading. These
    // listings are UTF-8, so they are compared without W, unlike the texts of failures and
    // findings.
    EXPECT_EQ(workspace::CaseLine(run, 3),
              Path("c.tst") + ":14: пройден: запись (ничего не проверяет)");
    EXPECT_EQ(workspace::CaseLine(run, 2),
              Path("c.tst") +
                  ":11: НЕ ПРОЙДЕН: стоп: спрошено «настроение», а ответа в примере нет");
    EXPECT_EQ(workspace::SummaryLine(run), "примеров: 4, пройдено: 2, не пройдено: 2");

    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].line, 4);
    EXPECT_EQ(warned[0].text,
              W("ответ об объекте «цвет» не понадобился: пример «верно» о нём не спросил"));
    EXPECT_EQ(run.warnings.size(), 1u);

    std::vector<std::string> coverage;
    for (const auto& f : run.coverage)
        coverage.push_back(analysis::FindingLine(f));
    // The first rule fired and the mood was asked, so neither is listed. An answer given for
    // «цвет» does not count as a question asked.
    EXPECT_EQ(coverage,
              (std::vector<std::string>{
                  Path("w.rul") + ":6: замечание: «правило2» не сработало ни в одном примере",
                  Path("w.rul") + ":10: замечание: «правило3» не сработало ни в одном примере",
                  Path("w.qst") + ":2: замечание: об объекте «цвет» не спросил ни один пример"}));
}

// A cases file with an error runs nothing; one in UTF-8 is warned of before its error.
TEST_F(CaseRuns, AnErrorRunsNothing) {
    const auto tables = Tables();
    std::vector<analysis::Finding> warned;
    // Spit writes the bytes as they are, so this file stays UTF-8.
    Spit(Path("u.tst"), "случай: а\nцель: напиток\n");
    EXPECT_EQ(kbtest::ErrorTextOf([&] {
                  workspace::RunCases(
                      work, Path("u.tst"),
                      {false, [&](const analysis::Finding& f) { warned.push_back(f); }, nullptr});
              }),
              W("строка до первого примера: пример начинается строкой «случай: ИМЯ»"));
    // The warning came through the callback before the error was raised; with no run returned,
    // there is no other place to find it.
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].line, 1);
    EXPECT_TRUE(warned[0].text.starts_with(W("файл записан в кодировке UTF-8")));
    EXPECT_EQ(Tables(), tables);
}

// The recorder makes of a consultation a case that passes, and tells when it reused values.
TEST_F(CaseRuns, ARecordedCaseReplays) {
    workspace::CaseRecorder recorder(work.Sources());
    AddSearchListener(recorder);
    EXPECT_FALSE(recorder.Recorded());
    work.SetAsker([](const Question&) { return W("грустное"); });
    work.Consult(W("напиток"));
    ASSERT_TRUE(recorder.Recorded());
    EXPECT_FALSE(recorder.Reused());
    AppendCase(Path("r.tst"), recorder.LastCase(W("записанный")));
    work.Consult(W("напиток"));
    // The drink keeps its value too, so this consultation could not be replayed from its answers
    // alone.
    EXPECT_TRUE(recorder.Reused()); // the mood, answered before, is settled
    work.NewConsultation();
    work.SetAsker([](const Question&) { return std::string(); });
    work.Consult(W("напиток"));
    EXPECT_FALSE(recorder.Reused());
    // Without a name the case gets one that begins with its goal.
    AppendCase(Path("r.tst"), recorder.LastCase({}));
    // Taken off before the replay, so the consultations of the run are not recorded, and before
    // this local object dies.
    RemoveSearchListener(recorder);

    const auto run = workspace::RunCases(work, Path("r.tst"));
    ASSERT_EQ(run.cases.size(), 2u);
    EXPECT_EQ(run.cases[0].name, W("записанный"));
    EXPECT_TRUE(run.cases[1].name.starts_with(W("напиток, 20")));
    // An empty answer is recorded as a line of its own; were it left out, the replay would stop at
    // that question.
    EXPECT_EQ(run.cases[1].answers[0].value, "");
    EXPECT_TRUE(run.cases[1].expectsNothing);
    EXPECT_EQ(run.Passed(), 2);
}
