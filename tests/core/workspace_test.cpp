// The workspace: what each operation tells its listeners, the source map kept in step with the
// edits, when the derivation record stops being current, and the table of file kinds.
#include "tests/core/workspace_fixture.h"

#include "files/factsfile.h"
#include "workspace/filekinds.h"
#include "workspace/workspace.h"

#include <functional>
#include <ostream>

namespace workspace {
inline void PrintTo(Changes c, std::ostream* os) {
    const char* names[] = {"Rules", "Objects", "Values", "Questions", "Record", "Emptied"};
    *os << "{";
    for (int bit = 0; bit < 6; ++bit)
        if (c.Has(static_cast<Change>(1 << bit))) *os << " " << names[bit];
    *os << " }";
}
} // namespace workspace

namespace {

using kbtest::W;
using workspace::Change;
using workspace::Changes;
using workspace::Workspace;

using kbtest::Heard;

class WorkspaceTest : public kbtest::WorkspaceFiles {
  protected:
    // Three rules (headers on lines 1, 5 and 9), two facts and a question.
    void WriteBase() {
        WriteFile("a.rul", "правило1:если\nа=1\nто\nб=2.\n"
                           "правило2:если\nб=2\nто\nв=3.\n"
                           "правило3:если\nв=3 и\nг=4\nто\nд=5.\n");
        WriteFile("a.fct", "а=1,кд=90\nг=4\n");
        WriteFile("a.qst", "г=Что г?\n");
    }
    void LoadBase(Workspace& work) {
        WriteBase();
        work.Load(kb::FileKind::Rules, Path("a.rul"));
        work.Load(kb::FileKind::Facts, Path("a.fct"));
        work.Load(kb::FileKind::Questions, Path("a.qst"));
    }
};

// What each operation tells, on the base above with a consultation recorded; an operation that
// changes nothing tells nothing.
TEST_F(WorkspaceTest, ListenersAreToldWhatEachOperationChanged) {
    const Changes all = Change::Rules | Change::Objects | Change::Values | Change::Questions;
    const Changes consulted = Change::Objects | Change::Values | Change::Record;
    struct Case {
        const char* name;
        std::function<void(Workspace&)> operation;
        std::vector<Changes> told;
    } cases[] = {
        {"load rules",
         [&](Workspace& w) { w.Load(kb::FileKind::Rules, Path("a.rul")); },
         {Change::Rules}},
        {"load facts by name",
         [&](Workspace& w) { w.LoadByName(Path("a.fct"), "a.fct"); },
         {Change::Objects | Change::Values}},
        {"load questions",
         [&](Workspace& w) { w.Load(kb::FileKind::Questions, Path("a.qst")); },
         {Change::Objects | Change::Questions}},
        {"save", [&](Workspace& w) { w.SaveAs(kb::FileKind::Facts, Path("b.fct")); }, {}},
        {"clear the base",
         [](Workspace& w) { w.ClearBase(); },
         {all | Change::Record | Change::Emptied}},
        {"clear facts", [](Workspace& w) { w.ClearFacts(); }, {Change::Values}},
        {"add a fact",
         [](Workspace& w) { w.AddFact(kb::Name(W("е")), kb::Name("1"), 50); },
         {Change::Objects | Change::Values}},
        {"delete a fact",
         [](Workspace& w) { EXPECT_TRUE(w.DeleteFact(W("а"), 1)); },
         {Change::Values}},
        {"delete no fact", [](Workspace& w) { EXPECT_FALSE(w.DeleteFact(W("а"), 2)); }, {}},
        {"delete the facts of an object",
         [](Workspace& w) { EXPECT_TRUE(w.ClearObjFacts(W("г"))); },
         {Change::Values}},
        {"delete the facts of no object",
         [](Workspace& w) { EXPECT_FALSE(w.ClearObjFacts(W("нет"))); },
         {}},
        {"set a question",
         [](Workspace& w) { w.SetQuestion(kb::Name(W("ж")), W("Ж?")); },
         {Change::Objects | Change::Questions}},
        {"add a rule",
         [](Workspace& w) {
             w.AddRule(kbtest::MakeRule("4", {{"а", "1"}}, {{"е", "1", 70}}));
         },
         {Change::Rules}},
        {"replace a rule",
         [](Workspace& w) {
             w.ReplaceRule(2, kbtest::MakeRule("2", {{"а", "1"}}, {{"в", "3", 70}}));
         },
         {Change::Rules}},
        {"delete a rule",
         [](Workspace& w) { EXPECT_EQ(w.DeleteRule("2"), 2); },
         {Change::Rules | Change::Record}},
        {"delete no rule", [](Workspace& w) { EXPECT_EQ(w.DeleteRule(W("нет")), -1); }, {}},
        // The record was current: first it is not, then it is again.
        {"consult", [](Workspace& w) { w.Consult(W("д")); }, {Change::Record, consulted}},
        {"consult no goal", [](Workspace& w) { EXPECT_FALSE(w.Consult("").GoalGiven); }, {}},
        {"check and needs",
         [](Workspace& w) {
             w.Check();
             w.Needs(W("д"));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kbtest::ResetKnowledgeBase();
        Workspace work({analysis::SourceMap::Detail::Everything, true});
        LoadBase(work);
        work.Consult(W("д"));
        Heard heard;
        work.AddListener(heard);
        c.operation(work);
        EXPECT_EQ(heard.told, c.told);
        work.RemoveListener(heard);
    }
}

// A load that stops on an error tells what it read before the error, which stays in the tables,
// and keeps the file's name; a name of no known kind is refused before anything is read.
TEST_F(WorkspaceTest, AFailedLoadTellsWhatItRead) {
    WriteFile("bad.fct", "а=1\nб=2,кд=x\n");
    Workspace work;
    Heard heard;
    work.AddListener(heard);
    EXPECT_EQ(kbtest::ErrorTextOf([&] { work.Load(kb::FileKind::Facts, Path("bad.fct")); }),
              "'x' is not a valid integer value");
    EXPECT_EQ(heard.told, std::vector<Changes>{Change::Objects | Change::Values});
    EXPECT_EQ(kb::Objs(kb::FindObj(W("а"))).ValCount(), 1);
    EXPECT_EQ(work.FileName(kb::FileKind::Facts), Path("bad.fct"));

    heard.told.clear();
    EXPECT_EQ(kbtest::ErrorTextOf([&] { work.LoadByName(Path("notes.txt"), "notes.txt"); }),
              W("Неизвестный вид файла \"notes.txt\": ожидается расширение .rul, .fct или .qst"));
    EXPECT_TRUE(heard.told.empty());
    EXPECT_TRUE(work.FileName(kb::FileKind::Rules).empty());
}

// The places follow the rules as they are deleted and rewritten; the stated facts follow the
// facts as they are added by hand, deleted and cleared, and a value a consultation derived is
// none of them.
TEST_F(WorkspaceTest, SourceMapStaysInStepWithTheEdits) {
    Workspace work;
    LoadBase(work);
    const analysis::SourceMap& map = work.Sources();
    ASSERT_EQ(work.DeleteRule("1"), 1);
    EXPECT_EQ(map.RuleHeader(1).line, 5);
    EXPECT_EQ(map.RuleHeader(2).line, 9);
    work.ReplaceRule(1, kbtest::MakeRule("2", {{"а", "1"}}, {{"в", "3", 70}}));
    EXPECT_EQ(map.RuleHeader(1).file, -1);
    EXPECT_EQ(map.RuleHeader(2).line, 9);

    const kb::Name a(W("а")), g(W("г")), one("1"), four("4");
    EXPECT_TRUE(map.IsStatedFact(a, one));
    EXPECT_TRUE(work.DeleteFact(W("а"), 1));
    EXPECT_FALSE(map.IsStatedFact(a, one));
    work.AddFact(a, one, 80);
    EXPECT_TRUE(map.IsStatedFact(a, one));
    EXPECT_TRUE(work.ClearObjFacts(W("г")));
    EXPECT_FALSE(map.IsStatedFact(g, four));
    work.AddFact(g, four, 100);
    work.Consult(W("д"));
    EXPECT_EQ(kb::Objs(kb::FindObj(W("д"))).ValCount(), 1);
    EXPECT_FALSE(map.IsStatedFact(kb::Name(W("д")), kb::Name("5")));
    work.ClearFacts();
    EXPECT_FALSE(map.IsStatedFact(a, one));
    EXPECT_FALSE(map.IsStatedFact(g, four));

    // Clearing the base forgets every place and every file name.
    work.ClearBase();
    EXPECT_TRUE(map.Files().empty());
    EXPECT_TRUE(work.FileName(kb::FileKind::Questions).empty());
}

// The record is current after a consultation with a goal, through edits that leave the rules in
// their places, and no longer after a rule is deleted or the base cleared; without recording it
// never is.
TEST_F(WorkspaceTest, RecordIsCurrentUntilItGoesStale) {
    {
        Workspace work({analysis::SourceMap::Detail::Everything, true});
        LoadBase(work);
        EXPECT_FALSE(work.RecordCurrent());
        work.Consult(W("д"));
        ASSERT_TRUE(work.RecordCurrent());
        EXPECT_EQ(work.Record().Goal().str(), W("д"));
        work.AddFact(kb::Name(W("е")), kb::Name("1"), 50);
        work.SetQuestion(kb::Name(W("е")), W("Е?"));
        work.ReplaceRule(1, kbtest::MakeRule("1", {{"а", "1"}}, {{"б", "2", 90}}));
        work.Load(kb::FileKind::Facts, Path("a.fct"));
        EXPECT_TRUE(work.RecordCurrent());
        work.DeleteRule("3");
        EXPECT_FALSE(work.RecordCurrent());
        work.Consult(W("в"));
        EXPECT_TRUE(work.RecordCurrent());
        work.Consult("");
        EXPECT_TRUE(work.RecordCurrent());
        work.ClearBase();
        EXPECT_FALSE(work.RecordCurrent());
    }
    kbtest::ResetKnowledgeBase();
    Workspace plain({analysis::SourceMap::Detail::EncodingOnly, false});
    LoadBase(plain);
    plain.Consult(W("д"));
    EXPECT_FALSE(plain.RecordCurrent());
    EXPECT_FALSE(plain.Record().Consulted());
}

// The asker the workspace installs is the one a consultation asks, until it is replaced.
TEST_F(WorkspaceTest, ConsultationAsksTheAskerInUse) {
    Workspace work;
    work.AddRule(kbtest::MakeRule("1", {{"погода", "дождь"}}, {{"зонт", "да", 80}}));
    std::vector<std::string> asked;
    work.SetAsker([&](const kb::Question& q) {
        asked.push_back(q.ObjName);
        return W("дождь");
    });
    EXPECT_EQ(work.Consult(W("зонт")).Lines, std::vector<std::string>{W("да (80%)")});
    EXPECT_EQ(asked, std::vector<std::string>{W("погода")});
}

// The remembered name is the last one loaded or saved; Save writes to it.
TEST_F(WorkspaceTest, FileNamesAreTheLastLoadedOrSaved) {
    Workspace work;
    LoadBase(work);
    EXPECT_EQ(work.FileName(kb::FileKind::Rules), Path("a.rul"));
    work.SaveAs(kb::FileKind::Rules, Path("b.rul"));
    EXPECT_EQ(work.FileName(kb::FileKind::Rules), Path("b.rul"));
    work.AddRule(kbtest::MakeRule("4", {{"а", "1"}}, {{"е", "1", 70}}));
    work.Save(kb::FileKind::Rules);
    EXPECT_NE(kbtest::Slurp(Path("b.rul")), kbtest::Slurp(Path("a.rul")));
    EXPECT_EQ(kbtest::Slurp(Path("a.rul")), W("правило1:если\nа=1\nто\nб=2.\n"
                                              "правило2:если\nб=2\nто\nв=3.\n"
                                              "правило3:если\nв=3 и\nг=4\nто\nд=5.\n"));
    EXPECT_EQ(kbtest::ErrorTextOf([&] { work.Load(kb::FileKind::Facts, Path("none.fct")); }),
              "File not found");
    EXPECT_EQ(work.FileName(kb::FileKind::Facts), Path("none.fct"));
}

// The kind of a file by its extension, in any case, of the last path component only.
TEST(FileKinds, KindByTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        std::optional<kb::FileKind> kind;
    } cases[] = {
        {"a.rul", kb::FileKind::Rules},
        {"/x/B.RUL", kb::FileKind::Rules},
        {"c.Fct", kb::FileKind::Facts},
        {"d.e.qSt", kb::FileKind::Questions},
        {".qst", kb::FileKind::Questions},
        {"notes.txt", std::nullopt},
        {"база", std::nullopt},
        {"a.rul.bak", std::nullopt},
        {"dir.rul/file", std::nullopt},
        {"a.ru", std::nullopt},
        {"a.rule", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const workspace::FileKindRow* row = workspace::FileKindByName(c.path);
        ASSERT_EQ(row != nullptr, c.kind.has_value());
        if (row) {
            EXPECT_EQ(row->kind, *c.kind);
        }
    }
    for (const workspace::FileKindRow& row : workspace::FileKinds())
        EXPECT_EQ(&workspace::FileKindOf(row.kind), &row);
    EXPECT_EQ(workspace::UnknownKindText(W("база")),
              W("Неизвестный вид файла \"база\": ожидается расширение .rul, .fct или .qst"));
}

// Each row's reader fills its own table and its writer writes that table: what is saved reads
// back to the same file, and loading it changes what the row says.
TEST_F(WorkspaceTest, EachKindReadsAndWritesItsOwnTable) {
    WriteBase();
    const std::string samples[] = {"a.rul", "a.fct", "a.qst"};
    const std::string marks[] = {W("правило3"), W("кд=90"), W("Что г?")};
    for (const workspace::FileKindRow& row : workspace::FileKinds()) {
        const auto k = static_cast<std::size_t>(row.kind);
        SCOPED_TRACE(samples[k]);
        kbtest::ResetKnowledgeBase();
        Workspace work;
        Heard heard;
        work.AddListener(heard);
        work.Load(row.kind, Path(samples[k]));
        EXPECT_EQ(heard.told, std::vector<Changes>{row.loading});
        const std::string once = Path("once" + std::string(row.extension));
        const std::string twice = Path("twice" + std::string(row.extension));
        work.SaveAs(row.kind, once);
        EXPECT_NE(kbtest::Slurp(once).find(marks[k]), std::string::npos);
        kbtest::ResetKnowledgeBase();
        work.Load(row.kind, once);
        work.SaveAs(row.kind, twice);
        EXPECT_EQ(kbtest::Slurp(twice), kbtest::Slurp(once));
        EXPECT_STREQ(row.filter + std::string_view(row.filter).rfind('|') + 1,
                     ("*" + std::string(row.extension)).c_str());
        work.RemoveListener(heard);
    }
}

} // namespace
