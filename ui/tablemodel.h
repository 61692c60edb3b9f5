// A read-only table for the list views of the analysis windows: column titles, a row count and
// a function that gives each cell's text, hint or icon when the view asks for it. The window
// keeps its data; the view keeps no copy of it, so a list of a million findings costs no widget
// items and opens at once.
#pragma once

#include <QAbstractTableModel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTreeView>

#include <functional>

namespace ui {

class TableModel : public QAbstractTableModel {
  public:
    // What the view shows in a cell for a role (Qt::DisplayRole, Qt::ToolTipRole,
    // Qt::DecorationRole); an empty QVariant for nothing.
    using Cell = std::function<QVariant(int row, int column, int role)>;

    TableModel(const QStringList& titles, QObject* parent);

    // Replaces every row: rows rows, their cells from cell.
    void Reset(int rows, Cell cell);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QStringList titles_;
    int rows_ = 0;
    Cell cell_;
};

// The list view of model as the analysis windows show one, named "List": whole rows selected
// one at a time, nothing edited, no tree decoration, the columns fixed in their order and the
// last one stretched.
QTreeView* TableView(TableModel* model, QWidget* parent);

// The read-only box under such a list that shows the chosen row in full, named "Memo1": five
// lines high, wrapped at its width, left with Tab like the other controls; hint says what it shows.
QPlainTextEdit* DetailView(const QString& hint, QWidget* parent);

} // namespace ui
