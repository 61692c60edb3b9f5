// The add-fact dialog: the one modeless dialog, kept above its parent (the main window) while
// open. The facts tab opens it with the object of the moment (Open); OK checks the certainty
// against the knowledge base as it stands at the click (the main window stays usable meanwhile),
// has the workspace add the fact and tells whoever listens through FactAdded. A refused input
// leaves its warning in the red label, where it stays, across openings, until another warning
// replaces it. A certainty that is no integer raises the integer-conversion error to the
// top-level handler.
#pragma once

#include "ui/platform.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TAddDlg : public ui::Dialog {
    Q_OBJECT
  public:
    explicit TAddDlg(QWidget* parent = nullptr);

    // Shows the dialog without blocking, for object name with freeCf as the proposed certainty
    // and an empty value; an open dialog comes to the front. The warning stays as it was.
    void Open(const QString& name, std::int32_t freeCf);

  signals:
    // A fact was added to object name (its text as stored, shown again).
    void FactAdded(const QString& name, const QString& value);

  private:
    void OKBtnClick();
    void CancelBtnClick();
    void Warn(const std::string& text);

    QLineEdit* AddEdit1; // the object's name
    QLineEdit* AddEdit2; // the value
    QLineEdit* AddEdit3; // the certainty, a decimal integer
    QLabel* Label4;      // the warning of the last refused OK, in red
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

extern TAddDlg* AddDlg;
