#include "ui/UHow.h"

#include "ui/UGraph.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <unordered_map>
#include <utility>

THowDlg* HowDlg = nullptr;

// The trees as a model for the view, without copying them: an index points at its node. A
// node's parent is noted when the view first asks for the node, so only the branches opened
// cost anything, and a chain a million levels deep is shown as far as it is opened.
class HowModel : public QAbstractItemModel {
  public:
    explicit HowModel(QObject* parent) : QAbstractItemModel(parent) {}

    void Reset(std::vector<analysis::HowNode> roots) {
        beginResetModel();
        roots_ = std::move(roots);
        up_.clear();
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        const std::vector<analysis::HowNode>& nodes = ChildrenOf(parent);
        if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= nodes.size()) return {};
        const analysis::HowNode* node = &nodes[static_cast<std::size_t>(row)];
        up_.try_emplace(node, Up{Node(parent), row});
        return createIndex(row, 0, node);
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        const analysis::HowNode* p = up_.at(Node(child)).node;
        return p ? createIndex(up_.at(p).row, 0, p) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.column() > 0 ? 0 : static_cast<int>(ChildrenOf(parent).size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        return ui::ToQ(Node(index)->text);
    }

  private:
    struct Up {
        const analysis::HowNode* node; // null: a root
        int row;
    };
    static const analysis::HowNode* Node(const QModelIndex& i) {
        return i.isValid() ? static_cast<const analysis::HowNode*>(i.internalPointer()) : nullptr;
    }
    const std::vector<analysis::HowNode>& ChildrenOf(const QModelIndex& parent) const {
        return parent.isValid() ? Node(parent)->children : roots_;
    }

    std::vector<analysis::HowNode> roots_;
    mutable std::unordered_map<const analysis::HowNode*, Up> up_;
};

THowDlg::THowDlg() {
    setObjectName("HowDlg");
    setWindowTitle(QStringLiteral("Как получены значения"));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    model_ = new HowModel(this);
    Tree = new QTreeView(this);
    Tree->setObjectName("Tree");
    Tree->setModel(model_);
    Tree->setHeaderHidden(true);
    Tree->setUniformRowHeights(true);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long line scrolls sideways instead of being cut.
    Tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tree->header()->setStretchLastSection(false);
    Tree->setFixedSize(720, 400);
    Label1->setBuddy(Tree);

    OKBtn = ui::NewOkButton(this, "OKBtn");
    GraphBtn = new QPushButton(QStringLiteral("На схеме"), this);
    GraphBtn->setObjectName("GraphBtn");
    PictureBtn = new QPushButton(QStringLiteral("Схема вывода"), this);
    PictureBtn->setObjectName("PictureBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(GraphBtn);
    buttons->addWidget(PictureBtn);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(Tree);
    column->addLayout(buttons);
    ui::OnEvent(OKBtn, &QPushButton::clicked, this, std::function<void()>([this] { accept(); }));
    ui::OnEvent(GraphBtn, &QPushButton::clicked, this, std::function<void()>([this] {
                    const QModelIndex at = Tree->currentIndex();
                    const std::string text = at.isValid() ? ui::FromQ(at.data().toString()) : "";
                    then_ = [text] { GraphWin->ShowHowLine(text); };
                    accept();
                }));
    ui::OnEvent(PictureBtn, &QPushButton::clicked, this, std::function<void()>([this] {
                    then_ = [] { GraphWin->ShowHow(); };
                    accept();
                }));
    SetEscapeHandler([this] { reject(); });
    FixSize();
}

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
    Tree->setCurrentIndex(model_->index(0, 0));
    Tree->setFocus();
    ShowModal();
    model_->Reset({}); // a large tree is not kept after it was looked at
    if (then_) std::exchange(then_, {})();
}
