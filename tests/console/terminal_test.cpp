// The answer line of kbconsult on a terminal: the real program runs on a pseudo-terminal, keys
// are typed into it once the prompt is up, and what the terminal shows is read back. A goal
// that nothing concludes is asked for itself, so the answer taken is printed as the result
// "{answer} (100%)".
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A rules file (Windows-1251) whose premises offer the object "а" the values резерв, резина and
// ремонт: the common beginning of the first two ends inside a letter's two UTF-8 bytes.
const char kRules[] = "\xef\xf0\xe0\xe2\xe8\xeb\xee\x31:\xe5\xf1\xeb\xe8\r\n" // правило1:если
                      "\xe0=\xf0\xe5\xe7\xe5\xf0\xe2 \xe8\r\n"                // а=резерв и
                      "\xe0=\xf0\xe5\xe7\xe8\xed\xe0 \xe8\r\n"                // а=резина и
                      "\xe0=\xf0\xe5\xec\xee\xed\xf2\r\n"                     // а=ремонт
                      "\xf2\xee\r\n"                                          // то
                      "\xf5=\xe4\xe0,\xea\xe4=100.\r\n";                      // х=да,кд=100.

// The rules file, written for one run and removed after it; one name a process, since the tests
// of this file may run side by side.
struct RulesFile {
    std::string path = testing::TempDir() + "terminal_test_" + std::to_string(getpid()) + ".rul";
    RulesFile() {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(kRules, 1, sizeof kRules - 1, f);
        std::fclose(f);
    }
    ~RulesFile() { std::remove(path.c_str()); }
};

// Reads what the terminal shows until it contains want, the program ends, or the time is up.
bool ReadUntil(int fd, std::string& shown, const std::string& want, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (shown.find(want) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false; // the program ended
        shown.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// Consults the goal "а" on a pseudo-terminal, types keys at the first prompt and returns all
// the terminal showed until the program ended.
std::string Typed(const std::string& keys) {
    const RulesFile rules;
    int fd = -1;
    winsize size{24, 80, 0, 0};
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(KBCONSULT_PATH, "kbconsult", rules.path.c_str(), "-g", "\xd0\xb0", nullptr);
        _exit(127);
    }
    EXPECT_GT(pid, 0);
    if (pid <= 0) return "";
    std::string shown;
    EXPECT_TRUE(ReadUntil(fd, shown, "> ", 10000)) << shown;
    // The keys, then an end of input in case the answer was refused and is read again.
    const std::string all = keys + "\x04";
    EXPECT_EQ(write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    ReadUntil(fd, shown, "\x01never", 10000);
    kill(pid, SIGKILL); // nothing when it has ended
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    return shown;
}

// "Требуется выбрать/ввести значение": the answer line was empty.
const char kRefused[] = "\xd0\xa2\xd1\x80\xd0\xb5\xd0\xb1\xd1\x83\xd0\xb5\xd1\x82\xd1\x81\xd1\x8f";

// What the terminal showed after the prompt that took the keys.
std::string AfterPrompt(const std::string& shown) {
    const std::size_t p = shown.find("> ");
    return p == std::string::npos ? shown : shown.substr(p + 2);
}

} // namespace

// Tab completes an answer from the admissible values; on a prefix several of them share it keeps
// the text typed, lengthened to their common beginning in whole letters, and Enter gives that
// text as the answer.
TEST(ConsoleTerminal, TabCompletesOrKeepsTheTypedText) {
    struct Case {
        const char* keys;
        const char* answer;
    } cases[] = {
        {"\xd1\x80\xd0\xb5\xd0\xbc\t\r",
         "\xd1\x80\xd0\xb5\xd0\xbc\xd0\xbe\xd0\xbd\xd1\x82"}, // рем -> ремонт
        {"\xd1\x80\xd0\xb5\t\r", "\xd1\x80\xd0\xb5"}, // ре: резерв, резина, ремонт share "ре"
        {"\xd1\x80\t\r", "\xd1\x80\xd0\xb5"},                         // р -> ре
        {"\xd1\x80\xd0\xb5\xd0\xb7\t\r", "\xd1\x80\xd0\xb5\xd0\xb7"}, // рез: резерв, резина
        {"\xd1\x80\xd0\xb5\xd0\xb7\xd0\xb8\t\r",
         "\xd1\x80\xd0\xb5\xd0\xb7\xd0\xb8\xd0\xbd\xd0\xb0"}, // рези -> резина
        {"x\t\r", "x"},                                       // no value begins so
    };
    for (const Case& c : cases) {
        const std::string shown = Typed(c.keys);
        EXPECT_NE(shown.find(std::string("\r\n") + c.answer + " (100%)\r\n"), std::string::npos)
            << "keys " << c.keys << ", the terminal showed:\n"
            << shown;
        // The refusal of an empty answer would mean the typed text was lost.
        EXPECT_EQ(shown.find(kRefused), std::string::npos) << shown;
    }
}

// A second Tab on an ambiguous prefix lists the candidates and leaves the text as it was.
TEST(ConsoleTerminal, SecondTabListsTheCandidates) {
    const std::string shown = AfterPrompt(Typed("\xd1\x80\xd0\xb5\t\t\r"));
    for (const char* value : {"\xd1\x80\xd0\xb5\xd0\xb7\xd0\xb5\xd1\x80\xd0\xb2",
                              "\xd1\x80\xd0\xb5\xd0\xb7\xd0\xb8\xd0\xbd\xd0\xb0",
                              "\xd1\x80\xd0\xb5\xd0\xbc\xd0\xbe\xd0\xbd\xd1\x82"})
        EXPECT_NE(shown.find(value), std::string::npos) << value << " not listed:\n" << shown;
    EXPECT_NE(shown.find("\r\n\xd1\x80\xd0\xb5 (100%)\r\n"), std::string::npos) << shown;
}
