// The binding of the core for the page: functions JavaScript calls (web/core.js wraps them) over
// one workspace (workspace/workspace.h), the one the page works with.
//
// It only translates. Texts cross to JavaScript as UTF-8 inside a JSON text (kept until the
// next call); the files cross as their Windows-1251 bytes unchanged: a file handed in is written
// to the in-memory file system under its own name and loaded from there by its extension, as
// `kbconsult FILE` loads it, so that errors and findings name it as the console does; a file
// handed out is written there by the core's own writer and read back. Every error arrives as
// {"error": {"text", "file", "line", "message"}}, message being the line the console prints.
//
// A consultation runs step by step (Steps below), stopping at each question: the page shows
// the question and calls back with the answer, "I don't know", "Back" or "Why".
//
// It keeps nothing of the knowledge base itself and adds no rule of its own, but the choice of
// goals to offer and the one-line form of the lists the page shows.
#include "analysis/check.h"
#include "analysis/report.h"
#include "files/logfile.h"
#include "inference/consultation.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/text.h"
#include "web/json.h"
#include "workspace/filekinds.h"
#include "workspace/workspace.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kb::Cp1251ToUtf8;
using namespace kb::literals;

void LoadBytes(workspace::Workspace& work, const std::string& path, std::string_view bytes,
               int kind);

// The consultation step by step: the one place that drives it.
class Steps {
  public:
    kb::Consultation& Begin(const std::string& goal) {
        now_.reset(); // one consultation at a time may go back
        now_ = std::make_unique<kb::Consultation>(goal, kb::Consultation::GoingBack::Allowed);
        return *now_;
    }
    kb::Consultation* Now() { return now_.get(); }
    // The consultation under way is given up (the base is about to change).
    void End() { now_.reset(); }
    // "Новая консультация": the base as stated again, nothing a consultation derived, answered
    // or created: until the workspace can start afresh itself, the base is cleared and the files
    // read so far are read again.
    void Anew(workspace::Workspace& work) {
        now_.reset();
        work.ClearBase();
        for (const File& f : read_)
            try {
                LoadBytes(work, f.path, f.bytes, f.kind);
            } catch (const kb::KbError&) { // told when the file was first read
            }
    }
    void Read(const std::string& path, std::string_view bytes, int kind) {
        read_.push_back({path, std::string(bytes), kind});
    }
    void Forget() { read_.clear(); }

  private:
    std::unique_ptr<kb::Consultation> now_;
    struct File {
        std::string path, bytes;
        int kind;
    };
    std::vector<File> read_; // the files read, in order
};

struct Session {
    Session() {
        umask(022); // emscripten starts at 0777, and a file made 0000 cannot be read back
        mkdir("/kb", 0755);
        chdir("/kb");
    }
    // The record follows every consultation (the how tree); the places of every line are kept
    // (the checker's findings by file and line).
    workspace::Workspace work{{analysis::SourceMap::Detail::Everything, true}};
    Steps steps;
    std::string out;   // the last JSON text handed out
    std::string bytes; // the last file handed out
};

Session& S() {
    static Session session;
    return session;
}

const char* Hand(const web::Json& json) {
    S().out = json.Text();
    return S().out.c_str();
}

void ErrorMember(web::Json& json, const std::string& path, std::int32_t line,
                 const std::string& cp1251) {
    std::string place;
    if (!path.empty()) place = path + (line > 0 ? ":" + kb::IntToStr(line) : "") + ": ";
    json.Key("error").Open();
    json.Key("text").Str(Cp1251ToUtf8(cp1251)).Key("file").Str(path).Key("line").Num(line);
    json.Key("message").Str(place + Cp1251ToUtf8(cp1251 + "."));
    json.Close();
}

// Runs work on an open JSON object and closes it; an error becomes its "error" member.
const char* Guarded(const std::function<void(web::Json&)>& work) {
    web::Json json;
    json.Open();
    try {
        work(json);
    } catch (const kb::KbError& e) {
        ErrorMember(json, e.Path(), e.Line(), e.Text());
    } catch (const std::exception& e) {
        ErrorMember(json, "", 0, e.what());
    }
    return Hand(json.Close());
}

std::vector<std::string> Utf8(const std::vector<std::string>& cp1251) {
    std::vector<std::string> out;
    out.reserve(cp1251.size());
    for (const std::string& s : cp1251)
        out.push_back(Cp1251ToUtf8(s));
    return out;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What write wrote at path, kept in S().bytes (kb_bytes_data); its size is told.
const char* Written(const std::string& path, const std::function<void(const std::string&)>& write) {
    return Guarded([&](web::Json& json) {
        S().bytes.clear();
        write(path);
        S().bytes = ReadWhole(path);
        std::remove(path.c_str());
        json.Key("size").Num(static_cast<std::int64_t>(S().bytes.size()));
    });
}

// ---- The lists: one line for each rule, fact and question ----

std::string RuleLine(const kb::Rule& rule) {
    std::string line = "правило"_w + rule.Name + ": если "_w;
    for (std::int32_t j = 0; j < rule.PremCount(); ++j)
        line += (j ? " и "_w : std::string()) + rule.Prems[j].ObjName.str() + "=" +
                rule.Prems[j].Value.str();
    line += " то "_w;
    for (std::int32_t k = 0; k < rule.ConCount(); ++k)
        line += (k ? " и "_w : std::string()) + rule.Cons[k].ObjName.str() + "=" +
                rule.Cons[k].Value.str() + " (" + kb::IntToStr(rule.Cons[k].Cf) + "%)";
    return line;
}

struct Counts {
    std::int64_t rules = 0, facts = 0, questions = 0;
};

Counts Count() {
    Counts c;
    c.rules = kb::RuleCount();
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        c.facts += kb::Objs(i).ValCount();
        c.questions += !kb::Objs(i).Question.empty();
    }
    return c;
}

void CountsMember(web::Json& json) {
    const Counts c = Count();
    json.Key("counts").Open();
    json.Key("rules").Num(c.rules).Key("facts").Num(c.facts).Key("questions").Num(c.questions);
    json.Close();
}

// The first `limit` of each list.
void Lists(web::Json& json, std::int32_t limit) {
    json.Key("rules").OpenList();
    for (std::int32_t r = 1; r <= kb::RuleCount() && r <= limit; ++r)
        json.Str(Cp1251ToUtf8(RuleLine(kb::Rules(r))));
    json.CloseList().Key("facts").OpenList();
    std::int32_t facts = 0, questions = 0;
    for (std::int32_t i = 1; i <= kb::ObjCount() && facts < limit; ++i)
        for (const kb::Val& v : kb::Objs(i).Vals)
            if (facts++ < limit)
                json.Str(Cp1251ToUtf8(kb::Objs(i).Name + "=" + v.Value.str() + " (" +
                                      kb::IntToStr(v.Cf) + "%)"));
    json.CloseList().Key("questions").OpenList();
    for (std::int32_t i = 1; i <= kb::ObjCount() && questions < limit; ++i)
        if (const kb::Obj& o = kb::Objs(i); !o.Question.empty() && questions++ < limit)
            json.Str(Cp1251ToUtf8(o.Name + ": " + o.Question));
    json.CloseList();
}

// The goals to offer: the objects the rules conclude that no rule tests, in the order of the
// rules; the first `limit` of them.
std::vector<std::string> LikelyGoals(std::size_t limit) {
    std::set<std::uint32_t> tested;
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        for (const kb::Prem& p : kb::Rules(r).Prems)
            tested.insert(p.ObjName.id());
    std::set<std::uint32_t> offered;
    std::vector<std::string> goals;
    for (std::int32_t r = 1; r <= kb::RuleCount() && goals.size() < limit; ++r)
        for (const kb::Con& c : kb::Rules(r).Cons)
            if (!tested.contains(c.ObjName.id()) && offered.insert(c.ObjName.id()).second)
                goals.push_back(Cp1251ToUtf8(c.ObjName.str()));
    return goals;
}

// ---- The consultation's state ----

void State(web::Json& json, const kb::Consultation& c) {
    json.Key("asking").Bool(c.Asking()).Key("canBack").Bool(c.CanGoBack());
    if (c.Asking()) {
        const kb::Question& q = c.CurrentQuestion();
        json.Key("obj").Str(Cp1251ToUtf8(q.ObjName)).Key("prompt").Str(Cp1251ToUtf8(q.Prompt));
        json.Key("offered").Strs(Utf8(q.Offered));
        if (auto earlier = c.EarlierAnswer())
            json.Key("earlier")
                .Open()
                .Key("text")
                .Str(Cp1251ToUtf8(earlier->text))
                .Key("dontKnow")
                .Bool(earlier->dontKnow)
                .Close();
    } else {
        json.Key("goalGiven").Bool(c.Result().GoalGiven).Key("lines").Strs(Utf8(c.Result().Lines));
    }
}

// Runs step on the consultation under way and tells its state; none under way is an error.
const char* Step(const std::function<void(kb::Consultation&, web::Json&)>& step) {
    return Guarded([&](web::Json& json) {
        kb::Consultation* c = S().steps.Now();
        if (!c) throw kb::KbError("Консультация не начата"_w);
        step(*c, json);
        State(json, *c);
    });
}

// The bytes written to the in-memory file system under the file's own name, loaded from there
// (as a kind, or by the extension for kind -1) and removed.
void LoadBytes(workspace::Workspace& work, const std::string& path, std::string_view bytes,
               int kind) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    struct Remove {
        const std::string& path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{path};
    if (kind < 0)
        work.LoadByName(path, kb::Utf8ToCp1251(path));
    else
        work.Load(static_cast<kb::FileKind>(kind), path);
}

} // namespace

extern "C" {

// Loads the file's bytes as a kind of file (0 rules, 1 facts, 2 questions), or by its extension
// (-1); tells the warning about the file just read, if any.
const char* kb_load(const char* name, const char* data, int size, int kind) {
    return Guarded([&](web::Json& json) {
        S().steps.End();
        std::string path = name;
        path = path.substr(path.find_last_of('/') + 1);
        const std::string_view bytes(data, static_cast<std::size_t>(size));
        try {
            LoadBytes(S().work, path, bytes, kind);
        } catch (...) {
            S().steps.Read(path, bytes, kind); // read again up to the error
            CountsMember(json);
            throw;
        }
        S().steps.Read(path, bytes, kind);
        CountsMember(json);
        if (const analysis::Finding* f = S().work.Sources().LastFileWarning())
            json.Key("warning").Str(analysis::WarningLine(*f));
    });
}

const char* kb_clear() {
    return Guarded([](web::Json& json) {
        S().steps.End();
        S().steps.Forget();
        S().work.ClearBase();
        CountsMember(json);
    });
}

const char* kb_lists(int limit) {
    return Guarded([&](web::Json& json) {
        CountsMember(json);
        Lists(json, limit);
        json.Key("goals").Strs(LikelyGoals(50));
    });
}

const char* kb_check() {
    return Guarded([](web::Json& json) {
        std::vector<std::string> lines;
        bool warned = false;
        S().work.Check([&](const analysis::Finding& f) {
            lines.push_back(analysis::FindingLine(f));
            warned = warned || f.severity == analysis::Severity::Warning;
        });
        json.Key("lines").Strs(lines).Key("warned").Bool(warned);
    });
}

const char* kb_needs(const char* goal) {
    return Guarded([&](web::Json& json) {
        json.Key("lines").Strs(analysis::NeedsLines(S().work.Needs(kb::Utf8ToCp1251(goal))));
    });
}

// Begins the consultation of the goal (UTF-8); the misspelled goal's warning comes with it.
const char* kb_begin(const char* goal) {
    return Guarded([&](web::Json& json) {
        const std::string cp1251 = kb::Utf8ToCp1251(goal);
        if (cp1251.empty()) throw kb::KbError(kb::kGoalRequired);
        if (auto text = analysis::UnknownGoal(cp1251))
            json.Key("warning").Str(analysis::WarningLine(*text));
        State(json, S().steps.Begin(cp1251));
    });
}

const char* kb_answer(const char* text) {
    return Step([&](kb::Consultation& c, web::Json&) {
        const std::string answer = kb::Utf8ToCp1251(text);
        if (answer.empty()) throw kb::KbError(kb::kAnswerRequired);
        c.Answer(answer);
    });
}

const char* kb_dont_know() {
    return Step([](kb::Consultation& c, web::Json&) { c.DontKnow(); });
}

const char* kb_back() {
    return Step([](kb::Consultation& c, web::Json& json) {
        if (!c.Back()) json.Key("refused").Str(Cp1251ToUtf8(kb::kNoEarlierQuestion));
    });
}

const char* kb_why() {
    return Step([](kb::Consultation& c, web::Json& json) {
        if (auto why = c.WhyAsked()) json.Key("why").Strs(Utf8(kb::WhyLines(*why)));
    });
}

const char* kb_anew() {
    return Guarded([](web::Json& json) {
        S().steps.Anew(S().work);
        CountsMember(json);
    });
}

// The explanation of the last consultation, as -e prints it.
const char* kb_explanation() {
    return Guarded(
        [](web::Json& json) { json.Key("lines").Strs(Utf8(kb::ExplanationLog().Lines())); });
}

// The how tree of the last consultation, as --how prints it.
const char* kb_how() {
    return Guarded([](web::Json& json) {
        std::string text;
        if (S().work.Record().Consulted())
            analysis::WriteDerivation(S().work.Record(),
                                      [&](std::string_view piece) { text += piece; });
        json.Key("consulted").Bool(S().work.Record().Consulted()).Key("text").Str(text);
    });
}

// ---- Files handed out: the bytes stay (kb_bytes_data) until the next such call ----

// The explanation as -l writes it.
const char* kb_log_bytes() {
    return Written("/tmp/explanation.log", [](const std::string& path) {
        kb::WriteExplanation(path, kb::ExplanationLog());
    });
}

// The whole table of a kind (0 rules, 1 facts, 2 questions) as its writer writes it.
const char* kb_save_bytes(int kind) {
    const workspace::FileKindRow& row = workspace::FileKindOf(static_cast<kb::FileKind>(kind));
    return Written("/tmp/saved" + std::string(row.extension), row.write);
}

const char* kb_bytes_data() {
    return S().bytes.data();
}

} // extern "C"
