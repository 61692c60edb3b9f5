// The ask-value dialog SelDlg ("Выберите значение") and AskValue, through which the inference
// engine asks the user for the value of an object. The dialog shows the object's question above
// an editable box offering the object's admissible values; only OK with an empty box is
// refused. It changes nothing in the knowledge base: the engine stores the answer itself.
#pragma once

#include "inference/question.h"
#include "ui/platform.h"

#include <string>

class QLabel;
class QPushButton;

class TSelDlg : public ui::Dialog {
    Q_OBJECT
  public:
    TSelDlg();

    // Shows question above a box offering values, modally, the box empty and nothing
    // selected; returns the box's text as it stands when the dialog closes.
    QString Ask(const QString& question, const QStringList& values);

  private:
    void OKBtnClick();

    QLabel* Label1;          // the question, word-wrapped at the box's width
    ui::ComboBox* ComboBox1; // the answer
    QPushButton* OKBtn;
};

extern TSelDlg* SelDlg;

// The engine's AskValue hook: asks the question with SelDlg and returns the box's text as it
// stands when the dialog closes (by OK or by the close box).
std::string AskValue(const kb::Question& question);
