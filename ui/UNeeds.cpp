/*
 * Lists the objects a consultation about a goal may ask for, with the chosen one written out in
 * full below the table. Show() keeps the goal and a function that computes the needs, and Fill()
 * calls that function at the start and again whenever the check box is toggled. The table's cells
 * are read from needs_ by row, so that list and the model's row count have to change together.
 * Selecting a row leads to NeedChosen(), which fills the lower text.
 */
#include "ui/UNeeds.h"

#include "ui/tablemodel.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

TNeedsDlg* NeedsDlg = nullptr;

namespace {

// In lower case for the table; NeedChosen() raises the first letter where it starts a line.
const QString kOnlyIfRulesFail = QStringLiteral("спрашивается, только если правила не сработают");

// Gives an empty string when no values are listed; the table shows that as a blank, while
// NeedChosen() puts a word for "any" instead.
QString Offered(const analysis::Need& n) {
    QStringList values;
    for (const std::string& v : n.offered)
        values << ui::ToQ(v);
    return values.join(QStringLiteral(", "));
}

// The column numbers follow the order of the titles given to the model in the constructor; the
// default branch is the last column, the note.
QString Cell(const analysis::Need& n, int column) {
    switch (column) {
    case 0:
        return ui::ToQ(n.object);
    case 1:
        return ui::ToQ(n.prompt);
    case 2:
        return Offered(n);
    default:
        return n.onlyIfRulesFail ? kOnlyIfRulesFail : QString();
    }
}

} // namespace

TNeedsDlg::TNeedsDlg() {
    setObjectName("NeedsDlg");
    setWindowTitle(QStringLiteral("Что потребуется для цели"));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    model_ =
        new ui::TableModel({QStringLiteral("Объект"), QStringLiteral("Вопрос"),
                            QStringLiteral("Допустимые значения"), QStringLiteral("Примечание")},
                           this);
    List = ui::TableView(model_, this);
    List->setMinimumSize(480, 160);
    List->setColumnWidth(0, 130);
    List->setColumnWidth(1, 240);
    // Wide enough for its title, "Допустимые значения", in the font of the day.
    List->setColumnWidth(2, std::max(130, List->header()->sectionSizeHint(2)));
    Label1->setBuddy(List);
    Afresh = new QCheckBox(QStringLiteral("&Как при новой консультации"), this);
    Afresh->setObjectName("Afresh");
    ui::SetHint(Afresh, QStringLiteral("Что спросит консультация, начатая заново: без ответов и "
                                       "значений, найденных прошлыми консультациями"));

    Memo1 = ui::DetailView(QStringLiteral("Выбранный объект полностью"), this);

    OKBtn = ui::NewOkButton(this, "OKBtn");
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(Afresh);
    column->addWidget(List, 1);
    column->addWidget(Memo1);
    column->addWidget(OKBtn, 0, Qt::AlignHCenter);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, std::function<void()>([this] { accept(); }));
    // The selection model belongs to the model now set on the view. Giving the view another model
    // would replace it, and this connection would no longer be told of changes.
    ui::OnEvent(List->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TNeedsDlg::NeedChosen);
    ui::OnEvent(Afresh, &QCheckBox::toggled, this, &TNeedsDlg::Fill);
    SetEscapeHandler([this] { reject(); });
    Remember(QStringLiteral("needs"));
    resize(860, 440);
}

// The function is kept and called again at each toggle, so whatever it refers to must live as long
// as the window is in use.
void TNeedsDlg::Show(const std::string& goal, NeedsOf needs) {
    goal_ = goal;
    needsOf_ = std::move(needs);
    {
        // If the box was left ticked, unticking it would emit toggled and run Fill() an extra
        // time. The block ends before the window is shown, so the user's own toggles are heard.
        const QSignalBlocker quiet(Afresh);
        Afresh->setChecked(false);
    }
    Fill();
    List->setFocus();
    ShowModal();
}

void TNeedsDlg::Fill() {
    // Replaced before the model is reset, because the function given to the model reads needs_ at
    // each call and holds no copy.
    needs_ = needsOf_(Afresh->isChecked());
    model_->Reset(static_cast<int>(needs_.size()), [this](int row, int column, int role) {
        if (role == Qt::DecorationRole) return QVariant();
        return QVariant(Cell(needs_[static_cast<std::size_t>(row)], column));
    });
    const QString quoted = QStringLiteral("«") + ui::ToQ(goal_) + QStringLiteral("»");
    Label1->setText(needs_.empty()
                        ? QStringLiteral("Для цели %1 ничего спрашивать не потребуется: "
                                         "её значение уже известно или его дадут правила.")
                              .arg(quoted)
                        : QStringLiteral("Для цели %1 могут спросить:").arg(quoted));
    // The first columns as wide as what they hold, within reason; the last takes the rest.
    for (int c = 0; c < 3; ++c) {
        // A column keeps at least its present width and room for its title, and grows with its
        // contents up to 420. From 130, with a title that fits, contents of 90 leave 130, of 300
        // give 300 and of 600 give 420. The inner min() keeps the lower bound from passing the
        // upper, which std::clamp requires.
        const int least = std::max(List->columnWidth(c), List->header()->sectionSizeHint(c));
        List->resizeColumnToContents(c);
        List->setColumnWidth(c, std::clamp(List->columnWidth(c), std::min(least, 420), 420));
    }
    // With no needs no row gets chosen, so the text of the former choice has to be cleared here.
    Memo1->clear();
    if (!needs_.empty()) List->setCurrentIndex(model_->index(0, 0));
}

void TNeedsDlg::NeedChosen() {
    // The row is -1 when nothing is current, as may happen while the list is being refilled.
    const int row = List->currentIndex().row();
    if (row < 0 || static_cast<std::size_t>(row) >= needs_.size()) {
        Memo1->clear();
        return;
    }
    const analysis::Need& n = needs_[static_cast<std::size_t>(row)];
    QString text = QStringLiteral("Объект: ") + Cell(n, 0) + QStringLiteral("\nВопрос: ") +
                   Cell(n, 1) + QStringLiteral("\nДопустимые значения: ") +
                   (n.offered.empty() ? QStringLiteral("любые") : Offered(n));
    if (n.onlyIfRulesFail)
        text += "\n" + kOnlyIfRulesFail.left(1).toUpper() + kOnlyIfRulesFail.mid(1);
    Memo1->setPlainText(text);
}
