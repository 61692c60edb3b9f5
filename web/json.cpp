/*
 * Builds JSON by appending to one string, with commas governed by a single flag. A value or an
 * opening bracket calls Separate first; an opening bracket or a key's colon then waives the next
 * comma, and a closing bracket asks for it again. Base64 stands apart and turns raw bytes into
 * text that Str can carry.
 */
#include "web/json.h"

namespace web {

void Json::Separate() {
    if (!first_) out_ += ',';
    first_ = false;
}

Json& Json::Str(std::string_view utf8) {
    Separate();
    out_ += '"';
    char previous = 0;
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            // previous holds the input character, not what was written for it, so "</script>"
            // becomes "<\/script>" while "a/b" stays as it is.
            out_ += c;
        } else if (c == '/' && previous == '<') {
            out_ += "\\/";
        } else if (u < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out_ += "\\u00";
            out_ += kHex[u >> 4];
            out_ += kHex[u & 15];
        } else {
            out_ += c;
        }
        previous = c;
    }
    out_ += '"';
    return *this;
}

Json& Json::Strs(const std::vector<std::string>& utf8) {
    OpenList();
    for (const std::string& s : utf8)
        Str(s);
    return CloseList();
}

Json& Json::Key(std::string_view name) {
    Str(name);
    out_ += ':';
    // The value follows the colon directly; Str has left first_ false, which would put a comma
    // there.
    first_ = true;
    return *this;
}

Json& Json::Bracket(char c) {
    Separate();
    out_ += c;
    first_ = true;
    return *this;
}

Json& Json::End(char c) {
    out_ += c;
    // The closed list or object is itself a value of the one around it, so even an empty one needs
    // a comma after it: [[],1].
    first_ = false;
    return *this;
}

std::string Base64(std::string_view bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for each group of three bytes, a partial one included: 4 bytes give (4 + 2) / 3
    // * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += kDigits[(n >> shift) & 63];
    }
    // One or two bytes are left. "A" (0x41) gives the six-bit groups 16 and 16, so "QQ=="; with
    // two bytes the third digit is real and one "=" remains.
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += two ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace web
