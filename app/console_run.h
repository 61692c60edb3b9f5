// kbconsult from its command line to its exit status: checks the command line, carries out the
// items one by one on the one knowledge base, and is the program's one top-level error handler
// (the error's text and a full stop on standard error, status 1; a usage error, status 2).
//
// Every item is a call on the workspace (workspace/workspace.h) or on the core; nothing of the
// knowledge base, the engine or the file formats is done here.
#pragma once

#include <functional>

namespace console {

int Run(int argc, const char* const* argv);

// The top-level error handler: runs work and returns its status; an error it raises (a
// kb::KbError, or any other std::exception) is printed on standard error as its text and a full
// stop, after the file (and line) it arose in when a KbError names one, standard output flushed
// first, and gives status 1.
int Guard(const std::function<int()>& work);

} // namespace console
