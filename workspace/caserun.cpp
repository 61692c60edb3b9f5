/*
 * Replays the cases of a file as consultations, judges their result lines, and renders the
 * outcomes as console lines or JUnit XML; a recorder makes new cases from live consultations.
 * RunCases reads the file and registers its listeners, then lets RunCase work through the cases
 * inside Workspace::Aside while those listeners gather coverage and how records. Case texts and
 * messages stay in Windows-1251 until CaseLine, SummaryLine or WriteJUnit converts them, whereas
 * the path is already UTF-8 and must not be converted again.
 */
#include "workspace/caserun.h"

#include "analysis/derivation.h"
#include "analysis/report.h"
#include "analysis/sources.h"
#include "files/textfile.h"
#include "inference/consultation.h"
#include "kb/kb.h"
#include "kb/text.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>

namespace workspace {

namespace {

using namespace kb::literals;

using kb::Quoted;

// ---- Comparing ----

bool Matches(const kb::CaseExpected& e, const std::string& line) {
    if (e.whole) return line == e.text;
    // starts_with must come first: it guarantees that the line is at least as long as the expected
    // text, so substr cannot go out of range. What remains of the line has to be a certainty
    // suffix, not just any longer text.
    return line.starts_with(e.text) &&
           kb::IsCertaintySuffix(std::string_view(line).substr(e.text.size()));
}

// The lines as the message lists them: "«a», «b»", or "ничего".
std::string Listed(const std::vector<std::string>& lines) {
    if (lines.empty()) return "ничего"_w;
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : ", ") + Quoted(line);
    return text;
}

std::vector<std::string> ExpectedTexts(const kb::Case& c) {
    std::vector<std::string> texts;
    for (const kb::CaseExpected& e : c.expected)
        texts.push_back(e.text);
    return texts;
}

// "строка N: ..." for the first line where the expected and the obtained part; empty when none.
std::string FirstDifference(const kb::Case& c, const std::vector<std::string>& got) {
    const std::size_t n = std::max(c.expected.size(), got.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::string at = "строка "_w + kb::IntToStr(static_cast<std::int32_t>(k + 1)) + ": ";
        if (k >= got.size())
            return at + "ожидалось "_w + Quoted(c.expected[k].text) + ", не получено ничего"_w;
        if (k >= c.expected.size())
            return at +
                   (c.expectsNothing ? "ожидалось ничего, получено "_w : "получено лишнее "_w) +
                   Quoted(got[k]);
        if (!Matches(c.expected[k], got[k]))
            return at + "ожидалось "_w + Quoted(c.expected[k].text) + ", получено "_w +
                   Quoted(got[k]);
    }
    return {};
}

void Compare(const kb::Case& c, CaseOutcome& out) {
    out.difference = FirstDifference(c, out.obtained);
    // A case that checks nothing passes whatever it obtained, and its difference may still be
    // filled; passed, not difference, tells the verdict.
    out.passed = out.difference.empty() || c.ChecksNothing();
    if (!out.passed)
        out.failure =
            "ожидалось "_w + Listed(ExpectedTexts(c)) + "; получено "_w + Listed(out.obtained);
}

// ---- Following the cases' consultations ----

// What fired and was asked in every case, by rule and by object name.
class Coverage : public kb::SearchListener {
  public:
    // Rules are numbered from 1 and index this vector directly, so three rules need four slots and
    // slot 0 stays unused. The size is fixed here: no rule may be added while this listens.
    Coverage() : fired_(static_cast<std::size_t>(kb::RuleCount()) + 1, false) {
        kb::AddSearchListener(*this);
    }
    ~Coverage() override { kb::RemoveSearchListener(*this); }
    // The listener is registered by reference and removed in the destructor; a copy would remove
    // itself without having been registered.
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;

    void RuleFired(kb::Name, std::int32_t r, std::int32_t) override {
        fired_[static_cast<std::size_t>(r)] = true;
    }
    void UserAsked(const kb::Question& q) override { asked_.insert(q.ObjName); }

    // The notes: each rule that fired in no case, at its header; each object with a question
    // from a file that no case asked about, at the question's line; by file, in the order they
    // were read, and by line, as the checker gives its findings (those without a place last).
    std::vector<analysis::Finding> Notes(const analysis::SourceMap& sources) const {
        std::vector<std::pair<analysis::Place, analysis::Finding>> placed;
        auto note = [&](analysis::Place place, std::string text) {
            analysis::Finding f;
            f.severity = analysis::Severity::Note;
            // A negative file index means that no place is known; the finding then keeps its
            // default file and line, and its text alone identifies the rule.
            if (place.file >= 0) {
                f.file = sources.Files()[static_cast<std::size_t>(place.file)];
                f.line = place.line;
            }
            f.text = std::move(text);
            placed.emplace_back(place, std::move(f));
        };
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            if (!fired_[static_cast<std::size_t>(r)])
                note(sources.RuleHeader(r), Quoted("правило"_w + kb::Rules(r).Name) +
                                                " не сработало ни в одном примере"_w);
        for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
            const kb::Obj& o = kb::Objs(i);
            // asked_ is looked up by the object's name as the table has it, the same form in which
            // a question reports it.
            if (o.Question.empty() || asked_.contains(o.Name)) continue;
            const analysis::Place place = sources.Question(kb::Name(o.Name));
            if (place.file < 0) continue; // a question set by hand, from no questions file
            note(place, "об объекте "_w + Quoted(o.Name) + " не спросил ни один пример"_w);
        }
        auto rank = [](const analysis::Place& p) {
            // A missing file ranks as INT32_MAX, behind the real indices 0, 1 and so on. The sort
            // is stable, so notes of equal rank keep the order in which they were added: rules
            // before objects, each by table index.
            return std::pair(p.file < 0 ? INT32_MAX : p.file, p.line);
        };
        std::stable_sort(placed.begin(), placed.end(), [&](const auto& a, const auto& b) {
            return rank(a.first) < rank(b.first);
        });
        std::vector<analysis::Finding> notes;
        for (auto& p : placed)
            notes.push_back(std::move(p.second));
        return notes;
    }

  private:
    std::vector<bool> fired_; // by rule index
    std::unordered_set<std::string> asked_;
};

// A listener taken off for the run and put back after it.
class Unheard {
  public:
    // Null means there is no listener to silence, and both ends do nothing. Otherwise the listener
    // must outlive this object, whose destructor registers it again, also when a case throws.
    explicit Unheard(kb::SearchListener* listener) : listener_(listener) {
        if (listener_) kb::RemoveSearchListener(*listener_);
    }
    ~Unheard() {
        if (listener_) kb::AddSearchListener(*listener_);
    }
    Unheard(const Unheard&) = delete;
    Unheard& operator=(const Unheard&) = delete;

  private:
    kb::SearchListener* listener_;
};

// The how record of each case, when the failed ones' are wanted.
class HowKeeper {
  public:
    explicit HowKeeper(bool on) : on_(on) {
        // record_ is a member and so is already constructed when it is registered here; the
        // destructor takes it off before the member is destroyed.
        if (on_) kb::AddSearchListener(record_);
    }
    ~HowKeeper() {
        if (on_) kb::RemoveSearchListener(record_);
    }
    HowKeeper(const HowKeeper&) = delete;
    HowKeeper& operator=(const HowKeeper&) = delete;
    std::vector<std::string> Lines() const {
        // The record is read as it stands now, so the lines belong to a case only when asked for
        // before the next consultation begins.
        return on_ && record_.Consulted() ? analysis::DerivationLines(record_)
                                          : std::vector<std::string>();
    }

  private:
    bool on_;
    analysis::DerivationRecord record_;
};

analysis::Finding Warning(const std::string& path, std::int32_t line, std::string text) {
    analysis::Finding f;
    f.file = path;
    f.line = line;
    f.text = std::move(text);
    return f;
}

void Warn(CasesRun& run, const CaseRunOptions& options, analysis::Finding f) {
    // The callback comes first, because the finding is moved into run on the next line and would
    // be empty afterwards.
    if (options.warn) options.warn(f);
    run.warnings.push_back(std::move(f));
}

void EncodingWarnings(const analysis::SourceMap& look, CasesRun& run,
                      const CaseRunOptions& options) {
    for (const analysis::ReadNote& n : look.LastFileNotes())
        if (n.kind == analysis::NoteKind::Utf8 || n.kind == analysis::NoteKind::Utf8Mark)
            Warn(run, options, analysis::ReadFinding(n, run.path));
}

// One case, from the base as loaded; its unused answers warned of in run.
CaseOutcome RunCase(Workspace& work, const kb::Case& c, CasesRun& run, const HowKeeper& how,
                    const CaseRunOptions& options) {
    // The reset has to come before the facts: it clears what the preceding case left, and would
    // take these facts with it if it came later.
    work.NewConsultation();
    for (const kb::CaseFact& f : c.facts)
        work.AddPassingFact(kb::Name(f.obj), kb::Name(f.value), f.cf);
    std::vector<bool> used(c.answers.size(), false);
    CaseOutcome out;
    const kb::Consultation* consultation = &work.BeginConsultation(c.goal);
    while (consultation->Asking()) {
        const std::string& obj = consultation->CurrentQuestion().ObjName;
        std::size_t k = 0;
        // The search starts from the first answer each time. A question repeated for an object
        // gets the same answer again, and a second answer for that object is never reached: with
        // A=1 and A=2 in the case, used[1] stays false and is warned of below.
        while (k < c.answers.size() && c.answers[k].obj != obj)
            ++k;
        if (k == c.answers.size()) {
            // passed is still false, so the case counts as failed. Returning here skips the
            // comparison and the warnings about unused answers, since later questions might have
            // needed them.
            out.stopped = true;
            out.failure = "спрошено "_w + Quoted(obj) + ", а ответа в примере нет"_w;
            work.EndConsultation();
            return out;
        }
        used[k] = true;
        if (c.answers[k].value.empty())
            work.DontKnow();
        else
            work.Answer(c.answers[k].value);
        // The consultation is fetched anew after each answer, and obj, which refers into the
        // question just answered, is not used past this point.
        consultation = work.Consulting();
    }
    // The lines are copied out before EndConsultation, after which the pointer is not used.
    out.obtained = consultation->Result().Lines;
    work.EndConsultation();
    for (std::size_t k = 0; k < c.answers.size(); ++k)
        if (!used[k])
            Warn(run, options,
                 Warning(run.path, c.answers[k].line,
                         "ответ об объекте "_w + Quoted(c.answers[k].obj) +
                             " не понадобился: пример "_w + Quoted(c.name) +
                             " о нём не спросил"_w));
    Compare(c, out);
    if (!out.passed) out.howLines = how.Lines();
    return out;
}

// The UTF-8 warnings of the cases file read, as the other files have them.
} // namespace

std::int32_t CasesRun::Passed() const {
    std::int32_t n = 0;
    for (const CaseOutcome& o : outcomes)
        n += o.passed ? 1 : 0;
    return n;
}

std::int32_t CasesRun::Failed() const {
    // Stopped cases are included, as their passed flag was never set.
    return static_cast<std::int32_t>(outcomes.size()) - Passed();
}

CasesRun RunCases(Workspace& work, const std::string& path, const CaseRunOptions& options) {
    CasesRun run;
    run.path = path;
    analysis::SourceMap look(analysis::SourceMap::Detail::EncodingOnly);
    try {
        run.cases = kb::ReadCases(path, &look);
    } catch (...) {
        // The exception discards run, so options.warn is the one way these warnings reach the
        // caller. The notes gathered up to the error are told before it is passed on.
        EncodingWarnings(look, run, options);
        throw;
    }
    EncodingWarnings(look, run, options);
    // These three guards are undone in reverse order, also when a case throws: the run's own
    // listeners go first, then the front end's returns. They start after the file is read, so a
    // reading error leaves the registrations as they were.
    Unheard unheard(options.unheard);
    Coverage coverage;
    HowKeeper how(options.how);
    work.Aside([&] {
        for (const kb::Case& c : run.cases)
            run.outcomes.push_back(RunCase(work, c, run, how, options));
    });
    // Taken after Aside has put the tables back. The notes go through the rules by number, so a
    // number must still mean the rule that it meant while the cases ran.
    run.coverage = coverage.Notes(work.Sources());
    return run;
}

// ---- The console's lines ----

std::string CaseLine(const CasesRun& run, std::size_t k) {
    // cases and outcomes run in parallel, so k must be a valid index in both.
    const kb::Case& c = run.cases[k];
    const CaseOutcome& o = run.outcomes[k];
    std::string text =
        o.passed ? "пройден: "_w + c.name : "НЕ ПРОЙДЕН: "_w + c.name + ": " + o.failure;
    if (o.passed && c.ChecksNothing()) text += " (ничего не проверяет)"_w;
    // Only the message is converted; the path is joined after that because it is UTF-8 already.
    return run.path + ":" + kb::IntToStr(c.line) + ": " + kb::Cp1251ToUtf8(text);
}

std::string SummaryLine(const CasesRun& run) {
    return kb::Cp1251ToUtf8("примеров: "_w +
                            kb::IntToStr(static_cast<std::int32_t>(run.outcomes.size())) +
                            ", пройдено: "_w + kb::IntToStr(run.Passed()) + ", не пройдено: "_w +
                            kb::IntToStr(run.Failed()));
}

// ---- JUnit ----

namespace {

// Text for XML 1.0 (UTF-8 in, UTF-8 out): the five special characters escaped, and in an
// attribute the tab too; other control characters, which XML cannot carry, become "?".
std::string Xml(std::string_view utf8) {
    std::string out;
    for (char ch : utf8) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xD0 would count as -48,
            // fall below 0x20 and turn into "?". A line break does become "?" here.
            out += static_cast<unsigned char>(ch) < 0x20 ? '?' : ch;
        }
    }
    return out;
}

// The quotation marks are part of the result, so callers write the attribute name and "=" without
// them.
std::string Count(std::size_t n) {
    return "\"" + kb::IntToStr(static_cast<std::int32_t>(n)) + "\"";
}

} // namespace

void WriteJUnit(const std::string& path, const std::vector<CasesRun>& runs) {
    // The totals stand in the root element, ahead of the suites, so they are summed in a pass of
    // their own before anything is written.
    std::size_t tests = 0, failures = 0;
    for (const CasesRun& run : runs) {
        tests += run.outcomes.size();
        failures += static_cast<std::size_t>(run.Failed());
    }
    kb::FileWriter out(path);
    out.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out.Write("<testsuites tests=" + Count(tests) + " failures=" + Count(failures) +
              " errors=\"0\">\n");
    for (const CasesRun& run : runs) {
        const std::string file = Xml(run.path);
        out.Write("  <testsuite name=\"" + file + "\" tests=" + Count(run.outcomes.size()) +
                  " failures=" + Count(static_cast<std::size_t>(run.Failed())) +
                  " errors=\"0\" skipped=\"0\">\n");
        for (std::size_t k = 0; k < run.outcomes.size(); ++k) {
            const CaseOutcome& o = run.outcomes[k];
            const std::string head = "    <testcase name=\"" +
                                     Xml(kb::Cp1251ToUtf8(run.cases[k].name)) + "\" classname=\"" +
                                     file + "\"";
            if (o.passed) {
                out.Write(head + "/>\n");
                continue;
            }
            // Escaped once for both uses, as attribute and as element content; the quotes escaped
            // for the attribute do no harm in the content.
            const std::string message = Xml(kb::Cp1251ToUtf8(o.failure));
            out.Write(head + ">\n      <failure message=\"" + message + "\">" + message +
                      "</failure>\n    </testcase>\n");
        }
        out.Write("  </testsuite>\n");
    }
    out.Write("</testsuites>\n");
    out.Commit();
}

// ---- Recording ----

void CaseRecorder::ConsultationBegun(kb::Name goal) {
    goal_ = goal.str();
    answers_.clear();
    lines_.clear();
    searched_.clear();
    // A consultation that begins discards the one recorded before it, and Recorded stays false
    // until it ends; one broken off leaves no case to save.
    ended_ = false;
    reused_ = false;
}

// An object searched for the first time in this consultation that holds a value no fact states,
// or that is settled without any value, got it from an earlier consultation.
void CaseRecorder::SearchBegun(kb::Name obj) {
    // Only the first search of an object tells anything: by a later one its value may have been
    // derived in this same consultation. Once reuse is noted, no further look at the tables is
    // needed.
    if (!searched_.insert(obj.id()).second || reused_) return;
    const std::int32_t i = kb::ObjOf(obj);
    if (i < 1) return;
    const kb::Obj& o = kb::Objs(i);
    // Settled without a value at its first search: an earlier consultation must have tried it, and
    // a replay from the base as loaded would search again.
    if (o.Known && o.Vals.empty()) reused_ = true;
    for (const kb::Val& v : o.Vals)
        if (!sources_.IsStatedFact(obj, v.Value)) reused_ = true;
}

void CaseRecorder::UserAnswered(const kb::Question& q, const std::string& answer) {
    // The zero takes the place of a line number, as the answer comes from no file.
    answers_.push_back({q.ObjName, answer, 0});
}

void CaseRecorder::ConsultationEnded(kb::Name, std::int32_t,
                                     const std::vector<std::string>& lines) {
    lines_ = lines;
    ended_ = true;
}

const std::string& CaseRecorder::ReusedText() {
    return "последняя консультация взяла значения, выведенные или полученные в ответ раньше: "
           "пример может пройти иначе (--new-consultation перед целью этого избегает)"_w;
}

namespace {

// "ГГГГ-ММ-ДД ЧЧ:ММ", local time.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

} // namespace

kb::Case CaseRecorder::LastCase(const std::string& name) const {
    kb::Case c;
    c.name = name.empty() ? goal_ + ", " + Now() : name;
    c.goal = goal_;
    c.answers = answers_;
    // true asks for the whole line, so Matches compares it as exact text, certainty included: a
    // replay that reaches the same value with another certainty fails.
    for (const std::string& line : lines_)
        c.expected.push_back({line, true, 0});
    // An empty result is recorded as an expectation of its own, which keeps it apart from a case
    // that states none; a line obtained on replay is then a difference.
    c.expectsNothing = lines_.empty();
    return c;
}

} // namespace workspace
