// How the last consultation reached the goal's values, as a picture (analysis/picture.h): the
// how-walk of the record (analysis/derivation_walk.h) drawn rather than listed. Each value met is
// one node "obj=value (n%)" (a fact, an answer, or reached by rules); each rule that gave a value
// is one node, with arrows from the values its premises used and to the value it gave, labelled
// with the certainty given and, where the value held one already, how the two combined. The
// rules about the goal that were tried and did not fire (the why-not list) are dashed rule nodes
// marked not-fired, each with an arrow from the object of its first failed premise labelled with
// the value it wanted, and a dashed arrow to the goal. The walk describes each value once, so a
// cycle or a value used in many places is drawn once. Nothing when no consultation was recorded.
#pragma once

#include "analysis/derivation.h"
#include "analysis/picture.h"

namespace analysis {

Picture HowPicture(const DerivationRecord& record);

} // namespace analysis
