// Fuzz target: a consultation with back, why and "I don't know" steps. The input is cut (as
// FuzzedDataProvider cuts strings: a backslash followed by any other byte ends a piece, "\\"
// stands for one backslash) into a rules file, a facts file, a questions file and a goal; one
// byte then picks the goal among the objects the files made (or the goal piece itself), and the
// bytes left are the steps, taken from the end: by their value back, why, "I don't know", or an
// answer (an offered value, the empty text or a text offered by no one).
//
// Checked (tests/consultation_script.h): back goes back exactly when something was answered,
// keeps the question when refused and offers the answer taken back; why names rules waiting for
// the object asked down to the goal, with the certainties of the premises that hold; the
// consultation ends with exactly the result, explanation log, --how trees, events and object
// table of the same consultation answered straight through with its final answers, and of
// Consult answered by the asker with their texts; no crash and no undefined behaviour.
#include "fuzz_common.h"

#include "tests/consultation_script.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

void Fail(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "FUZZ_CHECK failed: %s\n", what);
    std::abort();
}

// One step from a byte: a quarter of them back, a quarter why, one in sixteen "I don't know",
// the rest answers.
unsigned StepOf(std::uint8_t b) {
    if (b % 4 == 0) return 0;
    if (b % 4 == 1) return 1;
    if (b % 16 == 2) return 2;
    return 3u + b / 4u;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::BeginRun();
    FuzzedDataProvider in(data, size);
    const std::string rulesText = in.ConsumeRandomLengthString(4096);
    const std::string factsText = in.ConsumeRandomLengthString(1024);
    const std::string questionsText = in.ConsumeRandomLengthString(1024);
    std::string goal = in.ConsumeRandomLengthString(64);
    const std::uint8_t goalPick = in.ConsumeIntegral<std::uint8_t>();

    const std::string rul = fuzz::ScratchPath("c.rul"), fct = fuzz::ScratchPath("c.fct"),
                      qst = fuzz::ScratchPath("c.qst");
    fuzz::WriteBytes(rul, rulesText);
    fuzz::WriteBytes(fct, factsText);
    fuzz::WriteBytes(qst, questionsText);
    const auto load = [&] {
        fuzz::TryRead(kb::ReadRules, rul);
        fuzz::TryRead(kb::ReadFacts, fct);
        kb::ReadQuestions(qst);
    };
    load();
    if (goalPick < kb::ObjCount()) goal = kb::Objs(goalPick + 1).Name;

    const std::size_t steps = std::min<std::size_t>(in.remaining_bytes(), 512);
    const auto pick = [&] { return StepOf(in.ConsumeIntegral<std::uint8_t>()); };
    kbtest::CheckStepsInvariant(load, goal, pick, steps, Fail, kbtest::HowTreeLines);
    return 0;
}
