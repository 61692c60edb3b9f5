// Byte strings of the knowledge base: every name, value, question and message is a
// std::string of Windows-1251 bytes, compared exactly.
//
// This unit gives:
//  - "текст"_w: a Russian literal written readably in UTF-8 source and turned into
//    Windows-1251 bytes at compile time (a character outside the code page does not compile);
//  - the one run-time conversion between UTF-8 and Windows-1251 (for terminals and widgets);
//  - the one integer conversion used for every certainty typed or read;
//  - KbError, the exception that carries a user-facing text (Windows-1251) to the one
//    top-level handler of each program.
// It knows nothing of files, tables or windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kb {

// Unicode code points of the bytes 80..FF of Windows-1251 (byte 98 has no character and
// stands for U+0098, so that every byte survives a round trip).
inline constexpr std::array<char32_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457,
    // C0..FF: А..я in alphabetical order
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// The Windows-1251 byte of a code point, or nothing when the code page has none.
constexpr std::optional<unsigned char> Cp1251Byte(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kCp1251High.size(); ++i)
        if (kCp1251High[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

namespace detail {

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input gives U+FFFD, and so does an
// overlong form (C0 9A is not byte 1A, which would end a file for the readers).
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0 || b0 > 0xF4) return 0xFFFD;
    char32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    return cp < kShortest[extra] ? 0xFFFD : cp;
}

template <std::size_t N> struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = s[i];
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <Utf8Literal L> consteval std::size_t CodePointCount() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < L.view().size(); ++n)
        DecodeUtf8(L.view(), i);
    return n;
}

template <Utf8Literal L> struct Cp1251Literal {
    // constexpr rather than consteval, which clang 14 refuses in the initializer below; that
    // initializer is a constant expression all the same, so a bad literal still fails to compile.
    static constexpr std::array<char, CodePointCount<L>()> Encode() {
        std::array<char, CodePointCount<L>()> out{};
        std::size_t i = 0;
        for (auto& c : out) {
            auto b = Cp1251Byte(DecodeUtf8(L.view(), i));
            if (!b) throw "character outside Windows-1251 in a literal";
            c = static_cast<char>(*b);
        }
        return out;
    }
    static constexpr auto bytes = Encode();
    static inline const std::string text{bytes.data(), bytes.size()};
};

} // namespace detail

inline namespace literals {
// "правило"_w is the seven Windows-1251 bytes EF F0 E0 E2 E8 EB EE, checked and converted at
// compile time, held in one static string per literal.
template <detail::Utf8Literal L> const std::string& operator""_w() {
    return detail::Cp1251Literal<L>::text;
}
} // namespace literals

// A text between the quotation marks « and », as the messages quote names, lines and values.
inline std::string Quoted(std::string_view text) {
    using namespace literals;
    return "«"_w + std::string(text) + "»"_w;
}

// A fixed text in both of its forms: the Windows-1251 bytes of the tables and the UTF-8 it was
// written in, for a listing that composes either one directly. "правило"_both is checked as "_w"
// is; both views are of constants.
struct BothForms {
    std::string_view cp1251, utf8;
};
inline namespace literals {
// constexpr rather than consteval, which clang 14 compiles to a call it never defines.
template <detail::Utf8Literal L> constexpr BothForms operator""_both() {
    return {{detail::Cp1251Literal<L>::bytes.data(), detail::Cp1251Literal<L>::bytes.size()},
            L.view()};
}
} // namespace literals

// UTF-8 -> Windows-1251. A character the code page lacks becomes "?" (never byte 1A, which
// would end a file for the readers).
std::string Utf8ToCp1251(std::string_view utf8);
// Windows-1251 -> UTF-8; every byte has a character.
std::string Cp1251ToUtf8(std::string_view cp1251);
// The same, appended to out (a long listing reuses one buffer for its lines).
void AppendCp1251AsUtf8(std::string& out, std::string_view cp1251);
// The same, written at to, which has room for Utf8Room(cp1251.size()) bytes (three a character
// and the padding of the last); returns the end of what was written. For a listing that manages
// its own buffer.
constexpr std::size_t Utf8Room(std::size_t cp1251Size) {
    return 3 * cp1251Size + 1;
}
char* WriteCp1251AsUtf8(char* to, std::string_view cp1251);

// The error that a command does not catch: its text (Windows-1251) is what the user is shown,
// followed by a full stop added by whoever shows it.
// The text is kept whole beside what(), which a NUL byte would cut short (a certainty read from
// a file may hold one).
class KbError : public std::runtime_error {
  public:
    explicit KbError(std::string text) : std::runtime_error(text), text_(std::move(text)) {}
    const std::string& Text() const { return text_; }

    // Where the error arose, for a front end that names it: the file's path as given (empty:
    // no file) and the line (0: no line). The text itself never names them.
    const std::string& Path() const { return path_; }
    std::int32_t Line() const { return line_; }
    void SetPlace(std::string path, std::int32_t line) {
        path_ = std::move(path);
        line_ = line;
    }

  private:
    std::string text_;
    std::string path_;
    std::int32_t line_ = 0;
};

// The integer conversion: leading blanks; an optional sign and decimal digits within the signed
// 32-bit range, or "$", "x", "X", "0x", "0X" and hexadecimal digits fitting in 32 bits taken as a
// signed pattern; nothing after the digits.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
// As TryStrToInt, raising "'{text}' is not a valid integer value" on failure.
std::int32_t StrToInt(std::string_view text);

// Plain decimal text of a signed 32-bit number.
std::string IntToStr(std::int32_t n);
// The same, appended to out (a long listing reuses one buffer for its lines).
void AppendInt(std::string& out, std::int32_t n);
// The same, written at to, which has room for kIntRoom bytes; returns the end of what was written.
inline constexpr std::size_t kIntRoom = 11;
char* WriteInt(char* to, std::int32_t n);

} // namespace kb
