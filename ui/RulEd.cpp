/*
 * Fills two grids from a rule and, on OK, reads them back into a new rule for the workspace.
 * NewRule and EditRule set mode_, the name box and the grids, then wait in Open until the dialog
 * closes; OKBtnClick uses mode_ to choose between appending and replacing. Until the checks pass,
 * the edits live only in the controls and in a local rule, so Cancel has nothing to undo. One
 * dialog object serves every opening, which is why each entry clears what the previous one left.
 */
#include "ui/RulEd.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kb/text.h"
#include "ui/grid.h"
#include "ui/lists.h"
#include "ui/platform.h"
#include "ui/work.h"

using namespace kb::literals;
using namespace ui;

TRulEdDlg* RulEdDlg = nullptr;

namespace {

// Rows of a grid as the editor opens it: the title row and 59 rows below it.
constexpr int kGridRows = 60;
// Rows a grid shows at a time; the rest scroll.
constexpr int kVisibleRows = 5;

// Grid columns: object, value and, in the conclusion grid, the certainty.
constexpr int kObj = 0, kValue = 1, kCf = 2;

// Writes the titles into row 0 from the left. The pointers are read only during the call.
void SetTitles(TStringGrid* grid, std::initializer_list<const std::string*> titles) {
    int col = 0;
    for (const std::string* t : titles)
        grid->SetCells(col++, 0, *t);
}

// Empties a grid to its opening size: every cell of every row, the title row included.
void EmptyGrid(TStringGrid* grid) {
    grid->Clear();
    // ShowRule may have grown the grid for a long rule, so the row count is put back to 60.
    grid->SetRowCount(kGridRows);
    grid->setCurrentCell(0, 0);
    grid->scrollToTop();
}

// A grid sized to its columns and a few rows.
TStringGrid* MakeGrid(std::initializer_list<int> widths, QWidget* parent) {
    auto* grid = new TStringGrid(static_cast<int>(widths.size()), kGridRows, parent);
    int col = 0, total = 0;
    for (int w : widths) {
        grid->SetColWidth(col++, w);
        total += w;
    }
    const int frame = 2 * grid->frameWidth();
    // The width is the sum of the columns plus the vertical scroll bar and both frame edges, so no
    // column is hidden although the horizontal bar is off. The two grids come out almost equal:
    // 166 + 150 = 316 and 143 + 132 + 40 = 315 before those additions.
    grid->setFixedSize(total + grid->verticalScrollBar()->sizeHint().width() + frame,
                       grid->horizontalHeader()->sizeHint().height() +
                           kVisibleRows * grid->verticalHeader()->defaultSectionSize() + frame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return grid;
}

} // namespace

TRulEdDlg::TRulEdDlg(QWidget* parent) : Dialog(parent) {
    setObjectName("RulEdDlg");
    setWindowTitle(ToQ("Редактор правил"_w));

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    ComboBox1 = new ComboBox(panel);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->ShowList(RuleList);
    ComboBox1->setAccessibleName(ToQ("Имя правила"_w));
    auto* ifLabel = new QLabel(ToQ("Если:"_w), panel);
    SIf = MakeGrid({166, 150}, panel);
    SIf->setObjectName("SIf");
    SIf->setAccessibleName(ToQ("Если:"_w));
    ifLabel->setBuddy(SIf);
    auto* thenLabel = new QLabel(ToQ("То:"_w), panel);
    SThen = MakeGrid({143, 132, 40}, panel);
    SThen->setObjectName("SThen");
    SThen->setAccessibleName(ToQ("То:"_w));
    thenLabel->setBuddy(SThen);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(ComboBox1);
    panelLayout->addWidget(ifLabel);
    panelLayout->addWidget(SIf);
    panelLayout->addWidget(thenLabel);
    panelLayout->addWidget(SThen);

    OKBtn = new QPushButton(ToQ("OK"_w), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(ToQ("Отмена"_w), this);
    CancelBtn->setObjectName("CancelBtn");
    Button1 = new QPushButton(ToQ("Помощь"_w), this);
    Button1->setObjectName("Button1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    setTabOrder(ComboBox1, SIf);
    setTabOrder(SIf, SThen);
    setTabOrder(SThen, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, Button1);

    OnEvent(OKBtn, &QPushButton::clicked, this, &TRulEdDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    OnEvent(Button1, &QPushButton::clicked, this, &TRulEdDlg::Button1Click);
    // Escape, in a cell or anywhere else in the dialog, is "Отмена".
    SetEscapeHandler([this] { CancelBtn->click(); });
    connect(SIf, &TStringGrid::EscapePressed, CancelBtn, &QPushButton::click);
    connect(SThen, &TStringGrid::EscapePressed, CancelBtn, &QPushButton::click);

    ClearGrids();
    FixSize();
}

// The model number is 1-based and the box's entries are 0-based, so model 0 selects entry -1,
// none. With 7 rules the proposed name is "8". A model outside the table leaves the grids with
// their titles alone.
void TRulEdDlg::NewRule(std::int32_t model) {
    mode_ = Mode::New;
    FillNameBox(model - 1, ToQ(kb::IntToStr(kb::RuleCount() + 1)));
    ComboBox1->setEnabled(true);
    ClearGrids();
    // The selected rule is the template of the new one.
    if (model >= 1 && model <= kb::RuleCount()) ShowRule(kb::Rules(model));
    Open();
}

bool TRulEdDlg::EditRule(std::int32_t r) {
    mode_ = Mode::Edit;
    rule_ = r;
    FillNameBox(r - 1, ToQ(kb::Rules(r).Name));
    ComboBox1->setEnabled(false);
    ClearGrids();
    // The rule is read here without a range check, so r must be valid on entry.
    ShowRule(kb::Rules(r));
    Open();
    // The result is Accepted only when OKBtnClick reached accept, after the rule was stored; a
    // failed check leaves the dialog open.
    return result() == QDialog::Accepted;
}

void TRulEdDlg::FillNameBox(int selected, const QString& text) {
    // The list is refreshed before an entry is picked by its index, which must match the present
    // rule table.
    RuleList->Refresh();
    ComboBox1->Clear();
    ComboBox1->SetItemIndex(selected);
    // The text is set last so that it stands whatever selecting an entry put into the box: a new
    // rule shows its proposed number while its model is the selected entry.
    ComboBox1->SetText(text);
}

void TRulEdDlg::ClearGrids() {
    // Emptying removes row 0 too, so the titles must be written after it.
    EmptyGrid(SThen);
    SetTitles(SThen, {&"объект"_w, &"значение"_w, &"кд"_w});
    EmptyGrid(SIf);
    SetTitles(SIf, {&"объект"_w, &"значение"_w});
}

void TRulEdDlg::ShowRule(const kb::Rule& rule) {
    // A rule from a file may be longer than the grids: they grow rather than drop a line.
    SIf->SetRowCount(std::max(kGridRows, rule.PremCount() + 1));
    // One row more than the conclusions, for the titles: 59 conclusions still fit into the 60
    // rows, 60 need 61.
    SThen->SetRowCount(std::max(kGridRows, rule.ConCount() + 1));
    // Row 0 holds the titles, so premise j sits in row j and comes from index j - 1.
    for (int j = 1; j <= rule.PremCount(); ++j) {
        const kb::Prem& p = rule.Prems[j - 1];
        SIf->SetCells(kObj, j, p.ObjName.str());
        SIf->SetCells(kValue, j, p.Value.str());
    }
    for (int k = 1; k <= rule.ConCount(); ++k) {
        const kb::Con& c = rule.Cons[k - 1];
        SThen->SetCells(kObj, k, c.ObjName.str());
        SThen->SetCells(kValue, k, c.Value.str());
        SThen->SetCells(kCf, k, kb::IntToStr(c.Cf));
    }
}

// A new rule starts at its name; when editing, the name box is disabled and cannot take the focus,
// so the premises get it.
void TRulEdDlg::Open() {
    if (mode_ == Mode::New)
        ComboBox1->setFocus();
    else
        SIf->setFocus();
    ShowModal();
}

// Checks the name, then the premises, then the conclusions, and stops at the first failure. It
// appends to the rule, which must come in empty, and may leave it partly filled when it returns
// false.
bool TRulEdDlg::CollectRule(kb::Rule& rule) {
    rule.Name = FromQ(ComboBox1->Text());
    if (rule.Name.empty()) {
        ShowError(ToQ("Не все поля заполнены!"_w));
        return false;
    }
    for (int row = 1; row < SIf->RowCount(); ++row) {
        // A row without an object is skipped, so blank rows between premises do no harm and the
        // stored premises close up.
        std::string obj = SIf->Cells(kObj, row);
        if (!obj.empty()) rule.Prems.push_back({kb::Name(obj), kb::Name(SIf->Cells(kValue, row))});
    }
    if (rule.Prems.empty()) {
        SyntaxError("предпосылках"_w);
        return false;
    }
    for (int row = 1; row < SThen->RowCount(); ++row) {
        std::string obj = SThen->Cells(kObj, row), value = SThen->Cells(kValue, row),
                    cf = SThen->Cells(kCf, row);
        // Only a row with all three cells filled is a conclusion, so the certainty of an
        // incomplete row is not checked.
        if (obj.empty() || value.empty() || cf.empty()) continue;
        // A certainty that is not an integer ends the collecting. The row number is the grid's,
        // with titles in row 0: "abc" in the third line below them reports "строка:3".
        std::optional<std::int32_t> n = kb::TryStrToInt(cf);
        if (!n) {
            SyntaxError("заключениях (строка:"_w + kb::IntToStr(row) + ")");
            return false;
        }
        rule.Cons.push_back({kb::Name(obj), kb::Name(value), *n});
    }
    return true;
}

void TRulEdDlg::OKBtnClick() {
    // Enter in a cell reaches this handler before the cell's editor has stored its text.
    SIf->CommitEdit();
    SThen->CommitEdit();
    // The rule is built aside, so a failed check touches neither the table nor the cells and the
    // user can correct them.
    kb::Rule rule;
    if (!CollectRule(rule)) return;
    if (mode_ == Mode::New) {
        Work->AddRule(std::move(rule));
    } else {
        // The number was taken when the dialog opened; one outside the present table replaces
        // nothing and leaves the dialog open.
        if (rule_ < 1 || rule_ > kb::RuleCount()) return;
        Work->ReplaceRule(rule_, std::move(rule));
    }
    // Reached only after the workspace has taken the rule, which is what makes EditRule's true
    // mean "replaced".
    accept();
}

void TRulEdDlg::Button1Click() {
    OpenHelpPage(QStringLiteral("rulsynt.html"));
}

// The argument continues the sentence and needs the matching case: "предпосылках" gives
// "Синтаксическая ошибка в предпосылках правила".
void TRulEdDlg::SyntaxError(const std::string& where) {
    ShowError(ToQ("Синтаксическая ошибка в "_w + where + " правила"_w));
}
