/*
 * Keeps one entry per file whose latest reading gave warnings, and draws the bar from that list.
 * Loaded, Close and the workspace's news of an emptied base change entries_ and then go through
 * ShowEntries, which alone shows the status bar once the constructor has hidden it. The workspace
 * is read and listened to through ui::Work, so it must exist before the notice is created.
 */
#include "ui/LoadNotice.h"

#include "ui/UCheck.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TLoadNotice* LoadNotice = nullptr;

namespace {

QString FileName(const std::string& file) {
    return QFileInfo(ui::PathToQ(file)).fileName();
}

// What a finding's text says before it says why and what to do: up to its first ":" or "."
// that ends a clause (a blank or the end follows), outside the quotes «...».
QString Gist(const QString& text) {
    // Depth of open «...» quotes; a ":" or "." counts only at depth 0. An opening quote that is
    // never closed keeps the depth above 0, so the text after it is not cut.
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(u'«')) ++depth;
        // A closing quote without its opening one is ignored; a negative depth would hide every
        // later clause end.
        if (c == QChar(u'»') && depth > 0) --depth;
        // The blank after the mark tells a clause end from a dot inside a name: in "a.rul: нет
        // строк" the dot is passed over, the colon ends the gist, and "a.rul" is returned.
        if (depth == 0 && (c == ':' || c == '.') && (i + 1 == text.size() || text[i + 1] == ' '))
            return text.left(i);
    }
    return text;
}

// "Файл a.rul прочитан, предупреждений: 3. Строка 5: ...", as rich text.
QString EntryLine(const QString& name, int warnings, int line, const QString& first) {
    // The label reads this as rich text, so the name and the gist are escaped, or a "<" in them
    // would start a tag. Gist drops a final ".", and the pattern puts one back, so a text ending
    // in a period does not get two.
    return QStringLiteral("Файл %1 прочитан, предупреждений: %2. Строка %3: %4.")
        .arg(name.toHtmlEscaped())
        .arg(warnings)
        .arg(line)
        .arg(Gist(first).toHtmlEscaped());
}

} // namespace

TLoadNotice::TLoadNotice(QMainWindow* window) : QFrame(window), window_(window) {
    setObjectName("LoadNotice");
    setFrameShape(QFrame::StyledPanel);
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::RichText);
    CheckBtn = new QPushButton(QStringLiteral("Показать в проверке"), this);
    CheckBtn->setObjectName("CheckBtn");
    CheckBtn->setToolTip(QStringLiteral("Открыть окно проверки на первом предупреждении файла"));
    CloseBtn = new QToolButton(this);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    CloseBtn->setAutoRaise(true);
    CloseBtn->setToolTip(QStringLiteral("Закрыть"));
    // The text beside the icon and the close button, the command under it on the right.
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    top->addWidget(CloseBtn, 0, Qt::AlignTop);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(CheckBtn);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 3, 3, 3);
    column->setSpacing(2);
    column->addLayout(top);
    column->addLayout(bottom);
    ui::OnEvent(CheckBtn, &QPushButton::clicked, this, &TLoadNotice::CheckBtnClick);
    ui::OnEvent(CloseBtn, &QToolButton::clicked, this, &TLoadNotice::Close);
    window_->statusBar()->addWidget(this, 1);
    window_->statusBar()->setSizeGripEnabled(false);
    window_->statusBar()->hide();
    ui::Work->AddListener(*this);
}

TLoadNotice::~TLoadNotice() {
    // The workspace holds this listener until it is removed; the test covers a notice that
    // outlives the workspace.
    if (ui::Work) ui::Work->RemoveListener(*this);
}

void TLoadNotice::Loaded() {
    const analysis::SourceMap& sources = ui::Work->Sources();
    if (sources.Files().empty()) return;
    const std::string& file = sources.Files().back();
    // The old entry goes first, whatever the new reading gave: a file now without warnings loses
    // its line, and one that still has them moves to the end instead of appearing twice.
    std::erase_if(entries_, [&](const Entry& e) { return e.file == file; });
    const std::vector<analysis::Finding> warnings = sources.LastFileWarnings();
    if (!warnings.empty())
        entries_.push_back(
            {file, static_cast<int>(warnings.size()), warnings[0].line, ui::ToQ(warnings[0].text)});
    ShowEntries();
}

void TLoadNotice::ShowEntries() {
    if (entries_.empty()) {
        window_->statusBar()->hide();
        return;
    }
    QStringList lines, full;
    for (const Entry& e : entries_) {
        lines << EntryLine(FileName(e.file), e.warnings, e.line, e.first);
        full << ui::PathToQ(e.file) + ":" + QString::number(e.line) + ": " + e.first;
    }
    Label1->setText(lines.join("<br>"));
    Label1->setToolTip(full.join("\n"));
    window_->statusBar()->show();
    // New text can need another height at the same width, when no resize event would come.
    FitText();
}

// A status bar gives its widgets the height of their size hint, which a wrapped text does not
// know: the label is made as tall as its text at its width.
void TLoadNotice::FitText() {
    Label1->setMinimumHeight(Label1->heightForWidth(Label1->width()));
}

void TLoadNotice::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Another width wraps the text into another number of lines, so the height is measured again.
    FitText();
}

void TLoadNotice::Changed(workspace::Changes what) {
    if (what.Has(workspace::Change::Emptied)) Close();
}

void TLoadNotice::CheckBtnClick() {
    // The last entry is the latest file that gave warnings; a file loaded after it without any
    // does not take its place.
    if (!entries_.empty()) CheckWin->ShowFinding(entries_.back().file, entries_.back().line);
}

void TLoadNotice::Close() {
    entries_.clear();
    ShowEntries();
}
