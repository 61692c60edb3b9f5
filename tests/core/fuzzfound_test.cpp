// Faults found by the fuzz targets (tests/fuzz/), each kept as the smallest input that showed it.
#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "helpers.h"

using namespace kb;
using kbtest::W;

namespace {

class FuzzFound : public kbtest::KbTest {};

// The text of a failed conversion is the certainty text whole, also past a NUL byte in it.
TEST_F(FuzzFound, ConversionErrorKeepsTextAfterNulByte) {
    const std::string text("8\0"
                           "0",
                           3);
    try {
        StrToInt(text);
        FAIL() << "no error";
    } catch (const KbError& e) {
        EXPECT_EQ(e.Text(), "'" + text + "' is not a valid integer value");
    }

    kbtest::Spit(Path("nul.fct"), W("x=a,кд=") + text + "\r\n");
    try {
        ReadFacts(Path("nul.fct"));
        FAIL() << "no error";
    } catch (const KbError& e) {
        EXPECT_EQ(e.Text(), "'" + text + "' is not a valid integer value");
    }
}

} // namespace
