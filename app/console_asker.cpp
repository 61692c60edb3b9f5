#include "app/console_asker.h"

#include "analysis/report.h"
#include "files/textfile.h"
#include "inference/engine.h"
#include "kb/text.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>
#include <vector>

#include <editline/readline.h>

namespace console {

using namespace kb::literals;

void PrintLine(std::FILE* to, std::string_view cp1251) {
    PrintUtf8Line(to, kb::Cp1251ToUtf8(cp1251));
}

void PrintUtf8Line(std::FILE* to, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}

// One answer line at a time, without its line end (LF, or CR LF) and nothing else removed.
// Once the end of input is met, every later read meets it too.
class AnswerSource {
  public:
    virtual ~AnswerSource() = default;
    // False at the end of input. choices (UTF-8) are what a terminal may offer for completion.
    virtual bool ReadLine(std::string& line, const std::vector<std::string>& choices) = 0;
};

namespace {

class StreamSource : public AnswerSource {
  public:
    // file is standard input (not owned) or an opened answers file (owned).
    StreamSource(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
    ~StreamSource() override {
        std::free(buf_);
        if (owned_) std::fclose(file_);
    }

    bool ReadLine(std::string& line, const std::vector<std::string>&) override {
        if (ended_) return false;
        errno = 0;
        ssize_t n = getline(&buf_, &cap_, file_);
        if (n < 0) {
            // A closed standard input has nothing to give: that is the end of input too.
            if (std::ferror(file_) && errno != EBADF) kb::ThrowIoError(errno ? errno : EIO, "");
            ended_ = true;
            return false;
        }
        line.assign(buf_, static_cast<std::size_t>(n));
        if (line.ends_with('\n')) {
            line.pop_back();
            if (line.ends_with('\r')) line.pop_back();
        }
        return true;
    }

  private:
    std::FILE* file_;
    bool owned_;
    bool ended_ = false;
    char* buf_ = nullptr;
    std::size_t cap_ = 0;
};

// The admissible values of the object being asked, for the completion callbacks.
const std::vector<std::string>* completionChoices = nullptr;

char* NextChoice(const char* text, int state) {
    static std::size_t next;
    if (state == 0) next = 0;
    const std::size_t len = std::strlen(text);
    while (completionChoices && next < completionChoices->size()) {
        const std::string& c = (*completionChoices)[next++];
        if (c.compare(0, len, text) == 0) return strdup(c.c_str());
    }
    return nullptr;
}

char** CompleteAnswer(const char* text, int, int) {
    rl_attempted_completion_over = 1; // never fall back to file names
    return rl_completion_matches(text, NextChoice);
}

// Standard input on a terminal: line editing, history of the answers given, and completion of
// the admissible values over the whole line (blanks inside a value do not split it).
class TerminalSource : public AnswerSource {
  public:
    TerminalSource() {
        // Editing must know that the terminal speaks UTF-8 to move over Cyrillic letters.
        std::setlocale(LC_CTYPE, "");
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
        rl_readline_name = "kbconsult";
        rl_instream = stdin;
        rl_outstream = stderr;
        static char noBreaks[] = "\n";
        rl_basic_word_break_characters = noBreaks;
        rl_completer_word_break_characters = noBreaks;
        rl_completion_append_character = '\0'; // a completed value gains no trailing blank
        rl_attempted_completion_function = CompleteAnswer;
        using_history();
    }

    bool ReadLine(std::string& line, const std::vector<std::string>& choices) override {
        if (ended_) return false;
        completionChoices = &choices;
        char* text = readline("> ");
        completionChoices = nullptr;
        if (!text) {
            ended_ = true;
            std::fputc('\n', stderr); // the cursor leaves the prompt line
            return false;
        }
        line = text;
        std::free(text);
        if (!line.empty()) add_history(line.c_str());
        return true;
    }

  private:
    bool ended_ = false;
};

std::unique_ptr<AnswerSource> StandardInput() {
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) return std::make_unique<TerminalSource>();
    return std::make_unique<StreamSource>(stdin, false);
}

std::unique_ptr<AnswerSource> AnswersFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) kb::ThrowIoError(errno, path);
    return std::make_unique<StreamSource>(file, true);
}

} // namespace

ConsoleAsker::ConsoleAsker(std::optional<std::string> firstAnswers)
    : firstAnswers_(std::move(firstAnswers)), firstItemPending_(firstAnswers_.has_value()) {}

ConsoleAsker::~ConsoleAsker() = default;

void ConsoleAsker::UseFile(const std::string& path) {
    if (firstItemPending_) {
        firstItemPending_ = false;
        if (source_) return; // earlier consultations already read this file
    }
    source_ = AnswersFile(path);
}

AnswerSource& ConsoleAsker::Source() {
    if (!source_) source_ = firstAnswers_ ? AnswersFile(*firstAnswers_) : StandardInput();
    return *source_;
}

std::string ConsoleAsker::Ask(const kb::Question& question) {
    std::fflush(stdout); // what was printed so far comes before the question on a terminal
    PrintLine(stderr, question.Prompt);
    std::vector<std::string> choices;
    for (const std::string& value : question.Offered) {
        // Indented, so that a log of standard error tells the offered values from the question.
        PrintLine(stderr, "  " + value);
        choices.push_back(kb::Cp1251ToUtf8(value));
    }
    std::string line;
    while (Source().ReadLine(line, choices)) {
        if (!line.empty()) return kb::Utf8ToCp1251(line);
        // An empty answer is refused, as "OK" on an empty box is; a blank is an answer.
        PrintLine(stderr, kb::kAnswerRequired);
    }
    // The end of input: the empty answer, as closing the dialog gives; said, since the answer
    // meant for this question is most likely missing.
    PrintUtf8Line(stderr, analysis::WarningLine("ответы кончились: на вопрос об объекте «"_w +
                                                question.ObjName + "» дан пустой ответ."_w));
    return "";
}

} // namespace console
