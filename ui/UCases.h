// The cases window CasesWin ("Примеры"): a modeless window that runs a cases file (.tst) against
// the knowledge base as it now stands (workspace/caserun.h) and lists one row per case: a mark
// for passed or not, the case's name, what it expects and what it got. Choosing a case shows
// below the list what failed, the first difference and how its values were reached (the how
// tree of that case's consultation); the coverage (the rules that fired in no case, the objects
// asked about in none) is listed under it. The summary stands above the list.
//
// It runs the file again when its button is pressed and, while it is open, whenever the main
// window says the base changed (BaseChanged), as the check window does, once the command that
// changed it is over. A run leaves the tables as they were (Workspace::Aside) and tells nothing.
// It computes no result itself.
#pragma once

#include <QDialog>

#include <string>

#include "ui/platform.h"
#include "workspace/caserun.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace ui {
class TableModel;
}

class TCasesWin : public QDialog {
    Q_OBJECT
  public:
    // recorder: the main window's, which is not to follow the cases' consultations.
    TCasesWin(QWidget* owner, workspace::CaseRecorder& recorder);

    // Shows the window (or brings it to the front), running the file opened, if any; asks for a
    // file when none is open yet.
    void Show();
    // Opens the cases file at path and runs it (an error is shown, and nothing is listed).
    void Open(const std::string& path);
    // The base has changed: run again when the window is open.
    void BaseChanged();

    const workspace::CasesRun& LastRun() const { return run_; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void OpenBtnClick();
    void RunBtnClick();
    void CaseChosen();
    void ShowRun();

    QLabel* Label1; // the file and the summary
    QTreeView* List;
    QPlainTextEdit* Memo1;    // the chosen case in full
    QPlainTextEdit* Coverage; // the coverage notes
    QPushButton* OpenBtn;
    QPushButton* RunBtn;
    QPushButton* CloseBtn;

    ui::TableModel* model_;
    ui::FileDialog dialog_;
    std::string path_; // the cases file open; empty: none
    workspace::CaseRecorder& recorder_;
    workspace::CasesRun run_;
    bool pending_ = false; // a run after a change is due
};

extern TCasesWin* CasesWin;
