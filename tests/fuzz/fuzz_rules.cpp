// Fuzz target: the rules reader. Any file must read without a crash, leave the tables in a state
// the indexes agree with, and what WriteRules writes from the table read must read back to the
// same rules whenever the rules file can carry them.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::BeginRun();
    const std::string path = fuzz::ScratchPath("in.rul");
    fuzz::WriteBytes(path, {reinterpret_cast<const char*>(data), size});
    const bool complete = fuzz::TryRead(kb::ReadRules, path);

    if (complete) { // every premise value is an admissible value of its object
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            for (const kb::Prem& p : kb::Rules(r).Prems) {
                const std::int32_t i = kb::FindObj(p.ObjName.str());
                FUZZ_CHECK(i >= 1 && kb::FindLeg(i, p.Value.str()) >= 1);
            }
    }
    fuzz::CheckRuleIndex();
    fuzz::CheckObjectIndex();

    fuzz::CheckRulesRoundTrip();
    return 0;
}
