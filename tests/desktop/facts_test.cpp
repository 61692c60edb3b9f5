// The facts and questions tabs: the modeless add-fact dialog with its warnings, its
// conversion error and its memory of the last warning; deleting facts, clearing the facts
// base, and applying a question, each followed by the refresh of the tab.
#include "driver.h"
#include "fixture.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/platform.h"

#include "kb/kb.h"
#include "kb/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kb::literals;

namespace {

// The add-fact dialog's controls.
QLineEdit* AddField(const char* name) {
    // Looked up at each call, as init() and cleanup() start and stop the windows around each test.
    // A wrong name gives null, which the callers dereference.
    return test::Find<QLineEdit>(AddDlg, name);
}
QLabel* Warning() {
    return test::Find<QLabel>(AddDlg, "Label4");
}
QPushButton* AddButton(const char* name) {
    return test::Find<QPushButton>(AddDlg, name);
}

// The tests compare these texts exactly, including the \r\n inside them.
const QString kTooBig = QStringLiteral("Warning: Указан слишком большой\r\nкоэффициент доверия!");
const QString kNoRoom = QStringLiteral("Warning: Данный объект больше не может\r\nиметь значений!");
const QString kTooSmall =
    QStringLiteral("Warning: Указан слишком маленький\r\nкоэффициент доверия!");
const QString kEmpty = QStringLiteral("Warning: Не все поля заполнены!");

// The facts tab showing object `name` (chosen in its object box).
void ShowObject(const std::string& name) {
    // The text is set between the two refreshes, so that RefReshM() works with the chosen object.
    // The name need not exist in the knowledge base: several tests show "x" while the base is
    // still empty.
    Form1->RefReshCB();
    Form1->ComboBox1->SetText(ui::ToQ(name));
    Form1->RefReshM();
}

// Reads the rows as displayed, "value (certainty%)", so a test that compares them checks both the
// stored number and the refresh of the list.
QStringList Values() {
    QStringList lines;
    for (int i = 0; i < Form1->ListBox1->count(); ++i)
        lines << Form1->ListBox1->item(i)->text();
    return lines;
}

void OpenAddDialog() {
    QTest::mouseClick(Form1->ToolButton1, Qt::LeftButton);
}

// Leaves the object name as the dialog proposed it; a test that wants another name sets AddEdit1
// first. If OK is going to open a modal box, a ModalScript must be running before this call.
void FillAndOk(const QString& value, const QString& cf) {
    AddField("AddEdit2")->setText(value);
    AddField("AddEdit3")->setText(cf);
    QTest::mouseClick(AddButton("OKBtn"), Qt::LeftButton);
}

} // namespace

// The tests count on an empty knowledge base at their start: Objs() and FindObj() number objects
// from 1 in the order a test adds them, and several tests expect ObjCount() to be 0 when nothing
// was added.
class FactsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::SetupApplication(*qApp); }
    // Qt Test runs init() and cleanup() around each test function and around each data row, so the
    // rows of Warnings() do not see each other's facts.
    void init() { test::StartWindows(); }
    void cleanup() { test::StopWindows(); }

    // What the dialog shows before its first opening, and its keyboard order from its first
    // control: "OK", "Отмена", the name, the value, the certainty, and round again.
    void DialogLayoutAndKeyboardOrder() {
        QCOMPARE(AddDlg->windowTitle(), QStringLiteral("Добавить объект"));
        QStringList labels;
        // The warning label is left out here because its text and colour are checked on their own
        // below.
        for (const QLabel* l : AddDlg->findChildren<QLabel*>())
            if (l != Warning()) labels << l->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("Имя объекта"), QStringLiteral("Значение"),
                                      QStringLiteral("Коэффициент доверия")}));
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("100"));
        QCOMPARE(Warning()->text(), QString());
        QCOMPARE(Warning()->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(AddButton("OKBtn")->isDefault());
        QCOMPARE(AddButton("CancelBtn")->text(), QStringLiteral("Отмена"));
        Form1->show();
        OpenAddDialog();
        // The window handles compared below exist once the native windows have been created, hence
        // the wait.
        QVERIFY(QTest::qWaitForWindowExposed(AddDlg));
        // Modeless, it stays above the main window while it is open.
        QVERIFY(AddDlg->windowHandle());
        QCOMPARE(AddDlg->windowHandle()->transientParent(), Form1->windowHandle());
        // Asks the dialog for its focus widget, not the application, so the check does not depend
        // on which window the desktop has made active. Focus starts on OK, and five Tabs lead back
        // to it.
        QCOMPARE(AddDlg->focusWidget(), AddButton("OKBtn"));
        for (QWidget* next : {static_cast<QWidget*>(AddButton("CancelBtn")),
                              static_cast<QWidget*>(AddField("AddEdit1")),
                              static_cast<QWidget*>(AddField("AddEdit2")),
                              static_cast<QWidget*>(AddField("AddEdit3")),
                              static_cast<QWidget*>(AddButton("OKBtn"))}) {
            QTest::keyClick(AddDlg->focusWidget(), Qt::Key_Tab);
            QCOMPARE(AddDlg->focusWidget(), next);
        }
    }

    void DialogProposesFreeCertainty() {
        // The proposed certainty is what the object has left of 100: 100 - (60 + 40) = 0.
        kb::AddFact(kb::Name("x"), kb::Name("a"), 60);
        kb::AddFact(kb::Name("x"), kb::Name("b"), 40);
        ShowObject("x");
        OpenAddDialog();
        QVERIFY(AddDlg->isVisible());
        QCOMPARE(AddField("AddEdit1")->text(), QStringLiteral("x"));
        QCOMPARE(AddField("AddEdit2")->text(), QString());
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("0"));
        // Modeless: the main window stays usable while the dialog is up.
        QVERIFY(!QApplication::activeModalWidget());
        // An empty facts tab proposes a new object with all of its certainty; a long name is
        // shown from its start.
        const QString unknown = QStringLiteral("нет такого ") + QString(100, 'x');
        // Set straight into the box, without a refresh. The second click comes while the dialog is
        // still open and has to fill its fields anew.
        Form1->ComboBox1->SetText(unknown);
        OpenAddDialog();
        QCOMPARE(AddField("AddEdit1")->text(), unknown);
        // QLineEdit::setText() leaves the cursor at the end, so position 0 means the dialog has
        // moved it back.
        QCOMPARE(AddField("AddEdit1")->cursorPosition(), 0);
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("100"));
    }

    // Each failed check shows its warning; the dialog stays open and nothing is added.
    void Warnings_data() {
        // The rows also fix the order of the checks, because some inputs would fail more than one:
        // empty fields come first, then a certainty above the free amount, then one that is zero
        // or negative.
        QTest::addColumn<int>("used"); // certainty already held by object x
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cf");
        QTest::addColumn<QString>("warning");
        // With nothing free, 0 is not above 0 and so is not too big; the full object is reported
        // instead of a too small certainty.
        QTest::newRow("no room, cf 0") << 100 << "x"
                                       << "d"
                                       << "0" << kNoRoom;
        // Here 10 is above the 0 that is free, so "too big" wins over "no room".
        QTest::newRow("no room, cf 10") << 100 << "x"
                                        << "d"
                                        << "10" << kTooBig;
        // 10 would also be too big for the full object, but the empty field is reported first.
        QTest::newRow("empty value") << 100 << "x"
                                     << ""
                                     << "10" << kEmpty;
        QTest::newRow("empty name") << 0 << ""
                                    << "d"
                                    << "10" << kEmpty;
        QTest::newRow("empty cf") << 0 << "x"
                                  << "d"
                                  << "" << kEmpty;
        // 100 - 70 leaves 30, so 31 is the smallest certainty that is refused as too big.
        QTest::newRow("too big") << 70 << "x"
                                 << "d"
                                 << "31" << kTooBig;
        // The object still has 30 free, so zero is reported as too small and not as lack of room.
        QTest::newRow("zero") << 70 << "x"
                              << "d"
                              << "0" << kTooSmall;
        QTest::newRow("negative") << 70 << "x"
                                  << "d"
                                  << "-5" << kTooSmall;
        // "y" does not exist and so has the whole 100 free; 101 is one too many.
        QTest::newRow("more than 100 for a new object") << 0 << "y"
                                                        << "d"
                                                        << "101" << kTooBig;
    }
    void Warnings() {
        QFETCH(int, used);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, cf);
        QFETCH(QString, warning);
        // With used at 0 no fact is added and the base stays empty, which the object count below
        // relies on.
        if (used > 0) kb::AddFact(kb::Name("x"), kb::Name("a"), static_cast<std::uint8_t>(used));
        ShowObject("x");
        OpenAddDialog();
        // Set after the opening, which fills in the name itself and would overwrite it.
        AddField("AddEdit1")->setText(name);
        FillAndOk(value, cf);
        QCOMPARE(Warning()->text(), warning);
        QVERIFY(AddDlg->isVisible());
        // A refused input must not leave an object behind, nor a second value in the existing one.
        QCOMPARE(kb::ObjCount(), used > 0 ? 1 : 0);
        if (used > 0) QCOMPARE(kb::Objs(1).ValCount(), 1);
    }

    // Adding a value the object already has combines the two certainties: 60 + 30 - 60 * 30 / 100
    // = 72. The value keeps its single row.
    void OkReinforcesAValue() {
        kb::AddFact(kb::Name("x"), kb::Name("a"), 60);
        ShowObject("x");
        OpenAddDialog();
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("40"));
        FillAndOk("a", "30");
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(Values(), QStringList{"a (72%)"});
    }

    // Reinforcing 255 by 255 leaves -140, so an object can have more than 100 free; a
    // certainty that passes the checks reaches the object as its low 8 bits (300 -> 44).
    void CertaintyReachesTheObjectAsItsLowByte() {
        // Each value is added twice: 255 + 255 - 255 * 255 / 100 is about -140. The two sum to
        // -280, so the dialog offers 100 + 280 = 380.
        for (const char* v : {"a", "a", "b", "b"})
            kb::AddFact(kb::Name("x"), kb::Name(v), 255);
        ShowObject("x");
        QCOMPARE(Values(), (QStringList{"a (-140%)", "b (-140%)"}));
        OpenAddDialog();
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("380"));
        // 300 is below the 380 on offer and passes the check; 300 - 256 = 44 is what the object
        // gets.
        FillAndOk("d", "300");
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(Values(), (QStringList{"a (-140%)", "b (-140%)", "d (44%)"}));
    }

    void OkCreatesAnObject() {
        kb::AddFact(kb::Name("x"), kb::Name("a"), 60);
        ShowObject("x");
        OpenAddDialog();
        // Replaces the proposed "x", so OK has to create a second object, switch the tab to it and
        // list it in both object boxes.
        AddField("AddEdit1")->setText(QStringLiteral("цвет"));
        FillAndOk(QStringLiteral("синий"), "100");
        QCOMPARE(kb::FindObj("цвет"_w), 2);
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("цвет"));
        QCOMPARE(Values(), QStringList{QStringLiteral("синий (100%)")});
        QCOMPARE(test::Entries(Form1->ComboBox1), (QStringList{"x", QStringLiteral("цвет")}));
        QCOMPARE(test::Entries(Form1->ComboBox2), (QStringList{"x", QStringLiteral("цвет")}));
    }

    // The dialog checks the knowledge base of the moment of OK, not of its opening.
    void OkSeesTheKnowledgeBaseOfItsMoment() {
        ShowObject("x");
        OpenAddDialog();
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("100"));
        // The field still says 100, but from here on "x" has 20 left.
        kb::AddFact(kb::Name("x"), kb::Name("a"),
                    80); // meanwhile, e.g. a consultation or a loaded file
        FillAndOk("b", "50");
        QCOMPARE(Warning()->text(), kTooBig);
        // The refused 50 left the dialog open, so OK can be pressed again. 20 equals what is left
        // and is accepted: the limit is inclusive.
        FillAndOk("b", "20");
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(kb::Objs(1).ValCount(), 2);
    }

    void NonIntegerCertaintyIsAnError() {
        ShowObject("x");
        OpenAddDialog();
        // A marker text: if the conversion error touched the warning label, the comparison at the
        // end would show it.
        Warning()->setText(kEmpty);
        test::BoxSeen seen;
        // Created before OK is clicked, because the error box has to be answered while that click
        // is still being handled. The step presses the default answer, Ok.
        test::ModalScript script({test::Box(ui::AppTitle(), &seen)});
        FillAndOk("a", "1x");
        QTRY_VERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(seen.text, QStringLiteral("'1x' is not a valid integer value."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        // The failed conversion ends the attempt: the dialog stays open for a correction and no
        // object is created.
        QVERIFY(AddDlg->isVisible());
        QCOMPARE(Warning()->text(), kEmpty);
        QCOMPARE(kb::ObjCount(), 0);
    }

    // Nothing empties the warning: it is seen again at the next openings.
    void WarningOutlivesSuccessAndCancel() {
        ShowObject("x");
        OpenAddDialog();
        // With all 100 free, 0 can fail only as too small. The valid 50 that follows closes the
        // dialog but leaves the old warning in the label.
        FillAndOk("a", "0");
        QCOMPARE(Warning()->text(), kTooSmall);
        FillAndOk("a", "50");
        QVERIFY(!AddDlg->isVisible());
        OpenAddDialog();
        QCOMPARE(Warning()->text(), kTooSmall);
        QTest::mouseClick(AddButton("CancelBtn"), Qt::LeftButton);
        OpenAddDialog();
        QCOMPARE(Warning()->text(), kTooSmall);
    }

    // Three ways out with different effects on the fields: Cancel and Escape empty the name and
    // the value, the close box leaves them. None of them adds a fact.
    void CancelEscapeAndCloseBox() {
        ShowObject("x");
        OpenAddDialog();
        AddField("AddEdit2")->setText("v");
        AddField("AddEdit3")->setText("7");
        QTest::mouseClick(AddButton("CancelBtn"), Qt::LeftButton);
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(AddField("AddEdit1")->text(), QString());
        QCOMPARE(AddField("AddEdit2")->text(), QString());
        // Cancel does not reset the certainty: the typed 7 is still there until the next opening
        // proposes a new one.
        QCOMPARE(AddField("AddEdit3")->text(), QStringLiteral("7"));

        // Escape is "Отмена".
        OpenAddDialog();
        AddField("AddEdit1")->setText("n");
        AddField("AddEdit2")->setText("v");
        // The key goes to a line edit, as when the user is in the middle of typing, and still has
        // to reach the dialog.
        AddField("AddEdit2")->setFocus();
        QTest::keyClick(AddField("AddEdit2"), Qt::Key_Escape);
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(AddField("AddEdit1")->text(), QString());

        // The close box only hides.
        OpenAddDialog();
        // "n" differs from the "x" proposed at opening, so finding it after the close shows that
        // the field was neither emptied nor filled again.
        AddField("AddEdit1")->setText("n");
        AddField("AddEdit2")->setText("v");
        AddDlg->close();
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(AddField("AddEdit1")->text(), QStringLiteral("n"));
        QCOMPARE(AddField("AddEdit2")->text(), QStringLiteral("v"));
        QCOMPARE(kb::ObjCount(), 0);
    }

    void EnterPressesOk() {
        ShowObject("x");
        OpenAddDialog();
        // Return pressed in a line edit triggers the dialog's default button, OK. The certainty is
        // left at the proposed 100.
        AddField("AddEdit2")->setFocus();
        test::TypeText(AddField("AddEdit2"), QStringLiteral("да"));
        QTest::keyClick(AddField("AddEdit2"), Qt::Key_Return);
        QVERIFY(!AddDlg->isVisible());
        QCOMPARE(Values(), QStringList{QStringLiteral("да (100%)")});
    }

    void DeleteSelectedFact() {
        kb::AddFact(kb::Name("x"), kb::Name("a"), 10);
        kb::AddFact(kb::Name("x"), kb::Name("b"), 20);
        kb::AddFact(kb::Name("x"), kb::Name("d"), 30);
        ShowObject("x");
        // Without a selection the button must do nothing, so all three rows remain.
        QTest::mouseClick(Form1->ToolButton21, Qt::LeftButton); // nothing selected
        QCOMPARE(Values().size(), 3);
        Form1->ListBox1->item(1)->setSelected(true);
        QTest::mouseClick(Form1->ToolButton21, Qt::LeftButton);
        QCOMPARE(Values(), (QStringList{"a (10%)", "d (30%)"}));
        // From the last row to the first, so that both indexes stay valid while the list shrinks:
        // row 1 is "d", then row 0 is "a".
        for (int k : {1, 0}) {
            Form1->ListBox1->item(k)->setSelected(true);
            QTest::mouseClick(Form1->ToolButton21, Qt::LeftButton);
        }
        QCOMPARE(Values(), QStringList{});
        // Losing its last value makes the object unknown, but the object itself stays in the base
        // and in the box.
        QVERIFY(!kb::Objs(1).Known);
        QCOMPARE(test::Entries(Form1->ComboBox1), QStringList{"x"});
    }

    // Objects 1 and 2 are "x" and "y"; the values of the object not shown must survive.
    void DeleteAllFactsOfObject() {
        kb::AddFact(kb::Name("x"), kb::Name("a"), 10);
        kb::AddFact(kb::Name("y"), kb::Name("b"), 20);
        ShowObject("x");
        QTest::mouseClick(Form1->ToolButton22, Qt::LeftButton);
        QCOMPARE(Values(), QStringList{});
        QCOMPARE(kb::Objs(1).ValCount(), 0);
        QCOMPARE(kb::Objs(2).ValCount(), 1);
        // A box naming no object: nothing happens, the box keeps its text.
        Form1->ComboBox1->SetText(QStringLiteral("нет такого"));
        QTest::mouseClick(Form1->ToolButton22, Qt::LeftButton);
        QCOMPARE(kb::Objs(2).ValCount(), 1);
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("нет такого"));
    }

    // Clearing removes the values but keeps the objects and their questions, so both boxes still
    // list "x" and "y" and the question field keeps its text.
    void ClearFactsBase() {
        kb::AddFact(kb::Name("x"), kb::Name("a"), 10);
        kb::AddFact(kb::Name("y"), kb::Name("b"), 20);
        kb::SetQuestion(kb::Name("y"), "Какой?"_w);
        ShowObject("y");
        // The question side has its own object box; the refresh after this line loads the question
        // of "y" into Edit2, where it is looked for after the clearing.
        Form1->ComboBox2->SetText("y");
        Form1->RefReshM();
        QTest::mouseClick(Form1->ClearFcts, Qt::LeftButton);
        QCOMPARE(Values(), QStringList{});
        QCOMPARE(kb::ObjCount(), 2);
        QCOMPARE(kb::Objs(1).ValCount() + kb::Objs(2).ValCount(), 0);
        QCOMPARE(test::Entries(Form1->ComboBox1), (QStringList{"x", "y"}));
        QCOMPARE(test::Entries(Form1->ComboBox2), (QStringList{"x", "y"}));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Какой?"));
    }

    void ApplyQuestion() {
        kb::AddFact(kb::Name("x"), kb::Name("a"), 10);
        Form1->RefReshCB();
        // No object has this name yet, so applying the question creates one, with number 2, and
        // both boxes gain an entry.
        Form1->ComboBox2->SetText(QStringLiteral("погода"));
        Form1->Edit2->setText(QStringLiteral("Какая погода?"));
        QTest::mouseClick(Form1->AddQBtn, Qt::LeftButton);
        QCOMPARE(kb::ObjCount(), 2);
        QCOMPARE(kb::Objs(2).Question, "Какая погода?"_w);
        QCOMPARE(test::Entries(Form1->ComboBox1), (QStringList{"x", QStringLiteral("погода")}));
        QCOMPARE(test::Entries(Form1->ComboBox2), (QStringList{"x", QStringLiteral("погода")}));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Какая погода?"));

        // An empty question field removes the question.
        Form1->Edit2->clear();
        QTest::mouseClick(Form1->AddQBtn, Qt::LeftButton);
        QCOMPARE(kb::Objs(2).Question, std::string());

        // An empty object box creates an object with an empty name.
        Form1->ComboBox2->SetText(QString());
        Form1->Edit2->setText(QStringLiteral("Что?"));
        QTest::mouseClick(Form1->AddQBtn, Qt::LeftButton);
        QCOMPARE(kb::ObjCount(), 3);
        QCOMPARE(kb::Objs(3).Name, std::string());
        QCOMPARE(kb::Objs(3).Question, "Что?"_w);
        QCOMPARE(test::Entries(Form1->ComboBox2), (QStringList{"x", QStringLiteral("погода"), ""}));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Что?"));
    }
};

// Creates the QApplication that initTestCase() uses through qApp and runs the private slots. The
// .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FactsTest)
#include "facts_test.moc"
