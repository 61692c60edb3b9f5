// The loop of the line-by-line readers (facts, questions, cases): every line of the file handed
// on in order, the observer told of the file and of each line as read, and an error raised
// without a place given the file's path and the line being read.
#pragma once

#include "files/filekind.h"
#include "files/readobserver.h"
#include "files/textfile.h"
#include "kb/text.h"

#include <cstdint>
#include <string>

namespace kb {

// Reads every line of path, handing each to handle(line, number).
template <class Handle>
void ReadLines(const std::string& path, FileKind kind, ReadObserver* observer, Handle handle) {
    LineReader in(path);
    if (observer) observer->BeginFile(path, kind);
    std::string line;
    std::int32_t n = 0;
    try {
        while (in.ReadLine(line)) {
            ++n;
            if (observer) observer->Line(n, line);
            handle(line, n);
        }
    } catch (KbError& e) {
        if (observer) observer->EndFile();
        if (e.Path().empty()) e.SetPlace(path, n);
        throw;
    } catch (...) {
        if (observer) observer->EndFile();
        throw;
    }
    if (observer) observer->EndFile();
}

} // namespace kb
