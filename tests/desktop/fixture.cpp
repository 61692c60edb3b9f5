/*
 * Puts the windows and the knowledge base into a known state and plays the user's part in modal
 * dialogs. Loading and consulting queue their answers in a ModalScript, click a button, then
 * return the script's failure or an empty string. ConsultWith and the step from Answer need
 * StartWindows first.
 */
#include "fixture.h"

#include "inference/engine.h"
#include "ui/Startup.h"
#include "ui/platform.h"

#include "ui/Unit1.h"
#include "ui/Unit7.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace test {

void StartWindows() {
    kbtest::ResetKnowledgeBase();
    ui::Settings().clear(); // no window size or folder from an earlier test
    ui::Settings().sync();
    ui::CreateWindows();
}

void StopWindows() {
    ui::DestroyWindows();
    kbtest::ResetKnowledgeBase();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

Step Answer(const QString& text) {
    // Captures text by value, since the step runs after Answer has returned.
    return {"Выберите значение", [text](QWidget*) {
                auto* box = Find<ui::ComboBox>(SelDlg, "ComboBox1");
                box->setFocus();
                TypeText(box->lineEdit(), text);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            }};
}

QString LoadThrough(QAbstractButton* button, const QString& path, const char* utf8) {
    WriteAll(path, QByteArray::fromStdString(W(utf8)));
    // Must exist before the click, which returns only once the modal dialog is closed.
    ModalScript script({{"", [path](QWidget* w) { AnswerFileDialog(w, path); }}});
    button->click();
    return script.Done() ? QString() : script.Failure();
}

QString ConsultWith(const QString& goal, const QStringList& answers) {
    Form1->Edit1->setText(goal);
    std::vector<Step> steps;
    for (const QString& a : answers)
        steps.push_back(Answer(a));
    // Queued last: two answers make three steps, the results window being the third.
    steps.push_back({"Консультация", [](QWidget* w) { Find<QPushButton>(w, "OKBtn")->click(); }});
    ModalScript consult(std::move(steps));
    Form1->GoalBtn->click();
    return consult.Done() ? QString() : consult.Failure();
}

} // namespace test
