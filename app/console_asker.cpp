#include "app/console_asker.h"

#include "analysis/report.h"
#include "files/textfile.h"
#include "inference/engine.h"
#include "kb/text.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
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
    // False at the end of input. choices (UTF-8) are what a terminal may offer for completion,
    // and ready (UTF-8) what it puts in the edit line first.
    virtual bool ReadLine(std::string& line, const std::vector<std::string>& choices,
                          const std::string& ready = {}) = 0;
    virtual bool Terminal() const { return false; }
    // Said when no more answers will be taken from here: the answers left over, if it can tell.
    virtual void WarnUnused() {}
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

    bool ReadLine(std::string& line, const std::vector<std::string>&,
                  const std::string& = {}) override {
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

// Whether text is valid UTF-8: every sequence decodes, and U+FFFD only where it is written.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (kb::detail::DecodeUtf8(text, i) == 0xFFFD &&
            text.substr(start, i - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// A warning about a line of an answers file, after what was printed so far.
void WarnAt(const std::string& path, std::int32_t line, std::string text) {
    std::fflush(stdout);
    analysis::Finding f;
    f.file = path;
    f.line = line;
    f.text = std::move(text);
    PrintUtf8Line(stderr, analysis::WarningLine(f));
}

// An answers file: its lines are numbered, so that a warning can name the line. The first line
// that is not UTF-8 is warned of (a file saved in Windows-1251, most likely); when no more
// answers will be taken from it, so are the answers left over (the empty lines, which are
// refused anyway, do not count). Only a regular file is read to its end for that: a pipe or a
// terminal might keep the run waiting.
class FileSource : public StreamSource {
  public:
    FileSource(std::FILE* file, std::string path)
        : StreamSource(file, true), file_(file), path_(std::move(path)) {}

    bool ReadLine(std::string& line, const std::vector<std::string>& choices,
                  const std::string& ready = {}) override {
        if (!StreamSource::ReadLine(line, choices, ready)) return false;
        ++lineNo_;
        if (!warnedEncoding_ && !IsUtf8(line)) {
            warnedEncoding_ = true;
            WarnAt(path_, lineNo_,
                   "файл ответов записан не в UTF-8 (видимо, в Windows-1251): русские буквы "
                   "ответов станут знаками «?» и не совпадут ни с одним значением. Сохраните "
                   "файл ответов в кодировке UTF-8."_w);
        }
        return true;
    }

    void WarnUnused() override {
        struct stat st;
        if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return;
        std::string line, first;
        std::int32_t firstLine = 0, count = 0;
        while (StreamSource::ReadLine(line, {})) {
            ++lineNo_;
            if (line.empty()) continue;
            if (count++ == 0) {
                first = line;
                firstLine = lineNo_;
            }
        }
        if (count == 0) return;
        WarnAt(path_, firstLine,
               "не использовано ответов: "_w + kb::IntToStr(count) + ", первый из них — «"_w +
                   kb::Utf8ToCp1251(first) +
                   "»: вопросов было меньше, чем ответов в файле. Проверьте, тот ли это файл "
                   "ответов."_w);
    }

  private:
    std::FILE* file_; // owned by the stream source
    std::string path_;
    std::int32_t lineNo_ = 0;
    bool warnedEncoding_ = false;
};

// The admissible values of the object being asked, for the completion callbacks.
const std::vector<std::string>* completionChoices = nullptr;

// Puts text into the terminal's input as if typed, so that the line editor begins with it. A
// system that refuses it (TIOCSTI may be turned off) leaves the line empty: the earlier answer
// is then in the history, one Up away.
// The terminal does not echo it: the line editor shows it after the prompt.
void TypeAhead(const std::string& text) {
    termios saved;
    if (text.empty() || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    for (const char c : text)
        if (ioctl(STDIN_FILENO, TIOCSTI, &c) != 0) break;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// The longest common beginning of the strings (UTF-8), cut at a whole character: a part of a
// letter's bytes is no text the line editor can insert, and it would clear the line instead.
std::string CommonPrefix(const std::vector<const std::string*>& strings) {
    std::string_view prefix = *strings.front();
    for (const std::string* s : strings) {
        std::size_t n = 0;
        while (n < prefix.size() && n < s->size() && prefix[n] == (*s)[n])
            ++n;
        prefix = prefix.substr(0, n);
    }
    std::size_t n = prefix.size();
    while (n > 0 && n < strings.front()->size() &&
           (static_cast<unsigned char>((*strings.front())[n]) & 0xC0) == 0x80)
        --n;
    return std::string(prefix.substr(0, n));
}

// The matches in the line editor's form, as rl_completion_matches makes them: what replaces the
// typed text (the matches' common beginning), then each match, then null; null for no match.
// With several matches the typed text stays, lengthened by what they all share, and a second
// Tab lists them.
char** CompleteAnswer(const char* text, int, int) {
    rl_attempted_completion_over = 1; // never fall back to file names
    const std::string_view typed = text;
    std::vector<const std::string*> found;
    if (completionChoices)
        for (const std::string& c : *completionChoices)
            if (c.starts_with(typed)) found.push_back(&c);
    if (found.empty()) return nullptr;
    auto** matches = static_cast<char**>(std::malloc((found.size() + 2) * sizeof(char*)));
    matches[0] = strdup(CommonPrefix(found).c_str());
    for (std::size_t k = 0; k < found.size(); ++k)
        matches[k + 1] = strdup(found[k]->c_str());
    matches[found.size() + 1] = nullptr;
    return matches;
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

    bool Terminal() const override { return true; }

    bool ReadLine(std::string& line, const std::vector<std::string>& choices,
                  const std::string& ready = {}) override {
        if (ended_) return false;
        completionChoices = &choices;
        TypeAhead(ready);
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
    return std::make_unique<FileSource>(file, path);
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
    std::unique_ptr<AnswerSource> next = AnswersFile(path);
    if (source_) source_->WarnUnused(); // no answer will be taken from it any more
    source_ = std::move(next);
}

void ConsoleAsker::WarnUnused() {
    if (source_) source_->WarnUnused();
}

AnswerSource& ConsoleAsker::Source() {
    if (!source_) source_ = firstAnswers_ ? AnswersFile(*firstAnswers_) : StandardInput();
    return *source_;
}

bool ConsoleAsker::OnTerminal() const {
    if (source_) return source_->Terminal();
    return !firstAnswers_ && isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

std::vector<std::string> ConsoleAsker::ShowQuestion(const kb::Question& question) {
    std::fflush(stdout); // what was printed so far comes before the question on a terminal
    PrintLine(stderr, question.Prompt);
    std::vector<std::string> choices;
    for (const std::string& value : question.Offered) {
        // Indented, so that a log of standard error tells the offered values from the question.
        PrintLine(stderr, "  " + value);
        choices.push_back(kb::Cp1251ToUtf8(value));
    }
    return choices;
}

bool ConsoleAsker::ReadAnswer(const kb::Question& question, const std::vector<std::string>& choices,
                              std::string& line, const std::string& ready) {
    while (Source().ReadLine(line, choices, ready)) {
        if (!line.empty()) return true;
        // An empty answer is refused, as "OK" on an empty box is; a blank is an answer.
        PrintLine(stderr, kb::kAnswerRequired);
    }
    // The end of input: the empty answer, as closing the dialog gives; said, since the answer
    // meant for this question is most likely missing.
    PrintUtf8Line(stderr, analysis::WarningLine("ответы кончились: на вопрос об объекте «"_w +
                                                question.ObjName + "» дан пустой ответ."_w));
    line.clear();
    return false;
}

std::string ConsoleAsker::Ask(const kb::Question& question) {
    const std::vector<std::string> choices = ShowQuestion(question);
    std::string line;
    ReadAnswer(question, choices, line, {});
    return kb::Utf8ToCp1251(line);
}

namespace {

// The words typed at a question on a terminal that are commands (UTF-8).
struct Command {
    std::string_view word;
    ConsoleAsker::Reply::Kind kind;
};
constexpr Command kCommands[] = {
    {"?", ConsoleAsker::Reply::Kind::Why},
    {"почему", ConsoleAsker::Reply::Kind::Why},
    {"<", ConsoleAsker::Reply::Kind::Back},
    {"назад", ConsoleAsker::Reply::Kind::Back},
    {"не знаю", ConsoleAsker::Reply::Kind::DontKnow},
};

} // namespace

ConsoleAsker::Reply ConsoleAsker::AskAtTerminal(const kb::Question& question,
                                                const std::string& ready) {
    const std::vector<std::string> choices = ShowQuestion(question);
    std::string line;
    if (!ReadAnswer(question, choices, line, kb::Cp1251ToUtf8(ready)))
        return {Reply::Kind::Answer, ""};
    if (std::find(choices.begin(), choices.end(), line) == choices.end())
        for (const Command& c : kCommands)
            if (line == c.word) return {c.kind, ""};
    return {Reply::Kind::Answer, kb::Utf8ToCp1251(line)};
}

} // namespace console
