// Start-up and end of the desktop program: the workspace (ui/work.h), the lists of names the
// windows show, the seven windows,
// created in the fixed order (the main window first, whose creation computes HelpDir; then the
// dialogs, hidden), the add-fact dialog's news of an added fact passed to the main window, the
// AskValue hook installed as the workspace's asker, and the windows destroyed at exit, the
// workspace after them.
#pragma once

namespace ui {

void CreateWindows();
void DestroyWindows();

} // namespace ui
