/*
 * Puts a question of the inference engine to the user and hands back the text of an editable box.
 * AskValue converts the engine's strings for Qt and calls Ask on SelDlg, which must exist by then;
 * Ask refills the one dialog, blocks until it closes and reads the box.
 */
#include "ui/Unit7.h"

#include "inference/question.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSelDlg* SelDlg = nullptr;

namespace {
constexpr int kAnswerWidth = 201; // the box's width; the question wraps at it
}

TSelDlg::TSelDlg() {
    setObjectName("SelDlg");
    setWindowTitle(QStringLiteral("Выберите значение"));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    Label1 = new QLabel(panel);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText); // a question is shown as written, never as markup
    Label1->setFixedWidth(kAnswerWidth);
    ComboBox1 = new ui::ComboBox(panel);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setFixedWidth(kAnswerWidth);
    Label1->setBuddy(ComboBox1);
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(12, 10, 12, 12);
    inside->setSpacing(6);
    inside->addWidget(Label1);
    inside->addWidget(ComboBox1);

    OKBtn = ui::NewOkButton(this, "OKBtn");
    auto* column = new QVBoxLayout(this);
    column->addWidget(panel);
    column->addWidget(OKBtn, 0, Qt::AlignHCenter);
    setTabOrder(OKBtn, ComboBox1);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, &TSelDlg::OKBtnClick);
    FixSize();
}

void TSelDlg::OKBtnClick() {
    // Returning without accept keeps the dialog open for another try.
    if (ComboBox1->Text().isEmpty()) {
        ui::ShowError(ui::ToQ(kb::kAnswerRequired));
        return;
    }
    accept();
}

QString TSelDlg::Ask(const QString& question, const QStringList& values) {
    Label1->setFixedWidth(kAnswerWidth);
    Label1->setText(question);
    // Clear removes the former question's entries and answer; AddItems then keeps the empty text,
    // so no entry is preselected.
    ComboBox1->Clear();
    ComboBox1->AddItems(values);
    FixSize(); // a long question makes the dialog taller
    OKBtn->setFocus();
    ShowModal();
    // Read however the dialog closed: the check in OKBtnClick covers only OK, so the close box can
    // yield an empty answer.
    return ComboBox1->Text();
}

std::string AskValue(const kb::Question& question) {
    QStringList offered;
    for (const std::string& value : question.Offered)
        offered << ui::ToQ(value);
    return ui::FromQ(SelDlg->Ask(ui::ToQ(question.Prompt), offered));
}
