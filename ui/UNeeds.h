// The needs window NeedsDlg ("Что потребуется для цели"): what a consultation of a goal may ask
// the user, before it is run (analysis/needs.h): each object with its question, its offered
// values and, for an object that rules conclude, that it is asked only if they all fail. The
// chosen line is shown in full below the list. A check box lists instead what a consultation
// begun anew would ask (without the answers and derived values of the consultations before).
// Modal and resizable, shown where and as large as it was last; it only shows the lists it is
// given.
#pragma once

#include "analysis/needs.h"
#include "ui/platform.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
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

    // The needs of the goal now (false) or for a consultation begun anew (true).
    using NeedsOf = std::function<std::vector<analysis::Need>(bool afresh)>;
    // Shows the needs of goal (Windows-1251) modally until the dialog closes, as they are now.
    void Show(const std::string& goal, NeedsOf needs);

  private:
    void Fill();
    void NeedChosen();

    QLabel* Label1;    // the goal, or that nothing will be asked
    QCheckBox* Afresh; // the needs of a consultation begun anew
    QTreeView* List;
    QPlainTextEdit* Memo1; // the chosen object in full
    QPushButton* OKBtn;

    ui::TableModel* model_;
    std::string goal_;
    NeedsOf needsOf_;
    std::vector<analysis::Need> needs_;
};

extern TNeedsDlg* NeedsDlg;
