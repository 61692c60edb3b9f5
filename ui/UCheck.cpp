/*
 * Keeps the checker's findings in findings_ and presents them through a two-level item model that
 * holds only indexes into that vector. CheckBtnClick replaces the vector and ShowFindings counts
 * it; ShowChosen then filters, orders and groups the indexes and resets the model. A change of
 * filter, severity box or grouping goes through ShowChosen alone, without a new check. Cursor
 * moves come back through FindingChosen, which fills the memo and emits the signals unless quiet_
 * is set. Since the vector is shared, a replacement of findings_ has to be followed by a model
 * reset before the list is read again.
 */
#include "ui/UCheck.h"

#include "kb/kb.h"
#include "kb/text.h"
#include "ui/UGraph.h"
#include "ui/platform.h"
#include "ui/tablemodel.h"
#include "ui/work.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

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
    // Rule numbers are 1-based. One outside 1..RuleCount() is not looked up but falls through to
    // the object.
    if (f.rule >= 1 && f.rule <= kb::RuleCount())
        return ui::ToQ("правило"_w + kb::Rules(f.rule).Name);
    if (!f.object.empty()) return ui::ToQ("объект "_w + f.object);
    return {};
}

// The chosen finding in full: its severity and place, then its text.
QString Details(const analysis::Finding& f) {
    QString head = SeverityWord(f.severity);
    // The full path is given here, where Where has only the file's name, so files of one name in
    // different folders can be told apart. Without a file, rule or object the head is the severity
    // alone.
    if (!f.file.empty())
        head += QStringLiteral(": файл ") + ui::PathToQ(f.file) + QStringLiteral(", строка ") +
                QString::number(f.line);
    else if (const QString where = Where(f); !where.isEmpty())
        head += QStringLiteral(": ") + where;
    return head + "\n" + ui::ToQ(f.text);
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    // The object name is set apart from the caption, so the button can be found by a name that
    // does not change with its text.
    button->setObjectName(name);
    // Enter in the list opens the finding's rule; it must not press a button too.
    button->setAutoDefault(false);
    return button;
}

// The kind of a finding: its text with what it quotes and its numbers taken out, so that the
// findings of one check about different names read alike.
QString KindOf(const QString& text) {
    // Static, so the patterns are compiled once although KindOf runs for each shown finding at
    // every regrouping by kind.
    static const QRegularExpression quoted(QStringLiteral("«[^»]*»|\"[^\"]*\""));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QString kind = text;
    // Both quoting styles collapse to the same mark: «R1», 12 and "R2", 7 both become «…», N and
    // so share one group.
    kind.replace(quoted, QStringLiteral("«…»"));
    kind.replace(number, QStringLiteral("N"));
    return kind;
}

QString FileOf(const analysis::Finding& f) {
    // The fallback also serves as a group key, so the findings without a file gather under one
    // line.
    return f.file.empty() ? QStringLiteral("(без файла)")
                          : QFileInfo(ui::PathToQ(f.file)).fileName();
}

// The values are the indexes of the Grouping combo box, so their order must follow its addItems
// call in the constructor.
enum Grouping { kNoGroups, kByKind, kByFile };

} // namespace

// The findings shown, as a flat list or as groups with the findings under them. An index's
// internal id is 0 for a top-level line and the group's number + 1 for a finding in a group.
class FindingsModel : public QAbstractItemModel {
  public:
    // A group's line: title goes in the first column, description in the second. rows is never
    // empty, since ShowChosen makes a group only when it has a finding to put in it; GroupData
    // relies on that.
    struct Group {
        QString title, description;
        std::vector<int> rows; // indexes into the findings
    };

    // The findings are held by reference, not copied: the vector must outlive the model's use, and
    // the indexes given to Reset must belong to its present contents.
    FindingsModel(const std::vector<analysis::Finding>& findings, QObject* parent)
        : QAbstractItemModel(parent), findings_(findings) {}

    // The three parts change together between beginResetModel and endResetModel, so the view never
    // pairs old rows with a new grouping. A reset also loses the view's current line, which
    // CheckBtnClick therefore puts back itself.
    void Reset(std::vector<int> shown, std::vector<Group> groups, bool grouped) {
        beginResetModel();
        shown_ = std::move(shown);
        groups_ = std::move(groups);
        grouped_ = grouped;
        endResetModel();
    }
    bool Grouped() const { return grouped_; }
    int Shown() const { return static_cast<int>(shown_.size()); }

    // The finding of a line, -1 for a group's line.
    int FindingAt(const QModelIndex& i) const {
        if (!i.isValid()) return -1;
        // Tested before the internal id, because the lines of a flat list have id 0 just as group
        // lines do.
        if (!grouped_) return shown_[static_cast<std::size_t>(i.row())];
        if (i.internalId() == 0) return -1;
        // A finding's id is its group's number + 1: id 3, row 0 is groups_[2].rows[0].
        return groups_[i.internalId() - 1].rows[static_cast<std::size_t>(i.row())];
    }

    // The line of finding f, or an invalid index when it is not shown.
    QModelIndex IndexOf(int f) const {
        if (!grouped_) {
            const auto at = std::find(shown_.begin(), shown_.end(), f);
            if (at == shown_.end()) return {};
            return index(static_cast<int>(at - shown_.begin()), 0);
        }
        // Searched group by group. If f stands second in group 1, the index made is row 1 with
        // internal id 2, the same as index() would make for that line.
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            const std::vector<int>& rows = groups_[g].rows;
            const auto at = std::find(rows.begin(), rows.end(), f);
            if (at != rows.end())
                return createIndex(static_cast<int>(at - rows.begin()), 0, quintptr(g + 1));
        }
        return {};
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        // Bounds come from rowCount of the same parent, so the children of a finding, or of any
        // line in a flat list, give an invalid index.
        if (row < 0 || column < 0 || column > 1 || row >= rowCount(parent)) return {};
        // Only the parent's row is encoded, which is enough for two levels: under the group at row
        // 2 the children get id 3, and parent() turns 3 back into row 2.
        return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : 0);
    }
    QModelIndex parent(const QModelIndex& child) const override {
        // Id 0 marks a top-level line, grouped or not, and such a line has no parent.
        if (!child.isValid() || child.internalId() == 0) return {};
        return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (!parent.isValid()) return grouped_ ? static_cast<int>(groups_.size()) : Shown();
        // Only a group's line has children, and only through its first column, as is usual for Qt
        // tree models; findings are leaves.
        if (!grouped_ || parent.internalId() != 0 || parent.column() != 0) return 0;
        return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].rows.size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Где") : QStringLiteral("Замечание");
    }
    QVariant data(const QModelIndex& i, int role) const override {
        const int f = FindingAt(i);
        // A valid index without a finding can only be a group's line, so its row is the group's
        // number.
        if (f < 0 && i.isValid())
            return GroupData(groups_[static_cast<std::size_t>(i.row())], i, role);
        if (f < 0) return {};
        const analysis::Finding& finding = findings_[static_cast<std::size_t>(f)];
        if (i.column() == 0 && role == Qt::DecorationRole) return Icon(finding.severity);
        // Must come before the general case below, which would answer the tooltip with the place
        // instead of the severity the icon stands for.
        if (i.column() == 0 && role == Qt::ToolTipRole) return SeverityWord(finding.severity);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        return i.column() == 0 ? Where(finding) : ui::ToQ(finding.text);
    }

  private:
    static QIcon Icon(analysis::Severity s) {
        const QStyle* style = QApplication::style();
        return style->standardIcon(s == analysis::Severity::Warning
                                       ? QStyle::SP_MessageBoxWarning
                                       : QStyle::SP_MessageBoxInformation);
    }
    QVariant GroupData(const Group& g, const QModelIndex& i, int role) const {
        // The first finding speaks for the group. ShowChosen adds warnings before notes, so a
        // group holding even one shown warning gets the warning icon.
        if (i.column() == 0 && role == Qt::DecorationRole)
            return Icon(findings_[static_cast<std::size_t>(g.rows.front())].severity);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        return i.column() == 0 ? g.title : g.description;
    }

    const std::vector<analysis::Finding>& findings_;
    std::vector<int> shown_;
    std::vector<Group> groups_;
    bool grouped_ = false;
};

TCheckWin::TCheckWin(QWidget* owner) : QDialog(owner, Qt::Window) {
    setObjectName("CheckWin");
    setWindowTitle(QStringLiteral("Проверка базы знаний"));
    setModal(false);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Filter = ui::NewSearchBox(this, "Filter", QStringLiteral("Найти в месте или тексте замечания"),
                              QStringLiteral("Показывать только замечания, где есть этот текст"));
    auto* filterLabel = new QLabel(QStringLiteral("&Фильтр:"), this);
    filterLabel->setBuddy(Filter);
    Warnings = new QCheckBox(QStringLiteral("&Предупреждения"), this);
    Warnings->setObjectName("Warnings");
    Warnings->setChecked(true);
    Notes = new QCheckBox(QStringLiteral("&Замечания"), this);
    Notes->setObjectName("Notes");
    Notes->setChecked(true);
    Grouping = new QComboBox(this);
    Grouping->setObjectName("Grouping");
    Grouping->addItems({QStringLiteral("не группировать"), QStringLiteral("по виду замечания"),
                        QStringLiteral("по файлу")});
    auto* groupLabel = new QLabel(QStringLiteral("&Группы:"), this);
    groupLabel->setBuddy(Grouping);
    auto* choices = new QHBoxLayout;
    choices->addWidget(filterLabel);
    choices->addWidget(Filter, 1);
    choices->addWidget(Warnings);
    choices->addWidget(Notes);
    choices->addSpacing(8);
    choices->addWidget(groupLabel);
    choices->addWidget(Grouping);

    model_ = new FindingsModel(findings_, this);
    // No table model is handed over; the tree model is set on the next line.
    List = ui::TableView(nullptr, this); // the analysis windows' list, with a tree model
    List->setModel(model_);
    List->setItemsExpandable(true);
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
    column->addLayout(choices);
    column->addWidget(List, 1);
    column->addWidget(Memo1);
    column->addLayout(buttons);
    resize(760, 440);

    // Connected last, so that filling the combo box and ticking the severity boxes above does not
    // call ShowChosen on a half-built window.
    ui::OnEvent(CheckBtn, &QPushButton::clicked, this, &TCheckWin::CheckBtnClick);
    ui::OnEvent(GraphBtn, &QPushButton::clicked, this, &TCheckWin::GraphBtnClick);
    ui::OnEvent(CloseBtn, &QPushButton::clicked, this, std::function<void()>([this] { close(); }));
    // The selection model is created by setModel, so this connection has to come after it; another
    // setModel would replace the object connected here.
    ui::OnEvent(List->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TCheckWin::FindingChosen);
    ui::OnEvent(List, &QTreeView::doubleClicked, this, &TCheckWin::FindingOpened);
    ui::OnEvent(Filter, &QLineEdit::textChanged, this, &TCheckWin::ShowChosen);
    ui::OnEvent(Warnings, &QCheckBox::toggled, this, &TCheckWin::ShowChosen);
    ui::OnEvent(Notes, &QCheckBox::toggled, this, &TCheckWin::ShowChosen);
    ui::OnEvent(Grouping, &QComboBox::currentIndexChanged, this, &TCheckWin::ShowChosen);
}

// The check runs before the window appears, so it opens with current findings even though
// BaseChanged does nothing while it is hidden.
void TCheckWin::Show() {
    CheckBtnClick();
    ui::ShowToolWindow(this, QStringLiteral("check"));
    List->setFocus();
}

void TCheckWin::ShowFinding(const std::string& file, int line) {
    Show();
    for (std::size_t k = 0; k < findings_.size(); ++k)
        if (findings_[k].file == file && findings_[k].line == line) {
            const int f = static_cast<int>(k);
            // Clearing the filter and ticking the boxes each run ShowChosen, which may reset the
            // model. f stays good, being an index into findings_, but the model index must be
            // looked up again below.
            if (!model_->IndexOf(f).isValid()) { // hidden by the filter or the severities
                Filter->clear();
                Warnings->setChecked(true);
                Notes->setChecked(true);
            }
            const QModelIndex i = model_->IndexOf(f);
            // In a grouped list the finding's branch is opened first, so the line that gets the
            // cursor can be seen.
            if (i.parent().isValid()) List->expand(i.parent());
            List->setCurrentIndex(i);
            return;
        }
}

// Saved whenever the window is hidden, under the same key "check" that Show gives to
// ShowToolWindow.
void TCheckWin::hideEvent(QHideEvent* event) {
    ui::SaveGeometry(this, QStringLiteral("check"));
    QDialog::hideEvent(event);
}

void TCheckWin::BaseChanged() {
    if (isVisible()) CheckBtnClick();
}

// The list keeps its place: after an edit the finding at the same row is under the cursor
// again, shown in full, without making the main window show its rule once more.
void TCheckWin::CheckBtnClick() {
    ui::BusyCursor busy;
    // Row and parent are taken before the check, since the reset in ShowFindings makes both
    // indexes invalid.
    const QModelIndex current = List->currentIndex();
    const int row = current.row();
    const QModelIndex parent = current.parent();
    findings_ = ui::Work->Check();
    // Emptied even if the new check gives as many findings as the old: ShowChosen compares only
    // the sizes and would otherwise filter on the old texts.
    texts_.clear();
    ShowFindings();
    // With nothing chosen before, or no lines left, the cursor is not put back. In a flat list
    // parent.row() is -1, which gives an invalid index and so the count of top-level lines.
    if (row < 0 || model_->rowCount(model_->index(parent.row(), 0)) == 0) return;
    const QModelIndex under = parent.isValid() ? model_->index(parent.row(), 0) : QModelIndex();
    const int last = model_->rowCount(under) - 1;
    if (last < 0) return;
    // setCurrentIndex calls FindingChosen, which with quiet_ set fills the memo but emits nothing.
    // The row is held to the last one left: row 5 in a list now of 4 lines becomes row 3.
    quiet_ = true;
    List->setCurrentIndex(model_->index(std::min(row, last), 0, under));
    quiet_ = false;
}

void TCheckWin::ShowFindings() {
    qsizetype warnings = 0;
    for (const analysis::Finding& f : findings_)
        warnings += f.severity == analysis::Severity::Warning;
    // The notes are what remains after the warnings: 5 findings with 2 warnings read as 2 and 3.
    Label1->setText(findings_.empty()
                        ? QStringLiteral("Замечаний нет")
                        : QStringLiteral("Предупреждений: %1, замечаний: %2")
                              .arg(warnings)
                              .arg(static_cast<qsizetype>(findings_.size()) - warnings));
    ShowChosen();
}

void TCheckWin::ShowChosen() {
    const QString filter = Filter->text().trimmed();
    // The texts are built only once a filter is typed and then kept until the next check, so
    // further typing does not convert each finding again. texts_[i] belongs to findings_[i], hence
    // the equal sizes.
    if (!filter.isEmpty() && texts_.size() != findings_.size()) {
        texts_.clear();
        texts_.reserve(findings_.size());
        for (const analysis::Finding& f : findings_)
            texts_.push_back(Where(f) + ' ' + ui::ToQ(f.text));
    }
    std::vector<int> shown;
    // Two passes instead of a sort keep the checker's order within each severity. An unticked
    // severity is skipped whole.
    for (int pass = 0; pass < 2; ++pass) { // the warnings first, then the notes
        const auto severity = pass == 0 ? analysis::Severity::Warning : analysis::Severity::Note;
        if (!(pass == 0 ? Warnings : Notes)->isChecked()) continue;
        for (std::size_t i = 0; i < findings_.size(); ++i)
            if (findings_[i].severity == severity &&
                (filter.isEmpty() || texts_[i].contains(filter, Qt::CaseInsensitive)))
                shown.push_back(static_cast<int>(i));
    }
    const int grouping = Grouping->currentIndex();
    std::vector<FindingsModel::Group> groups;
    if (grouping != kNoGroups) {
        // Maps a key to its group's number, not its address, because groups may move in memory as
        // it grows. Groups stand in the order of their first finding, so those with warnings come
        // first.
        QHash<QString, std::size_t> byKey;
        for (int f : shown) {
            const analysis::Finding& finding = findings_[static_cast<std::size_t>(f)];
            const QString key =
                grouping == kByKind ? KindOf(ui::ToQ(finding.text)) : FileOf(finding);
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                it = byKey.insert(key, groups.size());
                // By kind the key is long text and goes in the wide second column; by file it is a
                // name and goes in the first. The other column is filled with the count once all
                // rows are in.
                groups.push_back({grouping == kByKind ? QString() : key,
                                  grouping == kByKind ? key : QString(),
                                  {}});
            }
            groups[*it].rows.push_back(f);
        }
        for (FindingsModel::Group& g : groups) {
            const QString count = QString::number(g.rows.size());
            if (grouping == kByKind)
                g.title = QStringLiteral("%1 × ").arg(count);
            else
                g.description = QStringLiteral("замечаний: %1").arg(count);
        }
    }
    model_->Reset(shown, std::move(groups), grouping != kNoGroups);
    // Branch marks are drawn only when there are branches.
    List->setRootIsDecorated(grouping != kNoGroups);
    // "Где" as wide as its longest place, up to half the list.
    int wide = 170;
    const QFontMetrics metrics(List->font());
    for (int f : shown)
        wide = std::max(
            wide, metrics.horizontalAdvance(Where(findings_[static_cast<std::size_t>(f)])) + 48);
    // Never under 170, even in a narrow list. In a list 700 wide, a longest place of 400 wants 448
    // and gets 350; in one 300 wide the limit is 170, not 150.
    List->setColumnWidth(0, std::min(wide, std::max(170, List->width() / 2)));
    // The note about how many are shown is cut off before a new one is added, so repeated
    // filtering does not pile them up. When everything is shown, the plain counts remain.
    if (static_cast<std::size_t>(shown.size()) != findings_.size() && !findings_.empty())
        Label1->setText(Label1->text().section(QStringLiteral(" (показано"), 0, 0) +
                        QStringLiteral(" (показано: %1)").arg(shown.size()));
    else
        Label1->setText(Label1->text().section(QStringLiteral(" (показано"), 0, 0));
    // A reset drops the current line without currentRowChanged being emitted, so FindingChosen is
    // not called to empty the memo.
    Memo1->clear();
}

int TCheckWin::CurrentFinding() const {
    return model_->FindingAt(List->currentIndex());
}

// The finding under the cursor: shown in full; its rule or object is shown by the main window.
void TCheckWin::FindingChosen() {
    const int i = CurrentFinding();
    // No line or a group's line: the memo is emptied and nothing is told.
    if (i < 0) {
        Memo1->clear();
        return;
    }
    const analysis::Finding& f = findings_[static_cast<std::size_t>(i)];
    Memo1->setPlainText(Details(f));
    if (quiet_) return;
    // The rule takes precedence: a finding with both a rule and an object emits only RuleChosen.
    if (f.rule > 0)
        emit RuleChosen(f.rule);
    else if (!f.object.empty())
        emit ObjectChosen(ui::ToQ(f.object), f.aboutQuestion);
}

void TCheckWin::FindingOpened() {
    const int i = CurrentFinding();
    // Opening a group's line does nothing here, nor does opening a finding that names no rule.
    if (i < 0) return;
    const analysis::Finding& f = findings_[static_cast<std::size_t>(i)];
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
    // The key is taken here and not passed on, so neither the list nor the dialog acts on Enter as
    // well.
    if (watched == List && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::Guard([this] { FindingOpened(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
