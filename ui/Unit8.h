// The result dialog Itog ("Консультация"): the goal of the last consultation and its values,
// one line "{value} ({cf}%)" each. Filled by GoalBtnClick; nothing reads back what the user
// types into its fields.
#pragma once

#include "ui/platform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TItog : public ui::Dialog {
    Q_OBJECT
  public:
    TItog();

    QLineEdit* Edit1;      // the goal
    QPlainTextEdit* Memo1; // its values
    QPushButton* OKBtn;

    void OKBtnClick();
};

extern TItog* Itog;
