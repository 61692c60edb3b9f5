/*
 * Checks the text conversions: between UTF-8 and Windows-1251, in literals and at run time, and
 * from text to 32-bit integers. TryStrToInt and StrToInt are run over one list of cases, so they
 * must agree on what is a number; the first answers with an empty result and the second throws
 * KbError.
 */
#include "helpers.h"

using namespace kb;
using kbtest::W;

TEST(Literals, RussianLiteralsBecomeWindows1251Bytes) {
    // The bytes are spelled out so that the literals are not checked against another conversion
    // that could share a mistake.
    EXPECT_EQ("правило"_w, "\xEF\xF0\xE0\xE2\xE8\xEB\xEE");
    EXPECT_EQ(",кд="_w, "\x2C\xEA\xE4\x3D");
    EXPECT_EQ(" и"_w, "\x20\xE8");
    // Ё, ё and № lie outside the unbroken run C0 to FF that holds А to я.
    EXPECT_EQ("ЁёЪ№"_w, "\xA8\xB8\xDA\xB9");
}

TEST(Conversion, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // This includes NUL and byte 98, which has no character in the code page but must still come
    // back unchanged.
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    EXPECT_EQ(Cp1251ToUtf8("\xC0\xFF\x88\xB9"), "Ая€№");
    std::string appended = "x";
    AppendCp1251AsUtf8(appended, "\xC0y\x88");
    EXPECT_EQ(appended, "xАy€");
}

// A fixed text's two forms are the same text: the bytes "_w" gives and their conversion.
TEST(Conversion, BothFormsOfALiteralAgree) {
    constexpr BothForms text = "правило № «ё» — €, ok"_both;
    EXPECT_EQ(text.cp1251, "правило № «ё» — €, ok"_w);
    EXPECT_EQ(Cp1251ToUtf8(text.cp1251), text.utf8);
    EXPECT_EQ(text.utf8, "правило № «ё» — €, ok");
}

TEST(Conversion, CharacterOutsideTheCodePageBecomesQuestionMark) {
    // Never byte 1A, which would end a file for the readers.
    EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD"
                           "b\xF0\x9F\x98\x80"),
              "a?b?");
    EXPECT_EQ(Utf8ToCp1251("\xFF"), "?"); // malformed UTF-8
}

struct IntCase {
    const char* text;
    bool ok;
    // Not looked at when ok is false.
    std::int32_t value;
    // Found by GoogleTest, which prints a failing case with it.
    friend void PrintTo(const IntCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }
};

class IntegerConversion : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerConversion, ConvertsExactlyAsTheSystemDoes) {
    const IntCase& c = GetParam();
    auto v = TryStrToInt(c.text);
    // Has to stop the test on a mismatch, since an empty result must not be dereferenced below.
    ASSERT_EQ(v.has_value(), c.ok) << "'" << c.text << "'";
    if (c.ok) {
        EXPECT_EQ(*v, c.value);
        EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
        try {
            StrToInt(c.text);
            FAIL() << "no error for '" << c.text << "'";
        } catch (const KbError& e) {
            EXPECT_EQ(e.Text(), std::string("'") + c.text + "' is not a valid integer value");
        }
    }
}

// Leading spaces are skipped, but a tab or a trailing space is refused. Hexadecimal follows $, 0x
// or x in either case, takes no sign and may fill all 32 bits, so $FFFFFFFF is -1. Decimal stops
// at the signed limits: 2147483647 passes and 2147483648 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerConversion,
    ::testing::Values(IntCase{"50", true, 50}, IntCase{"+50", true, 50}, IntCase{"   50", true, 50},
                      IntCase{"-20", true, -20}, IntCase{"007", true, 7},
                      IntCase{"2147483647", true, 2147483647},
                      IntCase{"-2147483648", true, INT32_MIN}, IntCase{"$32", true, 50},
                      IntCase{"0x32", true, 50}, IntCase{"0X32", true, 50},
                      IntCase{"x1f", true, 31}, IntCase{"X1F", true, 31},
                      IntCase{"$FFFFFFFF", true, -1}, IntCase{"  $80000000", true, INT32_MIN},
                      IntCase{"", false, 0}, IntCase{"   ", false, 0}, IntCase{"50 ", false, 0},
                      IntCase{"5O", false, 0}, IntCase{"12.5", false, 0},
                      IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                      IntCase{"$100000000", false, 0}, IntCase{"-$10", false, 0},
                      IntCase{"+0x10", false, 0}, IntCase{"$", false, 0}, IntCase{"0x", false, 0},
                      IntCase{"+", false, 0}, IntCase{"\t5", false, 0}, IntCase{"1 2", false, 0},
                      IntCase{"$ 1", false, 0}, IntCase{"0xG", false, 0}));

TEST(IntegerConversion, ErrorCarriesTheTextAsBytes) {
    try {
        StrToInt(W("д=50"));
        FAIL();
    } catch (const KbError& e) {
        EXPECT_EQ(e.Text(), W("'д=50' is not a valid integer value"));
    }
}
