// The load notice LoadNotice: a bar at the foot of the main window that tells, without stopping
// anything, what the reading of a file passed over or read wrongly (the warnings of the readers'
// rows of the checker, analysis/readchecks.h: a file that looks like UTF-8 or like another kind
// of file, lines dropped or skipped, premises without "=", ...), as the console warns of them.
//
// After each whole load the main window calls Loaded: a file with warnings gets a line naming
// the file, how many warnings its reading gave and the first of them, with its line (what it
// says, up to where it says why; the whole text in the tooltip); a file read again without any
// loses its line. The button "Показать в проверке" opens the check window on
// the first warning of the file loaded last; the bar is closed by its close button, or goes when
// the base is cleared. It asks nothing and changes no table, no list and no file command's flow.
#pragma once

#include "workspace/changes.h"

#include <QFrame>

#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QPushButton;
class QToolButton;

class TLoadNotice : public QFrame, private workspace::Listener {
    Q_OBJECT
  public:
    // Shown in window's status bar, which is shown only with the notice.
    explicit TLoadNotice(QMainWindow* window);
    ~TLoadNotice() override;

    // The file read last (the workspace's) has been loaded whole.
    void Loaded();

    QLabel* Label1; // one line per file
    QPushButton* CheckBtn;
    QToolButton* CloseBtn;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Entry {
        std::string file; // as read
        int warnings;
        int line; // of the first warning
        QString first;
    };
    void Changed(workspace::Changes what) override;
    void CheckBtnClick();
    void Close();
    void ShowEntries();
    void FitText();

    QMainWindow* window_;
    std::vector<Entry> entries_; // in the order the files were loaded, the last one last
};

extern TLoadNotice* LoadNotice;
