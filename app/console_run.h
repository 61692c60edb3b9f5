// kbconsult from its command line to its exit status: checks the command line, carries out the
// items one by one on the one knowledge base, and is the program's one top-level error handler
// (the error's text and a full stop on standard error, status 1; a usage error, status 2).
//
// Every item goes through the core's own operations (kb/, inference/, files/); nothing of the
// knowledge base, the engine or the file formats is done here.
#pragma once

namespace console {

int Run(int argc, const char* const* argv);

} // namespace console
