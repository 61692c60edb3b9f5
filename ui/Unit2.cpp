/*
 * Fills a read-only memo with the engine's explanation log for a modal look and writes the same
 * log to a file on request. ShowModal converts the log to Qt text at each opening, so the window
 * must be opened through it rather than through show or exec. Saving takes its lines from the log
 * again and not from the memo, so the file does not depend on the conversion for display.
 */
#include "ui/Unit2.h"

#include "files/logfile.h"
#include "inference/engine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConsDlg* ConsDlg = nullptr;

TConsDlg::TConsDlg() : SaveDialog1(this, ui::FileDialog::Kind::Save) {
    setObjectName("ConsDlg");
    setWindowTitle(QStringLiteral("Объяснения"));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedSize(440, 300);
    QPalette menuColour = Memo1->palette();
    // Base is the background of the text area; here it takes the dialog's own window colour.
    menuColour.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(menuColour);
    auto* heading = new QLabel(QStringLiteral("Объяснение хода вывода:"), panel);
    heading->setBuddy(Memo1);
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(12, 10, 12, 12);
    inside->addWidget(heading);
    inside->addWidget(Memo1);

    OKBtn = ui::NewOkButton(this, "OKBtn");
    SaveBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    SaveBtn->setObjectName("SaveBtn");
    SaveBtn->setFixedWidth(90);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(SaveBtn);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(panel);
    column->addLayout(buttons);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, &TConsDlg::OKBtnClick);
    ui::OnEvent(SaveBtn, &QPushButton::clicked, this, &TConsDlg::SaveBtnClick);
    // Comes last because it measures the finished layout and fixes the dialog at that size.
    FixSize();
}

void TConsDlg::ShowModal() {
    QStringList lines;
    const kb::ExplanationLines& log = kb::ExplanationLog();
    for (std::size_t k = 0; k < log.size(); ++k)
        lines << ui::ToQ(log[k]);
    ui::SetMemoLines(Memo1, lines);
    OKBtn->setFocus();
    // The qualified name reaches the base class; a plain ShowModal() here would call this method
    // again without end.
    ui::Dialog::ShowModal();
}

void TConsDlg::OKBtnClick() {
    accept();
}

// The log is written byte for byte as the engine made it; a name without any "." gets ".log".
// The dialog proposes the name as chosen the next time.
void TConsDlg::SaveBtnClick() {
    // SetFilter splits at the bar: the left part is displayed, the right part picks the files
    // listed, in any letter case.
    SaveDialog1.SetFilter(QStringLiteral("Результаты работы (*.log)|*.log"));
    if (!SaveDialog1.Execute()) return;
    std::string path = SaveDialog1.Path();
    if (path.find('.') == std::string::npos) path += ".log";
    kb::WriteExplanation(path, kb::ExplanationLog());
}
