// Start-up and end of the desktop program: the lists of names the windows show, the seven windows,
// created in the fixed order (the main window first, whose creation computes HelpDir; then the
// dialogs, hidden), the add-fact dialog's news of an added fact passed to the main window, the
// AskValue hook installed, and the windows destroyed at exit.
#pragma once

namespace ui {

void CreateWindows();
void DestroyWindows();

} // namespace ui
