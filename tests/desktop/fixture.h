// Shared set-up of the window tests: a fresh set of windows and an empty knowledge base for each
// test, and small builders of rules and files.
#pragma once

#include "kb/kb.h"
#include "kb/text.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace test {

// Creates the windows (as the program does at start) on an empty knowledge base; Reset
// destroys them again and empties the tables and the log.
void StartWindows();
void StopWindows();

// A rule from UTF-8 texts: premises {obj, value}, conclusions {obj, value, cf}.
struct C {
    const char* obj;
    const char* value;
    int cf;
};
kb::Rule MakeRule(const char* name, std::vector<std::pair<const char*, const char*>> prems,
                  std::vector<C> cons);

// Windows-1251 bytes of a UTF-8 text.
std::string W(const char* utf8);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

} // namespace test
