// The result dialog Itog ("Консультация"): the goal of the last consultation and its values,
// one line "{value} ({cf}%)" each. GoalBtnClick hands them to Show; nothing reads back what
// the user types into its fields.
#pragma once

#include "ui/platform.h"

#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TItog : public ui::Dialog {
    Q_OBJECT
  public:
    TItog();

    // Shows goal and its result lines (Windows-1251) modally until the dialog closes.
    void Show(const std::string& goal, const std::vector<std::string>& lines);

  private:
    void OKBtnClick();

    QLineEdit* Edit1;      // the goal
    QPlainTextEdit* Memo1; // its values
    QPushButton* OKBtn;
};

extern TItog* Itog;
