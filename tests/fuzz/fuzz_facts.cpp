// Fuzz target: the facts reader. Any file must read without a crash, the object indexes must
// agree with the table, and what WriteFacts writes must read back to the same facts whenever the
// facts file can carry them.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::BeginRun();
    const std::string path = fuzz::ScratchPath("in.fct");
    fuzz::WriteBytes(path, {reinterpret_cast<const char*>(data), size});
    fuzz::TryRead(kb::ReadFacts, path);
    fuzz::CheckObjectIndex();
    fuzz::CheckFactsRoundTrip();
    return 0;
}
