/*
 * Converts text between UTF-8 and Windows-1251 and 32-bit integers to and from decimal text. Going
 * to UTF-8, the string functions all end in WriteCp1251AsUtf8, which copies ready-made forms from
 * a compile-time table; the integer writers likewise end in WriteInt. Reading a number goes
 * through TryStrToInt, which reports failure as an empty optional, and StrToInt turns that into a
 * KbError.
 */
#include "kb/text.h"

#include <charconv>
#include <cstring>

namespace kb {

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 advances i, so the loop has no step of its own. Malformed input decodes to
        // U+FFFD, which the code page lacks, and so also ends as "?".
        auto b = Cp1251Byte(detail::DecodeUtf8(utf8, i));
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    AppendCp1251AsUtf8(out, cp1251);
    return out;
}

namespace {

// Each byte's UTF-8 form (one to three bytes, padded to four) and its length, made once from the
// code page: converting is then a copy per character, with no branch on what kind it is.
struct Utf8Form {
    char bytes[4];
    std::uint8_t length;
};

constexpr std::array<Utf8Form, 256> kUtf8Forms = [] {
    std::array<Utf8Form, 256> forms{};
    for (std::size_t b = 0; b < forms.size(); ++b) {
        // Byte EF takes entry 6F, U+043F, and becomes the two bytes D0 BF.
        const char32_t cp = b < 0x80 ? static_cast<char32_t>(b) : kCp1251High[b - 0x80];
        Utf8Form& f = forms[b];
        if (cp < 0x80) {
            f = {{static_cast<char>(cp)}, 1};
        } else if (cp < 0x800) {
            f = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))}, 2};
        } else {
            f = {{static_cast<char>(0xE0 | (cp >> 12)),
                  static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F))},
                 3};
        }
    }
    return forms;
}();

} // namespace

char* WriteCp1251AsUtf8(char* to, std::string_view cp1251) {
    // Each character is stored without a check: the room is for the longest result.
    for (char ch : cp1251) {
        const Utf8Form& f = kUtf8Forms[static_cast<unsigned char>(ch)];
        // Copies all four bytes whatever the length; the next character overwrites the padding.
        // After the last one it may spill past the text, hence the extra byte in Utf8Room.
        std::memcpy(to, f.bytes, sizeof f.bytes);
        to += f.length;
    }
    return to;
}

void AppendCp1251AsUtf8(std::string& out, std::string_view cp1251) {
    // Room for the longest result first; the string is cut to what was written.
    const std::size_t from = out.size();
    out.resize(from + Utf8Room(cp1251.size()));
    // The pointer is taken after the resize, which may move the buffer.
    char* to = WriteCp1251AsUtf8(out.data() + from, cp1251);
    out.resize(static_cast<std::size_t>(to - out.data()));
}

namespace {

int DigitValue(char c, int base) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    return v < base ? v : -1;
}

// Digits only, at least one; the magnitude must not exceed limit.
std::optional<std::uint64_t> ParseDigits(std::string_view s, int base, std::uint64_t limit) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        int d = DigitValue(c, base);
        if (d < 0) return std::nullopt;
        v = v * base + d;
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit product cannot overflow.
        if (v > limit) return std::nullopt;
    }
    return v;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);

    std::string_view hex;
    if (s.starts_with("0x") || s.starts_with("0X"))
        hex = s.substr(2);
    else if (s.starts_with("$") || s.starts_with("x") || s.starts_with("X"))
        hex = s.substr(1);
    // A null pointer means no prefix was found. A bare "$" leaves an empty but non-null view,
    // which ParseDigits rejects.
    if (hex.data() != nullptr) {
        auto v = ParseDigits(hex, 16, 0xFFFFFFFFu);
        if (!v) return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    }

    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    // Negating in 64 bits keeps that magnitude representable.
    auto v = ParseDigits(s, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*v)
                                              : static_cast<std::int64_t>(*v));
}

std::int32_t StrToInt(std::string_view text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw KbError("'" + std::string(text) + "' is not a valid integer value");
}

std::string IntToStr(std::int32_t n) {
    std::string out;
    AppendInt(out, n);
    return out;
}

char* WriteInt(char* to, std::int32_t n) {
    // The longest result, "-2147483648", fills kIntRoom's 11 bytes exactly; no NUL is written.
    return std::to_chars(to, to + kIntRoom, n).ptr;
}

void AppendInt(std::string& out, std::int32_t n) {
    char buf[kIntRoom];
    out.append(buf, WriteInt(buf, n));
}

} // namespace kb
