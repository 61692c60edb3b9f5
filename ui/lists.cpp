/*
 * Wires two list models to the knowledge base's tables through callbacks, so names and counts are
 * fetched on demand.
 */
#include "ui/lists.h"

#include "kb/kb.h"

namespace ui {

TextList* RuleList = nullptr;
TextList* ObjectList = nullptr;

void CreateLists() {
    RuleList = new TextList([] { return static_cast<int>(kb::RuleCount()); },
                            [](int row) { return ToQ(kb::Rules(row + 1).Name); });
    ObjectList = new TextList([] { return static_cast<int>(kb::ObjCount()); },
                              [](int row) { return ToQ(kb::Objs(row + 1).Name); });
}

void DestroyLists() {
    // The pointers are nulled below, so a second call deletes null, which does nothing.
    delete RuleList;
    delete ObjectList;
    RuleList = nullptr;
    ObjectList = nullptr;
}

} // namespace ui
