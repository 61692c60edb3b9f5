// The kind of a knowledge-base file told by its name: ".rul" rules, ".fct" facts, ".qst"
// questions. Both programs open a file named on their command line (and the desktop one a file
// dropped on its window) by this rule; it looks at the name only, never at the content.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kb {

enum class FileKind : std::uint8_t { Rules, Facts, Questions };

// The kind by the extension of the last path component (from its last "."), compared without
// regard to case; none for any other name.
std::optional<FileKind> FileKindByExtension(std::string_view path);

} // namespace kb
