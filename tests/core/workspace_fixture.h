// Shared by the tests of the workspace and its journal: a listener that keeps every
// notification in order, and a fixture that writes readable UTF-8 lines as the Windows-1251
// files the workspace loads.
#pragma once

#include "tests/core/helpers.h"
#include "workspace/workspace.h"

#include <string>
#include <vector>

namespace kbtest {

struct Heard : workspace::Listener {
    std::vector<workspace::Changes> told;
    void Changed(workspace::Changes what) override { told.push_back(what); }
};

class WorkspaceFiles : public KbTest {
  protected:
    void WriteFile(const std::string& name, const std::string& utf8Lines) {
        Spit(Path(name), W(utf8Lines));
    }
};

} // namespace kbtest
