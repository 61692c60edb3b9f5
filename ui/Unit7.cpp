/*
 * Asks the user for an object's value in one modal dialog, reused from question to question, and
 * drives a whole consultation through it. Ask and AskStep set the step buttons and the
 * explanation, then call Show, which resets what the last question left and blocks until the
 * dialog closes. How it closed is kept in reply_, which both read afterwards. ConsultInDialog
 * repeats AskStep until the consultation asks no more; AskValue puts a single question through
 * Ask. Both need SelDlg to be set first.
 */
#include "ui/Unit7.h"

#include "inference/consultation.h"
#include "inference/question.h"
#include "workspace/workspace.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSelDlg* SelDlg = nullptr;

namespace {
constexpr int kAnswerWidth = 201; // the box's width; the question wraps at it
constexpr int kWhyWidth = 520, kWhyHeight = 180;

QPushButton* NewStepButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(caption);
    // A focused auto-default button would take Enter; with this off, Enter is left to the dialog's
    // default button.
    b->setAutoDefault(false);
    return b;
}
} // namespace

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
    WhyBtn = NewStepButton(this, "WhyBtn", QStringLiteral("Почему?"),
                           QStringLiteral("Какие правила ждут этого значения (окно не закроется)"));
    BackBtn = NewStepButton(this, "BackBtn", QStringLiteral("Назад"),
                            QStringLiteral("Вернуться к предыдущему вопросу и изменить ответ"));
    DontKnowBtn = NewStepButton(
        this, "DontKnowBtn", QStringLiteral("Не знаю"),
        QStringLiteral("Значение неизвестно: ответить «не знаю», что бы ни было в поле"));
    WhyText = new QPlainTextEdit(this);
    WhyText->setObjectName("WhyText");
    WhyText->setReadOnly(true);
    WhyText->setAccessibleName(QStringLiteral("Почему задан вопрос"));
    WhyText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    WhyText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WhyText->setFixedSize(kWhyWidth, kWhyHeight);
    WhyText->hide();
    // The step buttons stand in a column beside the question and the box.
    auto* steps = new QVBoxLayout;
    steps->addWidget(WhyBtn);
    steps->addWidget(BackBtn);
    steps->addWidget(DontKnowBtn);
    steps->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(panel);
    top->addLayout(steps);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(OKBtn, 0, Qt::AlignHCenter);
    column->addWidget(WhyText);
    setTabOrder(OKBtn, ComboBox1);
    setTabOrder(ComboBox1, WhyBtn);
    setTabOrder(WhyBtn, BackBtn);
    setTabOrder(BackBtn, DontKnowBtn);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, &TSelDlg::OKBtnClick);
    ui::OnEvent(WhyBtn, &QPushButton::clicked, this, &TSelDlg::WhyBtnClick);
    // Back and DontKnow go straight to Close, past the empty-box check of OKBtnClick, so they work
    // with nothing typed.
    ui::OnEvent(BackBtn, &QPushButton::clicked, this, [this] { Close(Reply::Kind::Back); });
    ui::OnEvent(DontKnowBtn, &QPushButton::clicked, this, [this] { Close(Reply::Kind::DontKnow); });
    FixSize();
}

// Leaves reply_ as Show set it, to Answer. The close box does not come through here, so an empty
// text can still reach the caller that way.
void TSelDlg::OKBtnClick() {
    if (ComboBox1->Text().isEmpty()) {
        ui::ShowError(ui::ToQ(kb::kAnswerRequired));
        return;
    }
    accept();
}

// The dialog is not closed, so ShowModal keeps running and the box keeps what was typed. FixSize
// runs again to make room for the text just shown.
void TSelDlg::WhyBtnClick() {
    WhyText->setPlainText(why_);
    WhyText->show();
    FixSize();
}

void TSelDlg::Close(Reply::Kind kind) {
    reply_ = kind;
    accept();
}

void TSelDlg::Show(const QString& question, const QStringList& values, const QString& ready) {
    Label1->setFixedWidth(kAnswerWidth);
    Label1->setText(question);
    ComboBox1->Clear();
    ComboBox1->AddItems(values);
    if (!ready.isEmpty()) ComboBox1->SetText(ready);
    // Hidden before FixSize, or the dialog would keep the room of an explanation opened at the
    // question before.
    WhyText->hide();
    // Without this reset, OK pressed after a question that ended in DontKnow would report DontKnow
    // again, as OKBtnClick does not set reply_.
    reply_ = Reply::Kind::Answer;
    FixSize(); // a long question makes the dialog taller
    OKBtn->setFocus();
    ShowModal();
}

// An earlier AskStep may have left the first two buttons enabled, so they are switched off here.
// DontKnow returns an empty string, the same as the close box with nothing typed.
QString TSelDlg::Ask(const QString& question, const QStringList& values) {
    why_.clear();
    WhyBtn->setEnabled(false);
    BackBtn->setEnabled(false);
    DontKnowBtn->setEnabled(true);
    Show(question, values, {});
    return reply_ == Reply::Kind::DontKnow ? QString() : ComboBox1->Text();
}

TSelDlg::Reply TSelDlg::AskStep(const kb::Question& question, const std::string& earlier,
                                bool canGoBack, const std::vector<std::string>& whyLines) {
    QStringList offered, why;
    for (const std::string& value : question.Offered)
        offered << ui::ToQ(value);
    for (const std::string& line : whyLines)
        why << ui::ToQ(line);
    why_ = why.join('\n');
    WhyBtn->setEnabled(true);
    BackBtn->setEnabled(canGoBack);
    DontKnowBtn->setEnabled(true);
    Show(ui::ToQ(question.Prompt), offered, ui::ToQ(earlier));
    // For Back and DontKnow the box's text is dropped, even if the user had typed something.
    if (reply_ != Reply::Kind::Answer) return {reply_, {}};
    return {Reply::Kind::Answer, ui::FromQ(ComboBox1->Text())};
}

std::string AskValue(const kb::Question& question) {
    QStringList offered;
    for (const std::string& value : question.Offered)
        offered << ui::ToQ(value);
    return ui::FromQ(SelDlg->Ask(ui::ToQ(question.Prompt), offered));
}

kb::ConsultResult ConsultInDialog(workspace::Workspace& work, const std::string& goal) {
    const kb::Consultation& c = work.BeginConsultation(goal);
    while (c.Asking()) {
        const std::optional<kb::GivenAnswer> earlier = c.EarlierAnswer();
        const TSelDlg::Reply reply =
            SelDlg->AskStep(c.CurrentQuestion(), earlier ? earlier->text : std::string(),
                            c.CanGoBack(), kb::WhyLines(*c.WhyAsked()));
        // Each reply makes one call that moves the consultation on, and c shows the new state at
        // the next turn. Back at the second question, for example, makes the loop ask the first
        // again, with its earlier answer in the box.
        switch (reply.kind) {
        case TSelDlg::Reply::Kind::Answer:
            work.Answer(reply.text);
            break;
        case TSelDlg::Reply::Kind::DontKnow:
            work.DontKnow();
            break;
        case TSelDlg::Reply::Kind::Back:
            work.Back();
            break;
        }
    }
    // Taken into a local before EndConsultation, since c only refers to the workspace's running
    // consultation.
    kb::ConsultResult result = c.Result();
    work.EndConsultation();
    return result;
}
