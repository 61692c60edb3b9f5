// The rule editor, driven from the rules tab as a user drives it: adding from the selected rule
// as a template, editing in place, deleting by name, the checks of OK with their messages, the
// grid's keyboard (typing, Enter, Tab, Escape) and rules longer than the grids.
#include "driver.h"
#include "fixture.h"
#include "ui/RulEd.h"
#include "ui/Unit1.h"
#include "ui/grid.h"
#include "ui/platform.h"

#include "kb/kb.h"
#include "kb/text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using test::C;
using test::MakeRule;

namespace {

// Used twice over: as the first member of the steps built by Editor, and as the window title
// checked in EditorLayoutAndFirstFocus.
const QString kEditor = QStringLiteral("Редактор правил");
const QString kError = QStringLiteral("Ошибка!");

// The rule editor's controls.
ui::ComboBox* NameBox() {
    // The control is looked up at each call through RulEdDlg, so no pointer to it is carried from
    // one test to the next.
    return test::Find<ui::ComboBox>(RulEdDlg, "ComboBox1");
}
// The premises: column 0 is the object, column 1 the value. Cells counts the titles as row 0, so
// premise n of a rule stands in row n.
ui::TStringGrid* SIf() {
    return test::Find<ui::TStringGrid>(RulEdDlg, "SIf");
}
// The conclusions, laid out like the premises with the certainty as text in column 2. The
// certainty of the second conclusion is Cells(2, 2).
ui::TStringGrid* SThen() {
    return test::Find<ui::TStringGrid>(RulEdDlg, "SThen");
}
// The button is found by its object name, not by its caption; the captions are compared separately
// in EditorLayoutAndFirstFocus.
QPushButton* EdButton(const char* name) {
    return test::Find<QPushButton>(RulEdDlg, name);
}

// Replaces the rule table and lets the rules tab show it, with entry `selected` chosen.
void SetRules(const std::vector<kb::Rule>& rules, int selected = -1) {
    // The table is changed behind the window's back, so the rules tab has to be refreshed
    // afterwards and the entry chosen last, once the list holds it.
    kb::ClearRules();
    for (const kb::Rule& r : rules)
        kb::AppendRule(r);
    Form1->SelRule->Clear();
    Form1->RefReshR();
    // `selected` counts from 0 like the combo box, while kb::Rules counts from 1: selected 1 is
    // kb::Rules(2). With -1 no entry is chosen here.
    if (selected >= 0) {
        Form1->SelRule->SetItemIndex(selected);
        // The click handler is called by hand after the index is set, so that the tab takes up the
        // entry as it would after a user's choice.
        Form1->SelRuleClick();
    }
}

// Names in table order with repeats kept, so that tests with two rules of one name can tell which
// of them went.
std::vector<std::string> RuleNames() {
    std::vector<std::string> names;
    for (int r = 1; r <= kb::RuleCount(); ++r)
        names.push_back(kb::Rules(r).Name);
    return names;
}

// Cells hands out the program's own strings; ToQ turns them into a QString that compares with the
// Cyrillic literals of the tests.
QString Cell(ui::TStringGrid* grid, int col, int row) {
    return ui::ToQ(grid->Cells(col, row));
}

// Clicks a button after the current handler has returned: a click that opens a message box
// must not run inside the step that answers the editor.
void ClickLater(QAbstractButton* button) {
    // A timer of 0 ms fires once control is back in the event loop. Passing the button as context
    // drops the click if the button is destroyed before that.
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// A step for the window titled kEditor. The window handed to the step is ignored, because the
// helpers above reach the editor through RulEdDlg.
test::Step Editor(std::function<void()> act) {
    return {kEditor, [act](QWidget*) { act(); }};
}

// Runs the script while `open` is clicked (the editor is modal: the click returns when it
// closes).
void Run(QAbstractButton* open, std::vector<test::Step> steps) {
    // The script has to exist before the click: the click blocks inside the editor's modal loop,
    // and only the script can act there and close it.
    test::ModalScript script(std::move(steps));
    QTest::mouseClick(open, Qt::LeftButton);
    // Normally the script is done when the click returns. The macro keeps the event loop running
    // for a while for a last step still pending, then reports the script's own failure text.
    QTRY_VERIFY2(script.Done(), qPrintable(script.Failure()));
}

// The rules differ in shape so that a mix-up shows: r2 alone has two premises and two conclusions,
// one of them with a negative certainty. kThree[1] is kb::Rules(2) after SetRules.
const std::vector<kb::Rule> kThree = {
    MakeRule("r1", {{"a", "1"}}, {{"x", "1", 50}}),
    MakeRule("r2", {{"b", "2"}, {"c", "3"}}, {{"y", "2", 80}, {"z", "3", -20}}),
    MakeRule("r3", {{"d", "4"}}, {{"x", "2", 100}}),
};

} // namespace

// Qt Test runs each private slot as a test, with init and cleanup around each one and around each
// row of a _data function. Tests therefore don't depend on their order, and those that skip
// SetRules count on init for an empty rule table.
class RuleEditorTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once, before the first init, so the application is set up before any window of the
    // tests is started.
    void initTestCase() { ui::SetupApplication(*qApp); }
    void init() { test::StartWindows(); }
    void cleanup() { test::StopWindows(); }

    void AddStartsFromSelectedRule() {
        // Entry 1 is r2, the template. With three rules in the table the offered name is 3 + 1 =
        // "4".
        SetRules(kThree, 1);
        Run(Form1->AddRBtn, {Editor([] {
                // The name box lists the rules, the template's entry selected, and offers the
                // next number.
                QVERIFY(NameBox()->isEnabled());
                QCOMPARE(NameBox()->Text(), QStringLiteral("4"));
                QCOMPARE(test::Entries(NameBox()), QStringList({"r1", "r2", "r3"}));
                QCOMPARE(NameBox()->ItemIndex(), 1);
                QCOMPARE(Cell(SIf(), 0, 0), QStringLiteral("объект"));
                QCOMPARE(Cell(SIf(), 1, 0), QStringLiteral("значение"));
                QCOMPARE(Cell(SThen(), 2, 0), QStringLiteral("кд"));
                // Premise 2 of r2 is c=3, so row 2 holds "c", and row 3 is empty because r2 has no
                // third premise.
                QCOMPARE(Cell(SIf(), 0, 2), QStringLiteral("c"));
                QCOMPARE(Cell(SIf(), 0, 3), QString());
                QCOMPARE(Cell(SThen(), 2, 2), QStringLiteral("-20"));
                // Clicked directly rather than with ClickLater, because this OK is expected to
                // close the editor without a message box.
                QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton);
            })});
        QCOMPARE(kb::RuleCount(), 4);
        // Comparing whole rules shows that premises and conclusions were copied unchanged and that
        // the name is the one difference.
        kb::Rule expected = kThree[1];
        expected.Name = "4";
        QVERIFY(kb::Rules(4) == expected);
        // The new rule is listed last; the selection stays on rule 2.
        QCOMPARE(Form1->SelRule->ItemIndex(), 1);
        QCOMPARE(Form1->SelRule->Count(), 4);
        QCOMPARE(Form1->SelRule->itemText(3), QStringLiteral("4"));
    }

    // What the editor shows: caption, labels, column titles and widths, buttons, and where
    // the keyboard starts (the name box for a new rule, the premises when it is disabled).
    void EditorLayoutAndFirstFocus() {
        SetRules(kThree, 0);
        QCOMPARE(RulEdDlg->windowTitle(), kEditor);
        QStringList labels;
        // The texts are compared as a list, so an extra label or another order of the labels fails
        // the test too.
        for (const QLabel* l : RulEdDlg->findChildren<QLabel*>())
            labels << l->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("Если:"), QStringLiteral("То:")}));
        QCOMPARE(SIf()->columnCount(), 2);
        QCOMPARE(SThen()->columnCount(), 3);
        // The first entry spells out std::tuple so that the element type of the list can be
        // deduced from it; the entries after it then get by with plain braces.
        for (auto [grid, col, width] : {std::tuple{SIf(), 0, 166},
                                        {SIf(), 1, 150},
                                        {SThen(), 0, 143},
                                        {SThen(), 1, 132},
                                        {SThen(), 2, 40}})
            QCOMPARE(grid->columnWidth(col), width);
        QCOMPARE(EdButton("OKBtn")->text(), QStringLiteral("OK"));
        QVERIFY(EdButton("OKBtn")->isDefault());
        QCOMPARE(EdButton("CancelBtn")->text(), QStringLiteral("Отмена"));
        QCOMPARE(EdButton("Button1")->text(), QStringLiteral("Помощь"));
        Run(Form1->AddRBtn, {Editor([] {
                QCOMPARE(QApplication::focusWidget(), NameBox());
                EdButton("CancelBtn")->click();
            })});
        Run(Form1->EdRBtn, {Editor([] {
                // isAncestorOf is false for the grid itself, so the focus must be on a widget
                // inside the grid, ready for typing, and not merely on the grid.
                QVERIFY(SIf()->isAncestorOf(QApplication::focusWidget()));
                // currentRow is Qt's own numbering, which leaves out the title row: current row 0
                // is row 1 for Cells.
                QCOMPARE(SIf()->currentRow(), 0);
                QCOMPARE(SIf()->currentColumn(), 0);
                EdButton("CancelBtn")->click();
            })});
    }

    void AddToEmptyTableStartsEmpty() {
        Run(Form1->AddRBtn, {Editor([] {
                QCOMPARE(NameBox()->Text(), QStringLiteral("1"));
                QCOMPARE(NameBox()->Count(), 0);
                for (ui::TStringGrid* g : {SIf(), SThen()}) {
                    // RowCount includes the title row, so 60 means 59 rows for data, and the loop
                    // below starts at 1 to pass over the titles.
                    QCOMPARE(g->RowCount(), 60);
                    for (int row = 1; row < 60; ++row)
                        for (int col = 0; col < g->columnCount(); ++col)
                            QVERIFY(g->Cells(col, row).empty());
                }
                QTest::mouseClick(EdButton("CancelBtn"), Qt::LeftButton);
            })});
        // Cancel must leave the table alone, even though a name was already offered for the new
        // rule.
        QCOMPARE(kb::RuleCount(), 0);
    }

    void EditReplacesSelectedRuleInPlace() {
        SetRules(kThree, 1);
        Run(Form1->EdRBtn, {Editor([] {
                // Editing keeps the rule's name, so the name box shows it but can't be changed.
                QVERIFY(!NameBox()->isEnabled());
                QCOMPARE(NameBox()->Text(), QStringLiteral("r2"));
                QCOMPARE(test::Entries(NameBox()), QStringList({"r1", "r2", "r3"}));
                QCOMPARE(NameBox()->ItemIndex(), 1);
                SIf()->SetCells(0, 1, ""); // row 1 dropped, row 2 kept
                // The certainty cell takes hexadecimal: 0x32 is 3 * 16 + 2 = 50, the number
                // expected in the stored rule and in the memo below.
                SThen()->SetCells(2, 1, "0x32");
                SThen()->SetCells(0, 2, ""); // incomplete: skipped
                QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton);
            })});
        QCOMPARE(kb::RuleCount(), 3);
        // Of b=2 and c=3 only the second premise still has its object, and of the two conclusions
        // only y is complete. What is left moves up: c=3 becomes premise 1.
        QVERIFY(kb::Rules(2) == MakeRule("r2", {{"c", "3"}}, {{"y", "2", 50}}));
        QVERIFY(kb::Rules(1) == kThree[0]);
        QVERIFY(kb::Rules(3) == kThree[2]);
        QCOMPARE(Form1->SelRule->ItemIndex(), 1);
        // The tab shows the edited conclusions without a new choice in the list, so OK must also
        // refresh the fields of the selected rule.
        QCOMPARE(ui::MemoLines(Form1->Memo2), QStringList{QStringLiteral("y=2 (50%)")});
    }

    void EditWorksOnSelectedOfTwoSameNames() {
        // Both "d" rules match by name, but entry 2 is the third rule. A search by name would find
        // rule 1 instead, which the checks below would show as an edit in the wrong place.
        SetRules({MakeRule("d", {{"a", "1"}}, {}), MakeRule("x", {{"b", "1"}}, {}),
                  MakeRule("d", {{"c", "1"}}, {})},
                 2);
        Run(Form1->EdRBtn, {Editor([] {
                QCOMPARE(Cell(SIf(), 0, 1), QStringLiteral("c"));
                SIf()->SetCells(1, 1, "2");
                QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton);
            })});
        QVERIFY(kb::Rules(1) == MakeRule("d", {{"a", "1"}}, {}));
        QVERIFY(kb::Rules(3) == MakeRule("d", {{"c", "2"}}, {}));
    }

    void EditWithoutChosenEntryDoesNothing() {
        SetRules(kThree, 1);
        Form1->SelRule->setFocus();
        // Selecting the text first makes the typing replace the old name instead of adding to it.
        Form1->SelRule->lineEdit()->selectAll();
        test::TypeText(Form1->SelRule->lineEdit(), QStringLiteral("r2"));
        // Typing the exact name of an entry does not choose it: the index drops to -1, and the
        // edit button works from the index, not from the text.
        QCOMPARE(Form1->SelRule->ItemIndex(), -1);
        // A script without steps stands for "no modal window expected"; it is created before the
        // click so that it is already watching.
        test::ModalScript none({});
        QTest::mouseClick(Form1->EdRBtn, Qt::LeftButton);
        // Gives the event loop 100 ms, so that a window opened with a delay would still be
        // noticed.
        QTest::qWait(100);
        QVERIFY2(none.Failure().isEmpty(), qPrintable(none.Failure()));
        QCOMPARE(kb::RuleCount(), 3);
    }

    // With a typed name and no entry chosen, a new rule has no template: empty grids, no entry
    // selected in the editor's name box.
    void AddWithoutChosenEntryStartsEmpty() {
        SetRules(kThree, 1);
        Form1->SelRule->setFocus();
        Form1->SelRule->lineEdit()->selectAll();
        test::TypeText(Form1->SelRule->lineEdit(), QStringLiteral("r2"));
        Run(Form1->AddRBtn, {Editor([] {
                // The offered number comes from the table and not from a template, so it is 4 here
                // as well.
                QCOMPARE(NameBox()->Text(), QStringLiteral("4"));
                QCOMPARE(NameBox()->ItemIndex(), -1);
                QCOMPARE(NameBox()->Count(), 3);
                QCOMPARE(Cell(SIf(), 0, 1), QString());
                EdButton("CancelBtn")->click();
            })});
        // Cancelling the editor must not overwrite what the user had typed in the rules tab.
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("r2"));
    }

    // `selected` and `nowSelected` count from 0. The selection ends at the place of the deleted
    // rule, or at the last rule if that place is gone: deleting entry 1 of 3 gives 1, entry 2 of 3
    // gives 1, the only entry gives -1. In "first of a name" the third rule is selected, but the
    // first "d" is deleted, so the selection goes to 0.
    void DeleteByNameMovesSelection_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("nowSelected");
        const QStringList three{"r1", "r2", "r3"};
        QTest::newRow("middle") << three << 1 << QStringList{"r1", "r3"} << 1;
        QTest::newRow("last") << three << 2 << QStringList{"r1", "r2"} << 1;
        QTest::newRow("first") << three << 0 << QStringList{"r2", "r3"} << 0;
        QTest::newRow("only") << QStringList{"r1"} << 0 << QStringList{} << -1;
        QTest::newRow("first of a name")
            << QStringList{"d", "x", "d"} << 2 << QStringList{"x", "d"} << 0;
    }
    void DeleteByNameMovesSelection() {
        QFETCH(QStringList, names);
        QFETCH(int, selected);
        QFETCH(QStringList, left);
        QFETCH(int, nowSelected);
        std::vector<kb::Rule> rules;
        // The bodies are identical, so the memo texts expected below are the same whichever rule
        // ends up selected.
        for (const QString& n : names)
            rules.push_back(MakeRule(n.toStdString(), {{"a", "1"}}, {{"b", "2", 50}}));
        SetRules(rules, selected);
        // No script is running here, because deleting is expected to go ahead without asking.
        QTest::mouseClick(Form1->DelRBtn, Qt::LeftButton);
        QStringList now;
        for (const std::string& n : RuleNames())
            now << ui::ToQ(n);
        QCOMPARE(now, left);
        QCOMPARE(Form1->SelRule->ItemIndex(), nowSelected);
        QCOMPARE(Form1->SelRule->Count(), left.size());
        // The guard keeps left[-1] from being read when the last rule has been deleted.
        if (nowSelected >= 0) QCOMPARE(Form1->SelRule->Text(), left[nowSelected]);
        QCOMPARE(Form1->EdRBtn->isEnabled(), !left.isEmpty());
        QCOMPARE(Form1->DelRBtn->isEnabled(), !left.isEmpty());
        // The fields show the selected rule, and nothing once the last rule is gone.
        QCOMPARE(ui::MemoLines(Form1->Memo1), left.isEmpty() ? QStringList() : QStringList{"a=1"});
        QCOMPARE(ui::MemoLines(Form1->Memo2),
                 left.isEmpty() ? QStringList() : QStringList{"b=2 (50%)"});
    }

    void DeleteOfUnknownNameDoesNothing() {
        SetRules(kThree, 1);
        Form1->SelRule->setFocus();
        Form1->SelRule->lineEdit()->selectAll();
        // Rule 2 was selected before the typing. Deleting goes by the text in the box, so the
        // former selection must not be deleted in its place.
        test::TypeText(Form1->SelRule->lineEdit(), QStringLiteral("нет такого"));
        QTest::mouseClick(Form1->DelRBtn, Qt::LeftButton);
        QCOMPARE(kb::RuleCount(), 3);
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("нет такого"));
    }

    void NewRuleMayTakeAnExistingName() {
        // Entry 1 is "b", so the new rule gets the premise q=1. That tells it apart from the first
        // "a", which has p=1.
        SetRules({MakeRule("a", {{"p", "1"}}, {}), MakeRule("b", {{"q", "1"}}, {})}, 1);
        Run(Form1->AddRBtn, {Editor([] {
                NameBox()->setFocus();
                // Replaces the offered name "3"; without the selection the typed "a" would be
                // joined to it.
                NameBox()->lineEdit()->selectAll();
                test::TypeText(NameBox()->lineEdit(), QStringLiteral("a"));
                // Enter in the name box is OK too.
                QTest::keyClick(NameBox()->lineEdit(), Qt::Key_Return);
            })});
        QCOMPARE(RuleNames(), (std::vector<std::string>{"a", "b", "a"}));
        QVERIFY(kb::Rules(3) == MakeRule("a", {{"q", "1"}}, {}));
        // Two rules are now called "a". Deleting by name takes the first in table order, so the
        // copy with q=1 must be the one that remains, moved from rule 3 to rule 2.
        Form1->SelRule->SetText(QStringLiteral("a"));
        QTest::mouseClick(Form1->DelRBtn, Qt::LeftButton);
        QCOMPARE(RuleNames(), (std::vector<std::string>{"b", "a"}));
        QVERIFY(kb::Rules(2) == MakeRule("a", {{"q", "1"}}, {}));
    }

    // The "кд" cell of conclusion row 3; row 2 lacks its object and is skipped whatever its
    // certainty holds.
    void CertaintyCells_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("cf");
        // The accepted rows show the limits of the reading: a sign, leading blanks and both
        // hexadecimal prefixes are allowed, and 150 passes because no range is checked. Trailing
        // blanks are refused. In the refused rows `cf` is not used.
        QTest::newRow("50") << "50" << true << 50;
        QTest::newRow("+50") << "+50" << true << 50;
        QTest::newRow("blanks then 50") << "  50" << true << 50;
        QTest::newRow("$32") << "$32" << true << 50;
        QTest::newRow("0x32") << "0x32" << true << 50;
        QTest::newRow("150") << "150" << true << 150;
        QTest::newRow("-20") << "-20" << true << -20;
        QTest::newRow("trailing blank") << "50 " << false << 0;
        QTest::newRow("letter O") << "5O" << false << 0;
        QTest::newRow("fraction") << "12.5" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
    }
    void CertaintyCells() {
        QFETCH(QString, cell);
        QFETCH(bool, accepted);
        QFETCH(int, cf);
        auto fill = [cell] {
            // The premise has an object but no value, which is enough: it is stored as {"a", ""}.
            SIf()->SetCells(0, 1, "a");
            SThen()->SetCells(0, 1, "x");
            SThen()->SetCells(1, 1, "1");
            SThen()->SetCells(2, 1, "10");
            // Row 2 has a value and a certainty but no object. Its "bad" must neither raise an
            // error nor take a place in the stored rule.
            SThen()->SetCells(1, 2, "2");
            SThen()->SetCells(2, 2, "bad");
            SThen()->SetCells(0, 3, "y");
            SThen()->SetCells(1, 3, "3");
            SThen()->SetCells(2, 3, ui::FromQ(cell));
            SThen()->SetCells(0, 4, "z");
            SThen()->SetCells(1, 4, "4");
            SThen()->SetCells(2, 4, "5O"); // a later bad row is not reached first
        };
        if (accepted) {
            Run(Form1->AddRBtn, {Editor([fill] {
                    fill();
                    // Overwrites the bad certainty that fill put in row 4, so that in the accepted
                    // cases the cell under test alone decides whether OK succeeds.
                    SThen()->SetCells(2, 4, "7");
                    QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton);
                })});
            QCOMPARE(kb::RuleCount(), 1);
            // Rows 1, 3 and 4 become conclusions 1, 2 and 3: the skipped row leaves no gap.
            QVERIFY(kb::Rules(1) ==
                    MakeRule("1", {{"a", ""}}, {{"x", "1", 10}, {"y", "3", cf}, {"z", "4", 7}}));
            return;
        }
        test::BoxSeen seen;
        // Three steps in turn: fill and ask for OK, answer the error box, then cancel the editor.
        // The last is needed because a refused OK leaves the editor open, and Run would otherwise
        // not return.
        Run(Form1->AddRBtn,
            {Editor([fill] {
                 fill();
                 ClickLater(EdButton("OKBtn"));
             }),
             test::Box(kError, &seen), Editor([] { EdButton("CancelBtn")->click(); })});
        // The number in the message is the grid row, not the count of conclusions: y is the second
        // complete conclusion but stands in row 3.
        QCOMPARE(seen.text,
                 QStringLiteral("Синтаксическая ошибка в заключениях (строка:3) правила"));
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(kb::RuleCount(), 0);
    }

    // The first failing check alone is reported.
    void ChecksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("premise");
        QTest::addColumn<QString>("message");
        // The order is name, premises, certainties. The certainty in row 2 is bad in each case
        // here, so it is reported only when both earlier checks pass, as with the name " ", which
        // isn't empty.
        QTest::newRow("empty name") << "" << true << "Не все поля заполнены!";
        QTest::newRow("empty name, no premise") << "" << false << "Не все поля заполнены!";
        QTest::newRow("no premise before bad certainty")
            << "n" << false << "Синтаксическая ошибка в предпосылках правила";
        QTest::newRow("blank name is a name")
            << " " << true << "Синтаксическая ошибка в заключениях (строка:2) правила";
    }
    void ChecksInOrder() {
        QFETCH(QString, name);
        QFETCH(bool, premise);
        QFETCH(QString, message);
        test::BoxSeen seen;
        Run(Form1->AddRBtn,
            {Editor([=] {
                 NameBox()->SetText(name);
                 // A premise row with an empty object counts for nothing.
                 SIf()->SetCells(1, 1, "v");
                 // Row 5 is used with no objects in the rows above it, so gaps before a premise
                 // are allowed.
                 if (premise) SIf()->SetCells(0, 5, "a");
                 SThen()->SetCells(0, 2, "x");
                 SThen()->SetCells(1, 2, "1");
                 // "1x" begins with a digit but is not a number as a whole, so it is refused.
                 SThen()->SetCells(2, 2, "1x");
                 ClickLater(EdButton("OKBtn"));
             }),
             test::Box(kError, &seen), Editor([] { EdButton("CancelBtn")->click(); })});
        QCOMPARE(seen.text, message);
        QCOMPARE(kb::RuleCount(), 0);
    }

    void CancelAfterFailedOkKeepsRule() {
        SetRules(kThree, 1);
        test::BoxSeen seen;
        Run(Form1->EdRBtn,
            {Editor([] {
                 // r2 has two premises. Clearing both objects leaves none, which makes the premise
                 // check fail.
                 SIf()->SetCells(0, 1, "");
                 SIf()->SetCells(0, 2, "");
                 ClickLater(EdButton("OKBtn"));
             }),
             test::Box(kError, &seen), Editor([] { EdButton("CancelBtn")->click(); })});
        QCOMPARE(seen.text, QStringLiteral("Синтаксическая ошибка в предпосылках правила"));
        QCOMPARE(kb::RuleCount(), 3);
        // The failed OK must not have stored anything on the way, so the rules are compared in
        // full and not just counted.
        for (int r = 1; r <= 3; ++r)
            QVERIFY(kb::Rules(r) == kThree[r - 1]);
    }

    // A user types into the cells, moving with Tab, and ends with Enter in the last cell or a
    // click on OK: OK finds every typed text in its cell.
    void TypedCellsAreStored_data() {
        QTest::addColumn<bool>("enter");
        QTest::newRow("Enter") << true;
        QTest::newRow("click on OK") << false;
    }
    void TypedCellsAreStored() {
        QFETCH(bool, enter);
        Run(Form1->AddRBtn, {Editor([enter] {
                SIf()->setFocus();
                // The focus widget is asked for again before each key, because Tab moves the focus
                // and a pointer kept from the previous cell could be out of date.
                test::TypeText(QApplication::focusWidget(), QStringLiteral("кот"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                test::TypeText(QApplication::focusWidget(), QStringLiteral("серый"));
                // Tab past the last cell of a row goes to the next row.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // The third text lands in row 2, column 0. No value follows, so the expected
                // premise is {"пёс", ""}.
                test::TypeText(QApplication::focusWidget(), QStringLiteral("пёс"));
                // The focus leaves the premises while "пёс" is still being typed, so its cell has
                // to take the text over at that moment.
                SThen()->setFocus();
                test::TypeText(QApplication::focusWidget(), QStringLiteral("x"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                test::TypeText(QApplication::focusWidget(), QStringLiteral("y"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                test::TypeText(QApplication::focusWidget(), QStringLiteral("90"));
                // The two ways differ in how "90" gets out of the cell being edited: Enter is
                // pressed inside that cell, while the click comes from outside it. Both must store
                // the text before OK reads the grid.
                if (enter)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                else
                    QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton);
            })});
        QCOMPARE(kb::RuleCount(), 1);
        QVERIFY(kb::Rules(1) == MakeRule("1", {{"кот", "серый"}, {"пёс", ""}}, {{"x", "y", 90}}));
    }

    void EscapeInCellCancels() {
        SetRules(kThree, 0);
        Run(Form1->EdRBtn, {Editor([] {
                SThen()->setFocus();
                test::TypeText(QApplication::focusWidget(), QStringLiteral("zz"));
                // A single Escape has to close the whole editor. If it ended only the typing in
                // the cell, the script would have no further step to close the window.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            })});
        QVERIFY(!RulEdDlg->isVisible());
        QVERIFY(kb::Rules(1) == kThree[0]);
    }

    // Tab walks the cells of a grid and leaves it after the last one; Shift+Tab leaves it
    // before the first one, back to the control before the grid.
    void TabLeavesGridAtItsEnds() {
        Run(Form1->AddRBtn, {Editor([] {
                ui::TStringGrid* g = SThen();
                g->setFocus();
                // rowCount is Qt's count without the titles, so this is the last row, one column
                // before its end: the first Tab stays in the grid and the second leaves it.
                g->setCurrentCell(g->rowCount() - 1, 1);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(g->currentColumn(), 2);
                QVERIFY(g->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), EdButton("OKBtn"));

                auto backtab = [] {
                    // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so both are
                    // sent.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                                    Qt::ShiftModifier);
                };
                g->setFocus();
                g->setCurrentCell(0, 1);
                backtab();
                QCOMPARE(g->currentColumn(), 0);
                backtab();
                QVERIFY(SIf()->isAncestorOf(QApplication::focusWidget()));
                // Sets the first cell explicitly, so the next step back leaves the grid wherever
                // the cursor stood on entering it.
                SIf()->setCurrentCell(0, 0);
                backtab();
                QCOMPARE(QApplication::focusWidget(), NameBox());
                EdButton("CancelBtn")->click();
            })});
    }

    // A rule from a file may be longer than the 59 rows of a grid, and its texts longer than a
    // line edit's default limit: nothing of it is lost.
    void LongRuleSurvivesEditing() {
        std::vector<std::pair<std::string, std::string>> prems;
        std::vector<C> cons;
        // 70 premises and 65 conclusions both exceed the 59 data rows, so each grid has to grow by
        // itself. Certainties equal to the row number reveal a shifted row.
        for (int i = 1; i <= 70; ++i)
            prems.push_back({"p" + kb::IntToStr(i), "v"});
        // The first cell gets the editor when the dialog opens.
        prems[0].first = std::string(40000, 'p');
        for (int i = 1; i <= 65; ++i)
            cons.push_back({"c" + kb::IntToStr(i), "w", i});
        const kb::Rule big = MakeRule("big", prems, cons);
        SetRules({big}, 0);
        Run(Form1->EdRBtn, {Editor([] {
                QCOMPARE(Cell(SIf(), 0, 70), QStringLiteral("p70"));
                QCOMPARE(Cell(SThen(), 2, 65), QStringLiteral("65"));
                QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton);
            })});
        QVERIFY(kb::Rules(1) == big);
        // The edited rule is still selected and serves as the template, so a long rule is also
        // copied whole. With one rule in the table the copy is named "2".
        Run(Form1->AddRBtn, {Editor([] { QTest::mouseClick(EdButton("OKBtn"), Qt::LeftButton); })});
        kb::Rule copy = big;
        copy.Name = "2";
        QVERIFY(kb::Rules(2) == copy);
        // The next opening starts again from grids of the usual size.
        SetRules({}, -1);
        Run(Form1->AddRBtn, {Editor([] {
                // 60 with the titles: the rows added for the long rule must not remain when the
                // editor opens again.
                QCOMPARE(SIf()->RowCount(), 60);
                QCOMPARE(SThen()->RowCount(), 60);
                EdButton("CancelBtn")->click();
            })});
    }

    void HelpOpensRuleSyntaxPage() {
        QString opened;
        // Catches the path instead of showing the page. The opener holds a reference to the local
        // `opened`, so it must not stay installed after this test.
        ui::SetHelpOpener([&opened](const QString& path) { opened = path; });
        Run(Form1->AddRBtn, {Editor([&opened] {
                QTest::mouseClick(EdButton("Button1"), Qt::LeftButton);
                // Help must leave the editor open, so the user can go on with the rule after
                // reading.
                QVERIFY(RulEdDlg->isVisible());
                QCOMPARE(opened, ui::HelpDir + "rulsynt.html");
                EdButton("CancelBtn")->click();
            })});
        // Takes the opener off again before `opened` goes out of scope.
        ui::SetHelpOpener({});
    }
};

// Creates the QApplication that initTestCase needs and runs the slots. The include after it brings
// in moc's code for the Q_OBJECT class, which is needed here because the class is defined in a
// .cpp file.
QTEST_MAIN(RuleEditorTest)
#include "ruled_test.moc"
