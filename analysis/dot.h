// A picture (analysis/picture.h) in Graphviz's DOT language, UTF-8: the one writer of both
// pictures. Each node is named n0, n1, ... in the picture's order and carries that name as its
// id, so that SVG made from the text names its nodes the same; its class names its kind
// (object, rule, more) and then its findings (cycle, never-holds, no-question, goal,
// fact-on-concluded, not-fired), so that SVG carries them as well. The look (shapes, colours,
// dashes) is given here, from the same kinds and findings; the layout is Graphviz's.
// It needs no Graphviz itself.
#pragma once

#include "analysis/picture.h"

#include <string>

namespace analysis {

std::string WriteDot(const Picture& picture);

// The class of a node: its kind, then its findings, separated by blanks.
std::string NodeClass(const PictureNode& node);

} // namespace analysis
