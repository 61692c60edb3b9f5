/*
 * Tells the kind of a knowledge-base file from its path's extension, ignoring ASCII case; other
 * extensions give nullopt.
 */
#include "files/filekind.h"

#include <string>

namespace kb {

namespace {
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::optional<FileKind> FileKindByExtension(std::string_view path) {
    // Folders are cut off first so that their dots do not count: "a.fct/b" has no extension.
    const std::string_view base = path.substr(path.rfind('/') + 1); // npos + 1 == 0
    const auto dot = base.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string ext;
    for (char c : base.substr(dot))
        ext.push_back(AsciiLower(c));
    if (ext == ".rul") return FileKind::Rules;
    if (ext == ".fct") return FileKind::Facts;
    if (ext == ".qst") return FileKind::Questions;
    return std::nullopt;
}

} // namespace kb
