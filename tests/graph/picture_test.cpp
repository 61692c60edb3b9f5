// The pictures: the rule network around an object and the how picture of a consultation, as
// DOT compared byte for byte with the golden files beside this test, every golden file laid out
// by Graphviz with its classes carried into the SVG; the network's steps, its limit of nodes, its
// marks from the checker, and the DOT writer's quoting.
#include "tests/core/helpers.h"

#include "analysis/dot.h"
#include "layout/graphviz.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <regex>
#include <set>

namespace {

using kbtest::W;
using Kind = analysis::PictureNode::Kind;

const std::filesystem::path kGraph = KB_GRAPH_DIR;
const std::filesystem::path kExamples = KB_EXAMPLES_DIR;

class PictureTest : public kbtest::KbTest {
  protected:
    workspace::Workspace work_{workspace::Workspace::Options{.record = true}};

    void Load(const std::filesystem::path& dir, const std::string& base) {
        for (const char* ext : {".rul", ".fct", ".qst"})
            if (std::filesystem::exists(dir / (base + ext)))
                work_.LoadByName((dir / (base + ext)).string(), base + ext);
    }
    // The golden file's bytes against the DOT; the DOT is left beside the build for a look.
    void ExpectGolden(const std::string& dot, const std::string& golden) {
        kbtest::Spit(Path(golden), dot);
        EXPECT_EQ(dot, kbtest::Slurp(kGraph / golden)) << "written to " << Path(golden);
    }
    const analysis::PictureNode* Node(const analysis::Picture& p, const std::string& utf8) {
        for (const auto& n : p.nodes)
            if (n.label == W(utf8)) return &n;
        return nullptr;
    }
};

TEST_F(PictureTest, GoldenPictures) {
    Load(kExamples, "walk");
    ExpectGolden(analysis::WriteDot(work_.Network(W("одежда"), {})), "walk-network.dot");
    ExpectGolden(analysis::WriteDot(work_.Network(W("температура"), {.up = 1, .down = 2})),
                 "walk-temperature.dot");
    work_.SetAsker([](const kb::Question&) { return W("от 0 до 15"); });
    work_.Consult(W("одежда"));
    ExpectGolden(analysis::WriteDot(work_.HowPicture()), "walk-how.dot");
}

TEST_F(PictureTest, GoldenCycle) {
    Load(kGraph, "cycle");
    ExpectGolden(analysis::WriteDot(work_.Network(W("а"), {})), "cycle.dot");
}

TEST_F(PictureTest, GoldenNeverHolds) {
    Load(kGraph, "never");
    ExpectGolden(analysis::WriteDot(work_.Network(W("прогулка"), {})), "never.dot");
}

// Every golden file is one Graphviz reads and lays out; each node's class reaches the SVG, and
// the PNG is one.
TEST_F(PictureTest, GraphvizLaysOutEveryGoldenFile) {
    const std::regex nodeClass(R"re(\[id=(n\d+), class="([^"]*)")re");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGraph)) {
        if (entry.path().extension() != ".dot") continue;
        ++files;
        const std::string dot = kbtest::Slurp(entry.path());
        const std::string svg = layout::Render(dot, layout::Format::Svg);
        for (std::sregex_iterator m(dot.begin(), dot.end(), nodeClass), end; m != end; ++m) {
            const std::string cls = std::regex_replace((*m)[2].str(), std::regex("-"), "&#45;");
            EXPECT_NE(svg.find("<g id=\"" + (*m)[1].str() + "\" class=\"node " + cls + "\""),
                      std::string::npos)
                << entry.path() << " " << (*m)[1];
        }
        EXPECT_EQ(layout::Render(dot, layout::Format::Png).substr(0, 4), "\x89PNG") << entry.path();
    }
    EXPECT_GE(files, 5);
    EXPECT_THROW(layout::Render("digraph { a -> ", layout::Format::Svg), kb::KbError);
}

// Steps towards the premises and the conclusions; an object the base does not know is drawn
// alone, with a warning.
TEST_F(PictureTest, StepsAndUnknownObject) {
    Load(kExamples, "walk");
    struct Case {
        const char* centre;
        analysis::NetworkSteps steps;
        std::size_t nodes;
    } cases[] = {
        {"температура", {0, 0}, 1},  {"температура", {1, 0}, 5}, // правило2..4, термометр
        {"температура", {0, 1}, 7},                              // правило5..9, одежда
        {"температура", {1, 1}, 11},                             // both
        {"зонт", {2, 1}, 6}, // правило1, прогноз; правило6, 8, одежда
    };
    for (const Case& c : cases) {
        const analysis::Picture p = work_.Network(W(c.centre), c.steps);
        EXPECT_EQ(p.nodes.size(), c.nodes) << c.centre << " " << c.steps.up << c.steps.down;
        EXPECT_TRUE(p.warning.empty());
        EXPECT_TRUE(p.nodes[0].centre);
    }
    const analysis::Picture lone = work_.Network(W("одёжа"), {});
    ASSERT_EQ(lone.nodes.size(), 1u);
    EXPECT_TRUE(lone.edges.empty());
    EXPECT_NE(lone.warning.find(W("«одёжа»")), std::string::npos);
    // A fact's object no rule uses is known: drawn alone, without a warning.
    work_.AddFact(kb::Name(W("сезон")), kb::Name(W("лето")), 100);
    EXPECT_TRUE(work_.Network(W("сезон"), {}).warning.empty());
}

// Every object and rule of a circle is marked, not one way round; a rule leaving the circle is
// not.
TEST_F(PictureTest, CycleMarksTheWholeCircle) {
    Load(kGraph, "cycle");
    const analysis::Picture p = work_.Network(W("в"), {.up = 3, .down = 1});
    std::set<std::string> marked;
    for (const auto& n : p.nodes)
        if (n.marks & analysis::kOnCycle) marked.insert(kb::Cp1251ToUtf8(n.label));
    EXPECT_EQ(marked, (std::set<std::string>{"а", "б", "правило1", "правило2"}));
}

// An object's rules past the limit of one step, and a level that would pass the limit of nodes,
// become one node per object cut, joined to it, telling how many of its rules are left out; the
// picture keeps within the limit.
TEST_F(PictureTest, LargeLevelsAreCut) {
    auto rule = [](const std::string& name, const std::vector<std::string>& prems,
                   const std::string& con) {
        kb::Rule r;
        r.Name = name;
        for (const std::string& p : prems)
            r.Prems.push_back({kb::Name(p), kb::Name("v")});
        r.Cons.push_back({kb::Name(con), kb::Name(name), 100});
        return r;
    };
    // "g": 30 rules of three premises each; each premise object: 5 rules of one premise.
    int n = 0;
    for (int i = 0; i < 30; ++i) {
        std::vector<std::string> prems;
        for (int j = 0; j < 3; ++j) {
            const std::string x = "x" + std::to_string(i) + "_" + std::to_string(j);
            prems.push_back(x);
            for (int k = 0; k < 5; ++k)
                work_.AddRule(rule(std::to_string(++n), {"y" + std::to_string(n)}, x));
        }
        work_.AddRule(rule(std::to_string(++n), prems, "g"));
    }
    // "wide": 500 rules without premises.
    for (int i = 0; i < 500; ++i)
        work_.AddRule(rule(std::to_string(++n), {}, "wide"));

    for (const char* centre : {"g", "wide"}) {
        const analysis::Picture p = work_.Network(centre, {});
        EXPECT_LE(p.nodes.size(), analysis::kMaxNodes) << centre;
        std::size_t more = 0;
        for (std::size_t m = 0; m < p.nodes.size(); ++m) {
            if (p.nodes[m].kind != Kind::More) continue;
            ++more;
            // Its object's rules: those drawn with an arrow to it, and those it counts.
            std::size_t object = p.nodes.size(), drawn = 0;
            for (const auto& e : p.edges)
                if (e.from == m) object = e.to;
            ASSERT_LT(object, p.nodes.size());
            for (const auto& e : p.edges)
                drawn += e.to == object && p.nodes[e.from].kind == Kind::Rule;
            std::size_t all = 0;
            for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
                all += kb::Rules(r).Cons[0].ObjName == p.nodes[object].object;
            const std::string count = W("и ещё ") + std::to_string(all - drawn) + " ";
            EXPECT_EQ(p.nodes[m].label.substr(0, count.size()), count)
                << centre << " " << p.nodes[object].label;
        }
        EXPECT_GE(more, 1u) << centre;
    }
    // Every premise object of "g"'s rules is stepped from: its 5 rules drawn, or those left out
    // counted by its node.
    const analysis::Picture g = work_.Network("g", {});
    for (std::size_t o = 0; o < g.nodes.size(); ++o) {
        if (!g.nodes[o].label.starts_with("x")) continue;
        std::size_t drawn = 0, counted = 0;
        for (const auto& e : g.edges) {
            if (e.to != o) continue;
            drawn += g.nodes[e.from].kind == Kind::Rule;
            if (g.nodes[e.from].kind == Kind::More)
                counted = std::stoul(g.nodes[e.from].label.substr(W("и ещё ").size()));
        }
        EXPECT_EQ(drawn + counted, 5u) << g.nodes[o].label;
    }
    // The limit of one step: 40 of the 500 rules, the centre and the node for the rest.
    EXPECT_EQ(work_.Network("wide", {}).nodes.size(), 1 + analysis::kMaxRulesPerStep + 1);
    // The limit of nodes: the second level of "g" fills the picture.
    EXPECT_GE(work_.Network("g", {}).nodes.size(), analysis::kMaxNodes - 5);
}

TEST(MoreRulesText, NounAgreesWithTheCount) {
    struct Case {
        int rules;
        const char* text;
    } cases[] = {{1, "и ещё 1 правило"},   {2, "и ещё 2 правила"},     {4, "и ещё 4 правила"},
                 {5, "и ещё 5 правил"},    {11, "и ещё 11 правил"},    {12, "и ещё 12 правил"},
                 {21, "и ещё 21 правило"}, {104, "и ещё 104 правила"}, {111, "и ещё 111 правил"}};
    for (const Case& c : cases) {
        kbtest::ResetKnowledgeBase();
        for (std::size_t r = 1; r <= analysis::kMaxRulesPerStep + std::size_t(c.rules); ++r)
            kb::AppendRule({std::to_string(r), {}, {{kb::Name("g"), kb::Name("v"), 100}}});
        const analysis::CheckIndex index(analysis::CheckIndex::Scope::Network);
        const analysis::Picture p = analysis::Network(index, nullptr, "g", {});
        EXPECT_EQ(kb::Cp1251ToUtf8(p.nodes.back().label), c.text);
    }
}

TEST(DotWriter, QuotesLabelsAndNamesClasses) {
    analysis::Picture p;
    p.nodes.push_back(analysis::NodeOf(Kind::Object, W("a \"b\" \\ c\nd")));
    p.nodes.back().marks = analysis::kGoal | analysis::kOnCycle;
    p.nodes.push_back(analysis::NodeOf(Kind::More, "m"));
    p.edges.push_back({0, 1, "e", true});
    const std::string dot = analysis::WriteDot(p);
    EXPECT_NE(dot.find(R"(n0 [id=n0, class="object goal cycle", label="a \"b\" \\ c\nd")"),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find(R"(n1 [id=n1, class="more", label="m")"), std::string::npos);
    EXPECT_NE(dot.find(R"(n0 -> n1 [label="e", style=dashed];)"), std::string::npos);
    EXPECT_NO_THROW(layout::Render(dot, layout::Format::Svg));
}

} // namespace
