#include "ui/UCheck.h"

#include "kb/kb.h"
#include "kb/text.h"
#include "ui/UGraph.h"
#include "ui/platform.h"
#include "ui/tablemodel.h"
#include "ui/work.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

using namespace kb::literals;

TCheckWin* CheckWin = nullptr;

namespace {

QString SeverityWord(analysis::Severity s) {
    return s == analysis::Severity::Warning ? QStringLiteral("Предупреждение")
                                            : QStringLiteral("Замечание");
}

// Where a finding is: its file's name and line, else the rule as its header names it, else the
// object.
QString Where(const analysis::Finding& f) {
    if (!f.file.empty())
        return QFileInfo(ui::PathToQ(f.file)).fileName() + ":" + QString::number(f.line);
    if (f.rule >= 1 && f.rule <= kb::RuleCount())
        return ui::ToQ("правило"_w + kb::Rules(f.rule).Name);
    if (!f.object.empty()) return ui::ToQ("объект "_w + f.object);
    return {};
}

// The chosen finding in full: its severity and place, then its text.
QString Details(const analysis::Finding& f) {
    QString head = SeverityWord(f.severity);
    if (!f.file.empty())
        head += QStringLiteral(": файл ") + ui::PathToQ(f.file) + QStringLiteral(", строка ") +
                QString::number(f.line);
    else if (const QString where = Where(f); !where.isEmpty())
        head += QStringLiteral(": ") + where;
    return head + "\n" + ui::ToQ(f.text);
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter in the list opens the finding's rule; it must not press a button too.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TCheckWin::TCheckWin(QWidget* owner) : QDialog(owner, Qt::Window) {
    setObjectName("CheckWin");
    setWindowTitle(QStringLiteral("Проверка базы знаний"));
    setModal(false);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    model_ = new ui::TableModel({QStringLiteral("Где"), QStringLiteral("Замечание")}, this);
    List = ui::TableView(model_, this);
    List->setColumnWidth(0, 170);
    List->installEventFilter(this);
    Label1->setBuddy(List);

    Memo1 = ui::DetailView(QStringLiteral("Выбранное замечание полностью"), this);

    CheckBtn = MakeButton(QStringLiteral("Проверить снова"), "CheckBtn", this);
    GraphBtn = MakeButton(QStringLiteral("На схеме"), "GraphBtn", this);
    CloseBtn = MakeButton(QStringLiteral("Закрыть"), "CloseBtn", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CheckBtn);
    buttons->addWidget(GraphBtn);
    buttons->addWidget(CloseBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(List, 1);
    column->addWidget(Memo1);
    column->addLayout(buttons);
    resize(760, 440);

    ui::OnEvent(CheckBtn, &QPushButton::clicked, this, &TCheckWin::CheckBtnClick);
    ui::OnEvent(GraphBtn, &QPushButton::clicked, this, &TCheckWin::GraphBtnClick);
    ui::OnEvent(CloseBtn, &QPushButton::clicked, this, std::function<void()>([this] { close(); }));
    ui::OnEvent(List->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TCheckWin::FindingChosen);
    ui::OnEvent(List, &QTreeView::doubleClicked, this, &TCheckWin::FindingOpened);
}

void TCheckWin::Show() {
    const bool first = !isVisible();
    CheckBtnClick();
    if (first) {
        show();
        ui::CentreOnScreen(this);
    }
    raise();
    activateWindow();
    List->setFocus();
}

void TCheckWin::BaseChanged() {
    if (isVisible()) CheckBtnClick();
}

// The list keeps its place: after an edit the finding at the same row is under the cursor
// again, shown in full, without making the main window show its rule once more.
void TCheckWin::CheckBtnClick() {
    ui::BusyCursor busy;
    const int row = List->currentIndex().row();
    findings_ = ui::Work->Check();
    ShowFindings();
    if (row < 0 || findings_.empty()) return;
    const int last = static_cast<int>(findings_.size()) - 1;
    quiet_ = true;
    List->setCurrentIndex(model_->index(std::min(row, last), 0));
    quiet_ = false;
}

void TCheckWin::ShowFindings() {
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon note = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    model_->Reset(static_cast<int>(findings_.size()),
                  [this, warning, note](int row, int column, int role) -> QVariant {
                      const analysis::Finding& f = findings_[static_cast<std::size_t>(row)];
                      if (column == 0 && role == Qt::DecorationRole)
                          return f.severity == analysis::Severity::Warning ? warning : note;
                      if (column == 0 && role == Qt::ToolTipRole) return SeverityWord(f.severity);
                      if (role == Qt::DecorationRole) return {};
                      return column == 0 ? Where(f) : ui::ToQ(f.text);
                  });
    qsizetype warnings = 0;
    for (const analysis::Finding& f : findings_)
        warnings += f.severity == analysis::Severity::Warning;
    Label1->setText(findings_.empty()
                        ? QStringLiteral("Замечаний нет")
                        : QStringLiteral("Предупреждений: %1, замечаний: %2")
                              .arg(warnings)
                              .arg(static_cast<qsizetype>(findings_.size()) - warnings));
    Memo1->clear();
}

// The finding under the cursor: shown in full; its rule or object is shown by the main window.
void TCheckWin::FindingChosen() {
    const int row = List->currentIndex().row();
    if (row < 0 || static_cast<std::size_t>(row) >= findings_.size()) {
        Memo1->clear();
        return;
    }
    const analysis::Finding& f = findings_[static_cast<std::size_t>(row)];
    Memo1->setPlainText(Details(f));
    if (quiet_) return;
    if (f.rule > 0)
        emit RuleChosen(f.rule);
    else if (!f.object.empty())
        emit ObjectChosen(ui::ToQ(f.object));
}

void TCheckWin::FindingOpened() {
    const int row = List->currentIndex().row();
    if (row < 0 || static_cast<std::size_t>(row) >= findings_.size()) return;
    const analysis::Finding& f = findings_[static_cast<std::size_t>(row)];
    if (f.rule > 0) emit RuleOpened(f.rule);
}

void TCheckWin::GraphBtnClick() {
    const int row = List->currentIndex().row();
    if (row < 0 || static_cast<std::size_t>(row) >= findings_.size()) return;
    const analysis::Finding& f = findings_[static_cast<std::size_t>(row)];
    if (f.rule > 0)
        GraphWin->ShowRule(f.rule);
    else if (!f.object.empty())
        GraphWin->ShowObject(f.object);
}

bool TCheckWin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::Guard([this] { FindingOpened(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
