// Starting anew (Workspace::NewConsultation): after any mix of loads, edits and consultations
// (answered straight, or step by step with "I don't know" and back steps), the next consultation
// goes, asks, logs and explains exactly as after the same loads and edits on a fresh base, and
// the values stand as the loads and edits left them; the step-by-step consultation of the
// workspace ends as Consult does; the "how" listing tells an answer given as "I don't know".
#include "tests/core/helpers.h"

#include "analysis/report.h"
#include "workspace/workspace.h"

#include <deque>
#include <functional>

namespace {

using kbtest::W;
using workspace::Workspace;

// One step of a session: an edit or a load (done on the fresh base too), or a consultation
// (only on the base that then starts anew).
struct Step {
    bool consultation;
    std::function<void(Workspace&)> run;
};

// What a consultation showed: the questions asked, the result, the log, the "how" listing, and
// the object table afterwards (every object, its question, settled flag, values, offered values).
struct Seen {
    std::vector<std::string> asked, result, log, how, table;
    bool operator==(const Seen&) const = default;
};

// The object table as lines; withLegs false leaves out the admissible values.
std::vector<std::string> Table(bool withLegs = true) {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        std::string line = o.Name + "|" + o.Question + (o.Known ? "|known|" : "|open|");
        for (const kb::Val& v : o.Vals)
            line += v.Value.str() + "=" + std::to_string(v.Cf) + " ";
        if (withLegs)
            for (const kb::Name& leg : o.Legs)
                line += "/" + leg.str();
        lines.push_back(line);
    }
    return lines;
}

class NewConsultationTest : public kbtest::KbTest {
  protected:
    // а is a fact; в comes from а and the answer б (and reinforces а); г from в, or from the
    // answer д; е from the answer б alone.
    void WriteBase() {
        kbtest::Spit(Path("a.rul"), W("правило1:если\nа=1 и\nб=да\nто\nв=хорошо,кд=80 и\n"
                                      "а=1,кд=50.\n"
                                      "правило2:если\nв=хорошо\nто\nг=итог,кд=90.\n"
                                      "правило3:если\nд=нет\nто\nг=иное,кд=50.\n"
                                      "правило4:если\nб=да\nто\nе=1,кд=60.\n"));
        kbtest::Spit(Path("a.fct"), W("а=1,кд=90\n"));
        kbtest::Spit(Path("more.fct"), W("в=хорошо,кд=30\nж=2\n"));
        kbtest::Spit(Path("a.qst"), W("б=Есть ли б?\n"));
    }
    void Load(Workspace& w) {
        w.Load(kb::FileKind::Rules, Path("a.rul"));
        w.Load(kb::FileKind::Facts, Path("a.fct"));
        w.Load(kb::FileKind::Questions, Path("a.qst"));
    }

    // Answers the questions of the workspace's asker from the list, then with the empty text.
    std::deque<std::string> answers;
    std::vector<std::string> asked;
    void Answering(Workspace& w) {
        w.SetAsker([this](const kb::Question& q) {
            asked.push_back(q.ObjName);
            if (answers.empty()) return std::string();
            std::string a = answers.front();
            answers.pop_front();
            return a;
        });
    }

    // The consultation of goal with these answers, as Seen.
    Seen Consulted(Workspace& w, const std::string& goal, std::deque<std::string> given) {
        answers = std::move(given);
        asked.clear();
        Seen seen;
        seen.result = w.Consult(goal).Lines;
        seen.asked = asked;
        for (std::size_t k = 0; k < kb::ExplanationLog().size(); ++k)
            seen.log.push_back(kb::ExplanationLog()[k]);
        seen.how = analysis::DerivationLines(w.Record());
        seen.table = Table();
        return seen;
    }

    static Step Consult(std::string goal, std::deque<std::string> given) {
        return {true, [goal, given](Workspace& w) {
                    w.BeginConsultation(goal);
                    std::deque<std::string> left = given;
                    while (w.Consulting()->Asking()) {
                        if (left.empty()) {
                            w.DontKnow();
                            continue;
                        }
                        w.Answer(left.front());
                        left.pop_front();
                    }
                }};
    }
    // A consultation step by step: "I don't know" first, back, then the answers.
    static Step ConsultWithBack(std::string goal, std::deque<std::string> given) {
        return {true, [goal, given](Workspace& w) {
                    w.BeginConsultation(goal);
                    EXPECT_FALSE(w.Back()); // the first question has none before it
                    w.DontKnow();
                    if (w.Consulting()->Asking()) {
                        EXPECT_TRUE(w.Back());
                    }
                    for (const std::string& a : given)
                        w.Answer(a);
                    while (w.Consulting()->Asking())
                        w.DontKnow();
                    w.EndConsultation();
                }};
    }
    static Step Edit(std::function<void(Workspace&)> run) { return {false, std::move(run)}; }
};

TEST_F(NewConsultationTest, NextConsultationGoesAsAfterTheSameLoadsAndEditsAfresh) {
    WriteBase();
    const kb::Name a(W("а")), v(W("в")), good(W("хорошо")), one("1"), e(W("е"));
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one consultation", {Consult(W("г"), {W("да")})}},
        {"a fact a consultation reinforced", {Consult(W("в"), {W("да")})}},
        {"I don't know and back", {ConsultWithBack(W("г"), {W("нет"), W("нет")})}},
        {"a fact added by hand between consultations",
         {Consult(W("г"), {W("да")}), Edit([&](Workspace& w) { w.AddFact(e, one, 70); }),
          Consult(W("е"), {})}},
        {"a fact added by hand to a derived value",
         {Consult(W("г"), {W("да")}), Edit([&](Workspace& w) { w.AddFact(v, good, 50); })}},
        {"a derived value and a stated one deleted by hand",
         {Consult(W("г"), {W("да")}), Edit([](Workspace& w) {
              w.DeleteFact(W("в"), 1); // none on the fresh base
              w.DeleteFact(W("а"), 1);
          })}},
        {"an object's values deleted by hand, then one stated again",
         {Consult(W("г"), {W("да")}), Edit([&](Workspace& w) {
              EXPECT_TRUE(w.ClearObjFacts(W("а")));
              w.AddFact(a, one, 40);
          })}},
        {"facts loaded after a consultation",
         {Consult(W("г"), {W("да")}),
          Edit([this](Workspace& w) { w.Load(kb::FileKind::Facts, Path("more.fct")); })}},
        {"facts cleared, then one added",
         {Consult(W("г"), {W("да")}), Edit([](Workspace& w) { w.ClearFacts(); }),
          Edit([&](Workspace& w) { w.AddFact(a, one, 100); })}},
        {"a rule added by hand between consultations",
         {Consult(W("г"), {W("нет"), W("нет")}), Edit([](Workspace& w) {
              w.AddRule(kbtest::MakeRule("5", {{"з", "1"}}, {{"г", "ещё", 40}}));
          })}},
        {"several consultations",
         {Consult(W("г"), {W("да")}), Consult(W("е"), {}), Consult(W("нет цели"), {W("x")}),
          ConsultWithBack(W("г"), {W("да")}), Consult(W("в"), {})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen fresh, anew;
        std::vector<std::string> freshTable, anewTable;
        for (bool again : {false, true}) {
            kbtest::ResetKnowledgeBase();
            Workspace w({analysis::SourceMap::Detail::EncodingOnly, true});
            Answering(w);
            Load(w);
            for (const Step& step : c.steps)
                if (again || !step.consultation) {
                    answers.clear();
                    step.run(w);
                }
            if (again) w.NewConsultation();
            EXPECT_FALSE(w.RecordCurrent());
            (again ? anewTable : freshTable) = Table(false);
            // Twice: a consultation that is itself started anew from.
            (again ? anew : fresh) = Consulted(w, W("г"), {W("да"), W("нет")});
            if (again) w.NewConsultation();
            EXPECT_EQ(Consulted(w, W("г"), {W("нет"), W("нет")}).log.empty(), false);
        }
        EXPECT_EQ(anewTable, freshTable);
        EXPECT_EQ(anew, fresh);
    }
}

// Starting anew keeps the explanation log until the next consultation, starts none, and leaves
// a base without consultations as it is.
TEST_F(NewConsultationTest, KeepsTheLogAndStartsNothing) {
    WriteBase();
    Workspace w({analysis::SourceMap::Detail::Everything, true});
    Answering(w);
    Load(w);
    const std::vector<std::string> loaded = Table();
    w.NewConsultation();
    EXPECT_EQ(Table(), loaded);
    answers = {W("да")};
    w.Consult(W("г"));
    const std::size_t logged = kb::ExplanationLog().size();
    asked.clear();
    w.NewConsultation();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(kb::ExplanationLog().size(), logged);
    EXPECT_EQ(kb::FindObj(W("г")), -1); // the goal only the consultation made
    EXPECT_EQ(Table(), loaded);
}

// The workspace's step-by-step consultation: answered with back steps and "I don't know" it ends
// with the result, log and "how" of Consult answered with the final answers; its record becomes
// current only once it is done, and the listeners hear of it then.
TEST_F(NewConsultationTest, SteppedConsultationEndsAsConsult) {
    WriteBase();
    Seen straight, stepped;
    for (bool steps : {false, true}) {
        kbtest::ResetKnowledgeBase();
        Workspace w({analysis::SourceMap::Detail::EncodingOnly, true});
        Answering(w);
        Load(w);
        if (!steps) {
            straight = Consulted(w, W("г"), {W("нет")});
            continue;
        }
        const kb::Consultation& c = w.BeginConsultation(W("г"));
        ASSERT_TRUE(c.Asking());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("б"));
        EXPECT_FALSE(w.RecordCurrent());
        w.Answer(W("да"));
        ASSERT_TRUE(c.Asking());
        EXPECT_EQ(c.CurrentQuestion().ObjName, W("д"));
        ASSERT_TRUE(w.Back());
        EXPECT_EQ(c.EarlierAnswer()->text, W("да"));
        w.Answer(W("нет"));
        stepped.asked = {W("б")};
        while (c.Asking()) {
            EXPECT_FALSE(c.EarlierAnswer()); // none was taken back for these
            stepped.asked.push_back(c.CurrentQuestion().ObjName);
            w.Answer("");
        }
        ASSERT_TRUE(c.Done());
        EXPECT_TRUE(w.RecordCurrent());
        stepped.result = c.Result().Lines;
        for (std::size_t k = 0; k < kb::ExplanationLog().size(); ++k)
            stepped.log.push_back(kb::ExplanationLog()[k]);
        stepped.how = analysis::DerivationLines(w.Record());
        stepped.table = Table();
    }
    EXPECT_EQ(stepped, straight);
}

// "How" names an answer given as "I don't know" with those words, at a failed premise and at the
// goal; the empty answer (the end of scripted input) keeps its words, and the log is the same for
// both.
TEST_F(NewConsultationTest, HowTellsIDontKnow) {
    WriteBase();
    std::vector<std::string> how[2], log[2];
    for (bool dontKnow : {false, true}) {
        kbtest::ResetKnowledgeBase();
        Workspace w({analysis::SourceMap::Detail::EncodingOnly, true});
        Load(w);
        const kb::Consultation& c = w.BeginConsultation(W("г"));
        while (c.Asking())
            if (dontKnow)
                w.DontKnow();
            else
                w.Answer("");
        how[dontKnow] = analysis::DerivationLines(w.Record());
        for (std::size_t k = 0; k < kb::ExplanationLog().size(); ++k)
            log[dontKnow].push_back(kb::ExplanationLog()[k]);
    }
    EXPECT_EQ(log[true], log[false]);
    // The console's listing (UTF-8).
    const std::vector<std::string> told = {
        "г: значений нет",
        "не сработали правила об объекте «г»:",
        "  правило2: не выполнено условие 1: в=хорошо",
        "    в: значений нет",
        "  правило3: не выполнено условие 1: д=нет",
        "    д: значений нет",
    };
    EXPECT_EQ(how[false], told);
    std::vector<std::string> notKnown = told;
    for (std::size_t k : {0, 3, 5})
        notKnown[k] += " — пользователь ответил «не знаю»";
    EXPECT_EQ(how[true], notKnown);
}

} // namespace
