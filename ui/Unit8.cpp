/*
 * Presents a goal and its result lines in a modal dialog with one reused pair of fields. Show
 * overwrites both fields before it blocks, so nothing from an earlier call, including text typed
 * by the user, remains.
 */
#include "ui/Unit8.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TItog* Itog = nullptr;

TItog::TItog() {
    setObjectName("Itog");
    setWindowTitle(QStringLiteral("Консультация"));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    Edit1 = ui::NewLineEdit(panel);
    Edit1->setObjectName("Edit1");
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName("Memo1");
    Memo1->setFixedSize(260, 120);
    Memo1->setTabChangesFocus(true); // Tab moves on to OK, as in every field of the program
    auto* objLabel = new QLabel(QStringLiteral("Объект"), panel);
    auto* valLabel = new QLabel(QStringLiteral("Значения"), panel);
    objLabel->setBuddy(Edit1);
    valLabel->setBuddy(Memo1);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(4);
    grid->addWidget(objLabel, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(valLabel, 1, 0, 1, 2);
    grid->addWidget(Memo1, 2, 0, 1, 2);

    OKBtn = ui::NewOkButton(this, "OKBtn");
    auto* column = new QVBoxLayout(this);
    column->addWidget(panel);
    column->addWidget(OKBtn, 0, Qt::AlignHCenter);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, &TItog::OKBtnClick);
    // Runs after the last widget is laid out, since it freezes the dialog at the size the layout
    // asks for.
    FixSize();
}

void TItog::Show(const std::string& goal, const std::vector<std::string>& lines) {
    // SetLineText puts the cursor at the start, so a goal longer than the field shows its
    // beginning.
    ui::SetLineText(Edit1, ui::ToQ(goal));
    QStringList shown;
    for (const std::string& line : lines)
        shown << ui::ToQ(line);
    ui::SetMemoLines(Memo1, shown);
    ShowModal();
}

void TItog::OKBtnClick() {
    // Ends the exec inside ShowModal, and with it the wait in Show.
    accept();
}
