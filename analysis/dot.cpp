/*
 * Turns a picture into one DOT digraph, nodes first and then edges. Both name a node by its
 * position in picture.nodes, so an edge's ends must be indices into that list. Two constant
 * tables, one indexed by kind and one tested bit by bit for marks, supply the class words as well
 * as the drawing attributes.
 */
#include "analysis/dot.h"

#include "kb/text.h"

#include <string_view>

namespace analysis {

namespace {

struct MarkRow {
    PictureMark mark;
    std::string_view name;  // in the class
    std::string_view style; // DOT attributes it adds
};

// In the order they are named in a class; a later row's colour wins.
constexpr MarkRow kMarks[] = {
    {kGoal, "goal", "peripheries=2"},
    {kNoQuestion, "no-question", "color=\"#b35900\", fontcolor=\"#b35900\""},
    {kFactOnConcluded, "fact-on-concluded", "style=\"filled,bold\", fillcolor=\"#fff3b0\""},
    {kNeverHolds, "never-holds", "color=\"#b35900\", fontcolor=\"#b35900\", penwidth=2"},
    {kOnCycle, "cycle", "color=\"#c00000\", fontcolor=\"#c00000\", penwidth=2"},
    {kNotFired, "not-fired", "style=\"rounded,dashed\", color=\"#707070\", fontcolor=\"#505050\""},
};

struct KindRow {
    std::string_view name;  // in the class
    std::string_view style; // DOT attributes
};

// By PictureNode::Kind.
constexpr KindRow kKinds[] = {
    {"object", "shape=ellipse"},
    {"rule", "shape=box, style=rounded"},
    {"more", "shape=note, fontcolor=\"#505050\""},
};

// The enum's number is the index into kKinds, so the rows must keep the enum's order and a new
// kind needs its row.
const KindRow& KindOf(PictureNode::Kind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// A quoted DOT string of a Windows-1251 text: quotes and backslashes escaped, line ends as \n.
std::string Quoted(const std::string& cp1251) {
    std::string out = "\"";
    // Going byte by byte works after the conversion: the bytes of a multi-byte UTF-8 character are
    // 0x80 or above, so none equals a quote, backslash or line end.
    for (const char c : kb::Cp1251ToUtf8(cp1251)) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string NodeName(std::size_t k) {
    std::string name = "n";
    name += std::to_string(k);
    return name;
}

} // namespace

std::string NodeClass(const PictureNode& node) {
    std::string cls(KindOf(node.kind).name);
    // Marks are bits, so several rows can match: an object with kGoal and kOnCycle gives "object
    // goal cycle".
    for (const MarkRow& row : kMarks)
        if (node.marks & row.mark) {
            cls += ' ';
            cls += row.name;
        }
    return cls;
}

std::string WriteDot(const Picture& picture) {
    std::string out = "digraph kb {\n"
                      "  graph [rankdir=TB, nodesep=0.3, ranksep=0.45, fontname=\"DejaVu Sans\"];\n"
                      "  node [fontname=\"DejaVu Sans\", fontsize=11, margin=\"0.12,0.05\"];\n"
                      "  edge [fontname=\"DejaVu Sans\", fontsize=9, color=\"#404040\"];\n";
    for (std::size_t k = 0; k < picture.nodes.size(); ++k) {
        const PictureNode& node = picture.nodes[k];
        const std::string name = NodeName(k);
        out += "  " + name + " [id=" + name + ", class=\"" + NodeClass(node) +
               "\", label=" + Quoted(node.label) + ", " + std::string(KindOf(node.kind).style);
        // Order matters, as Graphviz keeps the last value of a repeated attribute: this style
        // replaces a rule's rounded one, and a mark's style or fillcolor below replaces this one.
        if (node.centre) out += ", style=filled, fillcolor=\"#d8e8ff\"";
        for (const MarkRow& row : kMarks)
            if (node.marks & row.mark) out += ", " + std::string(row.style);
        out += "];\n";
    }
    for (const PictureEdge& e : picture.edges) {
        out += "  " + NodeName(e.from) + " -> " + NodeName(e.to);
        std::string attrs;
        if (!e.label.empty()) attrs = "label=" + Quoted(e.label);
        // The comma is needed only after a label: a dashed edge without one gives [style=dashed],
        // and an edge with neither gets no brackets.
        if (e.dashed) attrs += std::string(attrs.empty() ? "" : ", ") + "style=dashed";
        if (!attrs.empty()) out += " [" + attrs + "]";
        out += ";\n";
    }
    return out + "}\n";
}

} // namespace analysis
