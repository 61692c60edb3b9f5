// The platform layer of the desktop program: the few things every window of the system expects
// from its desktop toolkit, built once on Qt 6 Widgets so that the window units stay plain.
//
// It gives:
//  - Texts: the one conversion between knowledge-base texts (Windows-1251 bytes) and widget
//    texts (Unicode); a character the code page lacks becomes "?". Paths never go through it.
//  - The application: its title (from the executable's name), Russian texts of Qt's own
//    dialogs and buttons, the program's font.
//  - Message boxes without an owner window: the input error box ("Ошибка!", OK), the question
//    box ("Внимание!", Yes/No, Yes the default) and the top-level error box.
//  - The guard: every handler runs through Guard (or is connected with OnEvent); a kb::KbError
//    (or any std::exception) that the handler does not catch ends the handler and is shown by
//    the top-level error box; the program goes on, also inside a modal dialog.
//  - Dialog: the base of every dialog: a fixed-size frame centred on the screen, shown modally
//    with ShowModal; Escape runs the cancel handler if the dialog has one, else does nothing;
//    the close box only hides.
//  - ComboBox: an editable combo box that keeps its own "selected entry" and runs its handler
//    (signal Chosen) only when the user chooses an entry with the mouse or the arrow keys.
//  - List box and memo helpers: bulk filling, "the selected line".
//  - FileDialog: the file-open or file-save dialog of a window, Qt's own dialog with a filter in
//    the "description|pattern" form, opening with the name last chosen in it, wide enough for
//    its columns.
//  - Help: HelpDir, its computation from the executable's path, and OpenHelpPage.
//  - BusyCursor for long commands; SetHint for a control's hint.
//  - Settings: Qt's settings in the user's configuration folder (kbshell/kbshell.ini): the size
//    and place of a window that asks for it (Dialog::Remember, KeepGeometry), the folder each
//    kind of file dialog was last used in.
//
// It knows nothing of the knowledge base or of any particular window.
#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QApplication;
class QFileDialog;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QWidget;

namespace ui {

// ---- Texts ----

// Knowledge-base bytes (Windows-1251) -> widget text.
QString ToQ(const std::string& cp1251);
// Widget text -> knowledge-base bytes; a character outside Windows-1251 becomes "?".
std::string FromQ(const QString& text);
// Paths: the operating system's bytes <-> widget text (no code-page conversion).
QString PathToQ(const std::string& path);
std::string PathFromQ(const QString& path);

// ---- The application ----

// The application's title: the executable's file name up to its first ".", every letter after
// the first in lower case ("KBSHELL.EXE" -> "Kbshell").
QString AppTitleOf(const QString& exePath);
QString AppTitle(); // of the running executable

// Loads Qt's Russian texts (standard buttons "Да"/"Нет"/"Отмена", file dialogs), sets the
// program's font, and lets only the main window's closing end the program (TForm1 quits).
void SetupApplication(QApplication& app);

// ---- Message boxes (no owner window, modal for the whole application) ----

// Every box: plain buttons (no icons on them); without an icon the text starts at the margin.
// Input refused: caption "Ошибка!", the text, OK; no icon.
void ShowError(const QString& text);
// Question: caption "Внимание!", the text, Yes and No with Yes the default; no icon.
// True when the user answered Yes (No and the close box give false).
bool AskYesNo(const QString& text);
// Changes not saved: caption "Внимание!", the text, Qt's standard Save, Discard and Cancel
// (Save the default; Escape and the close box give Cancel); no icon.
QMessageBox::StandardButton AskSaveChanges(const QString& text);
// The top-level error handler's box: the error's text followed by ".", error icon, OK,
// caption AppTitle().
void ShowTopLevelError(const QString& text);

// ---- The guard ----

// Runs handler; an uncaught kb::KbError (text in Windows-1251) or other std::exception is shown
// with ShowTopLevelError and the handler is abandoned.
void Guard(const std::function<void()>& handler);

// Connects signal of sender to the handler method of receiver through the guard.
template <class Sender, class Signal, class Receiver>
void OnEvent(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)()) {
    QObject::connect(sender, signal, receiver,
                     [receiver, handler] { Guard([&] { (receiver->*handler)(); }); });
}
// The same for any callable.
template <class Sender, class Signal, class Receiver>
void OnEvent(Sender* sender, Signal signal, Receiver* context, std::function<void()> handler) {
    QObject::connect(sender, signal, context, [handler] { Guard(handler); });
}

// ---- Dialogs ----

// Base of every dialog window: top-level (with a parent, kept above it), fixed-size frame (title,
// close box, no help button), centred on the screen each time it is shown.
class Dialog : public QDialog {
    Q_OBJECT
  public:
    explicit Dialog(QWidget* parent = nullptr);
    // Fixes the frame to the layout's size (call after building the controls, and again after
    // a control grew).
    void FixSize();
    // Shows the dialog modally and waits until it closes.
    void ShowModal();
    // Escape runs handler (through the guard); without one Escape does nothing.
    void SetEscapeHandler(std::function<void()> handler) { escape_ = std::move(handler); }
    // Instead of a fixed size: resizable from the layout's size on, shown where and as large as
    // it was when it was last hidden (kept in the settings under key); the first time centred,
    // or beside the window SetNear names (PlaceBeside).
    void Remember(const QString& key);
    void SetNear(const QWidget* owner) { near_ = owner; } // placed beside it, narrowing

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> escape_;
    QString key_; // Remember's
    const QWidget* near_ = nullptr;
};

// Moves w to the centre of its screen's available area.
void CentreOnScreen(QWidget* w);
// Moves w beside owner, to its right or else to its left, top edges level, when the screen has
// room for the whole of w there (or, narrowing, for w made narrower down to its minimum width);
// without room, to the side with more of it, against the screen's edge (narrowing: as narrow
// as it may be), so that w covers as little of owner as it can. False when w overlaps owner.
bool PlaceBeside(QWidget* w, const QWidget* owner, bool narrowing = false);

// Shows the modeless window w, the first time where and as large as it was last (settings key
// key, ui::RestoreGeometry), else beside its owner (PlaceBeside), else centred on the screen;
// then brings it to the front.
void ShowToolWindow(QWidget* w, const QString& key);

// ---- Settings ----

// The program's settings, read and written through Qt's QSettings.
QSettings& Settings();
// w's size and place as kept under key: restored (true) or not (false: none kept, or a place
// off every screen); kept.
bool RestoreGeometry(QWidget* w, const QString& key);
void SaveGeometry(const QWidget* w, const QString& key);

// ---- Lists of texts held elsewhere ----

// A read-only list whose rows are texts of a table held elsewhere: a view asks for the count
// and for the texts of the rows it shows, nothing is copied. Refresh tells the views that the
// table changed; until then they see the count of the last Refresh, and a row the table no
// longer has reads as an empty text.
class TextList : public QAbstractListModel {
    Q_OBJECT
  public:
    TextList(std::function<int()> count, std::function<QString(int row)> text,
             QObject* parent = nullptr);
    void Refresh();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::function<int()> count_;
    std::function<QString(int)> text_;
    int rows_ = 0;
};

// ---- Combo box ----

// An editable combo box as the windows use it:
//  - entries stay in insertion order; no typed text is ever inserted; no completion;
//  - it keeps its own selected entry ItemIndex() (-1: none); filling an empty box selects
//    nothing and keeps the text;
//  - choosing an entry (mouse in the list, or the arrow keys) puts the entry's text into the
//    box, selects it, then emits Chosen;
//  - typing emits Typed and leaves no entry selected;
//  - SetText changes only the text: the selected entry stays as it was;
//  - it may show a TextList instead of entries of its own (ShowList): the list's Refresh keeps
//    the box's text and its selected entry (none when that row is gone).
class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr);

    void Clear(); // entries (of its own) and text; no entry selected
    void AddItem(const QString& text);
    void AddItems(const QStringList& texts); // one bulk insertion, fast for large lists
    // Shows list's rows as the entries from now on (the box's own entries go).
    void ShowList(TextList* list);
    int Count() const { return count(); }

    QString Text() const;
    void SetText(const QString& text);

    int ItemIndex() const { return index_; }
    // i >= 0: selects entry i and shows its text; -1: selects nothing, the text stays.
    void SetItemIndex(int i);

  signals:
    void Chosen(); // the user chose an entry; its text is already in the box
    void Typed();  // the user changed the text; no entry is selected

  protected:
    void wheelEvent(QWheelEvent* event) override; // the wheel chooses nothing

  private:
    void SyncQtIndex(); // Qt's current index := index_, the text kept
    int index_ = -1;
    bool ownEntries_ = true;
    QString keptText_; // across a Refresh of the list shown
    int keptCursor_ = 0;
};

// ---- List boxes and memos ----

// Makes a list widget a list box: one line selectable at a time, uniform line heights.
void SetupListBox(QListWidget* list);
// Replaces every line of list with lines, in one bulk insertion, nothing selected.
void SetListLines(QListWidget* list, const QStringList& lines);
// The row (0-based) of the selected line, -1 when no line is selected (a current row without
// a selection counts as none).
int SelectedRow(const QListWidget* list);

// Replaces the text of a memo with lines (each its own line).
void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines);
// The lines of a memo.
QStringList MemoLines(const QPlainTextEdit* memo);

// ---- File dialogs ----

// One file dialog of a window, reused by every command of that window.
class FileDialog {
  public:
    enum class Kind { Open, Save };
    // The dialog is a child of owner: Qt's own dialog, no default suffix, no overwrite
    // question; an Open dialog returns a typed name even when no such file exists.
    FileDialog(QWidget* owner, Kind kind);

    // filter: "description|pattern", e.g. "Файл с правилами (*.rul)|*.rul"; the description
    // is what the dialog shows; the pattern also matches upper-case names.
    void SetFilter(const QString& filter);
    // Shows the dialog modally, opening with FileName(), or, with none, in the folder a dialog of
    // the same pattern was last used in (kept in the settings); false when the user cancelled.
    // Otherwise FileName() is the chosen file's full path.
    bool Execute();

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& name) { fileName_ = name; }
    std::string Path() const { return PathFromQ(fileName_); }
    QFileDialog* Widget() const { return dialog_; }

  private:
    QString FolderKey() const; // where the settings keep the folder of this pattern
    QFileDialog* dialog_;
    QString fileName_;
    QString pattern_;
};

// ---- Help ----

// The directory of the help pages, ending in the path separator; set once at start.
extern QString HelpDir;
// The help directory for an executable: the "Help" folder beside the folder that holds it;
// "Help" + separator when the path holds at most one separator.
QString ComputeHelpDir(const QString& exePath, QChar separator = QChar('/'));
// Hands HelpDir + page to the desktop's handler for HTML files, without waiting and ignoring
// a failure.
void OpenHelpPage(const QString& page);
// Replaces how a page path is opened (tests record it); an empty opener restores the desktop's.
void SetHelpOpener(std::function<void(const QString& path)> opener);

// ---- Busy cursor ----

// Shows the busy cursor for as long as it lives (long loads and refreshes).
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// ---- Hints ----

// A control's hint: its tool tip and its accessible name.
void SetHint(QWidget* w, const QString& hint);

// Puts text into a single-line field shown from its start (setText alone leaves the cursor,
// and so the view of a long text, at its end).
void SetLineText(QLineEdit* edit, const QString& text);

// A single-line edit without Qt's default limit of 32767 characters: a name, value or question
// of any length read from a file must not be cut short when it passes through a field.
QLineEdit* NewLineEdit(QWidget* parent, const QString& text = {});

// A search or filter box: a single-line edit with a clear button, its placeholder and its hint.
QLineEdit* NewSearchBox(QWidget* parent, const char* objectName, const QString& placeholder,
                        const QString& hint);

// A dialog's "OK": the default button (Enter presses it), 75 pixels wide, named objectName.
QPushButton* NewOkButton(QWidget* parent, const char* objectName);

} // namespace ui
