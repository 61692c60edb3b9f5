// A JSON text built by appending: what the binding (web/binding.cpp) hands to JavaScript and
// what the publisher (web/publish.cpp) writes into a page. Strings go in as UTF-8 and are escaped
// as JSON requires (the quotation mark, the backslash, control characters, and "</" so that the
// text can stand inside a <script> element); nothing is checked or reformatted beyond that.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web {

class Json {
  public:
    Json& Raw(std::string_view text) {
        Separate();
        out_ += text;
        return *this;
    }
    Json& Str(std::string_view utf8);
    Json& Num(std::int64_t n) { return Raw(std::to_string(n)); }
    Json& Bool(bool b) { return Raw(b ? "true" : "false"); }
    Json& Strs(const std::vector<std::string>& utf8);
    // A member of the object being built: its name, then its value by the next call.
    Json& Key(std::string_view name);
    Json& Open() { return Bracket('{'); }
    Json& Close() { return End('}'); }
    Json& OpenList() { return Bracket('['); }
    Json& CloseList() { return End(']'); }
    const std::string& Text() const { return out_; }

  private:
    void Separate();
    Json& Bracket(char c);
    Json& End(char c);
    std::string out_;
    bool first_ = true; // no comma before the next value
};

std::string Base64(std::string_view bytes);

} // namespace web
