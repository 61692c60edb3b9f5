// The explanation dialog ConsDlg ("Объяснения"): shows ExplanationLog, the lines of the last
// consultation that had a goal, and saves them as a ".log" file (Windows-1251, CR LF after every
// line). The engine fills the log; this dialog only shows and saves it.
#pragma once

#include "ui/platform.h"

class QPlainTextEdit;
class QPushButton;

class TConsDlg : public ui::Dialog {
    Q_OBJECT
  public:
    TConsDlg();

    // Shows the log as it now stands, modally.
    void ShowModal();

  private:
    void OKBtnClick();
    void SaveBtnClick();

    QPlainTextEdit* Memo1; // ExplanationLog
    QPushButton* OKBtn;
    QPushButton* SaveBtn;
    ui::FileDialog SaveDialog1;
};

extern TConsDlg* ConsDlg;
