// The editable string grid of the rule editor, on Qt's table widget.
//
// Cells are addressed as (column, row) with row 0 the title row: the titles live in the
// horizontal header, so they stay in place while the rows below scroll, and cannot be edited.
// Rows 1..RowCount()-1 are the data rows. Every data cell is edited in place and the current
// cell always has its editor open; Tab and Shift+Tab move from cell to cell and leave the grid
// after its last (before its first) cell. Enter and Escape typed into a cell belong to the
// dialog (its default button, its cancel button), so the grid lets them through; CommitEdit()
// stores what the open editor holds, for a handler that reads the grid while a cell is being
// edited.
//
// Texts are Windows-1251 byte strings, as everywhere in the knowledge base. The grid knows
// nothing of rules.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <string>

namespace ui {

class TStringGrid;

// Creates the cell editors and hands the keys that are not the grid's own on to the grid.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit GridDelegate(TStringGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The editor of the current cell, when one is open.
    QWidget* OpenEditor() const { return editor_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    TStringGrid* grid_;
    mutable QPointer<QWidget> editor_;
};

class TStringGrid : public QTableWidget {
    Q_OBJECT
  public:
    // rowCount counts the title row too: 60 gives the title row and 59 data rows.
    TStringGrid(int colCount, int rowCount, QWidget* parent = nullptr);

    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int rowCount);
    void SetColWidth(int col, int width);

    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    // Every cell, the titles included, becomes the empty text.
    void Clear();
    // Stores the text of the open cell editor into its cell.
    void CommitEdit();

    // Tab from the editor: the next (or previous) cell, or out of the grid at its end.
    void TabMove(bool forward);

  signals:
    // Escape was pressed in a cell: the dialog's cancel button answers it.
    void EscapePressed();

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void OpenCurrentEditor();
    GridDelegate* delegate_;
};

} // namespace ui
