// The about box AboutBox ("О программе"): the program's title and the authors' credits, which
// tell the version (KB_VERSION, the project's). It has no handlers of its own and changes no
// data.
#pragma once

#include "ui/platform.h"

class QLabel;
class QTextEdit;
class QPushButton;

class TAboutBox : public ui::Dialog {
    Q_OBJECT
  public:
    TAboutBox();

  private:
    QLabel* ProductName;
    QTextEdit* Comments; // the credits
    QPushButton* OKButton;
};

extern TAboutBox* AboutBox;
