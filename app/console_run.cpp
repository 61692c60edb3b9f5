#include "app/console_run.h"

#include "app/console_args.h"
#include "app/console_asker.h"
#include "files/factsfile.h"
#include "files/logfile.h"
#include "files/rulesfile.h"
#include "files/textfile.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

namespace console {

namespace {

enum Status { kOk = 0, kFailed = 1, kUsage = 2 };

// One consultation; false for an empty goal, which is refused as the goal button refuses it.
bool ConsultGoal(const std::string& goalUtf8) {
    kb::ConsultResult result = kb::Consult(kb::Utf8ToCp1251(goalUtf8));
    if (!result.GoalGiven) {
        std::fflush(stdout);
        PrintLine(stderr, kb::kGoalRequired);
        return false;
    }
    for (const std::string& line : result.Lines)
        PrintLine(stdout, line);
    return true;
}

// Carries out one item; false when the program is to stop with status 1.
bool CarryOut(const Item& item, ConsoleAsker& asker) {
    using Kind = Item::Kind;
    switch (item.kind) {
    case Kind::Rules:
        kb::ReadRules(item.arg);
        break;
    case Kind::Facts:
        kb::ReadFacts(item.arg);
        break;
    case Kind::Questions:
        kb::ReadQuestions(item.arg);
        break;
    case Kind::Goal:
        return ConsultGoal(item.arg);
    case Kind::Answers:
        asker.UseFile(item.arg);
        break;
    case Kind::Log:
        kb::WriteExplanation(item.arg, kb::ExplanationLog());
        break;
    case Kind::Explain:
        for (std::size_t k = 0; k < kb::ExplanationLog().size(); ++k)
            PrintLine(stdout, kb::ExplanationLog()[k]);
        break;
    case Kind::SaveRules:
        kb::WriteRules(item.arg);
        break;
    case Kind::SaveFacts:
        kb::WriteFacts(item.arg);
        break;
    case Kind::SaveQuestions:
        kb::WriteQuestions(item.arg);
        break;
    case Kind::ClearFacts:
        kb::ClearFacts();
        break;
    }
    return true;
}

// The top-level error handler: the error's text followed by a full stop.
int ReportError(const std::string& cp1251) {
    std::fflush(stdout);
    PrintLine(stderr, cp1251 + ".");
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

// The file of the first -a item, if any.
std::optional<std::string> FirstAnswers(const std::vector<Item>& items) {
    for (const Item& item : items)
        if (item.kind == Item::Kind::Answers) return item.arg;
    return std::nullopt;
}

int CarryOutAll(const std::vector<Item>& items) {
    ConsoleAsker asker(FirstAnswers(items));
    try {
        for (const Item& item : items)
            if (!CarryOut(item, asker)) return kFailed;
    } catch (const kb::KbError& e) {
        return ReportError(e.Text());
    } catch (const std::exception& e) {
        return ReportError(e.what());
    }
    return kOk;
}

} // namespace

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
    return Finish(CarryOutAll(args.items));
}

} // namespace console
