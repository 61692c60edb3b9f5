/*
 * Runs a file of cases against the current base and shows the outcomes, the chosen case in detail,
 * and what no case reached. Opening a file, showing the window again, the run button and a change
 * of the base all end in RunBtnClick, which replaces run_ and calls ShowRun. The table and
 * CaseChosen read run_ by row number, so row k, outcome k and case k belong together. An empty
 * path_ means that no file has been chosen, and then nothing is run.
 */
#include "ui/UCases.h"

#include "analysis/report.h"
#include "kb/text.h"
#include "ui/platform.h"
#include "ui/tablemodel.h"
#include "ui/work.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using namespace kb::literals;

TCasesWin* CasesWin = nullptr;

namespace {

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so Enter pressed in the list could otherwise set
    // one off.
    button->setAutoDefault(false);
    return button;
}

// An empty list gives an empty string, so a caller that wants a word for "nothing" tests for it
// first. Two lines "a" and "b" give "a; b".
QString Joined(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines)
        texts << ui::ToQ(line);
    return texts.join(QStringLiteral("; "));
}

QString Expected(const kb::Case& c) {
    // A case without any check is told apart from one that expects no result: the first is marked
    // in brackets, the second reads "ничего".
    if (c.ChecksNothing()) return QStringLiteral("(ничего не проверяет)");
    if (c.expectsNothing) return QStringLiteral("ничего");
    std::vector<std::string> texts;
    for (const kb::CaseExpected& e : c.expected)
        texts.push_back(e.text);
    return Joined(texts);
}

QString Obtained(const workspace::CaseOutcome& o) {
    // A stopped run shows its failure in place of values, even if some had been obtained.
    if (o.stopped) return ui::ToQ(o.failure);
    return o.obtained.empty() ? QStringLiteral("ничего") : Joined(o.obtained);
}

} // namespace

// The Qt::Window flag gives the dialog a window of its own while the owner still owns it. The
// recorder is kept by reference and must outlive this window.
TCasesWin::TCasesWin(QWidget* owner, workspace::CaseRecorder& recorder)
    : QDialog(owner, Qt::Window), dialog_(this, ui::FileDialog::Kind::Open), recorder_(recorder) {
    setObjectName("CasesWin");
    setWindowTitle(QStringLiteral("Примеры"));
    setModal(false);

    Label1 = new QLabel(QStringLiteral("Файл примеров не открыт"), this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    model_ = new ui::TableModel({QStringLiteral("Итог"), QStringLiteral("Пример"),
                                 QStringLiteral("Ожидается"), QStringLiteral("Получено")},
                                this);
    List = ui::TableView(model_, this);
    List->setColumnWidth(0, 110);
    List->setColumnWidth(1, 200);
    List->setColumnWidth(2, 220);
    Label1->setBuddy(List);
    Memo1 = ui::DetailView(QStringLiteral("Выбранный пример: что не совпало и как получены "
                                          "значения"),
                           this);
    // Room for the difference and a how tree of some levels; the list takes the rest.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 12 + 12);
    Coverage = ui::DetailView(
        QStringLiteral("Правила, которые не сработали ни в одном примере, и вопросы, которые "
                       "не задал ни один пример"),
        this);
    Coverage->setObjectName("Coverage");
    // Unwrapped, each finding stays on one line and long ones scroll sideways.
    Coverage->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* coverageLabel = new QLabel(QStringLiteral("&Не дошёл ни один пример:"), this);
    coverageLabel->setBuddy(Coverage);

    OpenBtn = MakeButton(QStringLiteral("&Открыть..."), "OpenBtn", this);
    RunBtn = MakeButton(QStringLiteral("&Прогнать снова"), "RunBtn", this);
    CloseBtn = MakeButton(QStringLiteral("Закрыть"), "CloseBtn", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenBtn);
    buttons->addStretch(1);
    buttons->addWidget(RunBtn);
    buttons->addWidget(CloseBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(List, 1);
    column->addWidget(Memo1);
    column->addWidget(coverageLabel);
    column->addWidget(Coverage);
    column->addLayout(buttons);
    resize(820, 520);

    ui::OnEvent(OpenBtn, &QPushButton::clicked, this, &TCasesWin::OpenBtnClick);
    ui::OnEvent(RunBtn, &QPushButton::clicked, this, &TCasesWin::RunBtnClick);
    ui::OnEvent(CloseBtn, &QPushButton::clicked, this, std::function<void()>([this] { close(); }));
    // The signal comes from the selection model, which a view has only once its model is set, so
    // this must follow TableView. Giving the view another model would bring a new selection model
    // and lose the connection; ShowRun therefore resets the same one.
    ui::OnEvent(List->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TCasesWin::CaseChosen);
    // There is nothing to run again until Open has stored a path.
    RunBtn->setEnabled(false);
}

void TCasesWin::Show() {
    ui::ShowToolWindow(this, QStringLiteral("cases"));
    // The first showing asks for a file; later ones run the known file again, since the base may
    // have changed while the window was hidden. If the choice is cancelled the path stays empty,
    // and the next showing asks once more.
    if (path_.empty())
        OpenBtnClick();
    else
        RunBtnClick();
}

void TCasesWin::OpenBtnClick() {
    dialog_.SetFilter(QStringLiteral("Примеры (*.tst)|*.tst"));
    if (!dialog_.Execute()) return;
    Open(dialog_.Path());
}

void TCasesWin::Open(const std::string& path) {
    // The path is stored before the run, so a file that fails to load can be corrected and tried
    // again with the run button.
    path_ = path;
    RunBtn->setEnabled(true);
    RunBtnClick();
}

void TCasesWin::RunBtnClick() {
    if (path_.empty()) return;
    // The old result is dropped first: if RunCases throws, the assignment below does not happen
    // and ShowRun displays an empty run, not the outcomes of an earlier one.
    run_ = {};
    // An error of the cases file names its line, as the console does.
    ui::Guard([this] {
        try {
            // Declared inside the try block, so it is destroyed before the handler runs and before
            // the error is passed on.
            ui::BusyCursor busy;
            run_ = workspace::RunCases(*ui::Work, path_, {true, {}, &recorder_});
        } catch (kb::KbError& e) {
            if (e.Line() > 0)
                throw kb::KbError(e.Path() + ":" + kb::IntToStr(e.Line()) + ": " + e.Text());
            throw;
        }
    });
    ShowRun();
}

// Run once the command that changed the base is over: a consultation still holds its result.
void TCasesWin::BaseChanged() {
    // A hidden window needs no run, as Show makes one anyway. While a run is pending further
    // changes are ignored, so three changes in one command cause a single run.
    if (!isVisible() || path_.empty() || pending_) return;
    pending_ = true;
    // A zero timer fires when control is back in the event loop. With this window as its context,
    // the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the run, so that a later change can schedule another; visibility is
        // tested again because the window may have been closed meanwhile.
        pending_ = false;
        if (isVisible()) RunBtnClick();
    });
}

void TCasesWin::ShowRun() {
    // The row is noted before the model is reset, so that the same place can be selected
    // afterwards; no current row gives -1, which becomes 0.
    const int row = std::max(List->currentIndex().row(), 0);
    QString head = ui::PathToQ(path_);
    // After a failed load both lists are empty and the label shows the path alone, without a
    // summary.
    if (!run_.outcomes.empty() || !run_.cases.empty())
        head += QStringLiteral(": ") + QString::fromStdString(workspace::SummaryLine(run_));
    Label1->setText(head);
    // The icons are captured by value, because the table calls the function below long after
    // ShowRun has returned.
    const QIcon passed = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon failed = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    model_->Reset(static_cast<int>(run_.outcomes.size()),
                  [this, passed, failed](int r, int column, int role) -> QVariant {
                      // The table holds no copy of the outcomes: each cell is made from run_ when
                      // the view asks for it.
                      const auto k = static_cast<std::size_t>(r);
                      const kb::Case& c = run_.cases[k];
                      const workspace::CaseOutcome& o = run_.outcomes[k];
                      if (role == Qt::DecorationRole)
                          return column == 0 ? QVariant(o.passed ? passed : failed) : QVariant();
                      switch (column) {
                      case 0:
                          return o.passed ? QStringLiteral("пройден")
                                          : QStringLiteral("НЕ ПРОЙДЕН");
                      case 1:
                          return ui::ToQ(c.name);
                      case 2:
                          return Expected(c);
                      default:
                          return Obtained(o);
                      }
                  });
    QStringList coverage;
    for (const analysis::Finding& f : run_.coverage)
        coverage << QString::fromStdString(analysis::FindingLine(f));
    ui::SetMemoLines(Coverage, coverage);
    // Selecting a row below fills this again through CaseChosen; a run without outcomes leaves it
    // empty. The row is limited to the last one: row 7 of an earlier run becomes row 4 when only 5
    // outcomes remain.
    Memo1->clear();
    if (!run_.outcomes.empty())
        List->setCurrentIndex(
            model_->index(std::min(row, static_cast<int>(run_.outcomes.size()) - 1), 0));
}

// The chosen case in full: its line, what failed and the first difference, then how its values
// were reached.
void TCasesWin::CaseChosen() {
    const int r = List->currentIndex().row();
    // No current row gives -1. The upper bound matters too, since run_ may be shorter than the run
    // the row was chosen in.
    if (r < 0 || r >= static_cast<int>(run_.outcomes.size())) {
        Memo1->clear();
        return;
    }
    const auto k = static_cast<std::size_t>(r);
    const workspace::CaseOutcome& o = run_.outcomes[k];
    QStringList lines{QString::fromStdString(workspace::CaseLine(run_, k))};
    // A difference is shown only for a case that failed.
    if (!o.difference.empty() && !o.passed)
        lines << QStringLiteral("Первое различие: ") + ui::ToQ(o.difference);
    if (!o.howLines.empty()) {
        lines << QStringLiteral("Как получены значения:");
        for (const std::string& line : o.howLines)
            lines << QString::fromStdString(line);
    }
    ui::SetMemoLines(Memo1, lines);
}

void TCasesWin::hideEvent(QHideEvent* event) {
    // Stored under the same key that Show passes to ShowToolWindow, so the window can come back
    // where it was hidden.
    ui::SaveGeometry(this, QStringLiteral("cases"));
    QDialog::hideEvent(event);
}
