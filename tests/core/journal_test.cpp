// The journal of changes through the workspace: every kind of change taken back to the tables
// saved before it, byte for byte, and made again to the tables saved after it, with the places
// of what was read, the file names and the admissible values; sequences of changes; what an
// undo does after a consultation; the words of the menu; the bound on memory; and whether a
// kind's table was edited since it was saved.
#include "tests/core/workspace_fixture.h"

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "workspace/workspace.h"

#include <functional>
#include <sstream>

namespace {

using kbtest::W;
using workspace::Change;
using workspace::Changes;
using workspace::Workspace;

using kbtest::Heard;

constexpr std::size_t kJournal = workspace::Journal::kDefaultLimit;
constexpr auto kEverything = analysis::SourceMap::Detail::Everything;

class JournalTest : public kbtest::WorkspaceFiles {
  protected:
    // Three rules, facts (one read with a place to lose), two questions; a second file of each
    // kind to load on top of them.
    void WriteBase() {
        WriteFile("a.rul", "правило1:если\nа=1\nто\nб=2.\n"
                           "правило2:если\nб=2\nто\nв=3.\n"
                           "правило3:если\nв=3 и\nг=4\nто\nд=5,кд=80.\n");
        WriteFile("a.fct", "а=1,кд=90\nг=4\nг=5,кд=30\n");
        WriteFile("a.qst", "г=Что г?\nа=Что а?\n");
        WriteFile("b.rul", "правило4:если\nг=6\nто\nе=1.\n"
                           "правило5:если\nж=1\nто\nа=2\n"); // cut short: a finding
        WriteFile("b.fct", "а=1,кд=50\nе=7\n");
        WriteFile("b.qst", "а=Другой вопрос?\nз=Что з?\n");
    }
    void LoadBase(Workspace& work) {
        WriteBase();
        work.Load(kb::FileKind::Rules, Path("a.rul"));
        work.Load(kb::FileKind::Facts, Path("a.fct"));
        work.Load(kb::FileKind::Questions, Path("a.qst"));
    }

    // Everything an undo must bring back: the three tables as saved, every object with its
    // searched mark, admissible values and question, the findings with their places, and the
    // file names.
    std::string Tables(const Workspace& work, const std::string& tag) {
        std::ostringstream all;
        kb::WriteRules(Path(tag + ".rul"));
        kb::WriteFacts(Path(tag + ".fct"));
        kb::WriteQuestions(Path(tag + ".qst"));
        for (const char* ext : {".rul", ".fct", ".qst"})
            all << kbtest::Slurp(Path(tag + ext)) << "|\n";
        for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
            const kb::Obj& o = kb::Objs(i);
            all << o.Name << (o.Known ? "+" : "-") << " legs";
            for (kb::Name leg : o.Legs)
                all << " " << leg.str();
            all << " free " << kb::FreeCertainty(kb::Name(o.Name)) << "\n";
        }
        for (const analysis::Finding& f : work.Check())
            all << f.file << ":" << f.line << " r" << f.rule << " " << f.object << " " << f.text
                << "\n";
        for (kb::FileKind kind :
             {kb::FileKind::Rules, kb::FileKind::Facts, kb::FileKind::Questions})
            all << "name " << work.FileName(kind) << "\n";
        return all.str();
    }
};

struct Edit {
    const char* name;
    std::function<void(Workspace&, const std::string& folder)> change; // folder ends in "/"
    const char* what;                                                  // the menu's words, UTF-8
};

std::vector<Edit> EveryKindOfChange() {
    return {
        {"load rules",
         [](Workspace& w, const std::string& dir) { w.Load(kb::FileKind::Rules, dir + "b.rul"); },
         "загрузка правил из файла"},
        {"load facts",
         [](Workspace& w, const std::string& dir) { w.Load(kb::FileKind::Facts, dir + "b.fct"); },
         "загрузка фактов из файла"},
        {"load questions",
         [](Workspace& w, const std::string& dir) {
             w.Load(kb::FileKind::Questions, dir + "b.qst");
         },
         "загрузка вопросов из файла"},
        {"clear the base", [](Workspace& w, const std::string&) { w.ClearBase(); },
         "очистка базы знаний"},
        {"clear the facts", [](Workspace& w, const std::string&) { w.ClearFacts(); },
         "очистка базы фактов"},
        {"add a fact to a new object",
         [](Workspace& w, const std::string&) { w.AddFact(kb::Name(W("и")), kb::Name("1"), 60); },
         "добавление факта «и=1»"},
        {"add a fact, combined",
         [](Workspace& w, const std::string&) { w.AddFact(kb::Name(W("а")), kb::Name("1"), 50); },
         "добавление факта «а=1»"},
        {"delete a fact read from a file",
         [](Workspace& w, const std::string&) { ASSERT_TRUE(w.DeleteFact(W("г"), 1)); },
         "удаление факта «г=4»"},
        {"delete the facts of an object",
         [](Workspace& w, const std::string&) { ASSERT_TRUE(w.ClearObjFacts(W("г"))); },
         "удаление всех фактов объекта «г»"},
        {"set a question",
         [](Workspace& w, const std::string&) { w.SetQuestion(kb::Name(W("а")), W("Новый?")); },
         "изменение вопроса к объекту «а»"},
        {"set a question of a new object",
         [](Workspace& w, const std::string&) { w.SetQuestion(kb::Name(W("к")), W("К?")); },
         "изменение вопроса к объекту «к»"},
        {"add a rule",
         [](Workspace& w, const std::string&) {
             w.AddRule(kbtest::MakeRule("4", {{"л", "1"}}, {{"е", "1", 70}}));
         },
         "добавление правила «4»"},
        {"replace a rule",
         [](Workspace& w, const std::string&) {
             w.ReplaceRule(2, kbtest::MakeRule("2", {{"м", "1"}}, {{"в", "3", 70}}));
         },
         "изменение правила «2»"},
        {"delete a rule in the middle",
         [](Workspace& w, const std::string&) { ASSERT_EQ(w.DeleteRule("2"), 2); },
         "удаление правила «2»"},
        {"delete the first rule",
         [](Workspace& w, const std::string&) { ASSERT_EQ(w.DeleteRule("1"), 1); },
         "удаление правила «1»"},
    };
}

// Each kind of change, on a base with a consultation behind it (so that derived values and
// searched marks are in the tables, and stay through an undo that follows no consultation).
TEST_F(JournalTest, EachChangeIsTakenBackAndMadeAgainByteForByte) {
    for (const Edit& e : EveryKindOfChange()) {
        SCOPED_TRACE(e.name);
        kbtest::ResetKnowledgeBase();
        Workspace work({kEverything, true, kJournal});
        LoadBase(work);
        work.AddRule(kbtest::MakeRule("9", {{"з", "1"}}, {{"и", "2", 100}})); // not registered
        work.Consult(W("д"));
        const std::string before = Tables(work, "before");
        e.change(work, Path(""));
        const std::string after = Tables(work, "after");
        ASSERT_NE(before, after);
        ASSERT_TRUE(work.CanUndo());
        EXPECT_EQ(work.UndoWhat(), W(e.what));

        ASSERT_TRUE(work.Undo());
        EXPECT_EQ(Tables(work, "undone"), before);
        EXPECT_EQ(work.RedoWhat(), W(e.what));
        EXPECT_TRUE(work.CanUndo()); // the rule added first
        ASSERT_TRUE(work.Redo());
        EXPECT_EQ(Tables(work, "redone"), after);
        EXPECT_FALSE(work.CanRedo());
        ASSERT_TRUE(work.Undo());
        EXPECT_EQ(Tables(work, "undone2"), before);
    }
}

// All the changes one after another, taken back to the start one by one, each state as it was,
// then made again to the end.
TEST_F(JournalTest, ASequenceIsWalkedBackAndForth) {
    Workspace work({kEverything, false, kJournal});
    WriteBase();
    std::vector<std::string> states{Tables(work, "s")};
    for (const Edit& e : EveryKindOfChange()) {
        for (const char* file : {"a.rul", "a.fct", "a.qst"}) {
            work.LoadByName(Path(file), file);
            states.push_back(Tables(work, "s"));
        }
        e.change(work, Path(""));
        states.push_back(Tables(work, "s"));
    }
    for (std::size_t k = states.size() - 1; k-- > 0;) {
        ASSERT_TRUE(work.Undo());
        ASSERT_EQ(Tables(work, "s"), states[k]) << "back to state " << k;
    }
    EXPECT_FALSE(work.Undo());
    EXPECT_EQ(kb::RuleCount(), 0);
    EXPECT_EQ(kb::ObjCount(), 0);
    while (work.CanRedo())
        work.Redo();
    EXPECT_EQ(Tables(work, "s"), states.back());
    EXPECT_FALSE(work.Redo());
}

// A new change forgets what was undone; an operation that changes nothing records nothing.
TEST_F(JournalTest, ANewChangeForgetsTheRedoList) {
    Workspace work({kEverything, false, kJournal});
    LoadBase(work);
    work.AddFact(kb::Name(W("а")), kb::Name("2"), 40);
    work.Undo();
    ASSERT_TRUE(work.CanRedo());
    EXPECT_FALSE(work.DeleteFact(W("нет"), 1));
    EXPECT_EQ(work.DeleteRule(W("нет")), -1);
    EXPECT_TRUE(work.CanRedo());
    work.SetQuestion(kb::Name(W("а")), "?");
    EXPECT_FALSE(work.CanRedo());
    EXPECT_EQ(work.UndoWhat(), W("изменение вопроса к объекту «а»"));
    EXPECT_EQ(work.RedoWhat(), "");
}

// A load that stops on an error is taken back as a whole: what it read goes.
TEST_F(JournalTest, AFailedLoadIsTakenBack) {
    Workspace work({kEverything, false, kJournal});
    LoadBase(work);
    const std::string before = Tables(work, "before");
    WriteFile("bad.fct", "а=3\nб=2,кд=x\n");
    EXPECT_THROW(work.Load(kb::FileKind::Facts, Path("bad.fct")), kb::KbError);
    ASSERT_TRUE(work.Undo());
    EXPECT_EQ(Tables(work, "undone"), before);
}

// Undo after a consultation: the values it derived and the answers given go, with the searched
// marks, since they may rest on what is taken back; the facts stated stay as the undo leaves
// them. A value derived before the change stays.
TEST_F(JournalTest, AnUndoAfterAConsultationForgetsWhatItFound) {
    Workspace work({kEverything, true, kJournal});
    WriteFile("c.rul", "правило1:если\nа=1\nто\nб=2.\n"
                       "правило2:если\nв=1\nто\nг=1.\n");
    WriteFile("c.fct", "в=1\n");
    work.Load(kb::FileKind::Rules, Path("c.rul"));
    work.Load(kb::FileKind::Facts, Path("c.fct"));
    work.Consult(W("г")); // г=1 derived before the change: it stays
    work.AddFact(kb::Name(W("а")), kb::Name("1"), 100);
    work.Consult(W("б")); // б=2 rests on а=1
    ASSERT_EQ(kb::FindVal(W("б"), "2"), 1);
    ASSERT_TRUE(work.RecordCurrent());
    Heard heard;
    work.AddListener(heard);
    work.Undo();
    work.RemoveListener(heard);
    EXPECT_EQ(kb::FindVal(W("а"), "1"), -1);
    // б, made by the consultation after the change, goes with the objects the change made.
    EXPECT_EQ(kb::FindObj(W("б")), -1);
    EXPECT_FALSE(kb::Objs(kb::FindObj(W("а"))).Known);
    EXPECT_EQ(kb::FindVal(W("в"), "1"), 1);  // stated
    EXPECT_EQ(kb::FindVal(W("г"), "1"), -1); // derived: it may have rested on the change too
    EXPECT_FALSE(work.RecordCurrent());
    ASSERT_EQ(heard.told.size(), 1u);
    EXPECT_TRUE(heard.told[0].Has(Change::Values));
    EXPECT_TRUE(heard.told[0].Has(Change::Record));
    // The consultation derives it all again.
    work.Redo();
    EXPECT_EQ(kb::Consult(W("б")).Lines.empty(), false);
    EXPECT_EQ(kb::FindVal(W("б"), "2"), 1);
}

// Without a consultation since the change, what consultations found before it stays through
// the undo.
TEST_F(JournalTest, AnUndoBeforeAnyConsultationKeepsWhatWasFound) {
    Workspace work({kEverything, false, kJournal});
    WriteFile("c.rul", "правило1:если\nв=1\nто\nг=1.\n");
    WriteFile("c.fct", "в=1\n");
    work.Load(kb::FileKind::Rules, Path("c.rul"));
    work.Load(kb::FileKind::Facts, Path("c.fct"));
    work.Consult(W("г"));
    work.SetQuestion(kb::Name(W("а")), "?");
    work.Undo();
    EXPECT_EQ(kb::FindVal(W("г"), "1"), 1);
    EXPECT_TRUE(kb::Objs(kb::FindObj(W("г"))).Known);
}

// What undo and redo tell: what the change told, the objects when it touched them, the base
// emptied only when it is empty again.
TEST_F(JournalTest, ListenersAreToldAsByTheChange) {
    Workspace work({kEverything, false, kJournal});
    LoadBase(work);
    Heard heard;
    work.AddListener(heard);
    work.ClearBase();
    work.Undo();
    work.Redo();
    work.AddRule(kbtest::MakeRule("4", {{"л", "1"}}, {{"е", "1", 70}}));
    work.Undo();
    work.RemoveListener(heard);
    const Changes all = Change::Rules | Change::Objects | Change::Values | Change::Questions;
    ASSERT_EQ(heard.told.size(), 5u);
    EXPECT_EQ(heard.told[1], all | Change::Record);
    EXPECT_EQ(heard.told[2], all | Change::Record | Change::Emptied);
    EXPECT_EQ(heard.told[4], Changes(Change::Rules));
}

// The journal holds at most its limit: the oldest steps go first, and a step over the limit
// alone empties it. Clearing a base moves its records into the step, counted against the limit.
TEST_F(JournalTest, MemoryIsBounded) {
    Workspace work({kEverything, false, kJournal});
    LoadBase(work);
    workspace::Journal& journal = work.History();
    for (int k = 0; k < 40; ++k)
        work.AddRule(kbtest::MakeRule(std::to_string(k), {{"а", "1"}}, {{"б", "2", 70}}));
    const std::size_t forty = journal.Bytes();
    EXPECT_GT(forty, 40 * sizeof(kb::Rule));
    journal.SetLimit(forty / 2);
    EXPECT_LE(journal.Bytes(), forty / 2);
    int undone = 0;
    while (work.Undo())
        ++undone;
    EXPECT_GT(undone, 5);
    EXPECT_LT(undone, 40);
    EXPECT_EQ(kb::RuleCount(), 3 + 40 - undone);

    journal.SetLimit(sizeof(workspace::Step) + 64); // less than any rule held
    work.ClearBase();
    EXPECT_FALSE(work.CanUndo());
    EXPECT_FALSE(work.CanRedo());
    EXPECT_EQ(journal.Bytes(), 0u);
}

// A load into an empty base holds no copy of what it read: taking it back moves the rules and
// objects into the step, and making it again moves them back.
TEST_F(JournalTest, ALoadHoldsNoCopyOfWhatItRead) {
    std::string rules;
    for (int r = 1; r <= 2000; ++r)
        rules += "правило" + std::to_string(r) + ":если\nа" + std::to_string(r) + "=1\nто\nб" +
                 std::to_string(r) + "=2.\n";
    WriteFile("big.rul", rules);
    Workspace work({kEverything, false, kJournal});
    work.Load(kb::FileKind::Rules, Path("big.rul"));
    const std::size_t read = static_cast<std::size_t>(kb::RuleCount()) * sizeof(kb::Rule);
    EXPECT_LT(work.History().Bytes(), read / 20);
    work.Undo();
    EXPECT_EQ(kb::RuleCount(), 0);
    EXPECT_EQ(kb::ObjCount(), 0);
    EXPECT_GT(work.History().Bytes(), read);
    work.Redo();
    EXPECT_EQ(kb::RuleCount(), 2000);
    EXPECT_LT(work.History().Bytes(), read / 20);
}

// A load past the limit keeps no images: the journal is emptied, the load done. Whether a
// table was edited is then told by the edits since it was saved, undo not counted.
TEST_F(JournalTest, ALoadPastTheLimitIsNotKept) {
    Workspace work({kEverything, false, kJournal});
    LoadBase(work);
    work.AddFact(kb::Name(W("а")), kb::Name("2"), 40);
    work.History().SetLimit(sizeof(workspace::Step) + 100);
    work.Load(kb::FileKind::Facts, Path("b.fct"));
    EXPECT_FALSE(work.CanUndo());
    EXPECT_EQ(kb::FindVal(W("е"), "7"), 1);
    EXPECT_TRUE(work.Edited(kb::FileKind::Facts));
    EXPECT_FALSE(work.Edited(kb::FileKind::Rules));
    work.SaveAs(kb::FileKind::Facts, Path("saved.fct"));
    work.Load(kb::FileKind::Facts, Path("b.fct"));
    EXPECT_FALSE(work.Edited());
}

// Edited: edits (not loads, not consultations) since the kind was saved; an undo back to the
// saved state is no edit, a redo past it is one again.
TEST_F(JournalTest, EditedTellsEditsSinceTheLastSave) {
    Workspace work({kEverything, false, kJournal});
    LoadBase(work);
    work.Consult(W("д"));
    EXPECT_FALSE(work.Edited());
    work.AddFact(kb::Name(W("а")), kb::Name("2"), 40);
    EXPECT_TRUE(work.Edited(kb::FileKind::Facts));
    EXPECT_FALSE(work.Edited(kb::FileKind::Rules));
    work.Undo();
    EXPECT_FALSE(work.Edited());
    work.Redo();
    EXPECT_TRUE(work.Edited(kb::FileKind::Facts));
    work.Save(kb::FileKind::Facts);
    EXPECT_FALSE(work.Edited());
    work.Undo(); // the tables now differ from the file saved
    EXPECT_TRUE(work.Edited(kb::FileKind::Facts));
    work.Redo();
    EXPECT_FALSE(work.Edited());
    work.Load(kb::FileKind::Rules, Path("b.rul"));
    EXPECT_FALSE(work.Edited());
    work.DeleteRule("2");
    work.SetQuestion(kb::Name(W("а")), "?");
    EXPECT_TRUE(work.Edited(kb::FileKind::Rules));
    EXPECT_TRUE(work.Edited(kb::FileKind::Questions));
    EXPECT_FALSE(work.Edited(kb::FileKind::Facts));
    work.ClearBase();
    EXPECT_TRUE(work.Edited(kb::FileKind::Facts));
}

} // namespace

namespace {

// Without a journal (the console's workspace) nothing is kept and nothing can be taken back;
// whether a table was edited since it was saved is still told.
TEST_F(JournalTest, WithoutAJournalNothingIsKept) {
    Workspace work;
    LoadBase(work);
    work.DeleteRule("2");
    work.ClearBase();
    EXPECT_FALSE(work.CanUndo());
    EXPECT_FALSE(work.Undo());
    EXPECT_EQ(work.History().Bytes(), 0u);
    EXPECT_EQ(kb::RuleCount(), 0);
    EXPECT_TRUE(work.Edited(kb::FileKind::Rules));
    work.SaveAs(kb::FileKind::Rules, Path("saved.rul"));
    EXPECT_FALSE(work.Edited(kb::FileKind::Rules));
    EXPECT_TRUE(work.Edited(kb::FileKind::Facts));
}

} // namespace
