/*
 * Plays a test's answers to modal windows while the code that opened them is still blocked. A 10
 * ms timer compares the active modal widget with the current step and, on a match, queues the
 * step's action to the event loop. Box() builds such an action for message boxes, while the file
 * dialog functions work on the dialog handed to them. A script has to exist before the click that
 * opens the window, since nothing after that click runs until the window closes.
 */
#include "driver.h"

#include "ui/platform.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace test {

ModalScript::ModalScript(std::vector<Step> steps, int timeLimitMs)
    : steps_(std::move(steps)), timeLimitMs_(timeLimitMs) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::Poll);
    timer_.start();
}

void ModalScript::Poll() {
    if (busy_) return;
    QWidget* modal = QApplication::activeModalWidget();
    // Counts ticks, not real time: at the default limit of 10000 the timeout comes on the 1001st
    // tick without a match.
    waitedMs_ += timer_.interval();
    if (next_ < steps_.size() && modal && modal->isVisible() &&
        (steps_[next_].caption.isEmpty() || modal->windowTitle() == steps_[next_].caption)) {
        // The action runs from the event loop, not inside this timer's slot: an action that
        // opens a nested modal window must not stop the polling.
        const Step step = steps_[next_++];
        waitedMs_ = 0;
        busy_ = true;
        QPointer<QWidget> target(modal);
        QMetaObject::invokeMethod(
            this,
            [this, step, target] {
                busy_ = false;
                if (next_ == steps_.size()) timer_.stop(); // later windows belong to others
                if (target) step.act(target);
            },
            Qt::QueuedConnection);
        return;
    }
    if (next_ < steps_.size() && waitedMs_ > timeLimitMs_) {
        // The first failure is kept. waitedMs_ stays over the limit, so later ticks close the
        // windows underneath one by one until none is modal and the timer stops.
        if (!failed_)
            failure_ = "no window " + steps_[next_].caption +
                       " (the active one: " + (modal ? modal->windowTitle() : QString("none")) +
                       ")";
        failed_ = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
        if (!modal) timer_.stop();
    }
}

Step Box(const QString& caption, BoxSeen* seen, QMessageBox::StandardButton answer) {
    return {caption, [seen, answer](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box) {
                    w->close();
                    return;
                }
                // Recorded before the click below, which closes the box.
                if (seen) {
                    seen->caption = box->windowTitle();
                    seen->text = box->text();
                    seen->icon = box->icon();
                    seen->buttons = box->standardButtons();
                    seen->defaultButton = box->standardButton(box->defaultButton());
                    seen->format = box->textFormat();
                    seen->plainButtons = true;
                    for (const QAbstractButton* b : box->buttons())
                        if (!b->icon().isNull()) seen->plainButtons = false;
                    // Qt's own name for the text label. A label at x = 60 with a left margin of 11
                    // gives 49.
                    if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
                        seen->textIndent =
                            label->geometry().left() - box->layout()->contentsMargins().left();
                }
                if (QAbstractButton* button = box->button(answer))
                    QTest::mouseClick(button, Qt::LeftButton);
                else
                    box->reject();
            }};
}

void AnswerFileDialog(QWidget* fileDialog, const QString& path) {
    auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
    name->setText(path);
    // accept() is protected in QFileDialog, so it is invoked by name.
    QMetaObject::invokeMethod(fileDialog, "accept");
}

QString OfferedFileName(QWidget* fileDialog) {
    return fileDialog->findChild<QLineEdit*>("fileNameEdit")->text();
}

void TypeText(QWidget* w, const QString& text) {
    // One key per character; a character beyond U+FFFF (two UTF-16 units) is one key too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "a" plus one such character has size 3: i = 0 sends one unit, i = 1 sends two and moves
        // on to 3.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

QStringList Entries(const ui::ComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->Count(); ++i)
        entries << box->itemText(i);
    return entries;
}

} // namespace test
