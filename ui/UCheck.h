// The check window CheckWin ("Проверка базы знаний"): a modeless window listing the checker's
// findings about the knowledge base as it now stands (analysis/check.h), one line each: the
// severity's icon, where (the file and line, else the rule or the object), and the text. The
// chosen finding is shown in full below the list with its file and line. Warnings come first,
// each severity in the checker's order; a filter box keeps the findings whose place or text
// holds what is typed (in any case), two boxes the severities shown, and a choice groups them
// by kind (the text without the names and numbers it quotes) or by file, as branches of a tree.
// It opens beside the main window when the screen has room for it there, and later where and as
// large as it was last (ui/platform.h, settings).
//
// It re-runs the checker when its button is pressed and, while it is open, whenever the main
// window says the base changed (BaseChanged). It does not touch the main window: choosing a
// finding about a rule or an object, and opening a rule (Enter, double click), are told through
// its signals; "На схеме" shows the finding's rule or object in the picture window (ui/UGraph.h).
// It computes no finding itself.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "analysis/findings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

class FindingsModel;

class TCheckWin : public QDialog {
    Q_OBJECT
  public:
    explicit TCheckWin(QWidget* owner);

    // Checks the base, shows the window (or brings it to the front) and returns at once. The
    // places of what was read are the workspace's.
    void Show();
    // Show, with the cursor on the first finding at that file (as read) and line, if any.
    void ShowFinding(const std::string& file, int line);
    // The base has changed: checked again when the window is open.
    void BaseChanged();

  signals:
    void RuleChosen(int rule); // a finding about rule `rule` (1-based) was chosen
    void RuleOpened(int rule); // ... and opened with Enter or a double click
    void ObjectChosen(const QString& name, bool question); // question: on the questions tab

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void CheckBtnClick();
    void FindingChosen();
    void FindingOpened();
    void GraphBtnClick();
    void ShowFindings();
    // The findings the filter and the severities let through, warnings first, grouped as chosen.
    void ShowChosen();
    int CurrentFinding() const; // index into findings_, -1 for none or a group's line

    QLabel* Label1; // how many of each severity, or "Замечаний нет"
    QLineEdit* Filter;
    QCheckBox* Warnings;
    QCheckBox* Notes;
    QComboBox* Grouping; // none, by kind, by file
    QTreeView* List;
    QPlainTextEdit* Memo1; // the chosen finding in full
    QPushButton* CheckBtn;
    QPushButton* GraphBtn; // the chosen finding's rule or object in the picture window
    QPushButton* CloseBtn;

    FindingsModel* model_;
    std::vector<analysis::Finding> findings_;
    std::vector<QString> texts_; // each finding's place and text, for the filter
    bool quiet_ = false;         // the cursor is put back after a new check: nothing is told
};

extern TCheckWin* CheckWin;
