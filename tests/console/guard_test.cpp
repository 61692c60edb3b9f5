// The console program's top-level error handler: what reaches it is printed on standard error
// as its text and a full stop, and the program's status is 1.
#include "app/console_run.h"
#include "kb/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// Runs the handler on work with standard error caught; returns the status and what was printed.
std::pair<int, std::string> Guarded(const std::function<int()>& work) {
    std::fflush(stderr);
    std::FILE* caught = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(caught), STDERR_FILENO);
    const int status = console::Guard(work);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    std::rewind(caught);
    for (int c; (c = std::fgetc(caught)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(caught);
    return {status, text};
}

} // namespace

TEST(ConsoleGuard, ReportsEveryErrorAndGoesOnWithoutOne) {
    using kb::operator""_w;
    EXPECT_EQ(Guarded([] { return 0; }), std::make_pair(0, std::string()));
    EXPECT_EQ(Guarded([] { return 1; }), std::make_pair(1, std::string()));
    // The text of a KbError is Windows-1251 and is printed as UTF-8.
    EXPECT_EQ(Guarded([]() -> int { throw kb::KbError("Нет файла"_w); }),
              std::make_pair(1, std::string("Нет файла.\n")));
    // Any other std::exception: its what() text.
    EXPECT_EQ(Guarded([]() -> int { throw std::length_error("basic_string::_M_create"); }),
              std::make_pair(1, std::string("basic_string::_M_create.\n")));
}
