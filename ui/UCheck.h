// The check window CheckWin ("Проверка базы знаний"): a modeless window listing the checker's
// findings about the knowledge base as it now stands (analysis/check.h), one line each: the
// severity's icon, where (the file and line, else the rule or the object), and the text. The
// chosen finding is shown in full below the list with its file and line.
//
// It re-runs the checker when its button is pressed and, while it is open, whenever the main
// window says the base changed (BaseChanged). It does not touch the main window: choosing a
// finding about a rule or an object, and opening a rule (Enter, double click), are told through
// its signals; "На схеме" shows the finding's rule or object in the picture window (ui/UGraph.h).
// It computes no finding itself.
#pragma once

#include <QDialog>

#include <vector>

#include "analysis/findings.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace ui {
class TableModel;
}

class TCheckWin : public QDialog {
    Q_OBJECT
  public:
    explicit TCheckWin(QWidget* owner);

    // Checks the base, shows the window (or brings it to the front) and returns at once. The
    // places of what was read are the workspace's.
    void Show();
    // The base has changed: checked again when the window is open.
    void BaseChanged();

  signals:
    void RuleChosen(int rule); // a finding about rule `rule` (1-based) was chosen
    void RuleOpened(int rule); // ... and opened with Enter or a double click
    void ObjectChosen(const QString& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CheckBtnClick();
    void FindingChosen();
    void FindingOpened();
    void GraphBtnClick();
    void ShowFindings();

    QLabel* Label1; // how many of each severity, or "Замечаний нет"
    QTreeView* List;
    QPlainTextEdit* Memo1; // the chosen finding in full
    QPushButton* CheckBtn;
    QPushButton* GraphBtn; // the chosen finding's rule or object in the picture window
    QPushButton* CloseBtn;

    ui::TableModel* model_;
    std::vector<analysis::Finding> findings_;
    bool quiet_ = false; // the cursor is put back after a new check: nothing is told
};

extern TCheckWin* CheckWin;
