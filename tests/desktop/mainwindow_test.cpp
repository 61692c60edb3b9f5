// The main window: its state at start, the refresh procedures, clearing the knowledge base,
// the help commands, the about box and quitting.
#include "driver.h"
#include "fixture.h"

#include "inference/engine.h"
#include "ui/UAbout.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"
#include "ui/platform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using test::C;
using test::MakeRule;
using test::W;

namespace {
// Copies the text of each row from top to bottom, so a test can compare a whole list box in one
// step. An empty list gives an empty result.
QStringList Lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
// The tool bar's buttons and separators, left to right: a name, or "|" for a separator.
QStringList BarLayout(QToolBar* bar) {
    QStringList out;
    // The separator test comes first because a separator has no named button to look up. For the
    // rest, widgetForAction finds the button that the bar holds for the action, and the pointer is
    // used unchecked, so each other action must have its widget on this bar.
    for (QAction* a : bar->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : bar->widgetForAction(a)->objectName());
    return out;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after each one. The tests work on the global windows and the global knowledge base, and they
// count on both being empty at the start: ClearKnowledgeBase, for instance, appends one rule and
// expects a count of exactly 1.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once, before the first init, so the application is set up before windows are started.
    // QTEST_MAIN has already made the application object that qApp points to.
    void initTestCase() { ui::SetupApplication(*qApp); }
    // For a test with a data table this runs again before each row, so the "yes" and "no" rows of
    // ClearKnowledgeBase do not see each other's rules or file names.
    void init() { test::StartWindows(); }
    void cleanup() { test::StopWindows(); }

    void StartUpState() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Оболочка экспертной системы"));
        QCOMPARE(SelDlg->windowTitle(), QStringLiteral("Выберите значение"));
        QCOMPARE(Itog->windowTitle(), QStringLiteral("Консультация"));
        QCOMPARE(ConsDlg->windowTitle(), QStringLiteral("Объяснения"));
        QCOMPARE(AboutBox->windowTitle(), QStringLiteral("О программе"));
        // Checked before Form1 is shown: the other four windows already exist at this point, since
        // their titles were just read, but none may be on screen.
        QVERIFY(!SelDlg->isVisible() && !Itog->isVisible() && !ConsDlg->isVisible() &&
                !AboutBox->isVisible());
        Form1->show();
        // Sizes and visibility are settled only once the window is really on screen, so the
        // geometry checks below wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCOMPARE(Form1->centralWidget()->size(), QSize(418, 422));
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize()); // fixed frame
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);

        QCOMPARE(Form1->Label11->text(), QStringLiteral("Цель:"));
        QCOMPARE(Form1->Edit1->text(), QString());
        QCOMPARE(Form1->GoalBtn->text(), QStringLiteral("Достижение цели"));
        QCOMPARE(Form1->Button1->text(), QStringLiteral("Просмотреть объяснения"));
        QCOMPARE(Form1->HelpBtn->text(), QStringLiteral("Вызов справки"));
        QCOMPARE(Form1->Image1->toolTip(), QStringLiteral("Вызов содержания справки"));
        QCOMPARE(Form1->ClearBtn->text(), QStringLiteral("Очистить базу знаний"));
        QCOMPARE(Form1->AddQBtn->text(), QStringLiteral("It!"));
        QCOMPARE(Form1->AddQBtn->toolTip(), QStringLiteral("Применить"));
        // Every caption fits its button.
        for (QPushButton* b : {Form1->GoalBtn, Form1->Button1, Form1->HelpBtn, Form1->ClearBtn})
            QVERIFY2(b->sizeHint().width() <= b->width(),
                     qPrintable(b->text() + " " + QString::number(b->sizeHint().width())));

        QCOMPARE(Form1->PageControl1->count(), 3);
        QCOMPARE(Form1->PageControl1->tabText(0), QStringLiteral("Правила"));
        QCOMPARE(Form1->PageControl1->tabText(1), QStringLiteral("Факты"));
        QCOMPARE(Form1->PageControl1->tabText(2), QStringLiteral("Вопросы"));
        QCOMPARE(Form1->PageControl1->currentIndex(), 0);

        // Every tool button is on its bar, none in an overflow menu.
        for (QToolBar* bar : {Form1->ToolBar1, Form1->ToolBar2, Form1->ToolBar3}) {
            // A widget counts as visible only when its ancestors are shown too, and a tab control
            // shows just its current page. Without this switch the buttons of the second and third
            // bars would read as hidden. It needs each bar to be a direct child of its page.
            Form1->PageControl1->setCurrentWidget(bar->parentWidget());
            // Qt adds its own extension button to a tool bar, with a name that begins with "qt_".
            // It is skipped, because it is rightly hidden while all the buttons fit.
            for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                if (!b->objectName().startsWith("qt_"))
                    QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
        }
        Form1->PageControl1->setCurrentIndex(0);
        QCOMPARE(BarLayout(Form1->ToolBar1),
                 QStringList({"|", "AddRBtn", "RdRBtn", "SvRBtn", "ToolButton10", "|", "EdRBtn",
                              "DelRBtn", "|", "ToolButton29"}));
        QCOMPARE(
            BarLayout(Form1->ToolBar2),
            QStringList({"|", "ToolButton1", "ToolButton2", "SvFBtn", "ToolButton4", "|",
                         "ToolButton21", "ToolButton22", "|", "ClearFcts", "|", "ToolButton28"}));
        QCOMPARE(BarLayout(Form1->ToolBar3),
                 QStringList({"|", "ToolButton12", "ToolButton13", "SvQBtn", "ToolButton15", "|",
                              "ToolButton31"}));
        // One row for each button in the three layouts above, 7 + 8 + 5 = 20. A button added to a
        // bar needs a row here as well, since the loop below looks only at the buttons in this
        // table.
        const QList<std::pair<QToolButton*, QString>> hints = {
            {Form1->AddRBtn, "Добавить правило"},
            {Form1->RdRBtn, "Загрузить правила из файла"},
            {Form1->SvRBtn, "Выгрузить правила в файл"},
            {Form1->ToolButton10, "Выгрузить правила в другой файл"},
            {Form1->EdRBtn, "Редактировать правило"},
            {Form1->DelRBtn, "Удалить правило"},
            {Form1->ToolButton29, "Вызов справки"},
            {Form1->ToolButton1, "Добавить факт"},
            {Form1->ToolButton2, "Загрузить факты из файла"},
            {Form1->SvFBtn, "Выгрузить факты в файл"},
            {Form1->ToolButton4, "Выгрузить факты в другой файл"},
            {Form1->ToolButton21, "Удалить выделенный факт"},
            {Form1->ToolButton22, "Удалить все факты для выделенного объекта"},
            {Form1->ClearFcts, "Очистить базу фактов!"},
            {Form1->ToolButton28, "Вызов справки"},
            {Form1->ToolButton12, "Добавить вопрос"},
            {Form1->ToolButton13, "Загрузить вопросы из файла"},
            {Form1->SvQBtn, "Выгрузить вопросы в файл"},
            {Form1->ToolButton15, "Выгрузить вопросы в другой файл"},
            {Form1->ToolButton31, "Вызов справки"}};
        for (const auto& [button, hint] : hints) {
            QCOMPARE(button->toolTip(), hint);
            QCOMPARE(button->accessibleName(), hint);
            QVERIFY2(!button->icon().isNull(), qPrintable(hint));
            // At start three buttons are disabled: editing and deleting a rule, which need a rule
            // to act on, and ToolButton12. The others stay enabled even while the tables are
            // empty, the delete buttons for facts among them.
            const bool enabled = button != Form1->EdRBtn && button != Form1->DelRBtn &&
                                 button != Form1->ToolButton12;
            QCOMPARE(button->isEnabled(), enabled);
        }

        const QList<QMenu*> menus = Form1->menuBar()->findChildren<QMenu*>();
        QStringList menuTexts;
        // Flattens the menus into one list, with two spaces before an item to tell it from a menu
        // title. Each entry of the menu bar must own a menu, as its pointer is used unchecked. A
        // separator would show up as an entry without words and break the comparison.
        for (QAction* a : Form1->menuBar()->actions()) {
            menuTexts << a->text();
            for (QAction* item : a->menu()->actions())
                menuTexts << "  " + item->text();
        }
        QCOMPARE(menuTexts,
                 QStringList({"Файл", "  Очистить базу знаний", "  Выход", "Правка", "  Отменить",
                              "  Повторить", "Анализ", "  Проверить базу знаний",
                              "  Что потребуется для цели", "  Как получены значения",
                              "  Схема базы знаний", "  Новая консультация", "  Примеры",
                              "  Сохранить консультацию как пример...", "Справка", "  Справка",
                              "  О..."}));

        QVERIFY(Form1->SelRule->Text().isEmpty() && Form1->SelRule->count() == 0);
        QVERIFY(Form1->ComboBox1->count() == 0 && Form1->ComboBox2->count() == 0);
        QVERIFY(Form1->Memo1->toPlainText().isEmpty() && Form1->Memo2->toPlainText().isEmpty());
        QCOMPARE(Form1->ListBox1->count(), 0);
        QVERIFY(Form1->Edit2->text().isEmpty());
        // The help tests further down assign this global, so its starting value is checked here,
        // in the first test to run.
        QCOMPARE(ui::HelpDir, ui::ComputeHelpDir(QApplication::applicationFilePath()));
    }

    // Keyboard order: ClearBtn first, then the goal field and the buttons, then the tabs. The
    // focus starts on the goal field, not on the button that clears.
    void KeyboardOrder() {
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Qt reports a focus widget only for the active window. Activation may arrive through the
        // event loop, so the next check retries instead of comparing once.
        QApplication::setActiveWindow(Form1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Edit1));
        // One step back from the goal field reaches ClearBtn, the start of the chain, so the loop
        // below can record the order from its first member.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->ClearBtn));
        QStringList order;
        // Each pass notes the focused widget and then presses Tab: the first pass records
        // ClearBtn, the second Edit1, the sixth the tab control. The tab bar itself gets the focus
        // there, so its parent's name is taken in its place.
        for (int i = 0; i < 6; ++i) {
            QWidget* w = QApplication::focusWidget();
            // The tab control takes the focus on its tab bar.
            order
                << (w->parentWidget() == Form1->PageControl1 ? w->parentWidget() : w)->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"ClearBtn", "Edit1", "GoalBtn", "Button1", "HelpBtn",
                                     "PageControl1"}));
    }

    // With no rules the refresh also drops a typed text. RefReshCB differs: on an empty table it
    // leaves the texts of its boxes alone, as RefReshCBAndM checks.
    void RefReshRWithEmptyTable() {
        Form1->SelRule->SetText("typed");
        Form1->RefReshR();
        QCOMPARE(Form1->SelRule->count(), 0);
        QCOMPARE(Form1->SelRule->Text(), QString());
        QVERIFY(!Form1->EdRBtn->isEnabled() && !Form1->DelRBtn->isEnabled());
    }

    void RefReshRKeepsSelection() {
        kb::AppendRule(MakeRule("r1", {{"a", "1"}, {"b", "2"}}, {{"c", "3", 80}}));
        kb::AppendRule(MakeRule("r2", {{"d", "4"}}, {{"e", "5", 50}, {"f", "6", 40}}));
        // The name r2 is used twice on purpose. Both entries must be listed, and the selection has
        // to tell them apart by row, since the name alone cannot.
        kb::AppendRule(MakeRule("r2", {{"g", "7"}}, {{"h", "8", 100}}));
        Form1->RefReshR();
        QCOMPARE(test::Entries(Form1->SelRule), QStringList({"r1", "r2", "r2"}));
        // Filling the box from nothing selects the first entry, so the memos show a rule and the
        // edit and delete buttons become enabled without a click.
        QCOMPARE(Form1->SelRule->ItemIndex(), 0);
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("r1"));
        QVERIFY(Form1->EdRBtn->isEnabled() && Form1->DelRBtn->isEnabled());
        // Each premise stands on its own line, and all but the last end in " и". A conclusion has
        // its percentage in brackets after it, so {"c", "3", 80} reads "c=3 (80%)".
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"a=1 и", "b=2"}));
        QCOMPARE(ui::MemoLines(Form1->Memo2), QStringList({"c=3 (80%)"}));

        // The user chooses the third entry with the arrow keys: the rule shows.
        Form1->show();
        Form1->SelRule->setFocus();
        // Two steps down from row 0 reach row 2, the second r2. Its premise is g=7, while the
        // first r2 has d=4, so the memo shows that the row was followed and not the first rule of
        // that name.
        QTest::keyClick(Form1->SelRule, Qt::Key_Down);
        QTest::keyClick(Form1->SelRule, Qt::Key_Down);
        QCOMPARE(Form1->SelRule->ItemIndex(), 2);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"g=7"}));

        // A fourth rule: the selection stays, the new rule is listed last.
        kb::AppendRule(MakeRule("r4", {{"i", "9"}}, {}));
        Form1->RefReshR();
        QCOMPARE(Form1->SelRule->count(), 4);
        QCOMPARE(Form1->SelRule->ItemIndex(), 2);
        QCOMPARE(ui::MemoLines(Form1->Memo2), QStringList({"h=8 (100%)"}));

        // Two conclusions: the first ends in " и".
        Form1->SelRule->SetItemIndex(1);
        // The index was set from code, so the test calls the click handler itself to bring the
        // memos up to date, where the steps above went through the keys.
        Form1->SelRuleClick();
        QCOMPARE(ui::MemoLines(Form1->Memo2), QStringList({"e=5 (50%) и", "f=6 (40%)"}));

        // A typed text selects nothing: it stays; the memos show the rule it names (the one the
        // delete command deletes), before and after a refresh, and nothing for a name of none.
        Form1->SelRule->setFocus();
        // Selecting the whole text makes the typing replace the old entry instead of adding to it.
        Form1->SelRule->lineEdit()->selectAll();
        test::TypeText(Form1->SelRule->lineEdit(), "r1");
        QCOMPARE(Form1->SelRule->ItemIndex(), -1);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"a=1 и", "b=2"}));
        Form1->RefReshR();
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("r1"));
        QCOMPARE(Form1->SelRule->ItemIndex(), -1);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"a=1 и", "b=2"}));
        // One more character turns the text into a name that no rule has, so both memos must go
        // empty instead of keeping r1 on show.
        test::TypeText(Form1->SelRule->lineEdit(), "9");
        QVERIFY(Form1->Memo1->toPlainText().isEmpty() && Form1->Memo2->toPlainText().isEmpty());
    }

    // A premise longer than the field wraps at its edge: no horizontal scroll bar, nothing cut.
    void LongPremiseWraps() {
        const std::string value(120, 'x');
        kb::AppendRule(MakeRule("r1", {{"a", value.c_str()}}, {{"c", "3", 80}}));
        Form1->show();
        Form1->RefReshR();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Wrapping changes only the display: the text is still a single line of 122 characters,
        // "a=" and 120 times x, with no line break put into it.
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"a=" + QString::fromStdString(value)}));
        QVERIFY(!Form1->Memo1->horizontalScrollBar()->isVisible());
        // The layout counts the lines as drawn, so more than one line for a single block means
        // that it wrapped. The count is meaningful only after layout, hence the wait for the
        // window above.
        QVERIFY(Form1->Memo1->document()->firstBlock().layout()->lineCount() > 1);
    }

    // Long names and questions are shown from their start in the rule name box, the object
    // boxes and the question field.
    void LongTextsShownFromTheirStart() {
        const std::string rule(150, 'r'), obj(150, 'o'), question(150, 'q');
        kb::AppendRule(MakeRule(rule.c_str(), {{"a", "1"}}, {}));
        // No fact is added for this object. Setting a question for a new name is enough to create
        // it, and so both object boxes can show it after RefReshCB.
        kb::SetQuestion(kb::Name(obj), question);
        Form1->show();
        Form1->RefReshR();
        Form1->RefReshCB();
        for (QLineEdit* field : {Form1->SelRule->lineEdit(), Form1->ComboBox1->lineEdit(),
                                 Form1->ComboBox2->lineEdit(), Form1->Edit2}) {
            // The length is checked first, because in an empty field the cursor would stand at 0
            // anyway and the next check would prove nothing.
            QCOMPARE(field->text().size(), 150);
            QCOMPARE(field->cursorPosition(), 0);
        }
    }

    void RefReshCBAndM() {
        // An empty table leaves the texts of both boxes as they are.
        Form1->ComboBox1->SetText("кот");
        Form1->ComboBox2->SetText("пёс");
        Form1->Edit2->setText("вопрос");
        Form1->RefReshCB();
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("кот"));
        QCOMPARE(Form1->ComboBox2->Text(), QStringLiteral("пёс"));
        // The question field is emptied although the boxes keep their texts, since there is no
        // object whose question it could show.
        QVERIFY(Form1->Edit2->text().isEmpty());

        kb::AddFact(kb::Name(W("цвет")), kb::Name(W("красный")), 80);
        kb::AddFact(kb::Name(W("цвет")), kb::Name(W("синий")), 20);
        kb::SetQuestion(kb::Name(W("цвет")), W("Какой цвет?"));
        kb::AddFact(kb::Name(W("вес")), kb::Name(W("большой")), 100);
        // Texts that name no object (and the empty text) show the last object.
        Form1->RefReshCB();
        // Two facts about "цвет" still give one entry, and the objects are listed in the order in
        // which they were first added.
        QCOMPARE(test::Entries(Form1->ComboBox1), QStringList({"цвет", "вес"}));
        QCOMPARE(test::Entries(Form1->ComboBox2), QStringList({"цвет", "вес"}));
        // The last object is shown as text only. No entry is selected, so code that relied on the
        // index here would find nothing.
        QCOMPARE(Form1->ComboBox1->ItemIndex(), -1);
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("вес"));
        QCOMPARE(Lines(Form1->ListBox1), QStringList({"большой (100%)"}));
        QCOMPARE(Form1->ComboBox2->Text(), QStringLiteral("вес"));
        QVERIFY(Form1->Edit2->text().isEmpty());

        // Choosing an entry in either box runs RefReshM; the tabs are independent.
        Form1->show();
        Form1->PageControl1->setCurrentIndex(2);
        Form1->ComboBox2->setFocus();
        // With no entry selected, Down goes to the first one, "цвет", even though the text of the
        // box was "вес".
        QTest::keyClick(Form1->ComboBox2, Qt::Key_Down);
        QCOMPARE(Form1->ComboBox2->Text(), QStringLiteral("цвет"));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Какой цвет?"));
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("вес"));
        Form1->ComboBox1->SetText("");
        Form1->ComboBox1->SetItemIndex(-1);
        Form1->ComboBox1->SetText("цвет");
        // The selection was dropped before the text was set, so RefReshM has only the text to find
        // the object by. Both values are listed, in the order they were added.
        Form1->RefReshM();
        QCOMPARE(Lines(Form1->ListBox1), QStringList({"красный (80%)", "синий (20%)"}));
    }

    void ClearKnowledgeBase_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void ClearKnowledgeBase() {
        QFETCH(bool, yes);
        kb::AppendRule(MakeRule("r1", {{"a", "1"}}, {{"c", "3", 80}}));
        kb::AddFact(kb::Name(W("a")), kb::Name(W("1")), 50);
        kb::SetQuestion(kb::Name(W("a")), W("?"));
        Form1->RefReshR();
        // The text names an existing object before the refresh, so the question field gets filled
        // and the "no" row has something to keep.
        Form1->ComboBox2->SetText("a");
        Form1->RefReshCB();
        Form1->Edit1->setText("цель");
        Form1->RulFile = "/tmp/a.rul";
        Form1->FctFile = "/tmp/a.fct";
        Form1->QstFile = "/tmp/a.qst";
        // Puts one entry in the explanation log, so that the last check can tell a kept log from a
        // cleared one.
        kb::ExplanationLog().SearchBegun(kb::Name(W("строка")));
        test::BoxSeen seen;
        // The script has to exist before the click, because the click does not return until the
        // message box is answered.
        test::ModalScript script(
            {test::Box("Внимание!", &seen, yes ? QMessageBox::Yes : QMessageBox::No)});
        QTest::mouseClick(Form1->ClearBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(seen.text, QStringLiteral("Точно хотите очистить всю базу знаний?"));
        QCOMPARE(seen.defaultButton, QMessageBox::Yes);
        QCOMPARE(kb::RuleCount(), yes ? 0 : 1);
        // The fact and the question belong to the same object "a", so one object is counted, not
        // two.
        QCOMPARE(kb::ObjCount(), yes ? 0 : 1);
        QCOMPARE(Form1->RulFile.empty(), yes);
        QCOMPARE(Form1->FctFile.empty(), yes);
        QCOMPARE(Form1->QstFile.empty(), yes);
        QCOMPARE(Form1->SelRule->count(), yes ? 0 : 1);
        QCOMPARE(Form1->SelRule->Text().isEmpty(), yes);
        QCOMPARE(Form1->ComboBox1->count(), yes ? 0 : 1);
        // RefReshCB alone leaves the box texts in place when the table is empty, so clearing has
        // to empty them in a step of its own. Leaving that step out would fail here.
        QCOMPARE(Form1->ComboBox2->Text().isEmpty(), yes);
        QCOMPARE(Form1->Memo1->toPlainText().isEmpty(), yes);
        QCOMPARE(Form1->ListBox1->count(), yes ? 0 : 1);
        QCOMPARE(Form1->Edit2->text().isEmpty(), yes);
        QCOMPARE(Form1->EdRBtn->isEnabled(), !yes);
        QCOMPARE(Form1->DelRBtn->isEnabled(), !yes);
        // Kept either way: the goal and the explanation.
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("цель"));
        QCOMPARE(kb::ExplanationLog().size(), std::size_t(1));
    }

    void ClearFromTheMenu() {
        kb::AddFact(kb::Name(W("a")), kb::Name(W("1")), 50);
        // The null pointer means that nothing about the box is recorded; the script only answers
        // it with Yes.
        test::ModalScript script({test::Box("Внимание!", nullptr, QMessageBox::Yes)});
        Form1->IClear->trigger();
        QVERIFY(script.Done());
        QCOMPARE(kb::ObjCount(), 0);
    }

    void HelpCommandsOpenTheirPages() {
        QStringList opened;
        // The opener takes the place of a real viewer and keeps a reference to the local list. It
        // must be reset before the test returns, or a later help command would write to a list
        // that is gone.
        ui::SetHelpOpener([&](const QString& path) { opened << path; });
        // The page name is appended directly, so the directory has to end in a slash:
        // "/opt/kb/Help/" and "work.html" give "/opt/kb/Help/work.html".
        ui::HelpDir = "/opt/kb/Help/";
        QTest::mouseClick(Form1->HelpBtn, Qt::LeftButton);
        Form1->Image1->click();
        Form1->IH->trigger();
        Form1->ToolButton29->click();
        Form1->ToolButton28->click();
        Form1->ToolButton31->click();
        ui::SetHelpOpener(nullptr);
        QCOMPARE(opened, QStringList({"/opt/kb/Help/work.html", "/opt/kb/Help/work.html",
                                      "/opt/kb/Help/work.html", "/opt/kb/Help/ruled.html",
                                      "/opt/kb/Help/fcted.html", "/opt/kb/Help/qsted.html"}));
    }

    // The pages ship in Help/ at the project's root, where build/kbshell looks for them.
    void HelpPagesShipped() {
        // The file name and the folder holding it are dropped and Help/ is added, so build/kbshell
        // under the root leads to Help/ under the same root. KB_SOURCE_DIR must be a string
        // literal, as it is joined to the next one at compile time.
        const QString dir = ui::ComputeHelpDir(KB_SOURCE_DIR "/build/kbshell");
        for (const char* page :
             {"work.html", "ruled.html", "fcted.html", "qsted.html", "rulsynt.html"}) {
            const QByteArray html = test::ReadAll(dir + page);
            QVERIFY2(html.contains("<meta charset=\"utf-8\">"), page);
            QVERIFY2(html.contains("</html>"), page);
        }
    }

    // A missing help directory: the command returns without a message.
    void MissingHelpPageSaysNothing() {
        ui::HelpDir = "/nonexistent/Help/";
        QTest::mouseClick(Form1->HelpBtn, Qt::LeftButton);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void AboutBoxIsModal() {
        Form1->show();
        // The first two flags start false, so a handler that never ran fails the test. The third
        // starts true, and one bad line is enough to turn it false.
        bool modal = false, shown = false, creditsFit = true;
        QString title, credits;
        // The handler runs while the trigger below is still waiting in the modal box, so it has to
        // press OK itself. It stores its findings in locals for checking afterwards, because a
        // failed QVERIFY inside a lambda would return only from the lambda.
        test::ModalScript script(
            {{"О программе", [&](QWidget* w) {
                  shown = w == AboutBox;
                  modal = AboutBox->isModal();
                  title = test::Find<QLabel>(AboutBox, "ProductName")->text();
                  // Every credit line fits the field unbroken.
                  QTextDocument* doc = test::Find<QTextEdit>(AboutBox, "Comments")->document();
                  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                      if (b.layout()->lineCount() != 1) creditsFit = false;
                  // ... and the field shows them all, the version among them.
                  auto* field = test::Find<QTextEdit>(AboutBox, "Comments");
                  // A document taller than the viewport would need scrolling, which means that
                  // some lines are out of sight.
                  if (doc->size().height() > field->viewport()->height()) creditsFit = false;
                  credits = doc->toPlainText();
                  QTest::mouseClick(test::Find<QPushButton>(AboutBox, "OKButton"), Qt::LeftButton);
              }}});
        Form1->IAbout->trigger();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(shown && modal);
        QVERIFY(creditsFit);
        QCOMPARE(title, QStringLiteral("Оболочка экспертной системы"));
        // Splitting into lines makes the version match a whole line, so a longer text that merely
        // contains it does not pass.
        QVERIFY2(credits.split('\n').contains(QStringLiteral("Версия " KB_VERSION)),
                 qPrintable(credits));
        QVERIFY(!AboutBox->isVisible());
    }

    // Closing the main window ends the event loop even while a modeless window is open.
    void QuitWithModelessWindowOpen() {
        // By default Qt ends the event loop when the last window closes. This extra window stays
        // open, so the exit command has to end the loop by its own action.
        QWidget modeless;
        modeless.setWindowTitle("Добавить объект");
        modeless.show();
        Form1->show();
        // A zero timer fires only once the event loop runs, so the exit command is triggered
        // inside exec and not before it.
        QTimer::singleShot(0, Form1->IExit, &QAction::trigger);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the loop is still running after 5 seconds, it ends with code 7. The comparison with 0
        // then fails, where otherwise the test would hang.
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        watchdog.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!Form1->isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
