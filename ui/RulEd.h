// The rule editor: a modal dialog with the rule's name box and two grids, the premises ("Если:")
// and the conclusions ("То:"). The main window's rules tab opens it through one of its two
// entries: NewRule (name box enabled, the grids filled from a model rule) or EditRule (name box
// disabled, the grids filled from the rule edited). OK checks the grids and has the workspace
// append or replace the rule. The editor fills its own name box from the rule table; the
// refreshing of the main window's lists and the deleting of rules are the main window's; this
// unit only fills, checks and stores.
#pragma once

#include <cstdint>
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

    // Opens the editor modally for a new rule and returns when it closes. The grids start from
    // rule `model` (0: empty grids), whose entry is also the one selected in the name box; the
    // name box offers the next free number. OK appends the rule.
    void NewRule(std::int32_t model);
    // Opens the editor modally on rule r (1-based, which must exist), its name box disabled
    // and showing the rule's name; OK replaces rule r in place. True when it did.
    bool EditRule(std::int32_t r);

  private:
    enum class Mode { New, Edit };

    // Empties both grids, titles included, and writes the titles.
    void ClearGrids();
    // Fills the grids from a rule, one row per premise and per conclusion; a grid too short
    // for the rule grows so that nothing of the rule is lost.
    void ShowRule(const kb::Rule& rule);
    // Shows the rule table in the name box, entry `selected` (0-based, -1: none) selected, and
    // puts text into the box.
    void FillNameBox(int selected, const QString& text);
    // Shows the editor modally until it closes.
    void Open();

    void OKBtnClick();
    void Button1Click();
    static void SyntaxError(const std::string& where);
    // Builds the rule from the name box and the grids; false after the first failed check
    // has shown its message.
    bool CollectRule(kb::Rule& rule);

    ui::ComboBox* ComboBox1; // the rule's name
    ui::TStringGrid* SIf;    // premises: "объект", "значение"
    ui::TStringGrid* SThen;  // conclusions: "объект", "значение", "кд"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* Button1;

    Mode mode_ = Mode::New;
    std::int32_t rule_ = 0; // the rule edited in Mode::Edit
};

extern TRulEdDlg* RulEdDlg;
