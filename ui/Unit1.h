// The main window Form1: the goal area (consultation, explanation, help, clearing the knowledge
// base), the menu, and the three tabs "Правила", "Факты", "Вопросы" with their tool bars.
//
// The window holds no knowledge of its own: its lists are views of the knowledge-base tables,
// and what a session holds beside them (the remembered file names, the places of what was read,
// the record of the last consultation) is the workspace's (ui/work.h). A command reads its
// controls and calls the workspace; the workspace tells the window what changed, and the window
// refreshes the lists that show it (Refresh: the rules by RefReshR and SelRuleClick, the objects
// and questions by RefReshCB, the values by RefReshM; the base emptied shows empty lists; the
// record enables "Как получены значения"). This unit also holds the nine file commands, the
// consultation command GoalBtnClick, the help commands and HelpDir, and the opening of files
// from outside (the command line, a file dropped on the window).
// The rule editor and the add-fact dialog live in their own units: the tool buttons here open
// them through their entries (NewRule, EditRule, Open) and the add-fact dialog reports an added
// fact back through FactAdded; no other window touches this window's controls.
//
// The menu "Правка" takes back the last change to the knowledge base and makes it again
// (the workspace's journal, workspace/journal.h), its items naming what they take back or make
// again (the window turns the workspace's journal on); Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) do the
// same, except in a text field that has typing of its own to take back. Closing the window with
// edits not saved asks whether to save them.
//
// The menu "Анализ" opens the windows of the analysis floor: the check window (told through
// BaseChanged of every change of the tables, and showing a chosen rule or object here through
// ShowRule, OpenRule and ShowObject), the needs of the goal, and how the values of the last
// consultation were reached, all three from the workspace.
#pragma once

#include "ui/platform.h"
#include "workspace/caserun.h"
#include "workspace/changes.h"

#include <QMainWindow>

#include <memory>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;

class TForm1 : public QMainWindow, private workspace::Listener {
    Q_OBJECT
  public:
    TForm1();
    ~TForm1() override;

    // ---- Controls (names as the handlers use them) ----
    // Goal area
    QLabel* Label11;
    QLineEdit* Edit1; // the goal field
    QPushButton* GoalBtn;
    QPushButton* Button1; // "Просмотреть объяснения"
    QPushButton* HelpBtn;
    QToolButton* Image1; // the help picture
    QPushButton* ClearBtn;
    QLabel* Image2; // the background picture
    // Tabs
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    // Rules tab
    QToolBar* ToolBar1;
    QToolButton* AddRBtn;
    QToolButton* RdRBtn;
    QToolButton* SvRBtn;
    QToolButton* ToolButton10;
    QToolButton* EdRBtn;
    QToolButton* DelRBtn;
    QToolButton* ToolButton29;
    ui::ComboBox* SelRule;
    QPlainTextEdit* Memo1; // premises of the selected rule
    QPlainTextEdit* Memo2; // conclusions of the selected rule
    // Facts tab
    QToolBar* ToolBar2;
    QToolButton* ToolButton1;
    QToolButton* ToolButton2;
    QToolButton* SvFBtn;
    QToolButton* ToolButton4;
    QToolButton* ToolButton21;
    QToolButton* ToolButton22;
    QToolButton* ClearFcts;
    QToolButton* ToolButton28;
    ui::ComboBox* ComboBox1; // object of the facts tab
    QListWidget* ListBox1;   // its values
    // Questions tab
    QToolBar* ToolBar3;
    QToolButton* ToolButton12;
    QToolButton* ToolButton13;
    QToolButton* SvQBtn;
    QToolButton* ToolButton15;
    QToolButton* ToolButton31;
    ui::ComboBox* ComboBox2; // object of the questions tab
    QLineEdit* Edit2;        // its question
    QPushButton* AddQBtn;
    // Menu
    QAction* IClear;
    QAction* IExit;
    QAction* IUndo;
    QAction* IRedo;
    QAction* ICheck;
    QAction* INeeds;
    QAction* IHow;
    QAction* INew;      // "Новая консультация"
    QAction* IGraph;    // the picture window
    QAction* ICases;    // "Примеры"
    QAction* ISaveCase; // "Сохранить консультацию как пример..."
    QAction* IH;
    QAction* IAbout;
    // The file dialogs of the file commands
    ui::FileDialog OpenDialog;
    ui::FileDialog SaveDialog;

    // The workspace's remembered file names (full paths, empty for none).
    std::string& RulFile;
    std::string& FctFile;
    std::string& QstFile;

    // ---- Refresh procedures ----
    void RefReshR();
    void SelRuleClick();
    void RefReshCB();
    void RefReshM();
    // The add-fact dialog added a fact to object name: the facts tab shows that object.
    void FactAdded(const QString& name, const QString& value);
    // Refreshes what the workspace said changed since the last refresh, and the lists in
    // `also` whatever changed.
    void Refresh(workspace::Changes also = {});
    // What the workspace told since the last refresh is not to be refreshed: a load that stopped
    // part way leaves the lists as they were.
    void ForgetChanges();

    // ---- Commands of the goal area and the menu ----
    void FormCreate();
    void GoalBtnClick();
    void Button1Click();
    void HelpBtnClick();
    void ClearBtnClick();
    void IExitClick();
    void IAboutClick();

    // ---- The menu "Правка" ----
    void IUndoClick();
    void IRedoClick();

    // ---- The menu "Анализ" ----
    void ICheckClick();
    void INeedsClick();
    void IHowClick();
    void IGraphClick();
    void ICasesClick();
    void ISaveCaseClick();
    // Rule r (1-based) chosen on the rules tab, and opened in the rule editor; the object of
    // that name chosen on the facts and questions tabs, the facts tab shown when it has values
    // and the question is not asked for.
    void ShowRule(int r);
    void OpenRule(int r);
    void ShowObject(const QString& name, bool question = false);

  signals:
    // The tables have changed: a file was read, a rule, fact or question was added, changed or
    // deleted, the base was cleared or a consultation added facts.
    void BaseChanged();

  public:
    // ---- File commands ----
    void RdRBtnClick();
    void SvRBtnClick();
    void ToolButton10Click();
    void RdFBtnClick();
    void SvFBtnClick();
    void ToolButton4Click();
    void RdQBtnClick();
    void SvQBtnClick();
    void ToolButton15Click();

    // Opening files from outside: each path, in order, is loaded by its extension (".rul",
    // ".fct", ".qst", in any case) as the kind's load command loads the file chosen in its
    // dialog, its name remembered. The first error is shown by the top-level handler and the
    // paths after it are not loaded.
    void OpenFiles(const QStringList& paths);

    // ---- Help buttons of the tabs ----
    void ToolButton29Click();
    void ToolButton28Click();
    void ToolButton31Click();

    // ---- Rule editor, add-fact dialog, fact and question editing ----
    void AddRBtnClick();
    void EdRBtnClick();
    void DelRBtnClick();
    void AddFBtnClick();
    void ToolButton21Click();
    void ToolButton22Click();
    void ClearFctsClick();
    void AddQBtnClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Ctrl+Z and its twins reach a text field only when it has typing of its own to take back.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dropped on the window are opened by OpenFiles.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildGoalArea(QWidget* client);
    void BuildRulesTab();
    void BuildFactsTab();
    void BuildQuestionsTab();
    void BuildMenu();
    void SetTabOrder();
    void ShowEmptyBase();
    void UpdateUndoItems();
    // The typed rule name names a rule: its premises and conclusions are shown, as the delete
    // command would delete it; the entry stays unchosen, as the edit command needs a choice.
    void SelRuleTyped();
    std::int32_t ShownRule() const;
    // Asks about edits not saved; false when the user stays.
    bool SaveBeforeClosing();
    // The workspace's news: the record's state at once, the rest kept for Refresh.
    void Changed(workspace::Changes what) override;
    QToolButton* AddToolButton(QToolBar* bar, const char* name, const char* icon,
                               const QString& hint, void (TForm1::*handler)());

    workspace::Changes pending_; // told by the workspace, not yet refreshed
    // Follows the consultations, for "Сохранить консультацию как пример...".
    std::unique_ptr<workspace::CaseRecorder> recorder_;
};

// The one main window, alive from start to exit.
extern TForm1* Form1;
