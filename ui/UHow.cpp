/*
 * Shows finished derivation trees in a two-column view, working out each line's kind, icon and
 * hint from its text alone. THowDlg::Show() moves the trees into HowModel, whose indexes are
 * pointers into them; search, copying and saving walk the same trees through Preorder(). Those
 * pointers hold until the next HowModel::Reset(), which both Show() and hideEvent() call. Since
 * the kind is taken from the wording, the patterns in KindOfHowLine() and ExplainHowLine() have to
 * be kept in step with the wording of the trees.
 */
#include "ui/UHow.h"

#include "ui/UGraph.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>
#include <unordered_map>
#include <utility>

THowDlg* HowDlg = nullptr;

// Declared ahead because HowModel::data() needs both, while their definitions stand further down
// beside the table of looks.
QString KindWord(HowKind kind);
QIcon KindIcon(HowKind kind);

// The trees as a model for the view, without copying them: an index points at its node. A
// node's parent is noted when the view first asks for the node, so only the branches opened
// cost anything, and a chain a million levels deep is shown as far as it is opened.
class HowModel : public QAbstractItemModel {
  public:
    explicit HowModel(QObject* parent) : QAbstractItemModel(parent) {}

    // The old nodes are destroyed here, so their addresses must leave up_ as well: a new node may
    // get the address of an old one, and try_emplace() in index() would then keep the old parent
    // and row. The reset bracket makes the view drop its indexes, which point into the old trees.
    void Reset(std::vector<analysis::HowNode> roots) {
        beginResetModel();
        roots_ = std::move(roots);
        up_.clear();
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        // By Qt's convention children hang under column 0 alone; rowCount() answers 0 for the
        // other column to agree with this.
        if (parent.column() > 0) return {};
        const std::vector<analysis::HowNode>& nodes = ChildrenOf(parent);
        if (column < 0 || column > 1 || row < 0 || static_cast<std::size_t>(row) >= nodes.size())
            return {};
        const analysis::HowNode* node = &nodes[static_cast<std::size_t>(row)];
        // An existing note is left as it is, so asking again for a node, or for its other column,
        // adds nothing. The parent index was itself made by this model and is noted already, which
        // lets parent() climb from any line to its root.
        up_.try_emplace(node, Up{Node(parent), row});
        return createIndex(row, column, node);
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        // at() relies on index() having noted the node before an index to it could exist. The
        // parent's index needs the parent's own row, so that is looked up in a second entry; a
        // root carries a null node and yields the invalid index.
        const analysis::HowNode* p = up_.at(Node(child)).node;
        return p ? createIndex(up_.at(p).row, 0, p) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.column() > 0 ? 0 : static_cast<int>(ChildrenOf(parent).size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    // The kind is told afresh from the text at each call, so it cannot disagree with the line
    // shown. Roles not listed get an empty value, which leaves the view to its defaults.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const QString text = ui::ToQ(Node(index)->text);
        const HowKind kind = KindOfHowLine(text);
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? text : KindWord(kind);
        case Qt::DecorationRole:
            return index.column() == 0 ? KindIcon(kind) : QVariant();
        case Qt::ToolTipRole: // as rich text, so that a long hint wraps
            // Escaped because the explanation quotes parts of the line, and a < or & in a name
            // would otherwise be read as markup.
            return QStringLiteral("<table width=\"420\"><tr><td>") +
                   ExplainHowLine(text).toHtmlEscaped() + QStringLiteral("</td></tr></table>");
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Как получено") : QStringLiteral("Что это");
    }
    // index() for a column-0 line of the node given by its rows from the top.
    QModelIndex IndexOfPath(const std::vector<int>& rows) const {
        // An empty path gives the invalid index, that is the level above the roots. Going down by
        // index() also notes each ancestor on the way, which FindNext() needs when it climbs from
        // a line the view has not opened yet.
        QModelIndex i;
        for (int row : rows)
            i = index(row, 0, i);
        return i;
    }
    const std::vector<analysis::HowNode>& Roots() const { return roots_; }
    static const analysis::HowNode* Node(const QModelIndex& i) {
        return i.isValid() ? static_cast<const analysis::HowNode*>(i.internalPointer()) : nullptr;
    }

  private:
    struct Up {
        const analysis::HowNode* node; // null: a root
        int row;
    };
    // The invalid index stands for the unseen root whose children are roots_, so the top level
    // needs no special case in index() and rowCount().
    const std::vector<analysis::HowNode>& ChildrenOf(const QModelIndex& parent) const {
        return parent.isValid() ? Node(parent)->children : roots_;
    }

    std::vector<analysis::HowNode> roots_;
    // Keyed by addresses inside roots_, which stay put because the trees are not altered between
    // resets. Mutable because index() is const in Qt's interface and yet has to make its notes.
    mutable std::unordered_map<const analysis::HowNode*, Up> up_;
};

THowDlg::THowDlg() {
    setObjectName("HowDlg");
    setWindowTitle(QStringLiteral("Как получены значения"));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Search = ui::NewSearchBox(this, "Search", QStringLiteral("Найти строку (Enter: следующую)"),
                              QStringLiteral("Найти строку дерева, где есть этот текст"));
    auto* searchLabel = new QLabel(QStringLiteral("&Найти:"), this);
    searchLabel->setBuddy(Search);
    model_ = new HowModel(this);
    Tree = new QTreeView(this);
    Tree->setObjectName("Tree");
    Tree->setModel(model_);
    // Lets the view take one row's height for the rest instead of measuring each, which counts in
    // a tree of many lines.
    Tree->setUniformRowHeights(true);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long line scrolls sideways instead of being cut.
    Tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last section would fill the spare width instead of keeping to the width of its
    // contents.
    Tree->header()->setStretchLastSection(false);
    Tree->setMinimumSize(300, 200);
    Label1->setBuddy(Tree);

    CopyBtn = new QPushButton(QStringLiteral("&Копировать"), this);
    CopyBtn->setObjectName("CopyBtn");
    // A push button in a QDialog is auto-default unless told otherwise, and could then answer
    // Enter; here it is pressed by click, blank or its shortcut.
    CopyBtn->setAutoDefault(false);
    ui::SetHint(CopyBtn, QStringLiteral("Скопировать всё дерево как текст"));
    SaveBtn = new QPushButton(QStringLiteral("&Сохранить..."), this);
    SaveBtn->setObjectName("SaveBtn");
    SaveBtn->setAutoDefault(false);
    ui::SetHint(SaveBtn, QStringLiteral("Записать всё дерево в текстовый файл"));
    OKBtn = ui::NewOkButton(this, "OKBtn");
    GraphBtn = new QPushButton(QStringLiteral("На схеме"), this);
    GraphBtn->setObjectName("GraphBtn");
    ui::SetHint(GraphBtn, QStringLiteral("Показать правило или объект выбранной строки на схеме"));
    PictureBtn = new QPushButton(QStringLiteral("Схема вывода"), this);
    PictureBtn->setObjectName("PictureBtn");
    ui::SetHint(PictureBtn, QStringLiteral("Показать всё дерево схемой"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(Search, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CopyBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(GraphBtn);
    buttons->addWidget(PictureBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addLayout(searchRow);
    column->addWidget(Tree, 1);
    column->addLayout(buttons);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, std::function<void()>([this] { accept(); }));
    ui::OnEvent(CopyBtn, &QPushButton::clicked, this, &THowDlg::CopyBtnClick);
    ui::OnEvent(SaveBtn, &QPushButton::clicked, this, &THowDlg::SaveBtnClick);
    // The window stays open beside the picture.
    ui::OnEvent(GraphBtn, &QPushButton::clicked, this, std::function<void()>([this] {
                    const QModelIndex at = Tree->currentIndex();
                    GraphWin->ShowHowLine(at.isValid() ? ui::FromQ(at.data().toString()) : "");
                }));
    // GraphWin is read when the button is clicked, not when this window is built, so either window
    // may be created first.
    ui::OnEvent(PictureBtn, &QPushButton::clicked, this,
                std::function<void()>([] { GraphWin->ShowHow(); }));
    Search->installEventFilter(this); // Enter there finds; it does not press OK
    SetEscapeHandler([this] { reject(); });
    Remember(QStringLiteral("how"));
    resize(760, 500);
}

// Takes both lists by value and moves them on, so a caller that moves them in pays for no copy of
// the trees. The rules that did not fire become children of one heading added as the last root;
// its opening words are among those KindOfHowLine() takes for NotFired. Without such rules there
// is no heading.
void THowDlg::Show(const std::string& goal, std::vector<analysis::HowNode> values,
                   std::vector<analysis::HowNode> notFired) {
    const QString quoted = QStringLiteral("«") + ui::ToQ(goal) + QStringLiteral("»");
    if (!notFired.empty()) {
        analysis::HowNode heading(ui::FromQ(QStringLiteral("Не сработали правила о ") + quoted));
        heading.children = std::move(notFired);
        values.push_back(std::move(heading));
    }
    model_->Reset(std::move(values));
    Label1->setText(QStringLiteral("Как получены значения цели %1 при последней консультации "
                                   "(ветви открываются стрелкой вправо):")
                        .arg(quoted));
    // The values themselves and how each was reached at the first level are open at once.
    for (int row = 0; row < model_->rowCount(); ++row)
        Tree->expand(model_->index(row, 0));
    // With no roots this index is invalid and the tree has no current line; FindNext() then
    // searches from the top.
    Tree->setCurrentIndex(model_->index(0, 0));
    show();
    // For a window that is already open show() changes nothing, so it has to be brought forward
    // separately.
    raise();
    activateWindow();
    Tree->setFocus();
}

// Enter is swallowed here even when the box is empty, since a key passed on would reach the dialog
// and its default button. A failed search beeps; an empty box does nothing. Other keys, and events
// of other widgets, go on to the base class.
bool THowDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::Guard([this] {
                if (!Search->text().isEmpty() && !FindNext(Search->text())) QApplication::beep();
            });
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void THowDlg::hideEvent(QHideEvent* event) {
    ui::Dialog::hideEvent(event);
    // From here on TreeText() is empty and FindNext() finds nothing until the next Show().
    model_->Reset({}); // a large tree is not kept after it was looked at
}

namespace {

// Calls visit(node, rows from the top) for every node in preorder, without recursing.
template <class Visit> void Preorder(const std::vector<analysis::HowNode>& roots, Visit visit) {
    // One level of the walk: a list of siblings and the position of the next one to visit. The
    // levels lie in a vector on the heap, so a very deep chain does not use up the call stack.
    struct Place {
        const std::vector<analysis::HowNode>* nodes;
        std::size_t next;
    };
    std::vector<Place> stack{{&roots, 0}};
    // The path of the node being visited, one row per level. For a root with one leaf child it
    // goes {0}, then {0, 0}; the leaf drops its row at once, leaving {0}, and the root's row goes
    // when its list of children is used up.
    std::vector<int> rows;
    while (!stack.empty()) {
        Place& top = stack.back();
        if (top.next == top.nodes->size()) {
            stack.pop_back();
            // The list of roots hangs under no node, so when it ends there is no row left to drop.
            if (!rows.empty()) rows.pop_back();
            continue;
        }
        const analysis::HowNode& node = (*top.nodes)[top.next];
        // The position moves on before the children are pushed: push_back() may move the stack's
        // storage, after which top must not be used. node stays good, as it lies in the tree and
        // not in the stack.
        rows.push_back(static_cast<int>(top.next++));
        // A false answer ends the whole walk, not just this branch.
        if (!visit(node, rows)) return;
        if (node.children.empty())
            rows.pop_back();
        else
            stack.push_back({&node.children, 0});
    }
}

} // namespace

QString THowDlg::TreeText() const {
    QString text;
    Preorder(model_->Roots(), [&](const analysis::HowNode& node, const std::vector<int>& rows) {
        // A root's path has one row and gets no blanks; a node on the third level has three and
        // gets (3 - 1) * 2 = 4.
        text += QString(static_cast<int>(rows.size() - 1) * 2, ' ') + ui::ToQ(node.text) + '\n';
        return true;
    });
    return text;
}

bool THowDlg::FindNext(const QString& text) {
    const analysis::HowNode* current = HowModel::Node(Tree->currentIndex());
    // Without a current line each match counts as lying after it, so the first match ends the
    // walk.
    bool passed = current == nullptr;
    std::vector<int> first, next;
    Preorder(model_->Roots(), [&](const analysis::HowNode& node, const std::vector<int>& rows) {
        if (&node == current) {
            passed = true;
            return true;
        }
        if (!ui::ToQ(node.text).contains(text, Qt::CaseInsensitive)) return true;
        if (first.empty()) first = rows;
        if (passed) next = rows;
        // Goes on until a match after the current line is found; a match before it is just
        // remembered in first.
        return next.empty();
    });
    const std::vector<int>& found = next.empty() ? first : next;
    if (found.empty()) return false;
    const QModelIndex target = model_->IndexOfPath(found);
    // Expands the ancestors from the nearest upwards and leaves the found line's own branch as it
    // was.
    for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
        Tree->expand(up);
    Tree->setCurrentIndex(target);
    Tree->scrollTo(target);
    return true;
}

void THowDlg::CopyBtnClick() {
    QGuiApplication::clipboard()->setText(TreeText());
}

// The text in the system's single-byte code page, as every file of the program.
void THowDlg::SaveBtnClick() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить дерево вывода"), QString(),
        QStringLiteral("Текстовый файл (*.txt)"), nullptr, QFileDialog::DontUseNativeDialog);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString text = TreeText();
    // The file is opened without QIODevice::Text, so no line ends are converted on writing and
    // they have to be put in here.
    text.replace('\n', QStringLiteral("\r\n"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QByteArray::fromStdString(ui::FromQ(text))) < 0)
        throw std::runtime_error(ui::FromQ(QStringLiteral("Не удалось записать файл ") + path));
}

// ---- Kinds of lines ----

namespace {

// Stands before the note that ends a value's line. The value pattern in ExplainHowLine() spells
// the same dash out, so the two must change together.
const QString kDash = QStringLiteral(" — ");

// word is UTF-8 and becomes a QString in KindWord().
struct KindLook {
    QColor colour;
    QChar letter;
    const char* word;
};

// The default branch serves HowKind::Value, and a kind added without a case of its own would look
// like a value too.
KindLook LookOf(HowKind kind) {
    switch (kind) {
    case HowKind::Rule:
        return {QColor(0x2e, 0x7d, 0x32), QChar(0x041F), "правило сработало"}; // П
    case HowKind::Fact:
        return {QColor(0x61, 0x61, 0x61), QChar(0x0424), "факт"}; // Ф
    case HowKind::Answer:
        return {QColor(0xef, 0x6c, 0x00), QChar(0x041E), "ответ пользователя"}; // О
    case HowKind::NotFired:
        return {QColor(0xc6, 0x28, 0x28), QChar(0x00D7), "правило не сработало"}; // ×
    default:
        return {QColor(0x15, 0x65, 0xc0), QChar(0x0417), "значение"}; // З
    }
}

} // namespace

QString KindWord(HowKind kind) {
    return QString::fromUtf8(LookOf(kind).word);
}

// A round mark of the kind's colour with its letter.
QIcon KindIcon(HowKind kind) {
    // Each icon is drawn at its first use and kept. The array is indexed by the enumerator's
    // number, so its length must follow the number of kinds in HowKind.
    static QIcon icons[5];
    QIcon& icon = icons[static_cast<int>(kind)];
    if (!icon.isNull()) return icon;
    const KindLook look = LookOf(kind);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.colour);
    // The one-pixel margin leaves room for the smoothed edge of the circle.
    painter.drawEllipse(1, 1, 30, 30);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(look.letter));
    // The painting is finished before the pixmap is copied into the icon.
    painter.end();
    icon = QIcon(pixmap);
    return icon;
}

// The first test that fits decides, so the order matters: a failed rule's line quotes its
// condition, and even if that quotation ended like a fact or an answer, the line would still count
// as NotFired. What fits no test is a Value, including a value marked as shown above.
HowKind KindOfHowLine(const QString& text) {
    if (text.contains(QStringLiteral(": не выполнено условие ")) ||
        text.startsWith(QStringLiteral("Не сработали правила")) ||
        text.startsWith(QStringLiteral("не сработали правила")) ||
        text.endsWith(QStringLiteral(": значений нет")))
        return HowKind::NotFired;
    // Two forms count: a value's line closed by the note, and a separate line that opens with the
    // word. The answers below are told the same way.
    if (text.endsWith(kDash + QStringLiteral("факт")) || text.startsWith(QStringLiteral("факт: ")))
        return HowKind::Fact;
    if (text.endsWith(kDash + QStringLiteral("ответ пользователя")) ||
        text.startsWith(QStringLiteral("ответ пользователя: ")))
        return HowKind::Answer;
    // Both fragments are required, as either one alone might occur in a name.
    if (text.contains(QStringLiteral(": условия ")) &&
        text.contains(QStringLiteral(", заключение ")))
        return HowKind::Rule;
    return HowKind::Value;
}

namespace {

// "; a% и b% -> c%" at the end of a contribution: the value held a% already.
QString Combined(const QRegularExpressionMatch& m, int first) {
    // first is the number of the first of three neighbouring groups. When the optional tail is
    // absent they are empty and nothing is added. For a tail of 40, 50 and 70 the sentence reads
    // 40 + 50 − 40 × 50 / 100 = 70; the numbers are copied from the line, not computed.
    if (!m.captured(first).isEmpty())
        return QStringLiteral(" Значение уже имело %1%; две уверенности одного значения "
                              "складываются: %1 + %2 − %1 × %2 / 100 = %3%.")
            .arg(m.captured(first), m.captured(first + 1), m.captured(first + 2));
    return {};
}

} // namespace

QString ExplainHowLine(const QString& text) {
    // Groups 1 to 4 are the rule, its premises' certainty, the conclusion's and the product, as in
    // 80, 50 and 80 × 50 / 100 = 40; groups 5 to 7 are the optional tail for Combined(). The
    // patterns are static so that each is compiled once and not for each hint.
    static const QRegularExpression rule(
        QStringLiteral("^(.*): условия (\\d+)%, заключение (\\d+)% -> (\\d+)%(?:; (\\d+)% и "
                       "(\\d+)% -> (\\d+)%)?$"));
    // Here the tail starts at group 2, hence the other number passed to Combined().
    static const QRegularExpression answer(
        QStringLiteral("^ответ пользователя: (\\d+)%(?:; (\\d+)% и (\\d+)% -> (\\d+)%)?$"));
    static const QRegularExpression failed(
        QStringLiteral("^(.*): не выполнено условие (\\d+): (.*)$"));
    // The first group is greedy: with several equals signs the object runs up to the last one that
    // still lets the rest match. The note after the certainty is not captured; its wording is
    // tested separately below.
    static const QRegularExpression value(QStringLiteral("^(.*)=(.*) \\((\\d+)%\\)(?: — .*)?$"));
    // The values go into one arg() call, which fills all the places in a single pass, so a rule
    // name that itself contains something like %2 is not filled in again.
    if (const auto m = rule.match(text); m.hasMatch())
        return QStringLiteral("%1 сработало. Его условия выполнены с уверенностью %2% (наименьшая "
                              "из уверенностей его условий), заключение записано с уверенностью "
                              "%3%; значение получает %2 × %3 / 100 = %4%.")
                   .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4)) +
               Combined(m, 5);
    if (const auto m = answer.match(text); m.hasMatch())
        return QStringLiteral("Значение дал ответ пользователя с уверенностью %1%.")
                   .arg(m.captured(1)) +
               Combined(m, 2);
    if (const auto m = failed.match(text); m.hasMatch())
        return QStringLiteral("%1 не сработало: его условие %2 (%3) не выполнено, и дальше "
                              "правило не проверялось. Ниже: какие значения были у объекта.")
            .arg(m.captured(1), m.captured(2), m.captured(3));
    // Skips the six characters of the prefix. The rest is inserted as it stands, so a percent sign
    // must come from the line, unlike in the sentences above.
    if (text.startsWith(QStringLiteral("факт: ")))
        return QStringLiteral("До консультации значение было фактом с уверенностью %1.")
            .arg(text.mid(6));
    if (text.endsWith(QStringLiteral(": значений нет")))
        return QStringLiteral("У объекта не было ни одного значения.");
    // Failed rules and objects without values have returned by now, so what is left of this kind
    // is the headings over groups of rules.
    if (KindOfHowLine(text) == HowKind::NotFired)
        return QStringLiteral("Правила, которые проверялись, но не сработали: у каждого ниже — "
                              "первое невыполненное условие.");
    // Tried last among the patterns, as it is the loosest: nearly any line with an equals sign and
    // a closing certainty fits it.
    if (const auto m = value.match(text); m.hasMatch()) {
        QString says = QStringLiteral("Объект «%1» имеет значение «%2» с уверенностью %3%.")
                           .arg(m.captured(1), m.captured(2), m.captured(3));
        if (text.endsWith(kDash + QStringLiteral("факт")))
            says += QStringLiteral(" Это факт: значение было задано до консультации.");
        else if (text.endsWith(kDash + QStringLiteral("ответ пользователя")))
            says += QStringLiteral(" Его дал ответ пользователя.");
        else if (text.endsWith(kDash + QStringLiteral("см. выше")))
            says += QStringLiteral(" Как оно получено, показано выше.");
        else
            says += QStringLiteral(" Ниже: как оно получено.");
        return says;
    }
    // A line of unknown form is its own explanation, so the hint is not empty for it.
    return text;
}
