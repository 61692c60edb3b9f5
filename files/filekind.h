// The kinds of knowledge-base file: rules, facts, questions. What tells a kind (its extension,
// its reader and writer) is the table of kinds in workspace/filekinds.h; this is only the name
// of a kind, which the readers also tell their observer.
#pragma once

#include <cstdint>

namespace kb {

enum class FileKind : std::uint8_t { Rules, Facts, Questions };

} // namespace kb
