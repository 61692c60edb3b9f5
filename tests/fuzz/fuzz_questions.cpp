// Fuzz target: the questions reader. It refuses no content (only I/O errors exist for it); what
// WriteQuestions writes must read back to the same questions whenever the format can carry them.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::BeginRun();
    const std::string path = fuzz::ScratchPath("in.qst");
    fuzz::WriteBytes(path, {reinterpret_cast<const char*>(data), size});
    kb::ReadQuestions(path);
    fuzz::CheckObjectIndex();
    fuzz::CheckQuestionsRoundTrip();
    return 0;
}
