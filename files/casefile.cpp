/*
 * Turns a cases file into Case values and appends a single case back in the same form. ReadCases
 * feeds each line with its number to a CaseReader, which adds to the last case in its vector and
 * remembers the line of that case's goal. A case is checked only when the next one begins or in
 * Finish, so Finish has to follow the last line. AppendCase builds the whole text in memory before
 * it writes at the file's end.
 */
#include "files/casefile.h"

#include "files/factsfile.h"
#include "files/linesread.h"
#include "files/readobserver.h"
#include "files/textfile.h"
#include "kb/text.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kb {

namespace {

// The blank is part of each keyword: "факт:a=b" without it matches none and is read as an answer
// for the object "факт:a".
const std::string& kCase = "случай: "_w;
const std::string& kGoal = "цель: "_w;
const std::string& kFact = "факт: "_w;
const std::string& kExpected = "ожидается: "_w;
const std::string& kNothing = "ничего"_w;

[[noreturn]] void Fail(const std::string& text, const std::string& path, std::int32_t line) {
    KbError e(text);
    e.SetPlace(path, line);
    throw e;
}

// Only spaces count: a line holding a tab is not blank. An empty line is.
bool Blank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// Reads the lines of one file into cases, checking each case as it ends.
class CaseReader {
  public:
    explicit CaseReader(const std::string& path) : path_(path) {}

    // The keywords are tried before the split at "=", since a fact, a goal or an expected text may
    // itself contain one. Current() comes first, so any text before the first case gets the error
    // about its place. "#" marks a comment only as the very first character.
    void Line(std::string_view line, std::int32_t n) {
        n_ = n;
        if (Blank(line) || line.starts_with('#')) return;
        if (line.starts_with(kCase)) return Begin(line.substr(kCase.size()));
        Case& c = Current();
        if (line.starts_with(kGoal)) return Goal(c, line.substr(kGoal.size()));
        if (line.starts_with(kFact)) return Fact(c, line.substr(kFact.size()));
        if (line.starts_with(kExpected)) return Expect(c, line.substr(kExpected.size()));
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            Error("непонятная строка: ожидается «случай: », «цель: », «факт: », «ожидается: » "
                  "или ОБЪЕКТ=ЗНАЧЕНИЕ"_w);
        Answer(c, line.substr(0, eq), line.substr(eq + 1));
    }

    std::vector<Case> Finish() {
        End();
        return std::move(cases_);
    }

  private:
    [[noreturn]] void Error(const std::string& text) const { Fail(text, path_, n_); }

    // The reference holds only until Begin adds the next case, which may move the vector's
    // elements.
    Case& Current() {
        if (cases_.empty())
            Error("строка до первого примера: пример начинается строкой «случай: ИМЯ»"_w);
        return cases_.back();
    }

    void Begin(std::string_view name) {
        End();
        Case c;
        c.name = name;
        c.line = n_;
        cases_.push_back(std::move(c));
    }

    // The case above is whole: it must have had its goal.
    void End() {
        // The error names the line where the case began, as n_ is already at the next case or the
        // end of the file.
        if (!cases_.empty() && goalLine_ == 0)
            Fail("у примера нет цели: нужна строка «цель: ИМЯ»"_w, path_, cases_.back().line);
        goalLine_ = 0;
    }

    void Goal(Case& c, std::string_view goal) {
        if (goalLine_ > 0)
            Error("вторая цель примера: цель уже задана в строке "_w + IntToStr(goalLine_));
        if (goal.empty()) Error("пустая цель: после «цель: » должно стоять имя объекта"_w);
        c.goal = goal;
        goalLine_ = n_;
    }

    void Fact(Case& c, std::string_view text) {
        const auto eq = text.find('=');
        if (eq == std::string_view::npos)
            Error("в строке «факт: » нет знака «=»: ожидается «факт: ОБЪЕКТ=ЗНАЧЕНИЕ,кд=КД»"_w);
        // The certainty keeps its low 8 bits: 300 is stored as 44.
        const FactLine fact = ParseFactLine(text, eq); // the reading loop gives its error a place
        c.facts.push_back({std::string(fact.obj), std::string(fact.value),
                           static_cast<std::uint8_t>(fact.cf), n_});
    }

    void Expect(Case& c, std::string_view text) {
        const bool nothing = text == kNothing;
        // Catches both orders, and a repeated "ничего", so expectsNothing and a filled expected
        // list never occur together.
        if (c.expectsNothing || (nothing && !c.expected.empty()))
            Error("«ожидается: ничего» вместе с другими строками «ожидается: » в одном примере"_w);
        if (nothing) {
            c.expectsNothing = true;
            return;
        }
        CaseExpected e{std::string(text), false, n_};
        e.whole = IsWholeResultLine(e.text);
        c.expected.push_back(std::move(e));
    }

    void Answer(Case& c, std::string_view obj, std::string_view value) {
        for (const CaseAnswer& a : c.answers)
            if (a.obj == obj)
                Error("второй ответ для "_w + Quoted(obj) + " в примере: первый дан в строке "_w +
                      IntToStr(a.line));
        c.answers.push_back({std::string(obj), std::string(value), n_});
    }

    // A reference, so the path must outlive the reader.
    const std::string& path_;
    std::vector<Case> cases_;
    std::int32_t n_ = 0;
    std::int32_t goalLine_ = 0; // of the case being read; 0: none yet
};

// Unlike std::isdigit, well defined for negative values, which Cyrillic bytes are where char is
// signed.
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

} // namespace

bool IsCertaintySuffix(std::string_view text) {
    // Five characters are the least with one digit; without this test " (%)" would pass. In "
    // (85%)" the loop sees "85". The number's range is not checked.
    if (text.size() < 5 || !text.starts_with(" (") || !text.ends_with("%)")) return false;
    for (char ch : text.substr(2, text.size() - 4))
        if (!IsDigit(ch)) return false;
    return true;
}

bool IsWholeResultLine(std::string_view text) {
    // The last " (" counts, so a value may have brackets of its own: "лед (сухой) (85%)" is tested
    // on " (85%)".
    const auto open = text.rfind(" (");
    return open != std::string_view::npos && IsCertaintySuffix(text.substr(open));
}

std::vector<Case> ReadCases(const std::string& path, ReadObserver* observer) {
    CaseReader reader(path);
    ReadLines(path, FileKind::Facts, observer,
              [&reader](const std::string& line, std::int32_t n) { reader.Line(line, n); });
    return reader.Finish();
}

namespace {

std::string CaseText(const Case& c) {
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    line(kCase + c.name);
    line(kGoal + c.goal);
    for (const CaseFact& f : c.facts)
        line(kFact + f.obj + "=" + f.value + ",кд="_w + IntToStr(f.cf));
    for (const CaseAnswer& a : c.answers)
        line(a.obj + "=" + a.value);
    for (const CaseExpected& e : c.expected)
        line(kExpected + e.text);
    if (c.expected.empty()) line(kExpected + kNothing);
    return text;
}

// Whether the file's last byte ends a line (an empty file ends its last line too).
bool EndsWithLineEnd(int fd) {
    struct stat st {};
    // An empty file has no last byte, and its offset would be -1.
    if (fstat(fd, &st) != 0 || st.st_size == 0) return true;
    char last = '\n';
    return pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

} // namespace

void AppendCase(const std::string& path, const Case& c) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) ThrowIoError(errno, path);
    // The appending descriptor is write-only, so looking at the last byte takes a second one. If
    // the file can't be read, the case is appended without an added line end.
    const int readable = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ended = readable < 0 || EndsWithLineEnd(readable);
    if (readable >= 0) close(readable);
    // After an unfinished last line, the leading line end keeps "случай: " from being glued to it
    // and lost as a keyword.
    const std::string text = (ended ? "" : "\r\n") + CaseText(c);
    std::size_t done = 0;
    // write may take only part of the text, so the loop goes on from done. What was written before
    // an error stays in the file.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved first because close may change it.
            const int err = n < 0 ? errno : EIO;
            close(fd);
            ThrowIoError(err, path);
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close.
    if (close(fd) != 0) ThrowIoError(errno, path);
}

} // namespace kb
