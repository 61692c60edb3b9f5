// A picture of a knowledge base or of a consultation, before it is written out: object and rule
// nodes and the arrows between them, each node with the checker's findings on it. Plain data,
// made by the network around an object (analysis/network.h) and by the derivation of the last
// consultation (analysis/howpicture.h), written as Graphviz's DOT by analysis/dot.h. Texts are
// Windows-1251.
//
// Arrows run as the rules read: from the object a premise tests to its rule, from a rule to the
// object it concludes; nothing joins two objects or two rules.
#pragma once

#include "kb/name.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace analysis {

// The findings a node carries, as bits.
enum PictureMark : std::uint8_t {
    kOnCycle = 1,          // the object or rule lies on a cycle among rules
    kNeverHolds = 2,       // a premise of the rule can never hold
    kNoQuestion = 4,       // rules conclude the object, but it has no question
    kGoal = 8,             // rules conclude the object and none tests it: likely a goal
    kFactOnConcluded = 16, // a fact is stated for an object rules conclude
    kNotFired = 32,        // the rule was tried and did not fire
};

struct PictureNode {
    enum class Kind : std::uint8_t {
        Object, // an object, or a value of it
        Rule,
        More, // the rules left out where the picture would grow too large
    };
    Kind kind = Kind::Object;
    std::string label;      // lines ended by '\n' inside, none at the end
    std::uint8_t marks = 0; // PictureMark bits
    bool centre = false;    // the object the picture is drawn around
    kb::Name object;        // an object's name
    std::int32_t rule = 0;  // a rule's place in the rule table
};

inline PictureNode NodeOf(PictureNode::Kind kind, std::string label) {
    PictureNode node;
    node.kind = kind;
    node.label = std::move(label);
    return node;
}

struct PictureEdge {
    std::size_t from, to; // nodes
    std::string label;
    bool dashed = false; // an arrow to a rule that did not fire
};

struct Picture {
    std::vector<PictureNode> nodes;
    std::vector<PictureEdge> edges;
    std::string warning; // to be said before the picture is shown; empty: none
};

} // namespace analysis
