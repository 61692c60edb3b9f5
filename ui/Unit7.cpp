#include "ui/Unit7.h"

#include "kb/kb.h"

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
    if (ComboBox1->Text().isEmpty()) {
        ui::ShowError(QStringLiteral("Требуется выбрать/ввести значение"));
        return;
    }
    accept();
}

QString TSelDlg::Ask(const QString& question, const QStringList& values) {
    Label1->setFixedWidth(kAnswerWidth);
    Label1->setText(question);
    ComboBox1->Clear();
    ComboBox1->AddItems(values);
    FixSize(); // a long question makes the dialog taller
    OKBtn->setFocus();
    ShowModal();
    return ComboBox1->Text();
}

std::string AskValue(const std::string& name) {
    const std::int32_t i = kb::FindObj(name);
    if (i < 1) return {};
    const kb::Obj& obj = kb::Objs(i);
    QStringList legs;
    for (const std::string& leg : obj.Legs)
        legs << ui::ToQ(leg);
    const QString question = obj.Question.empty()
                                 ? QStringLiteral("Введите значение для ") + ui::ToQ(obj.Name)
                                 : ui::ToQ(obj.Question);
    return ui::FromQ(SelDlg->Ask(question, legs));
}
