/*
 * Serves table rows to Qt views on demand: Reset stores a row count and a cell function, and data
 * calls that function for each cell a view asks about. TableView and DetailView build the widgets
 * around it. Nothing here links the list's selection to the box.
 */
#include "ui/tablemodel.h"

#include "ui/platform.h"

#include <QHeaderView>

namespace ui {

TableModel::TableModel(const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), titles_(titles) {}

// Count and function change inside one reset, so views never pair new rows with the old function;
// they also drop their selection.
void TableModel::Reset(int rows, Cell cell) {
    beginResetModel();
    rows_ = rows;
    cell_ = std::move(cell);
    endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children; returning rows_ here would give the tree view endless nested rows.
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    // Until the first Reset cell_ is empty, and calling it would throw.
    if (!index.isValid() || !cell_ || index.row() >= rows_) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::DecorationRole) return {};
    return cell_(index.row(), index.column(), role);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= titles_.size())
        return {};
    return titles_[section];
}

QTreeView* TableView(TableModel* model, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setObjectName("List");
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Lets the view measure one row instead of all.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsMovable(false);
    return view;
}

QPlainTextEdit* DetailView(const QString& hint, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Line spacing 16 gives 16 * 5 + 12 = 92 pixels.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 12);
    SetHint(memo, hint);
    return memo;
}

} // namespace ui
