/*
 * Takes an object, a value and a certainty from the user, checks them against the knowledge base
 * and has the workspace store the fact. Open fills the fields and shows the dialog without
 * blocking. OK then runs its checks in a fixed order; the first that fails puts its text in the
 * red label and leaves the dialog open. When they pass, the dialog hides, Work adds the fact, and
 * FactAdded is emitted last, so a listener that reads the base finds the fact there.
 */
#include "ui/Unit3.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kb/kb.h"
#include "kb/text.h"
#include "ui/work.h"

using namespace kb::literals;
using namespace ui;

TAddDlg* AddDlg = nullptr;

namespace {

// The warnings of a refused OK, in the order of the checks.
const std::string& kEmptyField = "Warning: Не все поля заполнены!"_w;
const std::string& kTooBig = "Warning: Указан слишком большой\r\nкоэффициент доверия!"_w;
const std::string& kNoRoom = "Warning: Данный объект больше не может\r\nиметь значений!"_w;
const std::string& kTooSmall = "Warning: Указан слишком маленький\r\nкоэффициент доверия!"_w;

// The size that holds every warning, so that the dialog keeps its size whatever it shows.
QSize WarningSize(const QFontMetrics& metrics) {
    // The width is that of the widest single line, as the longer warnings are split at their CR
    // LF; the height allows two lines. A widest line of 150 and a line spacing of 16 give 154 by
    // 36.
    int width = 0;
    for (const std::string* w : {&kEmptyField, &kTooBig, &kNoRoom, &kTooSmall})
        for (const QString& line : ToQ(*w).split(QStringLiteral("\r\n")))
            width = std::max(width, metrics.horizontalAdvance(line));
    return {width + 4, 2 * metrics.lineSpacing() + 4};
}

} // namespace

TAddDlg::TAddDlg(QWidget* parent) : Dialog(parent) {
    setObjectName("AddDlg");
    setWindowTitle(ToQ("Добавить объект"_w));

    auto* frame = new QGroupBox(this);
    auto* nameLabel = new QLabel(ToQ("Имя объекта"_w), frame);
    AddEdit1 = NewLineEdit(frame);
    AddEdit1->setObjectName("AddEdit1");
    auto* valueLabel = new QLabel(ToQ("Значение"_w), frame);
    AddEdit2 = NewLineEdit(frame);
    AddEdit2->setObjectName("AddEdit2");
    auto* cfLabel = new QLabel(ToQ("Коэффициент доверия"_w), frame);
    AddEdit3 = NewLineEdit(frame, ToQ("100"_w));
    AddEdit3->setObjectName("AddEdit3");
    nameLabel->setBuddy(AddEdit1);
    valueLabel->setBuddy(AddEdit2);
    cfLabel->setBuddy(AddEdit3);
    Label4 = new QLabel(frame);
    Label4->setObjectName("Label4");
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label4->setPalette(red);
    // Set before FixSize at the end of the constructor, so the size fixed there has room for a
    // warning while the label is still empty.
    Label4->setMinimumSize(WarningSize(Label4->fontMetrics()));
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* fields = new QVBoxLayout(frame);
    for (QWidget* w : {static_cast<QWidget*>(nameLabel), static_cast<QWidget*>(AddEdit1),
                       static_cast<QWidget*>(valueLabel), static_cast<QWidget*>(AddEdit2),
                       static_cast<QWidget*>(cfLabel), static_cast<QWidget*>(AddEdit3),
                       static_cast<QWidget*>(Label4)})
        fields->addWidget(w);

    OKBtn = new QPushButton(ToQ("OK"_w), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(ToQ("Отмена"_w), this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, AddEdit1);
    setTabOrder(AddEdit1, AddEdit2);
    setTabOrder(AddEdit2, AddEdit3);
    // The first control in keyboard order; later openings return to the last focused one.
    OKBtn->setFocus();

    OnEvent(OKBtn, &QPushButton::clicked, this, &TAddDlg::OKBtnClick);
    OnEvent(CancelBtn, &QPushButton::clicked, this, &TAddDlg::CancelBtnClick);
    // Escape takes the path of the Cancel button, so it clears the name and value too.
    SetEscapeHandler([this] { CancelBtnClick(); });
    FixSize();
}

void TAddDlg::Open(const QString& name, std::int32_t freeCf) {
    SetLineText(AddEdit1, name);
    AddEdit2->clear();
    AddEdit3->setText(ToQ(kb::IntToStr(freeCf)));
    show();
    raise();
    activateWindow();
}

void TAddDlg::Warn(const std::string& text) {
    Label4->setText(ToQ(text));
}

void TAddDlg::OKBtnClick() {
    const std::string name = FromQ(AddEdit1->text()), value = FromQ(AddEdit2->text()),
                      cfText = FromQ(AddEdit3->text());
    if (name.empty() || value.empty() || cfText.empty()) {
        Warn(kEmptyField);
        return;
    }
    // Both read the knowledge base as it is now: it may have changed since the dialog opened.
    const std::int32_t free = kb::FreeCertainty(name);
    // An exception from here leaves the dialog open with its text, as nothing has been hidden or
    // stored yet.
    const std::int32_t cf = kb::StrToInt(cfText);
    // With 30 free, 31 is refused here, 30 passes all the checks and 0 falls through to the
    // too-small warning.
    if (free < cf) {
        Warn(kTooBig);
        return;
    }
    if (free == 0) {
        Warn(kNoRoom);
        return;
    }
    if (cf < 1) {
        Warn(kTooSmall);
        return;
    }
    hide();
    // cf now lies between 1 and free, so narrowing it to a byte keeps its value as long as free
    // itself fits in one.
    Work->AddFact(kb::Name(name), kb::Name(value), static_cast<std::uint8_t>(cf));
    emit FactAdded(ToQ(name), ToQ(value));
}

// The certainty can stay, as Open writes it anew at each opening.
void TAddDlg::CancelBtnClick() {
    AddEdit1->clear();
    AddEdit2->clear();
    hide();
}
