// A desktop that forgives, driven as a user drives it: undo and redo of each kind of change made
// in the main window back to the byte-identical tables, by the menu and by Ctrl+Z (which a text
// field with typing of its own keeps); the question on closing with edits not saved; the typed
// rule name showing the rule the delete command deletes; the check window's filter, severities
// and groups; the modeless how window beside the rules, its kinds, hints, search and text.
#include "driver.h"
#include "fixture.h"

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "kb/kb.h"
#include "ui/RulEd.h"
#include "ui/UCheck.h"
#include "ui/UHow.h"
#include "ui/UNeeds.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit7.h"
#include "ui/grid.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

const char* kRules = "правило1:если\r\nа=1\r\nто\r\nб=2,кд=80.\r\n"
                     "правило2:если\r\nб=2\r\nто\r\nв=3,кд=90.\r\n"
                     "правило3:если\r\nв=3 и\r\nг=4\r\nто\r\nд=5.\r\n";
const char* kFacts = "а=1,кд=90\r\nг=4,кд=70\r\nг=6,кд=20\r\n";
const char* kQuestions = "г=Что г?\r\nа=Что а?\r\n";

// "зонт=нужен" from two rules, 80% and 50%, reinforced to 90%; the third rule fails.
const char* kUmbrella = "правило1:если\r\nпогода=дождь\r\nто\r\nзонт=нужен,кд=80.\r\n"
                        "правило2:если\r\nветер=сильный\r\nто\r\nзонт=нужен,кд=50.\r\n"
                        "правило3:если\r\nпогода=снег\r\nто\r\nзонт=не нужен,кд=90.\r\n";

QString Cell(const QAbstractItemModel* model, int row, int column, const QModelIndex& parent = {}) {
    return model->index(row, column, parent).data().toString();
}

} // namespace

class ForgiveTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::SetupApplication(*qApp); }
    void init() {
        test::StartWindows();
        QVERIFY(dir_.isValid());
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() { test::StopWindows(); }

    // Each kind of change made through the main window, taken back by "Отменить" to the tables
    // saved before it and made again by "Повторить" to those saved after it, the lists
    // refreshed, the items naming the change.
    void UndoAndRedoOfEachChange_data() {
        QTest::addColumn<std::function<void()>>("change");
        QTest::addColumn<QString>("what");
        QTest::newRow("load rules") << std::function<void()>([this] {
            Load(Form1->RdRBtn, "b.rul", "правило9:если\r\nж=1\r\nто\r\nа=7.\r\n");
        }) << "загрузка правил из файла";
        QTest::newRow("load facts") << std::function<void()>([this] {
            Load(Form1->ToolButton2, "b.fct", "а=1,кд=50\r\nе=7\r\n");
        }) << "загрузка фактов из файла";
        QTest::newRow("load questions") << std::function<void()>([this] {
            Load(Form1->ToolButton13, "b.qst", "а=Иначе?\r\nз=Что з?\r\n");
        }) << "загрузка вопросов из файла";
        QTest::newRow("clear the base") << std::function<void()>([] {
            test::ModalScript yes({test::Box("Внимание!", nullptr, QMessageBox::Yes)});
            Form1->ClearBtn->click();
            QVERIFY(yes.Done());
        }) << "очистка базы знаний";
        QTest::newRow("clear the facts")
            << std::function<void()>([] { Form1->ClearFcts->click(); }) << "очистка базы фактов";
        QTest::newRow("add a fact") << std::function<void()>([] {
            Form1->ComboBox1->SetText(QStringLiteral("г"));
            Form1->ToolButton1->click();
            test::Find<QLineEdit>(AddDlg, "AddEdit2")->setText(QStringLiteral("9"));
            test::Find<QLineEdit>(AddDlg, "AddEdit3")->setText(QStringLiteral("10"));
            test::Find<QPushButton>(AddDlg, "OKBtn")->click();
        }) << "добавление факта «г=9»";
        QTest::newRow("delete a fact") << std::function<void()>([] {
            Form1->ShowObject(QStringLiteral("г"));
            Form1->ListBox1->item(1)->setSelected(true);
            Form1->ToolButton21->click();
        }) << "удаление факта «г=6»";
        QTest::newRow("delete the facts of an object") << std::function<void()>([] {
            Form1->ShowObject(QStringLiteral("г"));
            Form1->ToolButton22->click();
        }) << "удаление всех фактов объекта «г»";
        QTest::newRow("set a question") << std::function<void()>([] {
            Form1->ComboBox2->SetText(QStringLiteral("а"));
            Form1->Edit2->setText(QStringLiteral("Новый вопрос?"));
            Form1->AddQBtn->click();
        }) << "изменение вопроса к объекту «а»";
        QTest::newRow("add a rule") << std::function<void()>([] {
            test::ModalScript editor(
                {{"Редактор правил", [](QWidget* w) {
                      QTimer::singleShot(0, [w] { test::Find<QPushButton>(w, "OKBtn")->click(); });
                  }}});
            Form1->AddRBtn->click();
            QTRY_VERIFY(editor.Done());
        }) << "добавление правила «4»";
        QTest::newRow("edit a rule") << std::function<void()>([] {
            Form1->ShowRule(2);
            test::ModalScript editor({{"Редактор правил", [](QWidget* w) {
                                           QTimer::singleShot(0, [w] {
                                               test::Find<ui::TStringGrid>(w, "SIf")->SetCells(1, 1,
                                                                                               "5");
                                               test::Find<QPushButton>(w, "OKBtn")->click();
                                           });
                                       }}});
            Form1->EdRBtn->click();
            QTRY_VERIFY(editor.Done());
        }) << "изменение правила «2»";
        QTest::newRow("delete a rule") << std::function<void()>([] {
            Form1->ShowRule(2);
            Form1->DelRBtn->click();
        }) << "удаление правила «2»";
    }
    void UndoAndRedoOfEachChange() {
        QFETCH(std::function<void()>, change);
        QFETCH(QString, what);
        LoadBase();
        QVERIFY(!Form1->IUndo->isEnabled() || Form1->IUndo->text().startsWith("Отменить: "));
        const QByteArray before = Tables("before");
        change();
        const QByteArray after = Tables("after");
        QVERIFY(before != after);
        QCOMPARE(Form1->IUndo->text(), QStringLiteral("Отменить: ") + what);
        QVERIFY(Form1->IUndo->isEnabled());

        Form1->IUndo->trigger();
        QCOMPARE(Tables("undone"), before);
        QCOMPARE(Form1->IRedo->text(), QStringLiteral("Повторить: ") + what);
        ListsShowTheTables();

        Form1->IRedo->trigger();
        QCOMPARE(Tables("redone"), after);
        QCOMPARE(Form1->IRedo->text(), QStringLiteral("Повторить"));
        QVERIFY(!Form1->IRedo->isEnabled());
        ListsShowTheTables();
    }

    // Ctrl+Z: in a field with typing of its own it takes back the typing, as Qt's fields do;
    // in a field without, or anywhere else, the last change to the base. Ctrl+Y and
    // Ctrl+Shift+Z make it again.
    void CtrlZTakesBackTypingFirst() {
        LoadBase();
        Form1->PageControl1->setCurrentWidget(Form1->TabSheet1);
        Form1->ShowRule(2);
        Form1->DelRBtn->click();
        QCOMPARE(kb::RuleCount(), 2);
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));

        Form1->Edit1->setFocus();
        test::TypeText(Form1->Edit1, QStringLiteral("цель"));
        QTest::keyClick(Form1->Edit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->Edit1->text(), QString());
        QCOMPARE(kb::RuleCount(), 2);
        QTest::keyClick(Form1->Edit1, Qt::Key_Z, Qt::ControlModifier); // nothing left to it
        QCOMPARE(kb::RuleCount(), 3);
        QCOMPARE(ui::FromQ(Form1->SelRule->Text()), "2");

        Form1->SelRule->setFocus();
        QTest::keyClick(Form1->SelRule, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(kb::RuleCount(), 2);
        Form1->Memo1->setFocus(); // read-only: nothing of its own
        QTest::keyClick(Form1->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(kb::RuleCount(), 3);
        QTest::keyClick(Form1->Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(kb::RuleCount(), 2);
    }

    // Closing: with nothing edited at once; with edits the question, Qt's standard buttons in
    // Russian; Cancel stays, Discard ends with status 0, Save writes the changed tables to their
    // files and ends with status 0; a base saved closes at once.
    void ClosingAsksAboutEditsNotSaved() {
        LoadBase();
        QCOMPARE(CloseWith({}), 0); // loads are no edits
    }
    void ClosingWithEditsCancelled() {
        LoadBase();
        Form1->ClearFcts->click();
        test::BoxSeen seen;
        test::ModalScript cancel({test::Box("Внимание!", &seen, QMessageBox::Cancel)});
        Form1->close();
        QVERIFY(cancel.Done());
        QVERIFY(Form1->isVisible());
        QCOMPARE(seen.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(seen.defaultButton, QMessageBox::Save);
        QCOMPARE(seen.text, QStringLiteral("Факты изменены и не сохранены. Сохранить их перед "
                                           "выходом?"));
    }
    void ClosingWithEditsDiscarded() {
        LoadBase();
        Form1->ShowRule(1);
        Form1->DelRBtn->click();
        Form1->ComboBox2->SetText(QStringLiteral("а"));
        Form1->AddQBtn->click();
        const QByteArray rules = test::ReadAll(Path("a.rul"));
        test::BoxSeen seen;
        QCOMPARE(CloseWith({test::Box("Внимание!", &seen, QMessageBox::Discard)}), 0);
        QCOMPARE(seen.text, QStringLiteral("Правила и вопросы изменены и не сохранены. Сохранить "
                                           "их перед выходом?"));
        QCOMPARE(test::ReadAll(Path("a.rul")), rules);
    }
    void ClosingWithEditsSaved() {
        LoadBase();
        Form1->ClearFcts->click();
        Form1->ShowRule(1);
        Form1->DelRBtn->click();
        const QByteArray questions = test::ReadAll(Path("a.qst"));
        QCOMPARE(CloseWith({test::Box("Внимание!", nullptr, QMessageBox::Save)}), 0);
        kb::WriteRules(ui::PathFromQ(Path("now.rul")));
        QCOMPARE(test::ReadAll(Path("a.rul")), test::ReadAll(Path("now.rul")));
        QCOMPARE(test::ReadAll(Path("a.fct")), QByteArray());
        QCOMPARE(test::ReadAll(Path("a.qst")), questions); // not edited: not written
    }
    void ClosingAfterSavingAtOnce() {
        LoadBase();
        Form1->ClearFcts->click();
        Form1->SvFBtn->click(); // the name is remembered: no dialog
        QCOMPARE(CloseWith({}), 0);
        // Undone after the save, the facts differ from the file again.
        test::StopWindows();
        test::StartWindows();
        Form1->show();
        LoadBase();
        Form1->ClearFcts->click();
        Form1->SvFBtn->click();
        Form1->IUndo->trigger();
        QVERIFY(ui::Work->Edited(kb::FileKind::Facts));
        Form1->IRedo->trigger();
        QVERIFY(!ui::Work->Edited());
    }
    // A table with no remembered name asks for one, as the save commands do.
    void ClosingSavesUnderANewName() {
        Form1->ComboBox2->SetText(QStringLiteral("х"));
        Form1->Edit2->setText(QStringLiteral("Что х?"));
        Form1->AddQBtn->click();
        const QString path = Path("new.qst");
        QCOMPARE(CloseWith({test::Box("Внимание!", nullptr, QMessageBox::Save),
                            {"", [path](QWidget* w) { test::AnswerFileDialog(w, path); }}}),
                 0);
        QCOMPARE(test::ReadAll(path), QByteArray::fromStdString(test::W("х=Что х?\r\n")));
    }

    // The typed name shows the rule it names before the delete command deletes it.
    void TypedRuleNameShowsTheRuleDeleted() {
        LoadBase();
        Form1->ShowRule(1);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"а=1"}));
        Form1->SelRule->setFocus();
        Form1->SelRule->lineEdit()->selectAll();
        test::TypeText(Form1->SelRule->lineEdit(), QStringLiteral("3"));
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"в=3 и", "г=4"}));
        QCOMPARE(ui::MemoLines(Form1->Memo2), QStringList({"д=5 (100%)"}));
        QTest::keyClick(Form1->SelRule->lineEdit(), Qt::Key_Return);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"в=3 и", "г=4"}));
        Form1->DelRBtn->click();
        QCOMPARE(kb::RuleCount(), 2);
        QCOMPARE(kb::Rules(2).Name, "2");
        QCOMPARE(Form1->IUndo->text(), QStringLiteral("Отменить: удаление правила «3»"));
    }

    // The focus starts on the goal field: Space then Enter clears nothing.
    void FocusStartsOnTheGoal() {
        LoadBase();
        test::StopWindows();
        test::StartWindows();
        Form1->show();
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Edit1));
    }

    // The check window: warnings before notes, the filter, the severities, groups by file and
    // by kind; it stands beside the main window when the screen has room.
    void CheckWindowFiltersAndGroups() {
        Load(Form1->RdRBtn, "c.rul",
             "правило1:если\r\nа=1\r\nто\r\nб=2.\r\n" // a conclusion without a certainty: a note
             "вне правила\r\n");
        Load(Form1->ToolButton13, "c.qst", "ц=Что ц?\r\n");
        Form1->ICheck->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(CheckWin));
        auto* list = test::Find<QTreeView>(CheckWin, "List");
        const QAbstractItemModel* model = list->model();
        const int all = model->rowCount();
        QVERIFY(all >= 3);
        QStringList severities;
        for (int row = 0; row < all; ++row)
            severities << model->index(row, 0).data(Qt::ToolTipRole).toString();
        const qsizetype firstNote = severities.indexOf(QStringLiteral("Замечание"));
        QVERIFY(firstNote > 0);
        QCOMPARE(severities.lastIndexOf(QStringLiteral("Предупреждение")), firstNote - 1);

        auto* filter = test::Find<QLineEdit>(CheckWin, "Filter");
        test::TypeText(filter, QStringLiteral("ВНЕ ПРАВИЛА"));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(Cell(model, 0, 0), QStringLiteral("c.rul:5"));
        QVERIFY(test::Find<QLabel>(CheckWin, "Label1")->text().endsWith("(показано: 1)"));
        filter->clear();
        QCOMPARE(model->rowCount(), all);

        test::Find<QCheckBox>(CheckWin, "Warnings")->setChecked(false);
        QCOMPARE(model->rowCount(), all - firstNote);
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->index(row, 0).data(Qt::ToolTipRole).toString(),
                     QStringLiteral("Замечание"));
        test::Find<QCheckBox>(CheckWin, "Notes")->setChecked(false);
        QCOMPARE(model->rowCount(), 0);
        test::Find<QCheckBox>(CheckWin, "Warnings")->setChecked(true);
        test::Find<QCheckBox>(CheckWin, "Notes")->setChecked(true);

        auto* grouping = test::Find<QComboBox>(CheckWin, "Grouping");
        grouping->setCurrentIndex(2); // by file
        QStringList files;
        int children = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            files << Cell(model, row, 0);
            children += model->rowCount(model->index(row, 0));
        }
        QCOMPARE(files, QStringList({"c.qst", "c.rul"})); // as their first warnings come
        QCOMPARE(children, all);
        grouping->setCurrentIndex(1); // by kind: one line of each kind here
        QCOMPARE(model->rowCount(), all);
        QVERIFY(Cell(model, 0, 0).endsWith(QStringLiteral("× ")));
        // Choosing a finding in a group shows it in full.
        list->setCurrentIndex(model->index(0, 0, model->index(0, 0)));
        QVERIFY(!test::Find<QPlainTextEdit>(CheckWin, "Memo1")->toPlainText().isEmpty());

        // Beside the main window, not over it (the screen has room for both).
        const QRect main = Form1->frameGeometry(), check = CheckWin->frameGeometry();
        if (CheckWin->screen()->availableGeometry().width() >= main.width() + check.width())
            QVERIFY(!main.intersects(check));
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!CheckWin->isVisible());
    }

    // The how window is modeless: the rules can be chosen and read beside it. Its lines tell
    // their kinds, explain their arithmetic, can be searched and taken as text.
    void HowWindowBesideTheRules() {
        Load(Form1->RdRBtn, "u.rul", kUmbrella);
        const QString failure = test::ConsultWith(QStringLiteral("зонт"), {"дождь", "сильный"});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        Form1->IHow->trigger();
        QVERIFY(HowDlg->isVisible());
        QVERIFY(!HowDlg->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // Beside it, the rules tab shows the rule chosen.
        QTest::mouseClick(Form1->SelRule, Qt::LeftButton);
        Form1->ShowRule(2);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"ветер=сильный"}));
        QVERIFY(HowDlg->isVisible());

        auto* tree = test::Find<QTreeView>(HowDlg, "Tree");
        const QAbstractItemModel* model = tree->model();
        const QModelIndex value = model->index(0, 0);
        QCOMPARE(Cell(model, 0, 1), QStringLiteral("значение"));
        QCOMPARE(Cell(model, 0, 1, value), QStringLiteral("правило сработало"));
        QCOMPARE(Cell(model, 0, 1, model->index(0, 0, value)),
                 QStringLiteral("ответ пользователя"));
        const QModelIndex notFired = model->index(1, 0);
        QCOMPARE(Cell(model, 0, 1, notFired), QStringLiteral("правило не сработало"));
        for (const QModelIndex& i : {value, model->index(0, 0, value), notFired})
            QVERIFY(!i.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(model->index(0, 0, value)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("100 × 80 / 100 = 80%")));
        QVERIFY(model->index(1, 0, value)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("80 + 50 − 80 × 50 / 100 = 90%")));

        // The search opens the branch down to the line and makes it current; again: the next.
        QVERIFY(HowDlg->FindNext(QStringLiteral("ПОГОДА=")));
        QCOMPARE(tree->currentIndex().data().toString(),
                 QStringLiteral("погода=дождь (100%) — ответ пользователя"));
        QVERIFY(HowDlg->FindNext(QStringLiteral("погода=")));
        QCOMPARE(tree->currentIndex().data().toString(),
                 QStringLiteral("правило3: не выполнено условие 1: погода=снег"));
        QVERIFY(!HowDlg->FindNext(QStringLiteral("нет такого")));
        // Enter in the search box finds the next line after the current one, and does not
        // press OK.
        auto* search = test::Find<QLineEdit>(HowDlg, "Search");
        search->setFocus();
        test::TypeText(search, QStringLiteral("дождь"));
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(HowDlg->isVisible());
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("погода=дождь (100%)"));

        const QString text = HowDlg->TreeText();
        QVERIFY(text.startsWith(QStringLiteral("зонт=нужен (90%)\n  правило1: условия 100%, "
                                               "заключение 80% -> 80%\n    погода=дождь")));
        QCOMPARE(text.count('\n'), 8);
        test::Find<QPushButton>(HowDlg, "CopyBtn")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        // Closed and opened again, it keeps its size.
        HowDlg->resize(900, 600);
        HowDlg->close();
        Form1->IHow->trigger();
        QCOMPARE(HowDlg->size(), QSize(900, 600));
        HowDlg->close();
    }

    // The needs window is no longer fixed in size.
    void NeedsWindowResizes() {
        Load(Form1->RdRBtn, "u.rul", kUmbrella);
        Form1->Edit1->setText(QStringLiteral("зонт"));
        QSize least, most;
        test::ModalScript needs({{"Что потребуется для цели", [&](QWidget* w) {
                                      least = w->minimumSize();
                                      most = w->maximumSize();
                                      QTest::keyClick(w, Qt::Key_Escape);
                                  }}});
        Form1->INeeds->trigger();
        QVERIFY(needs.Done());
        QVERIFY(least.width() < most.width() && least.height() < most.height());
    }

  private:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    void Load(QToolButton* button, const QString& name, const char* utf8) {
        const QString failure = test::LoadThrough(button, Path(name), utf8);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void LoadBase() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Load(Form1->ToolButton2, "a.fct", kFacts);
        Load(Form1->ToolButton13, "a.qst", kQuestions);
    }

    // The three tables as saved, the checker's findings with their places, and the file names.
    QByteArray Tables(const QString& tag) {
        kb::WriteRules(ui::PathFromQ(Path(tag + ".rul")));
        kb::WriteFacts(ui::PathFromQ(Path(tag + ".fct")));
        kb::WriteQuestions(ui::PathFromQ(Path(tag + ".qst")));
        QByteArray all;
        for (const char* ext : {".rul", ".fct", ".qst"})
            all += test::ReadAll(Path(tag + ext)) + "|\n";
        for (const analysis::Finding& f : ui::Work->Check())
            all += QByteArray::fromStdString(f.file + ":" + std::to_string(f.line) + " " + f.text +
                                             "\n");
        all +=
            QByteArray::fromStdString(Form1->RulFile + "|" + Form1->FctFile + "|" + Form1->QstFile);
        return all;
    }

    // The lists show the tables as they now are.
    static void ListsShowTheTables() {
        QCOMPARE(Form1->SelRule->Count(), kb::RuleCount());
        QCOMPARE(Form1->ComboBox1->Count(), kb::ObjCount());
        const std::int32_t k = kb::FindObj(ui::FromQ(Form1->ComboBox1->Text()));
        if (k > 0) QCOMPARE(Form1->ListBox1->count(), kb::Objs(k).ValCount());
        if (Form1->SelRule->ItemIndex() >= 0) {
            const kb::Rule& r = kb::Rules(Form1->SelRule->ItemIndex() + 1);
            QCOMPARE(ui::MemoLines(Form1->Memo1).size(), r.PremCount());
        }
    }

    // Closes the main window through "Выход" inside the event loop, answering the steps;
    // the loop's exit status (7 when the window did not end it).
    int CloseWith(std::vector<test::Step> steps) {
        test::ModalScript script(std::move(steps));
        QTimer::singleShot(0, Form1->IExit, &QAction::trigger);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        watchdog.start(5000);
        const int status = QApplication::exec();
        if (!script.Done()) return -1;
        return Form1->isVisible() ? 8 : status;
    }

    QTemporaryDir dir_;
};

QTEST_MAIN(ForgiveTest)
#include "forgive_test.moc"
