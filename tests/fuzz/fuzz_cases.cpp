// Fuzz target: the cases file and a run of it. The input is cut (as FuzzedDataProvider cuts
// strings) into a rules file, a facts file, a questions file and a cases file. The three are
// loaded into a workspace, the cases file is read and, when it reads, run.
//
// Checked: no crash; an error of the cases reader names the cases file and a line in it and is
// one of its texts or the certainty's conversion; every case read has a goal and at most one
// answer per object; what the writer appends reads back as the same cases (but a case without
// expectations, which the writer gives "ожидается: ничего"); a run gives one outcome per case,
// a failed one saying why and a passed one not; the tables after the run are as before it,
// certainties, settled marks and admissible values included, and a second run gives the same
// outcomes.
#include "fuzz_common.h"

#include "files/casefile.h"
#include "workspace/caserun.h"
#include "workspace/workspace.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct ObjImage {
    std::string name, question;
    bool known;
    std::vector<std::pair<std::string, std::int32_t>> vals;
    std::vector<std::string> legs;
    bool operator==(const ObjImage&) const = default;
};

std::vector<ObjImage> Objects() {
    std::vector<ObjImage> out;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        ObjImage image{o.Name, o.Question, o.Known, {}, {}};
        for (const kb::Val& v : o.Vals)
            image.vals.emplace_back(v.Value.str(), v.Cf);
        for (kb::Name leg : o.Legs)
            image.legs.push_back(leg.str());
        out.push_back(std::move(image));
    }
    return out;
}

void CheckCase(const kb::Case& c) {
    FUZZ_CHECK(!c.goal.empty() && c.line >= 1);
    for (std::size_t a = 0; a < c.answers.size(); ++a) {
        FUZZ_CHECK(c.answers[a].obj.find('=') == std::string::npos);
        for (std::size_t b = a + 1; b < c.answers.size(); ++b)
            FUZZ_CHECK(c.answers[a].obj != c.answers[b].obj);
    }
    for (const kb::CaseExpected& e : c.expected)
        FUZZ_CHECK(e.whole == kb::IsWholeResultLine(e.text));
    FUZZ_CHECK(!(c.expectsNothing && !c.expected.empty()));
}

bool SameCase(const kb::Case& a, const kb::Case& b) {
    auto answers = [](const kb::Case& c) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const kb::CaseAnswer& x : c.answers)
            out.emplace_back(x.obj, x.value);
        return out;
    };
    auto facts = [](const kb::Case& c) {
        std::vector<std::tuple<std::string, std::string, int>> out;
        for (const kb::CaseFact& f : c.facts)
            out.emplace_back(f.obj, f.value, f.cf);
        return out;
    };
    auto expected = [](const kb::Case& c) {
        std::vector<std::string> out;
        for (const kb::CaseExpected& e : c.expected)
            out.push_back(e.text);
        return out;
    };
    return a.name == b.name && a.goal == b.goal && answers(a) == answers(b) &&
           facts(a) == facts(b) && expected(a) == expected(b) &&
           (a.expectsNothing == b.expectsNothing || a.ChecksNothing());
}

void CheckRoundTrip(const std::vector<kb::Case>& cases) {
    const std::string path = fuzz::ScratchPath("back.tst");
    fuzz::WriteBytes(path, "");
    for (const kb::Case& c : cases)
        kb::AppendCase(path, c);
    const std::vector<kb::Case> back = kb::ReadCases(path);
    FUZZ_CHECK(back.size() == cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k)
        FUZZ_CHECK(SameCase(cases[k], back[k]));
}

void CheckRun(const workspace::CasesRun& run) {
    FUZZ_CHECK(run.outcomes.size() == run.cases.size());
    for (const workspace::CaseOutcome& o : run.outcomes) {
        FUZZ_CHECK(o.passed == o.failure.empty());
        FUZZ_CHECK(!(o.stopped && o.passed));
    }
    FUZZ_CHECK(run.Passed() + run.Failed() == static_cast<std::int32_t>(run.cases.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::BeginRun();
    FuzzedDataProvider in(data, size);
    const std::string rulesText = in.ConsumeRandomLengthString(4096);
    const std::string factsText = in.ConsumeRandomLengthString(1024);
    const std::string questionsText = in.ConsumeRandomLengthString(1024);
    const std::string casesText = in.ConsumeRemainingBytesAsString();
    const std::string rul = fuzz::ScratchPath("c.rul"), fct = fuzz::ScratchPath("c.fct"),
                      qst = fuzz::ScratchPath("c.qst"), tst = fuzz::ScratchPath("c.tst");
    fuzz::WriteBytes(rul, rulesText);
    fuzz::WriteBytes(fct, factsText);
    fuzz::WriteBytes(qst, questionsText);
    fuzz::WriteBytes(tst, casesText);
    workspace::Workspace work({analysis::SourceMap::Detail::Everything, true});
    fuzz::TryReadWith([&] { work.Load(kb::FileKind::Rules, rul); });
    fuzz::TryReadWith([&] { work.Load(kb::FileKind::Facts, fct); });
    work.Load(kb::FileKind::Questions, qst);

    std::vector<kb::Case> cases;
    try {
        cases = kb::ReadCases(tst);
    } catch (const kb::KbError& e) {
        FUZZ_CHECK(e.Path() == tst && e.Line() >= 1);
        const bool conversion = e.Text().ends_with("' is not a valid integer value");
        FUZZ_CHECK(conversion || static_cast<unsigned char>(e.Text()[0]) >= 0xC0 ||
                   e.Text().starts_with("\xAB")); // a Russian text, or one opening with «
        return 0;
    }
    for (const kb::Case& c : cases)
        CheckCase(c);
    CheckRoundTrip(cases);

    const std::vector<ObjImage> before = Objects();
    const std::vector<kb::Rule> rules = fuzz::RulesSnapshot();
    const workspace::CasesRun run = workspace::RunCases(work, tst);
    CheckRun(run);
    FUZZ_CHECK(Objects() == before && fuzz::RulesSnapshot() == rules);
    const workspace::CasesRun again = workspace::RunCases(work, tst);
    for (std::size_t k = 0; k < run.outcomes.size(); ++k) {
        FUZZ_CHECK(again.outcomes[k].failure == run.outcomes[k].failure);
        FUZZ_CHECK(again.outcomes[k].obtained == run.outcomes[k].obtained);
    }
    FUZZ_CHECK(Objects() == before);
    return 0;
}
