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
#include <vector>

namespace {

// A rules file (Windows-1251) whose premises offer the object "а" the values резерв, резина and
// ремонт: the common beginning of the first two ends inside a letter's two UTF-8 bytes.
const char kRules[] = "\xef\xf0\xe0\xe2\xe8\xeb\xee\x31:\xe5\xf1\xeb\xe8\r\n" // правило1:если
                      "\xe0=\xf0\xe5\xe7\xe5\xf0\xe2 \xe8\r\n"                // а=резерв и
                      "\xe0=\xf0\xe5\xe7\xe8\xed\xe0 \xe8\r\n"                // а=резина и
                      "\xe0=\xf0\xe5\xec\xee\xed\xf2\r\n"                     // а=ремонт
                      "\xf2\xee\r\n"                                          // то
                      "\xf5=\xe4\xe0,\xea\xe4=100.\r\n";                      // х=да,кд=100.

// A rules file, written for one run and removed after it; one name a process, since the tests
// of this file may run side by side.
struct RulesFile {
    std::string path = testing::TempDir() + "terminal_test_" + std::to_string(getpid()) + ".rul";
    explicit RulesFile(const std::string& text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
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

// How many times the prompt was shown.
std::size_t Prompts(const std::string& shown) {
    std::size_t n = 0;
    for (std::size_t p = shown.find("> "); p != std::string::npos; p = shown.find("> ", p + 2))
        ++n;
    return n;
}

// Runs kbconsult on the rules file and the items args on a pseudo-terminal, types keys[k] once
// the prompt has been shown k + 1 times, and returns all the terminal showed until the program
// ended.
std::string Session(const std::string& rulesText, const std::vector<std::string>& args,
                    const std::vector<std::string>& keys) {
    const RulesFile rules(rulesText);
    int fd = -1;
    winsize size{24, 200, 0, 0};
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<const char*> argv{"kbconsult", rules.path.c_str()};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(KBCONSULT_PATH, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    EXPECT_GT(pid, 0);
    if (pid <= 0) return "";
    std::string shown;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Prompts(shown) < k + 1 && std::chrono::steady_clock::now() < end)
            ReadUntil(fd, shown, "\x01never", 50); // whatever comes in that time
        EXPECT_GE(Prompts(shown), k + 1) << shown;
        EXPECT_EQ(write(fd, keys[k].data(), keys[k].size()), static_cast<ssize_t>(keys[k].size()));
    }
    // Then an end of input in case an answer was refused and is read again.
    EXPECT_EQ(write(fd, "\x04", 1), 1);
    ReadUntil(fd, shown, "\x01never", 10000);
    kill(pid, SIGKILL); // nothing when it has ended
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    return shown;
}

// Consults the goal "а" on a pseudo-terminal, types keys at the first prompt and returns all
// the terminal showed until the program ended.
std::string Typed(const std::string& keys) {
    return Session(std::string(kRules, sizeof kRules - 1), {"-g", "\xd0\xb0"}, {keys});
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

namespace {

// Rules (Windows-1251): г needs б and в, б comes from д (a nested search asks д, then в is
// asked); ж comes from the answer е, which may be "не знаю" or "?".
//   правило1: если б=да и в=да то г=итог (90)
//   правило2: если д=да то б=да (80)
//   правило3: если е=не знаю то ж=1
//   правило4: если е=? то ж=2
const std::string kNested = "\xef\xf0\xe0\xe2\xe8\xeb\xee\x31:\xe5\xf1\xeb\xe8\r\n"
                            "\xe1=\xe4\xe0 \xe8\r\n"
                            "\xe2=\xe4\xe0\r\n"
                            "\xf2\xee\r\n"
                            "\xe3=\xe8\xf2\xee\xe3,\xea\xe4=90.\r\n"
                            "\xef\xf0\xe0\xe2\xe8\xeb\xee\x32:\xe5\xf1\xeb\xe8\r\n"
                            "\xe4=\xe4\xe0\r\n"
                            "\xf2\xee\r\n"
                            "\xe1=\xe4\xe0,\xea\xe4=80.\r\n"
                            "\xef\xf0\xe0\xe2\xe8\xeb\xee\x33:\xe5\xf1\xeb\xe8\r\n"
                            "\xe5=\xed\xe5 \xe7\xed\xe0\xfe\r\n"
                            "\xf2\xee\r\n"
                            "\xe6=1.\r\n"
                            "\xef\xf0\xe0\xe2\xe8\xeb\xee\x34:\xe5\xf1\xeb\xe8\r\n"
                            "\xe5=?\r\n"
                            "\xf2\xee\r\n"
                            "\xe6=2.\r\n";

const std::string kHint = "Команды вместо ответа: ? или почему - зачем этот вопрос, < или назад - "
                          "к предыдущему вопросу, не знаю - значение неизвестно.\r\n";
const std::string kAskD = "Введите значение для д\r\n  да\r\n> ";

std::size_t Count(const std::string& s, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + 1))
        ++n;
    return n;
}

} // namespace

// "?" and "почему" show why on standard error, each line two blanks in, and ask again; the hint
// comes once, before the first question; the answers then go on as without them.
TEST(ConsoleTerminal, WhyTellsTheRulesWaitingAndAsksAgain) {
    const std::string why = "  Спрашиваю «д»: без этого значения нельзя проверить правила, "
                            "ведущие к цели «г»:\r\n"
                            "  правило2 ищет значение «б»:\r\n"
                            "    если д=да — ищется сейчас\r\n"
                            "    то б=да (80%)\r\n"
                            "  правило1 ищет значение «г»:\r\n"
                            "    если б=да — ищется сейчас\r\n"
                            "    и в=да — ещё не проверялось\r\n"
                            "    то г=итог (90%)\r\n";
    for (const char* word : {"?", "почему"}) {
        const std::string shown =
            Session(kNested, {"-g", "г"}, {std::string(word) + "\r", "да\r", "да\r"});
        EXPECT_EQ(shown.find(kHint + kAskD), 0u) << shown;
        EXPECT_EQ(Count(shown, kHint), 1u) << shown;
        EXPECT_NE(shown.find(word + std::string("\r\n") + why + kAskD), std::string::npos) << shown;
        EXPECT_NE(shown.find("\r\nитог (72%)\r\n"), std::string::npos) << shown;
    }
}

// "<" and "назад": refused at the first question (one line, the question asked again); after an
// answer, the earlier question is asked again with its answer ready in the edit line, which Enter
// takes.
TEST(ConsoleTerminal, BackIsRefusedFirstThenAsksTheEarlierQuestionWithItsAnswer) {
    const std::string refused = "Это первый вопрос консультации: предыдущего вопроса нет\r\n";
    const std::string askV = "Введите значение для в\r\n  да\r\n> ";
    for (const char* word : {"<", "назад"}) {
        const std::string w = word + std::string("\r");
        const std::string shown = Session(kNested, {"-g", "г"}, {w, "да\r", w, "\r", "да\r"});
        EXPECT_NE(shown.find(word + std::string("\r\n") + refused + kAskD), std::string::npos)
            << shown;
        EXPECT_NE(shown.find(word + std::string("\r\n") + kAskD + "да"), std::string::npos)
            << shown; // the earlier answer in the edit line
        EXPECT_EQ(Count(shown, askV), 2u) << shown;
        EXPECT_NE(shown.find("\r\nитог (72%)\r\n"), std::string::npos) << shown;
    }
}

// "не знаю" gives no value and --how says so; a typed line equal to an offered value is that
// answer, whatever command it spells.
TEST(ConsoleTerminal, DontKnowAndOfferedValuesThatSpellCommands) {
    const std::string dontKnow =
        Session(kNested, {"-g", "г", "--how"}, {"не знаю\r", "не знаю\r", "не знаю\r"});
    for (const char* line : {"\r\nг: значений нет — пользователь ответил «не знаю»\r\n",
                             "\r\n    б: значений нет — пользователь ответил «не знаю»\r\n"})
        EXPECT_NE(dontKnow.find(line), std::string::npos) << dontKnow;
    for (const auto& [typed, result] : {std::pair{"не знаю", "1 (100%)"}, {"?", "2 (100%)"}}) {
        const std::string shown = Session(kNested, {"-g", "ж"}, {typed + std::string("\r")});
        EXPECT_NE(shown.find("\r\n" + std::string(result) + "\r\n"), std::string::npos)
            << typed << ":\n"
            << shown;
        EXPECT_EQ(shown.find("Спрашиваю"), std::string::npos) << shown;
    }
}
