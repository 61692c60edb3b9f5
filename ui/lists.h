// The rule table's names and the object table's names as lists that the windows' boxes show
// (the rules tab and the rule editor's name box; the object boxes of the facts and questions
// tabs). Nothing is copied: a box reads the names of the rows it shows from the table. Whoever
// changes a table calls the list's Refresh before the boxes are used again. Created and
// destroyed with the windows.
#pragma once

#include "ui/platform.h"

namespace ui {

extern TextList* RuleList;   // row k: the name of rule k + 1
extern TextList* ObjectList; // row k: the name of object k + 1

void CreateLists();
void DestroyLists();

} // namespace ui
