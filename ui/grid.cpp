#include "ui/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

#include "ui/platform.h"

namespace ui {

GridDelegate::GridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    editor_ = QStyledItemDelegate::createEditor(parent, option, index);
    // A line edit cuts its text at 32767 characters by default; the cell's text goes back into
    // the cell when the editor closes, edited or not, so it must hold a text of any length.
    if (auto* line = qobject_cast<QLineEdit*>(editor_.data()))
        line->setMaxLength(std::numeric_limits<int>::max());
    return editor_;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor == editor_) editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
            grid_->TabMove(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the dialog's default button, whose handler reads the grid: the
            // typed text must be in its cell by then. The key itself goes on to the dialog.
            grid_->CommitEdit();
            return false;
        case Qt::Key_Escape:
            emit grid_->EscapePressed();
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QTableWidget(rowCount - 1, colCount, parent), delegate_(new GridDelegate(this)) {
    setItemDelegate(delegate_);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    setSelectionMode(NoSelection); // the open editor marks the current cell
    setTabKeyNavigation(false);    // Tab is handled by focusNextPrevChild and the delegate
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < colCount; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem());
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setCurrentCell(0, 0);
}

void TStringGrid::SetRowCount(int rowCount) {
    setRowCount(rowCount - 1);
}

void TStringGrid::SetColWidth(int col, int width) {
    setColumnWidth(col, width);
}

std::string TStringGrid::Cells(int col, int row) const {
    const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return it ? FromQ(it->text()) : std::string();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (row == 0) {
        horizontalHeaderItem(col)->setText(ToQ(text));
        return;
    }
    if (QTableWidgetItem* it = item(row - 1, col)) {
        it->setText(ToQ(text));
        return;
    }
    setItem(row - 1, col, new QTableWidgetItem(ToQ(text)));
}

void TStringGrid::Clear() {
    // An open editor would write its old text back over the emptied cell.
    if (QWidget* editor = delegate_->OpenEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    clearContents();
    for (int c = 0; c < columnCount(); ++c)
        horizontalHeaderItem(c)->setText(QString());
}

void TStringGrid::CommitEdit() {
    if (QWidget* editor = delegate_->OpenEditor()) commitData(editor);
}

void TStringGrid::TabMove(bool forward) {
    int row = currentRow(), col = currentColumn();
    if (row < 0 || col < 0) {
        row = 0;
        col = 0;
    } else if (forward) {
        if (++col == columnCount()) col = 0, ++row;
    } else {
        if (--col < 0) col = columnCount() - 1, --row;
    }
    if (row >= 0 && row < rowCount()) {
        setCurrentCell(row, col);
        return;
    }
    // Past the last cell (before the first): on to the next (previous) control of the dialog.
    // The walk starts from the grid, not from the cell editor: the editor is the grid's own
    // child, and Qt's walk from it back-tabs onto the grid itself. Leaving the editor commits
    // its text.
    QWidget* w = this;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != this && (isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) ||
                           !w->isEnabled() || !w->isVisibleTo(window())));
    if (w != this) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    QWidget* focus = QApplication::focusWidget();
    if (current.isValid() && focus && (focus == this || isAncestorOf(focus))) OpenCurrentEditor();
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    if (!currentIndex().isValid()) setCurrentCell(0, 0);
    OpenCurrentEditor();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the dialog's buttons.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        QTableWidget::keyPressEvent(event);
    }
}

bool TStringGrid::focusNextPrevChild(bool next) {
    TabMove(next);
    return true;
}

void TStringGrid::OpenCurrentEditor() {
    QModelIndex index = currentIndex();
    if (!index.isValid() || state() == EditingState) return;
    edit(index);
}

} // namespace ui
