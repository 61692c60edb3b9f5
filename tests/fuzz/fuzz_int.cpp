// Fuzz target: the integer conversion, against a second, independent reading of its rule
// (leading blanks; a sign and decimal digits in the signed 32-bit range, or "$", "x", "X", "0x",
// "0X" and hexadecimal digits fitting 32 bits; nothing after the digits), plus the decimal text
// of every number converting back to the number and the error text of a failed conversion.
#include "fuzz_common.h"

#include <optional>

namespace {

bool AllDigits(std::string_view s, bool hex) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool dec = c >= '0' && c <= '9';
        const bool hx = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!dec && !(hex && hx)) return false;
    }
    return true;
}

std::string_view WithoutLeadingZeros(std::string_view s) {
    while (s.size() > 1 && s.front() == '0')
        s.remove_prefix(1);
    return s;
}

std::optional<std::int32_t> Expected(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!s.starts_with(prefix)) continue;
        const std::string_view digits = s.substr(prefix.size());
        if (!AllDigits(digits, true)) return std::nullopt;
        const std::string_view sig = WithoutLeadingZeros(digits);
        if (sig.size() > 8) return std::nullopt;
        const unsigned long v = std::stoul(std::string(sig), nullptr, 16);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!AllDigits(s, false)) return std::nullopt;
    const std::string_view sig = WithoutLeadingZeros(s);
    if (sig.size() > 10) return std::nullopt;
    long long v = std::stoll(std::string(sig));
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto got = kb::TryStrToInt(text);
    FUZZ_CHECK(got == Expected(text));
    if (got) {
        FUZZ_CHECK(kb::StrToInt(text) == *got);
        FUZZ_CHECK(kb::TryStrToInt(kb::IntToStr(*got)) == got);
    } else {
        try {
            kb::StrToInt(text);
            FUZZ_CHECK(false);
        } catch (const kb::KbError& e) {
            FUZZ_CHECK(e.Text() == "'" + text + "' is not a valid integer value");
        }
    }
    return 0;
}
