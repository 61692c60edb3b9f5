// The ask-value dialog SelDlg ("Выберите значение") and AskValue, through which the inference
// engine asks the user for the value of an object. The dialog shows the object's question above
// an editable box offering the object's admissible values; only OK with an empty box is
// refused. Below OK, three buttons serve a consultation driven step by step (AskStep): "Почему?"
// shows why the question is asked inside the dialog, which stays open; "Назад" goes back to the
// question before (disabled at the first question); "Не знаю" answers "I don't know", whatever
// the box holds. It changes nothing in the knowledge base: the engine stores the answer itself.
#pragma once

#include "inference/engine.h"
#include "inference/question.h"
#include "ui/platform.h"

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TSelDlg : public ui::Dialog {
    Q_OBJECT
  public:
    TSelDlg();

    // Shows question above a box offering values, modally, the box empty and nothing
    // selected; returns the box's text as it stands when the dialog closes.
    QString Ask(const QString& question, const QStringList& values);

    // What the user did at a question of a consultation driven step by step.
    struct Reply {
        enum class Kind { Answer, Back, DontKnow };
        Kind kind;
        std::string text; // the answer (the box's text as the dialog closed by OK or the close box)
    };
    // Asks question modally: the box holds the earlier answer when there is one (else it is
    // empty: earlier is empty), "Назад" is enabled when canGoBack, "Почему?" shows whyLines
    // (Windows-1251).
    Reply AskStep(const kb::Question& question, const std::string& earlier, bool canGoBack,
                  const std::vector<std::string>& whyLines);

  private:
    void OKBtnClick();
    void WhyBtnClick();
    void Close(Reply::Kind kind);
    void Show(const QString& question, const QStringList& values, const QString& ready);

    QLabel* Label1;          // the question, word-wrapped at the box's width
    ui::ComboBox* ComboBox1; // the answer
    QPushButton* OKBtn;
    QPushButton* WhyBtn;
    QPushButton* BackBtn;
    QPushButton* DontKnowBtn;
    QPlainTextEdit* WhyText; // hidden until "Почему?"
    QString why_;
    Reply::Kind reply_ = Reply::Kind::Answer;
};

extern TSelDlg* SelDlg;

namespace workspace {
class Workspace;
}

// A consultation of goal on the workspace, each question asked with SelDlg step by step (why,
// back, "I don't know"); its result once done.
kb::ConsultResult ConsultInDialog(workspace::Workspace& work, const std::string& goal);

// The engine's AskValue hook: asks the question with SelDlg and returns the box's text as it
// stands when the dialog closes (by OK or by the close box).
std::string AskValue(const kb::Question& question);
