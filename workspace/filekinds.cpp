/*
 * Keeps one constant table and answers lookups in it: a kind from the enum becomes a row index
 * directly, while a path is matched by its extension in a scan of the rows. The error texts are
 * built from the same rows, so they follow the table when a row is added.
 */
#include "workspace/filekinds.h"

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "kb/kb.h"
#include "kb/text.h"

namespace workspace {

namespace {

using namespace kb::literals;

// The rows in the order of the enum, so that a kind is its own index.
constexpr FileKindRow kKinds[] = {
    {kb::FileKind::Rules, ".rul", "Файл с правилами (*.rul)|*.rul",
     [](const std::string& path, kb::ReadObserver* o) { kb::ReadRules(path, o); },
     [](const std::string& path) { kb::WriteRules(path); }, Change::Rules},
    {kb::FileKind::Facts, ".fct", "Файл с фактами (*.fct)|*.fct",
     [](const std::string& path, kb::ReadObserver* o) { kb::ReadFacts(path, o); },
     [](const std::string& path) { kb::WriteFacts(path); }, Change::Objects | Change::Values},
    {kb::FileKind::Questions, ".qst", "Файл с вопросами (*.qst)|*.qst",
     [](const std::string& path, kb::ReadObserver* o) { kb::ReadQuestions(path, o); },
     [](const std::string& path) { kb::WriteQuestions(path); },
     Change::Objects | Change::Questions},
};

constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "a kind's row is at the kind's own index");

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::span<const FileKindRow> FileKinds() {
    return kKinds;
}

// Indexes without a bounds check, so kind must have a row in the table.
const FileKindRow& FileKindOf(kb::FileKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// Cuts the path after its last "/" first, so that a dot in a folder's name does not count:
// "v1.rul/notes" gives null, "dir/Base.RUL" the row of ".rul".
const FileKindRow* FileKindByName(std::string_view path) {
    const std::string_view base = path.substr(path.rfind('/') + 1); // npos + 1 == 0
    const auto dot = base.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    std::string ext;
    for (char c : base.substr(dot))
        ext.push_back(AsciiLower(c));
    for (const FileKindRow& row : kKinds)
        if (row.extension == ext) return &row;
    return nullptr;
}

std::string ExtensionList() {
    std::string list;
    const std::size_t n = std::size(kKinds);
    for (std::size_t i = 0; i < n; ++i) {
        // With three rows, i = 1 gets the comma (2 < 3) and i = 2 the final "или" (3 < 3 fails).
        if (i > 0) list += i + 1 < n ? ", " : " или "_w;
        list += kKinds[i].extension;
    }
    return list;
}

std::string UnknownKindText(std::string_view shown) {
    return "Неизвестный вид файла \""_w + std::string(shown) + "\": ожидается расширение "_w +
           ExtensionList();
}

} // namespace workspace
