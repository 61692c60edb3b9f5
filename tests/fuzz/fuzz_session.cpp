// Fuzz target: a whole session. The input is cut (as FuzzedDataProvider cuts strings: a
// backslash followed by any other byte ends a piece, "\\" stands for one backslash) into a rules
// file, a facts file, a questions file, a goal and the user's answers in order. The three files
// are read, the goal is consulted (twice: the second time everything is settled), the three
// tables are saved and read back.
//
// Checked: no crash; AskValue is called only for an existing, known object; the result lines are
// the goal's values; the log ends with the closing block; a second consultation of the same goal
// asks nobody and logs only its search line and the closing block; the indexes agree with the
// tables; saved tables read back the same wherever the formats can carry them. The files are read,
// and the goal consulted, through a workspace that keeps their places and records the
// consultations. Before the consultation the checker (without those places, then with them: its
// findings by file and line) and the needs walk run and change nothing; the record follows both
// consultations and is current after each: one tree per value of the goal (or one saying it has
// none), all of them facts the second time, and the trees and the rules that did not fire format
// as lines.
#include "fuzz_common.h"

#include "analysis/check.h"
#include "analysis/derivation.h"
#include "analysis/needs.h"
#include "analysis/report.h"
#include "workspace/workspace.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

std::vector<std::string> ClosingBlock(const std::string& goal,
                                      const std::vector<std::string>& results) {
    using kb::operator""_w;
    std::vector<std::string> block{std::string(29, '+'), "Конечный результат:"_w, goal};
    block.insert(block.end(), results.begin(), results.end());
    return block;
}

// One tree per value of the goal, each about that value, or one for a goal without values; the
// lines format without fault. When settled is set, every value was a fact already.
void CheckDerivation(const analysis::DerivationRecord& record, const std::string& goal,
                     std::size_t values, bool settled) {
    using kb::operator""_w;
    FUZZ_CHECK(record.Consulted() && record.Goal().str() == goal);
    const std::vector<analysis::HowNode> trees = analysis::BuildHow(record);
    FUZZ_CHECK(trees.size() == std::max<std::size_t>(values, 1));
    for (const analysis::HowNode& tree : trees) {
        FUZZ_CHECK(tree.text.starts_with(goal + (values > 0 ? "=" : ":")));
        if (settled && values > 0) FUZZ_CHECK(tree.text.ends_with(" — факт"_w));
    }
    FUZZ_CHECK(analysis::DerivationLines(record).size() >= trees.size());
    if (settled) FUZZ_CHECK(analysis::BuildWhyNot(record, kb::Name(goal)).empty());
}

// The findings come by file, in the order of the files' names (filesInOrder), and by line in each;
// those about the tables alone, without a file or line, come last.
void CheckFindingsOrder(const std::vector<analysis::Finding>& findings,
                        const std::vector<std::string>& filesInOrder) {
    std::size_t rank = 0;
    std::int32_t line = 0;
    for (const analysis::Finding& f : findings) {
        const auto file = std::find(filesInOrder.begin(), filesInOrder.end(), f.file);
        const auto r = static_cast<std::size_t>(file - filesInOrder.begin());
        FUZZ_CHECK(f.file.empty() ? f.line == 0 && r == filesInOrder.size()
                                  : r < filesInOrder.size());
        FUZZ_CHECK(r >= rank);
        if (r > rank) line = 0;
        FUZZ_CHECK(f.line >= line);
        rank = r;
        line = f.line;
    }
}

std::vector<std::string> GoalValues(const std::string& goal) {
    std::vector<std::string> lines;
    for (const kb::Val& v : kb::Objs(kb::FindObj(goal)).Vals)
        lines.push_back(v.Value.str() + " (" + kb::IntToStr(v.Cf) + "%)");
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::BeginRun();
    FuzzedDataProvider in(data, size);
    const std::string rulesText = in.ConsumeRandomLengthString(8192);
    const std::string factsText = in.ConsumeRandomLengthString(2048);
    const std::string questionsText = in.ConsumeRandomLengthString(2048);
    const std::string goal = in.ConsumeRandomLengthString(64);
    std::vector<std::string> answers;
    while (in.remaining_bytes() > 0 && answers.size() < 256)
        answers.push_back(in.ConsumeRandomLengthString(64));

    const std::string rul = fuzz::ScratchPath("s.rul"), fct = fuzz::ScratchPath("s.fct"),
                      qst = fuzz::ScratchPath("s.qst");
    fuzz::WriteBytes(rul, rulesText);
    fuzz::WriteBytes(fct, factsText);
    fuzz::WriteBytes(qst, questionsText);
    workspace::Workspace work({analysis::SourceMap::Detail::Everything, true});
    fuzz::TryReadWith([&] { work.Load(kb::FileKind::Rules, rul); });
    fuzz::TryReadWith([&] { work.Load(kb::FileKind::Facts, fct); });
    work.Load(kb::FileKind::Questions, qst);

    std::size_t asked = 0;
    work.SetAsker([&](const kb::Question& q) {
        const std::int32_t i = kb::FindObj(q.ObjName);
        FUZZ_CHECK(i >= 1 && kb::Objs(i).Known);
        return asked < answers.size() ? answers[asked++] : std::string();
    });
    {
        const auto rulesBefore = fuzz::RulesSnapshot();
        const auto factsBefore = fuzz::FactsSnapshot();
        const auto questionsBefore = fuzz::QuestionsSnapshot();
        analysis::CheckBase(nullptr);
        CheckFindingsOrder(work.Check(), {fct, qst, rul});
        if (!goal.empty()) analysis::NeedsLines(work.Needs(goal));
        FUZZ_CHECK(rulesBefore == fuzz::RulesSnapshot() && factsBefore == fuzz::FactsSnapshot() &&
                   questionsBefore == fuzz::QuestionsSnapshot());
    }
    const std::vector<std::string> logBefore = kb::ExplanationLog().Lines();
    const kb::ConsultResult first = work.Consult(goal);
    FUZZ_CHECK(first.GoalGiven == !goal.empty());
    if (goal.empty()) {
        FUZZ_CHECK(first.Lines.empty() && kb::ExplanationLog().Lines() == logBefore);
        FUZZ_CHECK(!work.Record().Consulted() && !work.RecordCurrent());
    } else {
        FUZZ_CHECK(first.Lines == GoalValues(goal));
        std::vector<std::string> log = kb::ExplanationLog().Lines();
        const auto block = ClosingBlock(goal, first.Lines);
        FUZZ_CHECK(log.size() > block.size());
        FUZZ_CHECK(std::equal(block.begin(), block.end(), log.end() - block.size()));
        FUZZ_CHECK(work.RecordCurrent());
        CheckDerivation(work.Record(), goal, first.Lines.size(), false);

        const std::size_t askedBefore = asked;
        const kb::ConsultResult second = work.Consult(goal);
        FUZZ_CHECK(asked == askedBefore && second.Lines == first.Lines);
        log = kb::ExplanationLog().Lines();
        FUZZ_CHECK(log.size() == 1 + block.size());
        FUZZ_CHECK(std::equal(block.begin(), block.end(), log.begin() + 1));
        FUZZ_CHECK(work.RecordCurrent());
        CheckDerivation(work.Record(), goal, second.Lines.size(), true);
    }
    fuzz::CheckObjectIndex();
    fuzz::CheckRuleIndex();

    // Save all three, then read each back into empty tables.
    const auto rules = fuzz::RulesSnapshot();
    const auto facts = fuzz::FactsSnapshot();
    const auto questions = fuzz::QuestionsSnapshot();
    kb::WriteRules(rul);
    kb::WriteFacts(fct);
    kb::WriteQuestions(qst);

    fuzz::ResetAll();
    const bool rulesRead = fuzz::TryRead(kb::ReadRules, rul);
    if (fuzz::Carriable(rules)) FUZZ_CHECK(rulesRead && rules == fuzz::RulesSnapshot());
    fuzz::ResetAll();
    const bool factsRead = fuzz::TryRead(kb::ReadFacts, fct);
    if (fuzz::Carriable(facts)) FUZZ_CHECK(factsRead && facts == fuzz::FactsSnapshot());
    fuzz::ResetAll();
    kb::ReadQuestions(qst);
    if (fuzz::Carriable(questions)) FUZZ_CHECK(questions == fuzz::QuestionsSnapshot());
    return 0;
}
