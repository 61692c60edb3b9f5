// Shared set-up of the window tests: a fresh set of windows and an empty knowledge base for each
// test, and small builders of rules and files.
#pragma once

#include "tests/kb_helpers.h"

#include "driver.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

class QAbstractButton;

namespace test {

// Creates the windows (as the program does at start) on an empty knowledge base; StopWindows
// destroys them again and empties the tables and the log.
void StartWindows();
void StopWindows();

// Readable texts and rules, shared with the core tests: W("…") is the Windows-1251 bytes of a
// UTF-8 text; MakeRule builds a rule from UTF-8 texts, premises {obj, value} and conclusions
// C{obj, value, cf}.
using kbtest::C;
using kbtest::MakeRule;
using kbtest::W;

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// The user's part in the main window's commands:
// a step of a ModalScript that types an answer into the ask-value dialog and confirms it;
Step Answer(const QString& text);
// writes path (UTF-8 text as Windows-1251) and loads it with button, answering the file dialog;
// consults goal answering each question in turn and closes the results. Both give what went
// wrong, or nothing.
QString LoadThrough(QAbstractButton* button, const QString& path, const char* utf8);
QString ConsultWith(const QString& goal, const QStringList& answers);

} // namespace test
