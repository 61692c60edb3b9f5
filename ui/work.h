// The desktop program's one workspace (workspace/workspace.h): the session of work the windows
// share, with the file names, the places of what was read and the record of the last
// consultation. Created by CreateWindows before the first window and destroyed by DestroyWindows
// after the last; the windows read their controls, call it, and refresh.
#pragma once

#include "workspace/workspace.h"

namespace ui {

extern workspace::Workspace* Work;

} // namespace ui
