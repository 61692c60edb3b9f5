/*
 * Saves and loads facts and questions as text, one line per fact or question. Writers walk the
 * object table and end with Commit; readers give ReadLines a callback that splits each line at its
 * first "=", updates the tables and then tells the observer, if there is one. Errors leave through
 * ReadLines, which adds a missing place.
 */
#include "files/factsfile.h"

#include "files/linesread.h"
#include "files/readobserver.h"
#include "files/textfile.h"
#include "kb/kb.h"
#include "kb/text.h"

namespace kb {

void WriteFacts(const std::string& path) {
    FileWriter out(path);
    for (std::int32_t i = 1; i <= ObjCount(); ++i) {
        const Obj& o = Objs(i);
        if (!o.Known) continue;
        for (const Val& v : o.Vals)
            out.WriteLine(o.Name + "=" + v.Value.str() + ",кд="_w + IntToStr(v.Cf));
    }
    // Where FileWriter uses a temporary file, Commit renames it over the target; an exception
    // before that leaves the old file.
    out.Commit();
}

namespace {

// Tells the observer of one line of a facts or questions file.
void Tell(ReadObserver* observer, ReadEvent& e, std::int32_t line, std::string_view text) {
    e.line = line;
    // A view into a buffer that ReadLines reuses, so an observer must copy what it keeps after
    // Event.
    e.text = text;
    observer->Event(e);
}

} // namespace

FactLine ParseFactLine(std::string_view line, std::size_t eq) {
    FactLine fact;
    fact.obj = line.substr(0, eq);
    const std::string_view rest = line.substr(eq + 1);
    std::string_view cfText = "100";
    fact.value = rest;
    const auto comma = rest.find(',');
    fact.noCertainty = comma == std::string_view::npos;
    if (!fact.noCertainty) {
        // For rest "5,кд=80" comma is 1: the value is "5" and the certainty starts at 5, "80".
        // With fewer than three characters after the comma, min keeps substr in range and cfText
        // is empty.
        fact.value = rest.substr(0, comma);
        // The three characters after the "," ("кд=" as written) go without being compared.
        cfText = rest.substr(std::min(rest.size(), comma + 4));
    }
    fact.cf = StrToInt(cfText);
    return fact;
}

void ReadFacts(const std::string& path) {
    ReadFacts(path, nullptr);
}

void ReadFacts(const std::string& path, ReadObserver* observer) {
    ReadLines(path, FileKind::Facts, observer, [observer](const std::string& line, std::int32_t n) {
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            if (!observer) return;
            ReadEvent e{ReadEvent::Kind::Skipped};
            Tell(observer, e, n, line);
            return;
        }
        const FactLine fact = ParseFactLine(line, eq);
        const Name name(fact.obj), v(fact.value);
        // The cast turns 300 into 44, while the observer is told 300.
        AddFact(name, v, static_cast<std::uint8_t>(fact.cf));
        if (!observer) return;
        ReadEvent e{ReadEvent::Kind::Fact};
        e.noCertainty = fact.noCertainty;
        e.cf = fact.cf;
        e.obj = name;
        e.value = v;
        Tell(observer, e, n, line);
    });
}

void WriteQuestions(const std::string& path) {
    FileWriter out(path);
    for (std::int32_t i = 1; i <= ObjCount(); ++i) {
        const Obj& o = Objs(i);
        if (!o.Question.empty()) out.WriteLine(o.Name + "=" + o.Question);
    }
    out.Commit();
}

void ReadQuestions(const std::string& path) {
    ReadQuestions(path, nullptr);
}

void ReadQuestions(const std::string& path, ReadObserver* observer) {
    ReadLines(path, FileKind::Questions, observer,
              [observer](const std::string& line, std::int32_t n) {
                  auto eq = line.find('=');
                  // Without "=" the name is empty and the whole line is the question; "a=b=c"
                  // gives "a" and "b=c".
                  const Name name(eq == std::string::npos ? std::string() : line.substr(0, eq));
                  SetQuestion(name, eq == std::string::npos ? line : line.substr(eq + 1));
                  if (!observer) return;
                  ReadEvent e{ReadEvent::Kind::Question};
                  e.noEquals = eq == std::string::npos;
                  e.obj = name;
                  Tell(observer, e, n, line);
              });
}

} // namespace kb
