// The analysis floor: where the readers' results came from, the checker's findings as data, the
// needs of a goal. The texts themselves are checked byte for byte by the console's golden tests;
// here: places, severities, the rule or object a finding is about, and what must never be said.
#include "helpers.h"

#include "analysis/check.h"
#include "analysis/denseindex.h"
#include "analysis/derivation.h"
#include "analysis/keysort.h"
#include "analysis/linepipe.h"
#include "analysis/needs.h"
#include "analysis/pairmap.h"
#include "analysis/report.h"
#include "analysis/sources.h"
#include "files/factsfile.h"
#include "files/rulesfile.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>

using namespace kb;
using kbtest::W;

namespace {

using analysis::Finding;
using analysis::Severity;

std::vector<Finding> Containing(const std::vector<Finding>& all, const std::string& utf8Part) {
    std::vector<Finding> found;
    for (const Finding& f : all)
        if (f.text.find(W(utf8Part)) != std::string::npos) found.push_back(f);
    return found;
}

} // namespace

class Analysis : public kbtest::KbTest {
  protected:
    void WriteFile(const std::string& name, const std::string& utf8Lines) {
        kbtest::Spit(Path(name), W(utf8Lines));
    }
};

// Rule headers, premises, conclusions, facts and questions are placed on their lines, across
// blank and skipped lines, in several files; an observed reading fills the tables exactly as an
// unobserved one.
TEST_F(Analysis, SourceMapPlacesWhatWasRead) {
    const std::string rules = "\n"
                              "заметка\n"
                              "правило1:если\n"
                              "а=1 и\n"
                              "б=2\n"
                              "то\n"
                              "в=3,кд=50 и\n"
                              "г=4,кд=60.\n"
                              "\n"
                              "правило2:если\n"
                              "то\n"
                              "д=5.\n";
    WriteFile("a.rul", rules);
    WriteFile("b.fct", "а=1,кд=90\nб=2\n");
    WriteFile("c.qst", "в=Что?\nв=Что же?\n");
    ReadRules(Path("a.rul"));
    const std::int32_t plainCount = RuleCount();
    kbtest::ResetKnowledgeBase();

    analysis::SourceMap map;
    ReadRules(Path("a.rul"), &map);
    ReadFacts(Path("b.fct"), &map);
    ReadQuestions(Path("c.qst"), &map);
    ASSERT_EQ(RuleCount(), plainCount);
    EXPECT_EQ(Rules(1).PremCount(), 2);
    EXPECT_EQ(Rules(2).ConCount(), 1);

    struct Case {
        analysis::Place got;
        std::int32_t file, line;
    } cases[] = {
        {map.RuleHeader(1), 0, 3},          {map.Premise(1, 1), 0, 4},
        {map.Premise(1, 2), 0, 5},          {map.Conclusion(1, 1), 0, 7},
        {map.Conclusion(1, 2), 0, 8},       {map.RuleHeader(2), 0, 10},
        {map.Conclusion(2, 1), 0, 12},      {map.Fact(Name(W("б")), Name("2")), 1, 2},
        {map.Question(Name(W("в"))), 2, 2}, // the line that set it last
        {map.RuleHeader(3), -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.file, c.file);
        EXPECT_EQ(c.got.line, c.line);
    }
    ASSERT_EQ(map.Files().size(), 3u);
    EXPECT_EQ(map.Files()[2], Path("c.qst"));
    // Of the reading: the skipped line 2 and the conclusion without a certainty on line 12.
    ASSERT_EQ(map.ReadFindings().size(), 2u);
    EXPECT_EQ(map.ReadFindings()[0].line, 2);
    EXPECT_EQ(map.ReadFindings()[0].severity, Severity::Warning);
    EXPECT_EQ(map.ReadFindings()[1].line, 12);
    EXPECT_EQ(map.ReadFindings()[1].severity, Severity::Note);
}

// A file read as another kind than it looks like is said once, at its first telling line, with
// every other note of that file gone (they follow from the wrong reading), in either detail; a
// file that shows no other kind's sign, or shows its own, is said nothing.
TEST_F(Analysis, FileThatLooksLikeAnotherKindIsSaid) {
    using K = FileKind;
    void (*const readers[])(const std::string&, ReadObserver*) = {ReadRules, ReadFacts,
                                                                  ReadQuestions};
    struct Case {
        const char* lines;
        K read;
        const char* looks; // the words of the finding, empty: nothing said
        std::int32_t line;
    } cases[] = {
        {"правило1:если\nа=1\nто\nб=2,кд=80.\n", K::Questions, "похож на файл правил", 1},
        {"   правило1:если\nа=1\nто\nб=2.\n", K::Questions, "похож на файл правил", 1},
        {"а=1,кд=90\nправило1:если\n", K::Facts, "похож на файл правил", 2},
        {"а=1,кд=90\nб=2,кд=-5\n", K::Questions, "похож на файл фактов", 1},
        {"заметка\nа=1,кд=90\n", K::Rules, "похож на файл фактов", 2},
        {"а=Что?\nб=Где ?  \n", K::Facts, "похож на файл вопросов", 1},
        {"а=Что?\n", K::Rules, "похож на файл вопросов", 1},
        // Each kind as itself.
        {"правило1:если\nа=1\nто\nб=2,кд=70\n", K::Rules, "", 0},
        {"а=1,кд=90\nб=2\n", K::Facts, "", 0},
        {"а=Что?\nб=Где?\n", K::Questions, "", 0},
        // The reader's own sign of a rule, even without ":если", keeps a rules file a rules file.
        {"правило5:\nа=1\nто\nб=2,кд=70\n", K::Rules, "", 0},
        // Signs of both facts and questions, or of neither, say nothing.
        {"а=1,кд=90\nб=Что?\n", K::Questions, "", 0},
        {"а=1,кд=90\nб=Что?\n", K::Facts, "", 0},
        {"а=1,кд=90\nб=Что?\n", K::Rules, "", 0},
        {"а=1\nб=Где, скажите?\nв=1,кд=x5\n", K::Questions, "", 0},
        {"а=1 и\nб=2\nто\n", K::Rules, "", 0},
        {"правило=Какое правило?\n", K::Questions, "", 0},
        {"\tправило1:если\n", K::Questions, "", 0},
        {"=1,кд=5\n=Что?\n", K::Rules, "", 0},
        {"", K::Facts, "", 0},
    };
    for (const auto detail :
         {analysis::SourceMap::Detail::Everything, analysis::SourceMap::Detail::EncodingOnly})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.lines);
            kbtest::ResetKnowledgeBase();
            WriteFile("f.txt", c.lines);
            analysis::SourceMap map(detail);
            readers[static_cast<int>(c.read)](Path("f.txt"), &map);
            const Finding* f = map.LastFileWarning();
            if (!*c.looks) {
                EXPECT_EQ(f, nullptr);
                continue;
            }
            ASSERT_NE(f, nullptr);
            EXPECT_NE(f->text.find(W(c.looks)), std::string::npos);
            EXPECT_EQ(f->line, c.line);
            EXPECT_EQ(f->severity, Severity::Warning);
            ASSERT_EQ(map.LastFileNotes().size(), 1u);
            EXPECT_EQ(map.ReadFindings().size(), 1u);
        }
}

// The notes of the file read last are those of that file alone.
TEST_F(Analysis, LastFileNotesAreThoseOfTheLastFile) {
    WriteFile("a.rul", "заметка\nправило1:если\nа=1\nто\nб=2.\n");
    WriteFile("b.fct", "без равенства\nа=1,кд=90\nи это\n");
    WriteFile("c.qst", "в=Что?\n");
    analysis::SourceMap map;
    ReadRules(Path("a.rul"), &map);
    ASSERT_EQ(map.LastFileNotes().size(), 2u); // the line outside a rule, no certainty
    ReadFacts(Path("b.fct"), &map);
    ASSERT_EQ(map.LastFileNotes().size(), 2u);
    EXPECT_EQ(map.LastFileNotes()[0].line, 1);
    EXPECT_EQ(map.LastFileNotes()[1].line, 3);
    EXPECT_EQ(map.LastFileNotes()[0].file, 1);
    const std::vector<Finding> warnings = map.LastFileWarnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].file, Path("b.fct"));
    EXPECT_EQ(warnings[1].line, 3);
    ReadQuestions(Path("c.qst"), &map);
    EXPECT_TRUE(map.LastFileNotes().empty());
    EXPECT_TRUE(map.LastFileWarnings().empty());
    EXPECT_EQ(map.Notes().size(), 4u);
    ReadRules(Path("a.rul"), &map); // a note alone is no warning
    EXPECT_EQ(map.LastFileWarnings().size(), 1u);
}

// A rule deleted from the table takes its place with it, the rules after it keep theirs; a rule
// rewritten in place stands in no file any more.
TEST_F(Analysis, SourceMapFollowsDeletedAndRewrittenRules) {
    WriteFile("a.rul", "правило1:если\nа=1\nто\nб=2.\n"
                       "правило2:если\nб=2\nто\nв=3.\n"
                       "правило3:если\nв=3 и\nг=4\nто\nд=5.\n");
    analysis::SourceMap map;
    ReadRules(Path("a.rul"), &map);
    map.RuleDeleted(1);
    EXPECT_EQ(map.RuleHeader(1).line, 5);
    EXPECT_EQ(map.Premise(2, 2).line, 11);
    EXPECT_EQ(map.Conclusion(2, 1).line, 13);
    EXPECT_EQ(map.RuleHeader(3).file, -1);
    map.RuleReplaced(2);
    EXPECT_EQ(map.RuleHeader(2).file, -1);
    EXPECT_EQ(map.Premise(2, 1).file, -1);
    EXPECT_EQ(map.Conclusion(2, 1).file, -1);
    EXPECT_EQ(map.RuleHeader(1).line, 5);
    map.RuleDeleted(7); // past the end: nothing happens
    map.RuleReplaced(0);
    EXPECT_EQ(map.RuleHeader(1).line, 5);
}

// A conversion error names the file and the line it stopped at; the text stays the same.
TEST_F(Analysis, ConversionErrorsNameTheirLine) {
    WriteFile("bad.rul", "правило1:если\nа=1\nто\nб=2,кд=x.\n");
    WriteFile("bad.fct", "а=1\nб=2,кд=9z\n");
    struct Case {
        void (*read)(const std::string&);
        std::string path, text;
        std::int32_t line;
    } cases[] = {
        {ReadRules, Path("bad.rul"), "'x' is not a valid integer value", 4},
        {ReadFacts, Path("bad.fct"), "'9z' is not a valid integer value", 2},
        {ReadFacts, Path("none.fct"), "File not found", 0},
    };
    for (const Case& c : cases) {
        try {
            c.read(c.path);
            ADD_FAILURE() << c.path;
        } catch (const KbError& e) {
            EXPECT_EQ(e.Text(), c.text);
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_EQ(e.Line(), c.line);
        }
    }
}

// Findings about the tables alone (no source map) name their rule or object and have no place.
TEST_F(Analysis, TableFindingsNameTheirRuleOrObject) {
    AddRule("1", {{"осадки", "дождь"}}, {{"зонт", "нужен", 90}});
    AddRule("2", {{"осадки", "дождь"}, {"ветер", "сильный"}}, {{"зонт", "нужен", 50}});
    AddRule("3", {{"небо", "тучи"}}, {{"осадки", "дождь", 80}});
    AddRule("4", {{"осадки", "Дождь "}}, {{"плащ", "нужен", 70}});
    AddRule("5", {{"плащ", "нужен"}}, {});
    SetQuestion(Name(W("небо")), W("Какое небо?"));
    SetQuestion(Name(W("ветер")), W("Какой ветер?"));
    RegisterPremiseValues();
    const auto all = analysis::CheckBase(nullptr);
    for (const Finding& f : all) {
        EXPECT_TRUE(f.file.empty());
        EXPECT_EQ(f.line, 0);
    }
    const auto included = Containing(all, "включают все посылки");
    ASSERT_EQ(included.size(), 1u);
    EXPECT_EQ(included[0].rule, 2);
    const auto never = Containing(all, "никогда не выполнится");
    ASSERT_EQ(never.size(), 1u);
    EXPECT_EQ(never[0].rule, 4);
    EXPECT_NE(never[0].text.find(W("имелось в виду «дождь»")), std::string::npos);
    const auto noConclusions = Containing(all, "нет заключений");
    ASSERT_EQ(noConclusions.size(), 1u);
    EXPECT_EQ(noConclusions[0].rule, 5);
    std::vector<std::string> noQuestion;
    for (const Finding& f : Containing(all, "вопроса для него нет"))
        noQuestion.push_back(f.object);
    EXPECT_EQ(noQuestion, (std::vector<std::string>{W("зонт"), W("осадки"), W("плащ")}));
    const auto goals = Containing(all, "вероятно, это цель");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].object, W("зонт"));
    EXPECT_EQ(goals[0].severity, Severity::Note);
    EXPECT_TRUE(analysis::HasWarning(all));
}

// The nearest concluded value is offered only when it differs by blanks, case or one character.
TEST_F(Analysis, NearestValueOfAPremiseThatNeverHolds) {
    struct Case {
        std::string wanted, suggested; // empty: no suggestion
    } cases[] = {{"дожь", "дождь"},   {"дождьь", "дождь"}, {"ДОЖДЬ", "дождь"},
                 {"до ждь", "дождь"}, {"град", ""},        {"дж", ""}};
    for (const Case& c : cases) {
        kbtest::ResetKnowledgeBase();
        AddRule("1", {{"небо", "тучи"}}, {{"осадки", "дождь", 80}});
        AddRule("2", {{"осадки", c.wanted}}, {{"зонт", "нужен", 90}});
        const auto never = Containing(analysis::CheckBase(nullptr), "никогда не выполнится");
        ASSERT_EQ(never.size(), 1u) << c.wanted;
        const bool suggests = never[0].text.find(W("имелось в виду")) != std::string::npos;
        EXPECT_EQ(suggests, !c.suggested.empty()) << c.wanted;
        if (suggests) {
            EXPECT_NE(never[0].text.find(W("«" + c.suggested + "»")), std::string::npos);
        }
    }
}

// What is never said: a value a fact gives or an object with a question makes a premise
// possible; an object with a rule without premises is never asked; a long chain is no cycle,
// and a long cycle is found without a deep stack.
TEST_F(Analysis, NothingFalseAndNoDeepStack) {
    AddRule("1", {{"а", "x"}}, {{"б", "1", 100}});
    AddRule("2", {}, {{"б", "2", 10}});
    AddFact(Name(W("а")), Name("x"), 100);
    AddRule("3", {{"в", "нет"}}, {{"г", "1", 100}});
    AddRule("4", {{"д", "1"}}, {{"в", "да", 100}});
    SetQuestion(Name(W("в")), W("В?"));
    SetQuestion(Name(W("д")), W("Д?"));
    const auto all = analysis::CheckBase(nullptr);
    EXPECT_TRUE(Containing(all, "никогда не выполнится").empty());
    for (const Finding& f : Containing(all, "вопроса для него нет"))
        EXPECT_NE(f.object, W("б"));

    kbtest::ResetKnowledgeBase();
    constexpr int kLength = 200000;
    for (int i = 1; i <= kLength; ++i)
        AddRule(std::to_string(i), {{"o" + std::to_string(i - 1), "v"}},
                {{"o" + std::to_string(i), "v", 100}});
    EXPECT_TRUE(Containing(analysis::CheckBase(nullptr), "круг").empty());
    AddRule("back", {{"o" + std::to_string(kLength), "v"}}, {{"o0", "v", 100}});
    const auto cycles = Containing(analysis::CheckBase(nullptr), "круг");
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_NE(cycles[0].text.find("…"_w), std::string::npos); // the chain is cut short
}

// The checker's indexes (premise pairs numbered by sorting, rules grouped by their conclusions,
// what surely holds counted down) against a plain reading of what the findings mean, on many
// small random bases: the same rules repeat, include, test values that never hold, and the same
// objects lack a question.
TEST_F(Analysis, IndexedFindingsMatchAPlainReading) {
    using Pairs = std::set<std::pair<std::string, std::string>>;
    struct Plain {
        Pairs prems, cons;
    };
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        kbtest::ResetKnowledgeBase();
        // Now and then most rules conclude the same, so that many rules are compared at once.
        const bool crowded = pick(4) == 0;
        const int objects = 2 + pick(5), ruleCount = 1 + pick(crowded ? 40 : 25);
        auto obj = [&] { return "o" + std::to_string(pick(objects)); };
        auto val = [&] { return std::string(1, static_cast<char>('a' + pick(3))); };
        std::vector<Plain> rules(1); // rule r is rules[r]
        std::vector<std::pair<std::string, std::string>> prems;
        std::vector<kbtest::C> cons;
        for (int r = 1; r <= ruleCount; ++r) {
            // Mostly a few premises, now and then a dozen; now and then the rule before again,
            // or with a premise less.
            if (r == 1 || pick(3) > 0) {
                prems.clear();
                cons.clear();
                for (int j = pick(10) == 0 ? 11 + pick(3) : pick(4); j > 0; --j)
                    prems.emplace_back(obj(), val());
                for (int k = pick(3); k > 0; --k)
                    cons.push_back({obj(), val(), 100});
                if (crowded && !cons.empty()) cons = {{"o0", "a", 100}};
            } else if (!prems.empty() && pick(2) == 0) {
                prems.erase(prems.begin() + pick(static_cast<int>(prems.size())));
            }
            AddRule(std::to_string(r), prems, cons);
            rules.push_back({{prems.begin(), prems.end()}, {}});
            for (const auto& c : cons)
                rules.back().cons.emplace(c.obj, c.value);
        }
        std::map<std::string, std::string> facts; // object -> its one value
        for (int f = pick(3); f > 0; --f) {
            const std::string o = obj(), v = val();
            if (facts.try_emplace(o, v).second) AddFact(Name(o), Name(v), 100);
        }
        std::set<std::string> asked;
        for (int q = pick(3); q > 0; --q) {
            const std::string o = obj();
            asked.insert(o);
            SetQuestion(Name(o), "?");
        }

        // What a plain reading says.
        std::set<std::string> concluded, always;
        Pairs concludedPairs;
        std::map<std::string, std::set<std::string>> needs; // object -> objects its rules test
        for (std::size_t r = 1; r < rules.size(); ++r)
            for (const auto& [o, v] : rules[r].cons) {
                concluded.insert(o);
                concludedPairs.emplace(o, v);
                if (rules[r].prems.empty()) always.insert(o);
                for (const auto& p : rules[r].prems)
                    needs[o].insert(p.first);
            }
        auto onCycle = [&](const std::string& start) {
            std::set<std::string> seen;
            std::vector<std::string> stack(needs[start].begin(), needs[start].end());
            while (!stack.empty()) {
                const std::string at = stack.back();
                stack.pop_back();
                if (at == start) return true;
                if (seen.insert(at).second)
                    stack.insert(stack.end(), needs[at].begin(), needs[at].end());
            }
            return false;
        };
        Pairs holds(facts.begin(), facts.end());
        std::set<std::string> sure;
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t r = 1; r < rules.size(); ++r)
                if (std::includes(holds.begin(), holds.end(), rules[r].prems.begin(),
                                  rules[r].prems.end()))
                    for (const auto& c : rules[r].cons)
                        if (!facts.contains(c.first) && !onCycle(c.first)) {
                            sure.insert(c.first);
                            grew |= holds.insert(c).second;
                        }
        }
        std::multiset<std::string> never, repeats, includes, noQuestion;
        for (std::size_t r = 1; r < rules.size(); ++r) {
            const Rule& rule = Rules(static_cast<std::int32_t>(r));
            for (const Prem& p : rule.Prems)
                if (concluded.contains(p.ObjName.str()) &&
                    !concludedPairs.contains({p.ObjName.str(), p.Value.str()}) &&
                    !asked.contains(p.ObjName.str()) &&
                    !(facts.contains(p.ObjName.str()) && facts[p.ObjName.str()] == p.Value.str()))
                    never.insert(std::to_string(r));
            if (rules[r].cons.empty()) continue;
            std::size_t fewest = 99;
            for (std::size_t o = 1; o < rules.size(); ++o)
                if (rules[o].cons == rules[r].cons)
                    fewest = std::min(fewest, rules[o].prems.size());
            auto firstWith = [&](const Pairs& prems) {
                for (std::size_t o = 1; o < rules.size(); ++o)
                    if (rules[o].cons == rules[r].cons && rules[o].prems == prems) return o;
                return std::size_t{0};
            };
            if (const std::size_t first = firstWith(rules[r].prems); first < r)
                repeats.insert(std::to_string(r) + "/" + std::to_string(first));
            // Proper subsets, in the order of their bit masks over the pairs in key order.
            std::vector<std::pair<std::string, std::string>> sorted(rules[r].prems.begin(),
                                                                    rules[r].prems.end());
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return std::pair(Name(a.first).id(), Name(a.second).id()) <
                       std::pair(Name(b.first).id(), Name(b.second).id());
            });
            // Past 10 premises only those one premise short, the missing premise first.
            const std::size_t n = sorted.size();
            for (std::size_t skip = 0; n > 10 && skip < n; ++skip) {
                Pairs subset(sorted.begin(), sorted.end());
                subset.erase(sorted[skip]);
                if (const std::size_t other = firstWith(subset)) {
                    includes.insert(std::to_string(r) + "/" + std::to_string(other));
                    break;
                }
            }
            for (std::uint32_t m = 1; n > 0 && n <= 10 && m + 1 < (1u << n); ++m) {
                Pairs subset;
                for (std::size_t i = 0; i < n; ++i)
                    if (m >> i & 1) subset.insert(sorted[i]);
                if (subset.size() < fewest) continue;
                if (const std::size_t other = firstWith(subset)) {
                    includes.insert(std::to_string(r) + "/" + std::to_string(other));
                    break;
                }
            }
        }
        for (const std::string& o : concluded)
            if (!asked.contains(o) && !facts.contains(o) && !always.contains(o) &&
                !sure.contains(o))
                noQuestion.insert(o);

        // What the checker says.
        std::multiset<std::string> gotNever, gotRepeats, gotIncludes, gotNoQuestion;
        auto named = [](const Finding& f) { // "rule/the other rule it names"
            const std::string open = W("«правило"), close = W("»");
            const std::size_t at = f.text.find(open, f.text.find(open) + 1) + open.size();
            return std::to_string(f.rule) + "/" + f.text.substr(at, f.text.find(close, at) - at);
        };
        for (const Finding& f : analysis::CheckBase(nullptr)) {
            if (f.text.find(W("никогда не выполнится")) != std::string::npos)
                gotNever.insert(std::to_string(f.rule));
            if (f.text.find(W(" повторяет ")) != std::string::npos) gotRepeats.insert(named(f));
            if (f.text.find(W("включают все посылки")) != std::string::npos)
                gotIncludes.insert(named(f));
            if (f.text.find(W("вопроса для него нет")) != std::string::npos)
                gotNoQuestion.insert(f.object);
        }
        ASSERT_EQ(gotNever, never) << "round " << round;
        ASSERT_EQ(gotRepeats, repeats) << "round " << round;
        ASSERT_EQ(gotIncludes, includes) << "round " << round;
        ASSERT_EQ(gotNoQuestion, noQuestion) << "round " << round;
    }
}

// What surely holds on a wide base, where thousands of pairs come to hold at once and are
// counted down together: every object concluded from facts through two layers of rules is sure
// (no warning about its missing question), those whose premises cannot all hold are not.
TEST_F(Analysis, WideBaseSurelyConcludesItsLayers) {
    constexpr int kWidth = 3000;
    auto at = [](const char* prefix, int i) { return prefix + std::to_string(i); };
    for (int i = 0; i <= kWidth; ++i)
        AddFact(Name(at("f", i)), Name("a"), 100);
    for (int i = 0; i < kWidth; ++i) {
        AddRule(at("m", i), {{at("f", i), "a"}, {at("f", i + 1), "a"}}, {{at("m", i), "b", 100}});
        AddRule(at("n", i), {{at("m", i), "b"}, {at("m", (i + 1) % kWidth), "b"}},
                {{at("n", i), "c", 100}});
    }
    AddRule("t", {{"f7", "z"}}, {{"t", "c", 100}});             // a value no fact gives
    AddRule("u", {{"n5", "c"}, {"t", "c"}}, {{"u", "d", 100}}); // behind t
    std::set<std::string> warned;
    for (const Finding& f : Containing(analysis::CheckBase(nullptr), "вопроса для него нет"))
        warned.insert(f.object);
    EXPECT_EQ(warned, (std::set<std::string>{"t", "u"}));
}

// The rows about texts a save and a load would change, whose subjects no file can hold (only the
// rule editor and the question editor make them): each case a base made by hand and the exact
// texts of those findings, in order. Files, the readers and the other rows have their golden
// cases in tests/checks.
TEST_F(Analysis, TextsASaveWouldChangeAreNamedExactly) {
    struct Case {
        const char* row;
        std::function<void()> make;
        std::vector<std::string> texts; // UTF-8
    };
    const std::string save = ": после сохранения и загрузки ";
    const std::vector<Case> cases = {
        {"rule-name-sign",
         [] {
             AddRule("1:2", {{"а", "б"}}, {{"в", "г", 50}});
             AddRule("3\r4", {{"а", "б"}}, {{"в", "д", 50}});
         },
         {"имя правила «правило1:2» содержит «:»" + save +
              "имя прочтётся иначе. Уберите этот знак из имени.",
          "имя правила «правило3¶4» содержит перевод строки или знак конца файла" + save +
              "имя прочтётся иначе. Уберите этот знак из имени."}},
        {"premise-text",
         [] {
             AddRule("1", {{"а", "б и в"}, {"д", "е\x1A"}, {"ж", "з "}}, {{"в", "г", 50}});
         },
         {"значение посылки «а=б и в» содержит « и», на котором посылка оборвётся" + save +
              "посылка прочтётся иначе. Исправьте значение.",
          "значение посылки «д=е¶» содержит перевод строки или знак конца файла" + save +
              "посылка прочтётся иначе. Исправьте значение.",
          "значение посылки «ж=з » кончается пробелом, который пропадёт" + save +
              "посылка прочтётся иначе. Исправьте значение."}},
        {"conclusion-text",
         [] {
             AddRule("1", {{"а", "б"}}, {{"в", "г.д", 50}, {"е", "ж,з", 50}, {"и", "к.", 50}});
         },
         {"значение заключения «в=г.д» содержит «.», а заключение не последнее" + save +
              "заключение прочтётся иначе. Уберите этот знак из значения.",
          "значение заключения «е=ж,з» содержит «,»" + save +
              "заключение прочтётся иначе. Уберите этот знак из значения."}},
        {"object-name-text",
         [] {
             AddRule("1", {{"толщина", "б"}, {" а", "б"}}, {{"в=г", "д", 50}});
         },
         {"имя объекта «в=г» содержит «=», который отделит имя от значения" + save +
              "правила прочтутся иначе. Переименуйте объект.",
          "имя объекта «толщина» начинается с «то», и строка посылки будет принята за «то»" + save +
              "правила прочтутся иначе. Переименуйте объект.",
          "имя объекта « а» начинается с пробела, который пропадёт" + save +
              "правила прочтутся иначе. Переименуйте объект."}},
        {"question-text",
         [] {
             AddRule("1", {{"а", "б"}}, {{"в", "г", 50}});
             SetQuestion(Name(W("а")), W("Что\r\nэто?"));
         },
         {"вопрос об объекте «а» содержит перевод строки или знак конца файла: сохранённый файл "
          "вопросов прочтётся иначе. Исправьте вопрос."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        kbtest::ResetKnowledgeBase();
        c.make();
        RegisterPremiseValues();
        std::vector<std::string> texts;
        for (const Finding& f : analysis::CheckBase(nullptr))
            if (f.text.find(W("сохран")) != std::string::npos) {
                EXPECT_EQ(f.severity, Severity::Warning);
                texts.push_back(f.text);
            }
        std::vector<std::string> want;
        for (const std::string& t : c.texts)
            want.push_back(W(t));
        EXPECT_EQ(texts, want);
    }
}

// Needs: in the order the search reaches the objects, each once; those with rules marked;
// settled objects and what lies behind them left out; nothing changes.
TEST_F(Analysis, NeedsFollowTheSearchOrder) {
    AddRule("1", {{"а", "1"}, {"б", "1"}}, {{"цель", "да", 100}});
    AddRule("2", {{"в", "1"}}, {{"а", "1", 100}});
    AddRule("3", {{"б", "1"}, {"г", "1"}}, {{"цель", "нет", 100}});
    AddRule("4", {}, {{"е", "1", 100}});
    AddRule("5", {{"е", "1"}, {"ж", "1"}}, {{"б", "1", 100}});
    AddRule("6", {{"з", "1"}}, {{"ж", "1", 100}});
    AddFact(Name(W("ж")), Name("1"), 100);
    SetQuestion(Name(W("в")), W("Какое в?"));
    RegisterPremiseValues();
    const std::int32_t objects = ObjCount();
    const auto needs = analysis::Needs(W("цель"));
    std::vector<std::string> order;
    for (const auto& n : needs)
        order.push_back(n.object + (n.onlyIfRulesFail ? "*" : ""));
    EXPECT_EQ(order, (std::vector<std::string>{W("цель*"), W("а*"), W("в"), W("б*"), W("г")}));
    EXPECT_EQ(needs[2].prompt, W("Какое в?"));
    EXPECT_EQ(needs[2].offered, std::vector<std::string>{"1"});
    EXPECT_EQ(needs[4].prompt, W("Введите значение для г"));
    EXPECT_EQ(ObjCount(), objects);
    EXPECT_EQ(FindObj(W("цель")), -1);
    EXPECT_FALSE(Objs(FindObj(W("а"))).Known);

    kbtest::ResetKnowledgeBase();
    constexpr int kLength = 200000;
    for (int i = 1; i <= kLength; ++i)
        AddRule(std::to_string(i), {{"o" + std::to_string(i - 1), "v"}},
                {{"o" + std::to_string(i), "v", 100}});
    const auto chain = analysis::Needs("o" + std::to_string(kLength));
    ASSERT_EQ(chain.size(), static_cast<std::size_t>(kLength) + 1);
    EXPECT_EQ(chain.back().object, "o0");
    EXPECT_FALSE(chain.back().onlyIfRulesFail);
}

// The derivation of a consultation along a chain of rules as long as a large base's: built and
// destroyed without a deep call stack, one node per value and per rule; its console text stays
// at the indentation of level 17 below it, the level written out instead, so that it grows with
// the chain, not with its square.
TEST_F(Analysis, DerivationOfALongChain) {
    for (const int length : {100000, 20}) {
        kbtest::ResetKnowledgeBase();
        for (int i = 1; i <= length; ++i)
            AddRule(std::to_string(i), {{"o" + std::to_string(i), "v"}},
                    {{"o" + std::to_string(i - 1), "v", 100}});
        AddFact(Name("o" + std::to_string(length)), Name("v"), 100);
        analysis::DerivationRecord record;
        AddSearchListener(record);
        Consult("o0");
        RemoveSearchListener(record);
        ASSERT_TRUE(record.Consulted());

        const std::vector<analysis::HowNode> roots = analysis::BuildHow(record);
        ASSERT_EQ(roots.size(), 1u);
        const analysis::HowNode* node = &roots[0];
        int depth = 0;
        while (!node->children.empty()) {
            ASSERT_EQ(node->children.size(), 1u);
            node = &node->children[0];
            ++depth;
        }
        EXPECT_EQ(depth, 2 * length);
        EXPECT_EQ(node->text, "o" + std::to_string(length) + W("=v (100%) — факт"));

        const std::vector<std::string> lines = analysis::DerivationLines(record);
        ASSERT_EQ(lines.size(), 2u * length + 1);
        const std::string deepest(32, ' ');
        EXPECT_EQ(lines[0], "o0=v (100%)");
        EXPECT_EQ(lines[1],
                  "  " + kb::Cp1251ToUtf8(W("правило1: условия 100%, заключение 100% -> 100%")));
        EXPECT_EQ(lines[15], std::string(30, ' ') + kb::Cp1251ToUtf8(W("правило8: условия 100%, "
                                                                       "заключение 100% -> 100%")));
        EXPECT_EQ(lines[16], deepest + "o8=v (100%)");
        EXPECT_EQ(lines[17], deepest + kb::Cp1251ToUtf8(W("[уровень 18] правило9: условия 100%, "
                                                          "заключение 100% -> 100%")));
        EXPECT_EQ(lines.back(),
                  deepest +
                      kb::Cp1251ToUtf8(W("[уровень ") + std::to_string(2 * length + 1) + "] o" +
                                       std::to_string(length) + W("=v (100%) — факт")));
    }
}

// A value that reinforces itself through another object is described once; the second
// mention refers back, so the tree ends.
TEST_F(Analysis, DerivationThroughACycleEnds) {
    AddRule("1", {}, {{"x", "1", 50}});
    AddRule("2", {{"x", "1"}}, {{"y", "1", 100}});
    AddRule("3", {{"y", "1"}}, {{"x", "1", 40}});
    analysis::DerivationRecord record;
    AddSearchListener(record);
    Consult("x");
    RemoveSearchListener(record);
    const std::vector<std::string> expected = {
        "x=1 (60%)",
        "  правило1: условия 100%, заключение 50% -> 50%",
        "  правило3: условия 50%, заключение 40% -> 20%; 50% и 20% -> 60%",
        "    y=1 (50%)",
        "      правило2: условия 50%, заключение 100% -> 50%",
        "        x=1 (50%) — см. выше",
    };
    EXPECT_EQ(analysis::DerivationLines(record), expected);
}

// The window's trees of a consultation as the console lists them: two blanks a level, the roots of
// why not one level in, below their head line.
std::vector<std::string> ListingFromTrees(const analysis::DerivationRecord& record,
                                          const std::string& goal) {
    std::vector<std::string> lines;
    const auto flatten = [&](const auto& self, const analysis::HowNode& node, int level) -> void {
        lines.push_back(std::string(2 * static_cast<std::size_t>(level), ' ') +
                        kb::Cp1251ToUtf8(node.text));
        for (const analysis::HowNode& child : node.children)
            self(self, child, level + 1);
    };
    for (const analysis::HowNode& root : analysis::BuildHow(record))
        flatten(flatten, root, 0);
    const std::vector<analysis::HowNode> whyNot = analysis::BuildWhyNot(record, kb::Name(goal));
    if (!whyNot.empty())
        lines.push_back(kb::Cp1251ToUtf8(W("не сработали правила об объекте «") + goal + W("»:")));
    for (const analysis::HowNode& root : whyNot)
        flatten(flatten, root, 1);
    return lines;
}

// The console's listing and the window's tree are composed apart, each in its own encoding: they
// say the same, line for line, down to a value longer than a block of the listing.
TEST_F(Analysis, DerivationListingSaysWhatTheTreeSays) {
    std::string longValue;
    for (int i = 0; i < 40000; ++i)
        longValue += "ж№";
    AddRule("1", {{"y", "a"}}, {{"x", longValue, 70}});
    AddRule("2", {}, {{"y", "a", 90}});
    AddRule("3", {{"z", "b"}}, {{"x", "c", 10}});
    analysis::DerivationRecord record;
    AddSearchListener(record);
    Consult("x");
    RemoveSearchListener(record);

    const std::vector<std::string> lines = analysis::DerivationLines(record);
    EXPECT_EQ(lines, ListingFromTrees(record, "x"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], Cp1251ToUtf8("x=" + W(longValue) + " (63%)"));
    EXPECT_EQ(lines[1], Cp1251ToUtf8(W("  правило1: условия 90%, заключение 70% -> 63%")));
    EXPECT_EQ(lines[4], Cp1251ToUtf8(W("не сработали правила об объекте «x»:")));
    EXPECT_EQ(lines[5], Cp1251ToUtf8(W("  правило3: не выполнено условие 1: z=b")));
    EXPECT_EQ(lines[6], Cp1251ToUtf8(W("    z: значений нет")));
}

// A listing of many batches, composed on other threads, says what the trees say in their order:
// several values each reinforced by thousands of rules, premises that are facts and premises
// concluded by a rule (told once, then referred back to), and rules given up.
TEST_F(Analysis, DerivationListingOfAWideBaseSaysWhatTheTreeSays) {
    constexpr int kRules = 6000;
    for (int f = 0; f < 50; ++f)
        AddFact(Name("f" + std::to_string(f)), Name("v"), 50 + f);
    AddFact(Name("nothing"), Name("u"), 100);
    AddRule("m", {{"f1", "v"}}, {{"m", "v", 90}});
    for (int i = 1; i <= kRules; ++i) {
        const std::string premise = i % 7 == 0 ? "m" : "f" + std::to_string(i % 50);
        const std::string other = i % 11 == 0 ? "nothing" : "f" + std::to_string((i * 7) % 50);
        AddRule(std::to_string(i), {{premise, "v"}, {other, "v"}},
                {{"g", "w" + std::to_string(i % 4), 1}}); // the goal's certainty stays below 100
    }
    analysis::DerivationRecord record;
    AddSearchListener(record);
    Consult("g");
    RemoveSearchListener(record);

    const std::vector<std::string> lines = analysis::DerivationLines(record);
    EXPECT_GT(lines.size(), 16384u); // more than two batches of the listing
    EXPECT_EQ(lines, ListingFromTrees(record, "g"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kb::Cp1251ToUtf8(W("    m=v (45%)"))), 1);
}

// Several values of one object, reinforced in turn, and a value of another object with the same
// text: each contribution is told under its own value.
TEST_F(Analysis, DerivationKeepsEachValueOfAnObjectApart) {
    AddRule("1", {}, {{"x", "c", 10}});
    AddRule("2", {}, {{"x", "a", 20}});
    AddRule("3", {}, {{"x", "b", 10}});
    AddRule("4", {{"y", "a"}}, {{"x", "a", 10}});
    AddRule("5", {}, {{"y", "a", 100}});
    AddRule("6", {}, {{"x", "c", 10}});
    analysis::DerivationRecord record;
    AddSearchListener(record);
    Consult("x");
    RemoveSearchListener(record);
    const std::vector<std::string> expected = {
        "x=c (19%)",
        "  правило1: условия 100%, заключение 10% -> 10%",
        "  правило6: условия 100%, заключение 10% -> 10%; 10% и 10% -> 19%",
        "x=a (28%)",
        "  правило2: условия 100%, заключение 20% -> 20%",
        "  правило4: условия 100%, заключение 10% -> 10%; 20% и 10% -> 28%",
        "    y=a (100%)",
        "      правило5: условия 100%, заключение 100% -> 100%",
        "x=b (10%)",
        "  правило3: условия 100%, заключение 10% -> 10%",
    };
    EXPECT_EQ(analysis::DerivationLines(record), expected);
}

// Numbers as a pipe composes them: each on its own line.
std::size_t ComposeNumbers(const int* first, const int* last, std::string& text) {
    std::string lines;
    for (; first != last; ++first)
        lines += std::to_string(*first) + "\n";
    if (text.size() < lines.size()) text.resize(lines.size());
    std::copy(lines.begin(), lines.end(), text.begin());
    return lines.size();
}

std::string NumberLines(int count) {
    std::string lines;
    for (int k = 0; k < count; ++k)
        lines += std::to_string(k) + "\n";
    return lines;
}

// Whatever the batches and the threads, the text comes out whole and in the order of the records:
// none, fewer than a batch (no thread), exactly a batch, many batches with a part one at the end,
// one record a batch; one composer, several.
TEST(LinePipe, WritesTheTextInTheOrderOfTheRecords) {
    struct Case {
        int records;
        std::size_t batch;
        unsigned composers;
    };
    for (const Case c : {Case{0, 4, 3}, Case{3, 4, 3}, Case{4, 4, 3}, Case{1001, 7, 3},
                         Case{500, 1, 2}, Case{20000, 64, 1}, Case{20000, 333, 3}}) {
        std::string written;
        std::size_t pieces = 0;
        analysis::LinePipe<int> pipe(
            ComposeNumbers,
            [&](std::string_view text) {
                written += text;
                ++pieces;
            },
            c.batch, c.composers);
        for (int k = 0; k < c.records; ++k)
            pipe.Add(k);
        pipe.Finish();
        EXPECT_EQ(written, NumberLines(c.records)) << c.records << " records, batch " << c.batch;
        EXPECT_EQ(pieces, (c.records + c.batch - 1) / c.batch);
    }
}

// An exception from compose or write reaches the one who finishes; what was written before it is
// whole batches in order, and the batch that failed is not among them. A pipe given up without
// Finish stops its threads.
TEST(LinePipe, PassesOnWhatFailedAndStopsWhenGivenUp) {
    constexpr std::size_t kBatch = 10;
    for (const bool inWrite : {false, true}) {
        std::string written;
        int composed = 0;
        analysis::LinePipe<int> pipe(
            [&](const int* first, const int* last, std::string& text) {
                if (!inWrite && *first == 50) throw std::runtime_error("compose");
                ++composed;
                return ComposeNumbers(first, last, text);
            },
            [&](std::string_view text) {
                if (inWrite && text.starts_with("50\n")) throw std::runtime_error("write");
                written += text;
            },
            kBatch, 3);
        for (int k = 0; k < 1000; ++k)
            pipe.Add(k);
        try {
            pipe.Finish();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), inWrite ? "write" : "compose");
        }
        EXPECT_TRUE(NumberLines(50).starts_with(written));
        EXPECT_TRUE(written.empty() || written.ends_with("9\n")); // whole batches of ten
    }
    {
        // Destroyed unfinished, with batches still to compose and write: it joins its threads
        // (the sanitizers' build sees one left running or reading what is gone).
        std::string written;
        analysis::LinePipe<int> pipe(
            ComposeNumbers, [&](std::string_view text) { written += text; }, 5, 3);
        for (int k = 0; k < 10000; ++k)
            pipe.Add(k);
    }
}

// The index by name grows for keys past the size it was given, and keeps what it held.
TEST(DenseIndex, GrowsForKeysPastItsSize) {
    analysis::DenseIndex index;
    index.Reset(4);
    EXPECT_EQ(index.Find(3), analysis::DenseIndex::kNone);
    index.At(2) = 7;
    index.At(1000) = 8; // past the size
    EXPECT_EQ(index.Find(2), 7);
    EXPECT_EQ(index.Find(1000), 8);
    EXPECT_EQ(index.Find(999), analysis::DenseIndex::kNone);
    EXPECT_EQ(index.Find(5000), analysis::DenseIndex::kNone);
    index.Reset(4);
    EXPECT_EQ(index.Find(2), analysis::DenseIndex::kNone);
}

// The flat map agrees with a plain map through random emplaces, erases and clears, over key sets
// small enough that many keys share a home slot and runs of them wrap round the table's end, and
// over keys that differ only in their upper half (an object's number) or their lower (a value's).
TEST(PairMap, AgreesWithAPlainMap) {
    std::mt19937_64 random(20261218);
    for (const std::uint64_t spread : {std::uint64_t{40}, std::uint64_t{3000}}) {
        for (const int shift : {0, 32}) {
            analysis::PairMap<int> flat;
            std::map<std::uint64_t, int> plain;
            for (int step = 0; step < 20000; ++step) {
                const std::uint64_t key = (random() % spread) << shift;
                const auto op = random() % 100;
                if (op < 55) {
                    flat.TryEmplace(key, step);
                    plain.try_emplace(key, step);
                } else if (op < 99) {
                    flat.Erase(key);
                    plain.erase(key);
                } else {
                    flat.Clear();
                    plain.clear();
                }
                const std::uint64_t probe = (random() % spread) << shift;
                const int* found = flat.Find(probe);
                const auto it = plain.find(probe);
                ASSERT_EQ(found != nullptr, it != plain.end()) << "step " << step;
                if (found) {
                    ASSERT_EQ(*found, it->second) << "step " << step;
                }
            }
            for (std::uint64_t k = 0; k < spread; ++k)
                ASSERT_EQ(flat.Contains(k << shift), plain.count(k << shift) > 0) << k;
        }
    }
}

// Plain numbers come out ascending, however many and however large: a short list, and long ones
// whose numbers need one, two or three passes of the radix sort.
TEST(SortNumbers, SortsAnyListAscending) {
    std::mt19937 random(20261218);
    for (const auto& [count, top] : std::vector<std::pair<std::size_t, std::uint32_t>>{
             {0, 9}, {1, 9}, {100, 1000}, {2047, 5}, {2048, 2000}, {5000, 1u << 20}, {9000, ~0u}}) {
        kb::BigVector<std::uint32_t> numbers(count), scratch;
        for (std::uint32_t& n : numbers)
            n = static_cast<std::uint32_t>(random() % (std::uint64_t{top} + 1));
        std::vector<std::uint32_t> expected(numbers.begin(), numbers.end());
        std::sort(expected.begin(), expected.end());
        analysis::SortNumbers(numbers, scratch);
        EXPECT_EQ(std::vector<std::uint32_t>(numbers.begin(), numbers.end()), expected)
            << count << " numbers up to " << top;
    }
}

// Records come out by key, those of equal keys in their first order, whichever bits of the keys
// differ: none, the low ones, the high ones, both halves (an object's number and a value's), all.
TEST(SortByKey, SortsByKeyKeepingTheOrderOfEqualKeys) {
    std::mt19937_64 random(20261218);
    struct Case {
        std::size_t count;
        std::uint64_t mask; // the bits a key may have
    };
    for (const Case& c : std::vector<Case>{{0, 0},
                                           {1, ~0ull},
                                           {500, 0xFFull},
                                           {5000, 0},
                                           {5000, 0x7ull},
                                           {5000, 0xFFFFFull << 40},
                                           {9000, 0x1FFFFFull << 32 | 0x1FFFFFull},
                                           {9000, ~0ull}}) {
        kb::BigVector<analysis::Keyed> records(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            records[i] = {(random() & c.mask) | 0x100000000ull, static_cast<std::uint32_t>(i), 7};
        std::vector<analysis::Keyed> expected(records.begin(), records.end());
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.key < b.key; });
        analysis::SortByKey(records);
        ASSERT_EQ(records.size(), expected.size());
        for (std::size_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(records[i].key, expected[i].key) << c.count << " keys, mask " << c.mask;
            ASSERT_EQ(records[i].item, expected[i].item) << c.count << " keys, mask " << c.mask;
        }
    }
}

// Reordering in place gives what copying in that order gives: for fixed points only, for one
// cycle through every item, and for random permutations (cycles of mixed lengths).
TEST(PutInOrder, PlacesEachItemWhereTheOrderSays) {
    std::mt19937 random(20261218);
    enum class Kind { Fixed, OneCycle, Random };
    for (const Kind kind : {Kind::Fixed, Kind::OneCycle, Kind::Random})
        for (const std::size_t count : {0, 1, 2, 7, 1000}) {
            kb::BigVector<std::string> items;
            for (std::size_t i = 0; i < count; ++i)
                items.push_back("item " + std::to_string(i));
            std::vector<std::uint32_t> permutation(count);
            std::iota(permutation.begin(), permutation.end(), 0u);
            if (kind == Kind::OneCycle && count > 0)
                std::rotate(permutation.begin(), permutation.begin() + 1, permutation.end());
            if (kind == Kind::Random) std::shuffle(permutation.begin(), permutation.end(), random);
            kb::BigVector<analysis::Keyed> order;
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < count; ++i) {
                order.push_back({i, permutation[i], 0});
                expected.push_back(items[permutation[i]]);
            }
            analysis::PutInOrder(items, order);
            EXPECT_EQ(std::vector<std::string>(items.begin(), items.end()), expected)
                << count << " items, kind " << static_cast<int>(kind);
        }
}
