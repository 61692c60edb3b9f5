// The derivation window HowDlg ("Как получены значения"): how the last consultation reached the
// values of its goal, as a tree one opens branch by branch (the arrow keys open and close
// them): each value with the rules that gave it and their certainties, the arithmetic where
// rules reinforced a value, the premises of each rule with their values and how those were
// obtained in turn; then the rules about the goal that were tried and did not fire, each with
// the premise that failed. It only shows the trees it is given (analysis/derivation.h).
//
// Each line keeps the text the trees give it; beside it an icon and a word tell its kind (a
// value, a rule that fired, a fact, an answer, a rule that did not fire), and its hint says in
// plain words what the line means, with the arithmetic of its certainties (the smallest of the
// premises' certainties, times the conclusion's, over 100; two certainties of one value
// combined as a + b - a*b/100). A search box finds the next line holding a text, opening the
// branches down to it; the tree can be copied or saved as text, two blanks per level.
//
// Modeless, so that the rules can be read beside it; resizable, shown where and as large as it
// was last. The trees are let go when it is closed.
//
// Its picture commands show the chosen line's rule or object, or the whole tree, in the picture
// window (ui/UGraph.h).
#pragma once

#include "analysis/derivation.h"
#include "ui/platform.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class HowModel;

class THowDlg : public ui::Dialog {
    Q_OBJECT
  public:
    THowDlg();

    // Shows, for goal (Windows-1251), the trees of its values and the trees of the rules about it
    // that did not fire, and returns at once; an open window shows the new trees.
    void Show(const std::string& goal, std::vector<analysis::HowNode> values,
              std::vector<analysis::HowNode> notFired);

    // The trees as text: a line a node, in preorder, two blanks per level (UTF-8).
    QString TreeText() const;
    // Finds the next line after the current one (from the top at the end) holding text, in any
    // case, and makes it current, opening its branches; false when no line holds it.
    bool FindNext(const QString& text);

  protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CopyBtnClick();
    void SaveBtnClick();

    QLabel* Label1; // the goal
    QLineEdit* Search;
    QTreeView* Tree;
    QPushButton* CopyBtn;
    QPushButton* SaveBtn;
    QPushButton* OKBtn;
    QPushButton* GraphBtn;   // the chosen line's rule or object in the picture window
    QPushButton* PictureBtn; // the whole tree as a picture there

    HowModel* model_;
};

// The kind of a line of the trees, told by its text: what the window's icon and word show.
enum class HowKind { Value, Rule, Fact, Answer, NotFired };
HowKind KindOfHowLine(const QString& text);
// The line's meaning in plain words, with the arithmetic of its certainties.
QString ExplainHowLine(const QString& text);

extern THowDlg* HowDlg;
