// The add-fact dialog: the one modeless dialog. The facts tab fills it with the object of the
// moment and shows it; OK checks the certainty against the knowledge base as it stands at the
// click (the main window stays usable meanwhile), adds the fact and refreshes the main window's
// object lists. A refused input leaves its warning in the red label, where it stays, across
// openings, until another warning replaces it. A certainty that is no integer raises the
// integer-conversion error to the top-level handler.
#pragma once

#include "ui/platform.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TAddDlg : public ui::Dialog {
    Q_OBJECT
  public:
    explicit TAddDlg(QWidget* parent = nullptr);

    QLineEdit* AddEdit1; // the object's name
    QLineEdit* AddEdit2; // the value
    QLineEdit* AddEdit3; // the certainty, a decimal integer
    QLabel* Label4;      // the warning of the last refused OK, in red
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Shows the dialog without blocking; an open dialog comes to the front.
    void ShowModeless();

    void OKBtnClick();
    void CancelBtnClick();

  private:
    void Warn(const std::string& text);
};

extern TAddDlg* AddDlg;
