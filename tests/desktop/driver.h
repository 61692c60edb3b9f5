// Helpers for the window tests: answering modal dialogs and message boxes from a polling timer
// (the click that opens a modal dialog does not return until the dialog closes), typing
// Cyrillic text key by key, and finding controls by name.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QWidget;

namespace ui {
class ComboBox;
}

namespace test {

// One expected modal window: its caption (empty: any), and what the test does with it.
struct Step {
    QString caption;
    std::function<void(QWidget*)> act;
};

// Waits for each step's modal window in turn (the active modal widget with that caption) and
// runs its action. When a step's window does not come within the time limit, the active modal
// window is closed so that the test fails instead of hanging; Done() then stays false.
class ModalScript : public QObject {
  public:
    explicit ModalScript(std::vector<Step> steps, int timeLimitMs = 10000);
    bool Done() const { return next_ == steps_.size() && !failed_; }
    QString Failure() const { return failure_; }

  private:
    void Poll();
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool failed_ = false;
    bool busy_ = false; // an action is scheduled
    QString failure_;
    int waitedMs_ = 0;
    int timeLimitMs_;
    QTimer timer_;
};

// What a message box showed.
struct BoxSeen {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat format = Qt::AutoText;
    bool plainButtons = false; // no button carries an icon
    int textIndent = -1;       // from the box's left margin to the text
};
// A step that records the message box with caption into seen and presses answer.
Step Box(const QString& caption, BoxSeen* seen = nullptr,
         QMessageBox::StandardButton answer = QMessageBox::Ok);

// Types path into the file name field of a file dialog, as a user would, and confirms it.
void AnswerFileDialog(QWidget* fileDialog, const QString& path);
// The file name a file dialog offers in its name field.
QString OfferedFileName(QWidget* fileDialog);

// Types text into w one character at a time (QTest::keyClicks narrows to Latin-1).
void TypeText(QWidget* w, const QString& text);

// The entries of a combo box, in order.
QStringList Entries(const ui::ComboBox* box);

// The child of root named name, failing the test when missing.
template <class T> T* Find(QObject* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

} // namespace test
