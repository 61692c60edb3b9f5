// The kinds of knowledge-base file, as one table: for each kind (kb::FileKind) its extension,
// the filter text of the file dialogs, its reader and its writer, and what loading it changes.
// Both programs find a kind here, by its enum or by the extension of a file's name; a new format
// is one more row.
//
// The lookup by name looks at the extension of the last path component only (from its last
// "."), without regard to case, never at the file's content. Nothing here opens a file; the
// readers and writers are those of files/.
#pragma once

#include "files/filekind.h"
#include "files/readobserver.h"
#include "workspace/changes.h"

#include <span>
#include <string>
#include <string_view>

namespace workspace {

struct FileKindRow {
    kb::FileKind kind;
    std::string_view extension; // with its ".", lower case
    const char* filter;         // the file dialogs' filter (UTF-8): "description (*.ext)|*.ext"
    void (*read)(const std::string& path, kb::ReadObserver* observer); // appends to the tables
    void (*write)(const std::string& path);                            // the whole table
    Changes loading;                                                   // what a load changes
};

std::span<const FileKindRow> FileKinds();
const FileKindRow& FileKindOf(kb::FileKind kind);
// The kind of the file at path by its extension; null for a name with no known extension.
const FileKindRow* FileKindByName(std::string_view path);

// The known extensions as a list for an error text: ".rul, .fct или .qst" (Windows-1251).
std::string ExtensionList();
// The error of a file of no known kind, shown as `shown` (Windows-1251):
// «Неизвестный вид файла "shown": ожидается расширение .rul, .fct или .qst».
std::string UnknownKindText(std::string_view shown);

} // namespace workspace
