// A random user of the windows: from a seed, it sends a given number of user actions to whatever
// window is in front: clicks on enabled visible buttons, texts typed or pasted into fields
// (Russian, blanks, very long, characters Windows-1251 lacks), Enter, Escape, Tab, the arrow keys
// and the keys of undo and redo, clicks on list lines and grid cells, entries chosen from combo
// box lists, tabs, menu items (undo and redo among them),
// and answers and refusals in every modal dialog and message box. The file dialogs are answered
// with names in one temporary folder, so that every load and save stays inside it.
//
// Actions run one at a time from the event loop: an action that opens a modal window does not
// return until that window closes, and the actions meanwhile go to that window.
//
// It does not judge what the windows do: it records every file a save command wrote, with the
// table as it stood right after the save (SavedFiles), for the caller to read back; and it stops
// the process with its seed and action number when the program crashes or makes no progress.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QEventLoop;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace test {

// Which table a save command wrote.
enum class Table { Rules, Facts, Questions };

// The table a save wrote, in the words of its file's format: one entry per rule, per object with
// values, or per object with a question, in table order (Windows-1251 bytes).
using TableEntries = std::vector<std::string>;
TableEntries TakeTable(Table table);
// Whether the file format keeps every text of the table as it is (no separator inside a text,
// nothing a reader trims, a certainty a facts file keeps): only then does the file read back to
// exactly the table saved.
bool FormatKeeps(Table table);

struct SavedFile {
    Table table = Table::Rules;
    TableEntries entries;
    bool keeps = false; // FormatKeeps at the time of the save
    int action = 0;     // the action during which it was saved
};

class RandomUser : public QObject {
  public:
    // dir: the temporary folder of the run, with the example files copied into it.
    RandomUser(std::uint32_t seed, int actions, const QString& dir);
    ~RandomUser() override;

    // Sends the actions, then closes every dialog it left open; returns when done.
    void Run();

    // The files written by save commands, by path, each with the table of its last save.
    const std::map<std::string, SavedFile>& SavedFiles() const { return saved_; }
    // Empty, or what went wrong (a save outside the folder).
    QString Failure() const { return failure_; }

  private:
    void Tick();
    void Step();
    void Finish();
    void Act();

    // What the next action does to a window of each kind.
    void AnswerMessageBox(QMessageBox* box);
    void AnswerFileDialog(QFileDialog* dialog);
    void ActOnDialog(QWidget* dialog);
    void ActOnWindows();
    void ActIn(QWidget* window);

    // Actions inside a window.
    bool ClickButton(QWidget* window);
    bool TypeIntoField(QWidget* window);
    void PressKey(QWidget* window);
    bool ClickItem(QWidget* window);
    bool ChooseFromList(QWidget* window);
    bool SwitchTab(QWidget* window);
    bool TriggerMenuItem(QWidget* window);

    // Texts a user might type: into a certainty field mostly numbers.
    QString RandomText(bool number);
    QString RandomFileName();
    QString PickFile(const QStringList& files, const QFileDialog* dialog);
    QStringList FilesInFolder() const;
    void Saved(Table table);
    void NoteChangedFiles();

    int Pick(int n); // 0..n-1
    bool Chance(int percent);
    template <class T> T* PickOne(const QList<T*>& list) {
        return list.isEmpty() ? nullptr : list[Pick(static_cast<int>(list.size()))];
    }

    std::mt19937 rng_;
    int actions_;
    int done_ = 0;  // actions sent
    int depth_ = 0; // actions under way (each below the modal window it opened)
    bool queued_ = false;
    bool finishing_ = false;
    bool clearing_ = false; // the next question box is answered "Да"
    QString dir_;
    QString failure_;
    QTimer timer_;
    QEventLoop* loop_ = nullptr;
    std::map<std::string, SavedFile> saved_;
    // What each file in the folder looked like after the last action (size, time, inode).
    std::map<std::string, std::string> seen_;
};

// When the process crashes or stops making progress, prints seed and action number.
void ReportCrashesOf(std::uint32_t seed);
// The number of the action under way, for those reports.
void NoteAction(int action);

} // namespace test
