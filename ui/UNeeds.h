// The needs window NeedsDlg ("Что потребуется для цели"): what a consultation of a goal may ask
// the user, before it is run (analysis/needs.h): each object with its question, its offered
// values and, for an object that rules conclude, that it is asked only if they all fail. The
// chosen line is shown in full below the list. Modal and resizable, shown where and as large as
// it was last; it only shows the list it is given.
#pragma once

#include "analysis/needs.h"
#include "ui/platform.h"

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace ui {
class TableModel;
}

class TNeedsDlg : public ui::Dialog {
    Q_OBJECT
  public:
    TNeedsDlg();

    // Shows the needs of goal (Windows-1251) modally until the dialog closes.
    void Show(const std::string& goal, std::vector<analysis::Need> needs);

  private:
    void NeedChosen();

    QLabel* Label1; // the goal, or that nothing will be asked
    QTreeView* List;
    QPlainTextEdit* Memo1; // the chosen object in full
    QPushButton* OKBtn;

    ui::TableModel* model_;
    std::vector<analysis::Need> needs_;
};

extern TNeedsDlg* NeedsDlg;
