// The rule editor: a modal dialog with the rule's name box and two grids, the premises ("Если:")
// and the conclusions ("То:"). The main window's rules tab opens it for a new rule (name box
// enabled) or for the selected rule (name box disabled); OK checks the grids and appends or
// replaces the rule. The opening, the refreshing of the rule lists and the deleting of rules are
// the main window's handlers; this unit only fills, checks and stores.
#pragma once

#include <string>

#include "kb/kb.h"
#include "ui/platform.h"

class QPushButton;

namespace ui {
class TStringGrid;
}

class TRulEdDlg : public ui::Dialog {
    Q_OBJECT
  public:
    explicit TRulEdDlg(QWidget* parent = nullptr);
    ~TRulEdDlg() override;

    // The name box: the rule's name; enabled for a new rule, disabled while rule
    // (selected entry + 1) is edited. Its list is filled by the main window's RefReshR.
    ui::ComboBox* ComboBox1;
    ui::TStringGrid* SIf;   // premises: "объект", "значение"
    ui::TStringGrid* SThen; // conclusions: "объект", "значение", "кд"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* Button1;

    // Empties both grids, titles included, and writes the titles.
    void ClearGrids();
    // Fills the grids from a rule, one row per premise and per conclusion; a grid too short
    // for the rule grows so that nothing of the rule is lost.
    void ShowRule(const kb::Rule& rule);
    // Shows the editor modally until it closes.
    void ShowModal();

    void OKBtnClick();
    void Button1Click();
    static void SyntaxError(const std::string& where);

  private:
    // Builds the rule from the name box and the grids; false after the first failed check
    // has shown its message.
    bool CollectRule(kb::Rule& rule);
};

extern TRulEdDlg* RulEdDlg;
