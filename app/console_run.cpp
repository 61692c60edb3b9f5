#include "app/console_run.h"

#include "analysis/check.h"
#include "analysis/dot.h"
#include "analysis/report.h"
#include "app/console_args.h"
#include "app/console_asker.h"
#include "files/logfile.h"
#include "files/textfile.h"
#include "inference/consultation.h"
#include "inference/engine.h"
#include "kb/text.h"
#include "layout/graphviz.h"
#include "web/publish.h"
#include "workspace/caserun.h"
#include "workspace/workspace.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <utility>

namespace console {

namespace {

using namespace kb::literals;

enum Status { kOk = 0, kFailed = 1, kUsage = 2, kWarned = 3, kCaseFailed = 4 };

bool Wants(const std::vector<Item>& items, Item::Kind kind) {
    for (const Item& item : items)
        if (item.kind == kind) return true;
    return false;
}

// The file of the first -a item, if any.
std::optional<std::string> FirstAnswers(const std::vector<Item>& items) {
    for (const Item& item : items)
        if (item.kind == Item::Kind::Answers) return item.arg;
    return std::nullopt;
}

// A warning on standard error, after what was printed so far.
void Warn(const std::string& utf8Line) {
    std::fflush(stdout);
    PrintUtf8Line(stderr, utf8Line);
}

// A listing of many megabytes written into a pipe of the usual 64 KiB waits for its reader at
// every 64 KiB, and each wait is a sleep and a wake-up on both sides; with a larger pipe there
// are fewer. Standard output that is not a pipe, or a pipe the system will not widen, is left as
// it is.
void WidenOutputPipe() {
#ifdef F_SETPIPE_SZ
    std::fflush(stdout);
    fcntl(fileno(stdout), F_SETPIPE_SZ, 1 << 20);
#endif
}

// Said once before the first question answered on a terminal.
std::string TerminalHint() {
    return "Команды вместо ответа: ? или почему - зачем этот вопрос, < или назад - к предыдущему "
           "вопросу, не знаю - значение неизвестно."_w;
}

// The empty goal is refused, as the goal button refuses it.
bool RefuseEmptyGoal(const std::string& goal) {
    if (!goal.empty()) return false;
    std::fflush(stdout);
    PrintLine(stderr, kb::kGoalRequired);
    return true;
}

// The workspace of one run: where every line came from (and which values are stated facts) is
// kept only when a check will want it, or a picture of the network in a run that consults
// (before a consultation, every value is a stated fact); otherwise only what tells a file in
// UTF-8, and the record follows the search only when it
// will be asked, so that a consultation without --how costs what it costs without it.
workspace::Workspace::Options WorkspaceFor(const std::vector<Item>& items) {
    using Detail = analysis::SourceMap::Detail;
    const bool places = Wants(items, Item::Kind::Check) || Wants(items, Item::Kind::Test) ||
                        Wants(items, Item::Kind::SaveCase) ||
                        (Wants(items, Item::Kind::Graph) && Wants(items, Item::Kind::Goal));
    return {places ? Detail::Everything : Detail::EncodingOnly,
            Wants(items, Item::Kind::How) || Wants(items, Item::Kind::GraphHow)};
}

// One run of the items on the one knowledge base.
class Session {
  public:
    explicit Session(const std::vector<Item>& items)
        : asker_(FirstAnswers(items)), work_(WorkspaceFor(items)), recorder_(work_.Sources()),
          // The recorder of cases follows the consultations only when --save-case will want
          // them: it keeps every object searched, which on a long chain is a cost of its own.
          recordingCases_(Wants(items, Item::Kind::SaveCase)) {
        work_.SetAsker([this](const kb::Question& question) { return asker_.Ask(question); });
        if (recordingCases_) kb::AddSearchListener(recorder_);
    }
    ~Session() {
        if (recordingCases_) kb::RemoveSearchListener(recorder_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Carries out one item; false when the program is to stop with status 1.
    bool CarryOut(const Item& item) {
        using Kind = Item::Kind;
        switch (item.kind) {
        case Kind::Load:
            publication_.Loaded(item.file, item.arg);
            work_.Load(item.file, item.arg);
            return Loaded();
        case Kind::Goal:
            publication_.Goal(item.arg);
            return ConsultGoal(item.arg);
        case Kind::Answers:
            asker_.UseFile(item.arg);
            break;
        case Kind::Log:
            kb::WriteExplanation(item.arg, kb::ExplanationLog());
            break;
        case Kind::Explain:
            for (std::size_t k = 0; k < kb::ExplanationLog().size(); ++k)
                PrintLine(stdout, kb::ExplanationLog()[k]);
            break;
        case Kind::Save:
            work_.SaveAs(item.file, item.arg);
            break;
        case Kind::ClearFacts:
            publication_.FactsCleared();
            work_.ClearFacts();
            break;
        case Kind::NewConsultation:
            work_.NewConsultation();
            break;
        case Kind::Check:
            Check();
            break;
        case Kind::Needs:
            return ShowNeeds(item.arg);
        case Kind::How:
            ShowHow();
            break;
        case Kind::Publish:
            publication_.Write(item.arg);
            break;
        case Kind::Graph:
        case Kind::GraphUp:
        case Kind::GraphDown:
        case Kind::GraphHow:
        case Kind::GraphOut:
            Picture(item);
            break;
        case Kind::Test:
            Test(item.arg);
            break;
        case Kind::JUnit:
            junit_.push_back(item.arg);
            break;
        case Kind::SaveCase:
            SaveCase(item.arg);
            break;
        case Kind::CaseName:
            caseName_ = kb::Utf8ToCp1251(item.arg);
            break;
        }
        return true;
    }

    // Once every item is carried out: the JUnit files of the runs of cases.
    void WriteJUnit() const {
        for (const std::string& path : junit_)
            workspace::WriteJUnit(path, runs_);
    }

    bool CaseFailed() const { return caseFailed_; }
    bool Warned() const { return warned_; }
    void WarnUnusedAnswers() { asker_.WarnUnused(); }

  private:
    // A file just read that looks like UTF-8, or like another kind of file, is said at once:
    // its names will not match, or its lines went to the wrong table.
    bool Loaded() {
        if (const analysis::Finding* f = work_.Sources().LastFileWarning())
            Warn(analysis::WarningLine(*f));
        return true;
    }

    // A goal the base does not know is most likely misspelled: said before it is consulted or
    // its needs are listed.
    static void WarnUnknownGoal(const std::string& goal) {
        if (auto text = analysis::UnknownGoal(goal)) Warn(analysis::WarningLine(*text));
    }

    // One consultation; false for an empty goal.
    bool ConsultGoal(const std::string& goalUtf8) {
        const std::string goal = kb::Utf8ToCp1251(goalUtf8);
        if (RefuseEmptyGoal(goal)) return false;
        WarnUnknownGoal(goal);
        const std::vector<std::string> lines =
            asker_.OnTerminal() ? ConsultAtTerminal(goal) : work_.Consult(goal).Lines;
        for (const std::string& line : lines)
            PrintLine(stdout, line);
        return true;
    }

    // A consultation answered on a terminal, step by step: each line typed is an answer or a
    // command (ConsoleAsker::AskAtTerminal); before the first question of the run, a hint says
    // which commands there are.
    std::vector<std::string> ConsultAtTerminal(const std::string& goal) {
        const kb::Consultation& c = work_.BeginConsultation(goal);
        while (c.Asking()) {
            if (!hinted_) {
                hinted_ = true;
                std::fflush(stdout);
                PrintLine(stderr, TerminalHint());
            }
            const auto earlier = c.EarlierAnswer();
            const ConsoleAsker::Reply reply =
                asker_.AskAtTerminal(c.CurrentQuestion(), earlier ? earlier->text : "");
            using Kind = ConsoleAsker::Reply::Kind;
            switch (reply.kind) {
            case Kind::Answer:
                work_.Answer(reply.text);
                break;
            case Kind::DontKnow:
                work_.DontKnow();
                break;
            case Kind::Back:
                if (!work_.Back()) PrintLine(stderr, kb::kNoEarlierQuestion);
                break;
            case Kind::Why:
                for (const std::string& line : kb::WhyLines(*c.WhyAsked()))
                    PrintLine(stderr, "  " + line);
                break;
            }
        }
        std::vector<std::string> lines = c.Result().Lines;
        work_.EndConsultation();
        return lines;
    }

    void Check() {
        std::string line; // one buffer for every finding's line
        work_.Check([this, &line](const analysis::Finding& f) {
            line.clear();
            analysis::AppendFindingLine(line, f);
            PrintUtf8Line(stdout, line);
            warned_ = warned_ || f.severity == analysis::Severity::Warning;
        });
    }

    bool ShowNeeds(const std::string& goalUtf8) {
        const std::string goal = kb::Utf8ToCp1251(goalUtf8);
        if (RefuseEmptyGoal(goal)) return false;
        WarnUnknownGoal(goal);
        for (const std::string& line : analysis::NeedsLines(work_.Needs(goal)))
            PrintUtf8Line(stdout, line);
        return true;
    }

    void ShowHow() {
        if (!work_.RecordCurrent()) {
            Warn(analysis::WarningLine(
                "консультации ещё не было: --how объясняет последнюю консультацию (-g)"_w));
            return;
        }
        WidenOutputPipe();
        analysis::WriteDerivation(work_.Record(), [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        });
    }

    // The pictures' items: the steps and the file set for the next pictures, or a picture.
    void Picture(const Item& item) {
        using Kind = Item::Kind;
        switch (item.kind) {
        case Kind::GraphUp:
            steps_.up = std::stoi(item.arg);
            return;
        case Kind::GraphDown:
            steps_.down = std::stoi(item.arg);
            return;
        case Kind::GraphOut:
            pictureFile_ = item.arg;
            return;
        case Kind::Graph: {
            const analysis::Picture picture = work_.Network(kb::Utf8ToCp1251(item.arg), steps_);
            if (!picture.warning.empty()) Warn(analysis::WarningLine(picture.warning));
            return WritePicture(picture);
        }
        default:
            if (!work_.RecordCurrent()) {
                Warn(analysis::WarningLine(
                    "консультации ещё не было: --graph-how рисует последнюю консультацию (-g)"_w));
                return;
            }
            return WritePicture(work_.HowPicture());
        }
    }

    void WritePicture(const analysis::Picture& picture) {
        const std::string dot = analysis::WriteDot(picture);
        if (pictureFile_.empty()) {
            std::fwrite(dot.data(), 1, dot.size(), stdout);
            return;
        }
        const std::string path = std::exchange(pictureFile_, {});
        layout::SavePicture(dot, path);
    }

    // The cases of the file, one line each, the summary, then the coverage as findings. The
    // recorder does not follow them: --save-case records the consultations of the items.
    void Test(const std::string& path) {
        workspace::CaseRunOptions options;
        options.warn = [](const analysis::Finding& f) { Warn(analysis::WarningLine(f)); };
        options.unheard = recordingCases_ ? &recorder_ : nullptr;
        runs_.push_back(workspace::RunCases(work_, path, options));
        const workspace::CasesRun& run = runs_.back();
        for (std::size_t k = 0; k < run.cases.size(); ++k)
            PrintUtf8Line(stdout, workspace::CaseLine(run, k));
        PrintUtf8Line(stdout, workspace::SummaryLine(run));
        for (const analysis::Finding& f : run.coverage)
            PrintUtf8Line(stdout, analysis::FindingLine(f));
        caseFailed_ = caseFailed_ || run.Failed() > 0;
    }

    void SaveCase(const std::string& path) {
        if (!recorder_.Recorded())
            throw kb::KbError(
                "консультации ещё не было: --save-case записывает последнюю консультацию (-g)"_w);
        if (recorder_.Reused()) Warn(analysis::WarningLine(workspace::CaseRecorder::ReusedText()));
        kb::AppendCase(path, recorder_.LastCase(caseName_));
        caseName_.clear();
    }

    ConsoleAsker asker_; // outlives the workspace, which takes its hook back
    workspace::Workspace work_;
    web::Publication publication_; // what --publish puts in the page
    bool warned_ = false;          // some --check found a warning
    bool hinted_ = false;          // the terminal's commands were told
    analysis::NetworkSteps steps_;
    std::string pictureFile_; // the next picture's, as given; empty: standard output
    // The cases:
    workspace::CaseRecorder recorder_;
    bool recordingCases_;                   // --save-case is among the items
    std::vector<workspace::CasesRun> runs_; // of the --test items, for --junit
    std::vector<std::string> junit_;
    std::string caseName_; // of the next --save-case (Windows-1251); empty: the goal and the date
    bool caseFailed_ = false; // some --test had a case that did not pass
};

// An error as the top-level handler reports it: its text and a full stop, after the file (and
// the line) it arose in when it names one.
int ReportError(const std::string& path, std::int32_t line, const std::string& cp1251) {
    std::fflush(stdout);
    std::string place;
    if (!path.empty()) place = path + (line > 0 ? ":" + kb::IntToStr(line) : "") + ": ";
    PrintUtf8Line(stderr, place + kb::Cp1251ToUtf8(cp1251 + "."));
    return kFailed;
}

// Standard output that could not be written is a failure, not a success.
int Finish(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintLine(stderr, kb::IoErrorText(errno ? errno : EIO, "") + ".");
        return kFailed;
    }
    return status;
}

int CarryOutAll(const std::vector<Item>& items) {
    return Guard([&] {
        Session session(items);
        for (const Item& item : items)
            if (!session.CarryOut(item)) return int{kFailed};
        session.WarnUnusedAnswers();
        session.WriteJUnit();
        if (session.CaseFailed()) return int{kCaseFailed};
        return session.Warned() ? int{kWarned} : int{kOk};
    });
}

} // namespace

int Guard(const std::function<int()>& work) {
    try {
        return work();
    } catch (const kb::KbError& e) {
        return ReportError(e.Path(), e.Line(), e.Text());
    } catch (const std::exception& e) {
        return ReportError("", 0, e.what());
    }
}

int Run(int argc, const char* const* argv) {
    Args args = ParseArgs(argc, argv);
    if (!args.error.empty()) {
        std::fprintf(stderr, "kbconsult: %s\n%s", args.error.c_str(), ShortUsage());
        return kUsage;
    }
    if (args.help) {
        std::fputs(Usage(), stdout);
        return Finish(kOk);
    }
    if (args.version) {
        std::fputs("kbconsult " KB_VERSION "\n", stdout);
        return Finish(kOk);
    }
    if (args.items.empty()) {
        std::fputs(ShortUsage(), stderr);
        return kUsage;
    }
    return Finish(CarryOutAll(args.items));
}

} // namespace console
