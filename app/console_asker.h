// The terminal side of kbconsult: lines out and answers in.
//
// PrintLine turns a Windows-1251 text of the knowledge base into a UTF-8 line. ConsoleAsker is
// the console's AskValue: it shows the object's question (or the default prompt) and its
// admissible values (indented by two blanks) on standard error and reads one answer line from
// the answer source, standard input or an answers file. On a terminal, standard input is read
// with line editing, history and completion of the admissible values; an answer line means the
// same however it was read. When the answers run out, a warning says that the question got the
// empty answer. An answers file warns of its first line that is not UTF-8 (the answer is
// converted all the same, its invalid bytes becoming "?") and, once no more answers will be
// taken from it (another -a item, the end of the run), of the answers left unused.
//
// On a terminal (standard input and standard error are terminals, and no answers file serves the
// question) a consultation may be driven step by step (AskAtTerminal): the line read may then
// also be a command, "?" or "почему" (why), "<" or "назад" (back), "не знаю" (I don't know),
// unless it is one of the question's offered values, which is always that answer; the earlier
// answer of a question asked again is ready in the edit line. Answers from a file or a pipe are
// never commands.
//
// It changes nothing in the knowledge base; the engine stores the answer itself.
#pragma once

#include "inference/question.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Writes the Windows-1251 text as one UTF-8 line ended by LF.
void PrintLine(std::FILE* to, std::string_view cp1251);
// Writes a line that is UTF-8 already, ended by LF.
void PrintUtf8Line(std::FILE* to, std::string_view line);

// Where answer lines come from: standard input (plain or, on a terminal, edited) or a file.
class AnswerSource;

class ConsoleAsker {
  public:
    // firstAnswers is the file of the first -a item; without it the answers come from standard
    // input until an -a item says otherwise. Its Ask is the workspace's asker.
    explicit ConsoleAsker(std::optional<std::string> firstAnswers);
    ~ConsoleAsker();
    ConsoleAsker(const ConsoleAsker&) = delete;
    ConsoleAsker& operator=(const ConsoleAsker&) = delete;

    // An -a item: from now on the answers come from the file at path (UTF-8 text, one line per
    // question); raises the I/O error when it cannot be opened. The first -a item goes on with
    // its file where earlier consultations left it.
    void UseFile(const std::string& path);

    // AskValue: the answer (Windows-1251) to the question, possibly empty.
    std::string Ask(const kb::Question& question);

    // Whether the next question would be answered on a terminal (no answers file serves it).
    bool OnTerminal() const;

    // What was typed at a question on a terminal: an answer, or a command.
    struct Reply {
        enum class Kind { Answer, Why, Back, DontKnow };
        Kind kind;
        std::string text; // the answer (Windows-1251), possibly empty at the end of input
    };
    // Shows the question as Ask does and reads one line, the text `ready` (Windows-1251) in the
    // edit line to take or change.
    Reply AskAtTerminal(const kb::Question& question, const std::string& ready);

    // At the end of a run: warns of the answers left unused in the answers file in use.
    void WarnUnused();

  private:
    AnswerSource& Source();                                              // opened on first use
    std::vector<std::string> ShowQuestion(const kb::Question& question); // the choices (UTF-8)
    // Reads an answer that is not empty; false at the end of input, warned of.
    bool ReadAnswer(const kb::Question& question, const std::vector<std::string>& choices,
                    std::string& line, const std::string& ready);
    std::optional<std::string> firstAnswers_;
    bool firstItemPending_; // the first -a item has not been carried out yet
    std::unique_ptr<AnswerSource> source_;
};

} // namespace console
