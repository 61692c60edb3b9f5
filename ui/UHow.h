// The derivation window HowDlg ("Как получены значения"): how the last consultation reached the
// values of its goal, as a tree one opens branch by branch (the arrow keys open and close
// them): each value with the rules that gave it and their certainties, the arithmetic where
// rules reinforced a value, the premises of each rule with their values and how those were
// obtained in turn; then the rules about the goal that were tried and did not fire, each with
// the premise that failed. Modal; it only shows the trees it is given (analysis/derivation.h).
// Its picture commands close it and show the chosen line, or the whole tree, in the picture
// window (ui/UGraph.h).
#pragma once

#include "analysis/derivation.h"
#include "ui/platform.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;

class HowModel;

class THowDlg : public ui::Dialog {
    Q_OBJECT
  public:
    THowDlg();

    // Shows, for goal (Windows-1251), the trees of its values and the trees of the rules about it
    // that did not fire, modally until the dialog closes.
    void Show(const std::string& goal, std::vector<analysis::HowNode> values,
              std::vector<analysis::HowNode> notFired);

  private:
    QLabel* Label1; // the goal
    QTreeView* Tree;
    QPushButton* OKBtn;
    QPushButton* GraphBtn;   // the chosen line's rule or object in the picture window
    QPushButton* PictureBtn; // the whole tree as a picture there

    HowModel* model_;
    std::function<void()> then_; // what a picture command does once the dialog has closed
};

extern THowDlg* HowDlg;
