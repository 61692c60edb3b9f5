// The windows of the menu "Анализ", driven as a knowledge engineer drives them: the check
// window listing the checker's findings of files loaded through the file commands, choosing a
// finding (its rule or object shown in the main window, its file and line told), opening its
// rule, following the tables while open; the notice of a load whose reading passed something
// over, which opens the check window; the needs of the goal.
#include "driver.h"
#include "fixture.h"

#include "kb/kb.h"
#include "ui/LoadNotice.h"
#include "ui/UCheck.h"
#include "ui/UHow.h"
#include "ui/UNeeds.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit7.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Rule 3 concludes its own premise (a cycle, line 10); "ветер" is asked without a question
// (line 12); line 5 stands outside any rule; the question about "цвет" serves no rule.
const char* kRules = "правило1:если\r\n"
                     "погода=дождь\r\n"
                     "то\r\n"
                     "зонт=нужен,кд=80.\r\n"
                     "заметка вне правила\r\n"
                     "правило2:если\r\n"
                     "зонт=нужен\r\n"
                     "то\r\n"
                     "выход=позже,кд=50.\r\n"
                     "правило3:если\r\n"
                     "выход=позже и\r\n"
                     "ветер=ураган\r\n"
                     "то\r\n"
                     "выход=позже,кд=60.\r\n";
const char* kQuestions = "погода=Какая погода?\r\nцвет=Какой цвет?\r\n";

// "зонт=нужен" comes from two rules, 80% and 50%, reinforced to 90%; the third rule about
// "зонт" fails on its premise about the weather.
const char* kUmbrella = "правило1:если\r\n"
                        "погода=дождь\r\n"
                        "то\r\n"
                        "зонт=нужен,кд=80.\r\n"
                        "правило2:если\r\n"
                        "ветер=сильный\r\n"
                        "то\r\n"
                        "зонт=нужен,кд=50.\r\n"
                        "правило3:если\r\n"
                        "погода=снег\r\n"
                        "то\r\n"
                        "зонт=не нужен,кд=90.\r\n";

QTreeView* CheckList() {
    return test::Find<QTreeView>(CheckWin, "List");
}

QString Cell(const QTreeView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// The first row whose text column holds part, -1 when none.
int RowWith(const QTreeView* view, const QString& part, int column = 1) {
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (Cell(view, row, column).contains(part)) return row;
    return -1;
}

// The rows of a tree, opened or not, two blanks per level.
void TreeRows(const QAbstractItemModel* model, const QModelIndex& parent, int depth,
              QStringList& rows) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex i = model->index(row, 0, parent);
        rows << QString(depth * 2, ' ') + i.data().toString();
        TreeRows(model, i, depth + 1, rows);
    }
}

// Consults "зонт" on the umbrella rules from the main window, answering "дождь" and "сильный"
// and closing the results; what went otherwise, or nothing.
QString ConsultUmbrella() {
    return test::ConsultWith(QStringLiteral("зонт"), {"дождь", "сильный"});
}

// Puts the cursor on row of the list with the keyboard, as a user would: Home, then Down.
void ChooseRow(QTreeView* view, int row) {
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view, Qt::Key_Down);
}

} // namespace

class AnalysisTest : public QObject {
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

    void TheMenuStandsBetweenFileAndHelp() {
        QStringList menus;
        for (QAction* a : Form1->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({"Файл", "Правка", "Анализ", "Справка"}));
        const QList<QAction*> items = Form1->menuBar()->actions()[2]->menu()->actions();
        // with "Схема базы знаний", "Новая консультация", "Примеры" and "Сохранить консультацию
        // как пример..."
        QCOMPARE(items.size(), 7);
        for (QAction* item : items) {
            QVERIFY2(!item->shortcut().isEmpty(), qPrintable(item->text()));
            QVERIFY2(!item->toolTip().isEmpty() && item->toolTip() != item->text(),
                     qPrintable(item->text()));
        }
    }

    // Loaded through the file commands, the findings carry their files and lines; choosing one
    // shows its rule or object in the main window and its place below the list.
    void FindingsListedAndChosen() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Load(Form1->ToolButton13, "a.qst", kQuestions);
        QApplication::setActiveWindow(Form1);
        QTest::keyClick(Form1, Qt::Key_F7);
        QVERIFY(CheckWin->isVisible());
        QCOMPARE(CheckWin->windowTitle(), QStringLiteral("Проверка базы знаний"));
        QTreeView* list = CheckList();
        QVERIFY(list->model()->rowCount() >= 4);
        QVERIFY(test::Find<QLabel>(CheckWin, "Label1")->text().startsWith("Предупреждений: "));

        // Sorted by file and line, each with its severity's icon.
        const int outside = RowWith(list, "стоит вне правила");
        const int cycle = RowWith(list, "образуют круг");
        const int colour = RowWith(list, "«цвет»");
        QVERIFY(outside >= 0 && cycle >= 0 && colour >= 0);
        QCOMPARE(Cell(list, outside, 0), QStringLiteral("a.rul:5"));
        QCOMPARE(Cell(list, cycle, 0), QStringLiteral("a.rul:10"));
        QCOMPARE(Cell(list, colour, 0), QStringLiteral("a.qst:2"));
        QVERIFY(colour < outside && outside < cycle);
        for (int row = 0; row < list->model()->rowCount(); ++row)
            QVERIFY(!list->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

        // A finding about a rule: the rule on the rules tab; its place in full below the list.
        Form1->PageControl1->setCurrentWidget(Form1->TabSheet2);
        ChooseRow(list, cycle);
        QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet1);
        QCOMPARE(Form1->SelRule->ItemIndex(), 2);
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("3"));
        QVERIFY(Form1->Memo1->toPlainText().contains(QStringLiteral("ветер=ураган")));
        const QString details = test::Find<QPlainTextEdit>(CheckWin, "Memo1")->toPlainText();
        QVERIFY2(details.startsWith(QStringLiteral("Предупреждение: файл ") + Path("a.rul") +
                                    QStringLiteral(", строка 10\n")),
                 qPrintable(details));
        QVERIFY(details.contains(QStringLiteral("образуют круг")));
        QVERIFY(CheckWin->isVisible());

        // A finding about an object without facts: the object on the questions tab.
        ChooseRow(list, colour);
        QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet3);
        QCOMPARE(Form1->ComboBox2->Text(), QStringLiteral("цвет"));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Какой цвет?"));
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("цвет"));

        // A finding about a file line alone: the file and line, nothing else moves.
        ChooseRow(list, outside);
        QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet3);
        QVERIFY(test::Find<QPlainTextEdit>(CheckWin, "Memo1")
                    ->toPlainText()
                    .startsWith(QStringLiteral("Предупреждение: файл ") + Path("a.rul") +
                                QStringLiteral(", строка 5\n")));
    }

    // A finding about an object's question shows the object on the questions tab, also when
    // the object holds values (here one a consultation would have derived).
    void QuestionFindingShowsTheQuestionsTab() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Load(Form1->ToolButton13, "a.qst", kQuestions);
        kb::AddFact(kb::Name(ui::FromQ(QStringLiteral("зонт"))),
                    kb::Name(ui::FromQ(QStringLiteral("нужен"))), 80);
        Form1->RefReshCB();
        CheckWin->Show();
        QTreeView* list = CheckList();
        const int umbrella = RowWith(list, QStringLiteral("«зонт» выводят правила, но вопроса"));
        QVERIFY(umbrella >= 0);
        Form1->PageControl1->setCurrentWidget(Form1->TabSheet2);
        ChooseRow(list, umbrella);
        QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet3);
        QCOMPARE(Form1->ComboBox2->Text(), QStringLiteral("зонт"));
    }

    // A load whose reading passed something over says so in the notice at the foot of the main
    // window, with no box to answer: the file, how many warnings, the first with its line. A
    // clean load says nothing; the notice's button opens the check window on that warning.
    void LoadNoticeTellsWhatTheReadingPassedOver() {
        QStatusBar* bar = Form1->statusBar();
        QLabel* text = test::Find<QLabel>(LoadNotice, "Label1");
        Load(Form1->ToolButton13, "a.qst", kQuestions);
        QVERIFY(!bar->isVisible());

        // A rules file chosen in the questions dialog, then a rules file with a line outside
        // any rule, each its own line of the notice.
        Load(Form1->ToolButton13, "b.rul", kUmbrella);
        QVERIFY(bar->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Файл b.rul прочитан, предупреждений: 1. Строка 1: "
                                              "файл читается как файл вопросов, но похож на "
                                              "файл правил."));
        QVERIFY(text->toolTip().contains(QStringLiteral("Загрузите его как файл правил.")));
        Load(Form1->RdRBtn, "c.rul", kRules);
        const QStringList lines = text->text().split("<br>");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("Файл b.rul прочитан")));
        QCOMPARE(lines[1], QStringLiteral("Файл c.rul прочитан, предупреждений: 1. Строка 5: "
                                          "строка «заметка вне правила» стоит вне правила и "
                                          "пропускается."));
        // Both lines shown whole: the bar is as tall as the wrapped text.
        QApplication::processEvents();
        QVERIFY(text->height() >= text->heightForWidth(text->width()));

        // The check window, on the first warning of the file loaded last.
        QVERIFY(!CheckWin->isVisible());
        test::Find<QPushButton>(LoadNotice, "CheckBtn")->click();
        QVERIFY(CheckWin->isVisible());
        QTreeView* list = CheckList();
        QCOMPARE(Cell(list, list->currentIndex().row(), 0), QStringLiteral("c.rul:5"));

        // Read again without warnings, a file loses its line; closed, the notice goes.
        Load(Form1->RdRBtn, "c.rul", kUmbrella);
        QCOMPARE(text->text().split("<br>").size(), 1);
        QVERIFY(text->text().startsWith(QStringLiteral("Файл b.rul прочитан")));
        test::Find<QToolButton>(LoadNotice, "CloseBtn")->click();
        QVERIFY(!bar->isVisible());
    }

    // A rules file in UTF-8 loads no rule it meant: said, and the notice goes with the base.
    void LoadNoticeOfAFileInUtf8() {
        test::WriteAll(Path("u.rul"), QByteArray(kRules));
        test::ModalScript script(
            {{"", [this](QWidget* w) { test::AnswerFileDialog(w, Path("u.rul")); }}});
        Form1->RdRBtn->click();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(Form1->statusBar()->isVisible());
        QVERIFY(test::Find<QLabel>(LoadNotice, "Label1")
                    ->text()
                    .startsWith(QStringLiteral("Файл u.rul прочитан, предупреждений: 1. "
                                               "Строка 1: файл записан в кодировке UTF-8, а "
                                               "читается как Windows-1251.")));
        test::ModalScript clear({test::Box("Внимание!", nullptr, QMessageBox::Yes)});
        QTest::mouseClick(Form1->ClearBtn, Qt::LeftButton);
        QVERIFY2(clear.Done(), qPrintable(clear.Failure()));
        QVERIFY(!Form1->statusBar()->isVisible());
    }

    // Enter and a double click open the finding's rule in the rule editor.
    void FindingOpensItsRule() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Form1->ICheck->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(CheckWin));
        QTreeView* list = CheckList();
        const int cycle = RowWith(list, "образуют круг");
        ChooseRow(list, cycle);
        for (bool byKey : {true, false}) {
            QString edited;
            test::ModalScript script({{"Редактор правил", [&](QWidget* w) {
                                           edited =
                                               test::Find<ui::ComboBox>(w, "ComboBox1")->Text();
                                           test::Find<QPushButton>(w, "CancelBtn")->click();
                                       }}});
            if (byKey) {
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                const QRect cell = list->visualRect(list->model()->index(cycle, 1));
                // As the system delivers it: a click, then the second press as a double click.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            }
            QVERIFY2(script.Done(), byKey ? "Enter" : "double click");
            QCOMPARE(edited, QStringLiteral("3"));
            QVERIFY(CheckWin->isVisible());
        }
    }

    // While open, the window follows every change of the tables; a deleted rule does not shift
    // the places of the rules after it.
    void FollowsTheTables() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Form1->ICheck->trigger();
        QTreeView* list = CheckList();
        QCOMPARE(RowWith(list, "«цвет»"), -1);

        Load(Form1->ToolButton13, "a.qst", kQuestions);
        QVERIFY(RowWith(list, "«цвет»") >= 0);

        Form1->SelRule->SetItemIndex(0);
        Form1->SelRuleClick();
        Form1->DelRBtn->click();
        QCOMPARE(kb::RuleCount(), 2);
        const int cycle = RowWith(list, "образуют круг");
        QVERIFY(cycle >= 0);
        QCOMPARE(Cell(list, cycle, 0), QStringLiteral("a.rul:10"));
        ChooseRow(list, cycle);
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("3"));

        // The question added through "It!" is checked at once.
        Form1->ComboBox2->SetText(QStringLiteral("ветер"));
        Form1->Edit2->setText(QStringLiteral("Какой ветер?"));
        const int before = list->model()->rowCount();
        Form1->AddQBtn->click();
        QCOMPARE(list->model()->rowCount(), before - 1);

        test::ModalScript yes({test::Box("Внимание!", nullptr, QMessageBox::Yes)});
        Form1->ClearBtn->click();
        QVERIFY(yes.Done());
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(test::Find<QLabel>(CheckWin, "Label1")->text(), QStringLiteral("Замечаний нет"));

        // Closed, it no longer checks; opened again, it checks the base as it is now.
        CheckWin->close();
        Load(Form1->RdRBtn, "a.rul", kRules);
        QCOMPARE(list->model()->rowCount(), 0);
        Form1->ICheck->trigger();
        QVERIFY(list->model()->rowCount() > 0);
        QVERIFY(RowWith(list, "образуют круг") >= 0);
    }

    void NeedsOfTheGoal() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Load(Form1->ToolButton13, "a.qst", kQuestions);
        Form1->Edit1->setText(QStringLiteral("выход"));
        QStringList rows;
        QString heading;
        test::ModalScript script({{"Что потребуется для цели", [&](QWidget* w) {
                                       heading = test::Find<QLabel>(w, "Label1")->text();
                                       auto* list = test::Find<QTreeView>(w, "List");
                                       for (int r = 0; r < list->model()->rowCount(); ++r) {
                                           QStringList cells;
                                           for (int c = 0; c < 4; ++c)
                                               cells << Cell(list, r, c);
                                           rows << cells.join("|");
                                       }
                                       QTest::keyClick(w, Qt::Key_Escape);
                                   }}});
        Form1->INeeds->trigger();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(heading, QStringLiteral("Для цели «выход» могут спросить:"));
        const QString later = QStringLiteral("спрашивается, только если правила не сработают");
        QCOMPARE(rows, QStringList({"выход|Введите значение для выход|позже|" + later,
                                    "зонт|Введите значение для зонт|нужен|" + later,
                                    "погода|Какая погода?|дождь|",
                                    "ветер|Введите значение для ветер|ураган|"}));
        QVERIFY(!NeedsDlg->isVisible());
    }

    // After a consultation answered "погода", the needs no longer list it; the check box lists
    // what a consultation begun anew would ask, and the tables stay as the consultation left them.
    void NeedsOfAConsultationAnew() {
        Load(Form1->RdRBtn, "a.rul", kRules);
        Load(Form1->ToolButton13, "a.qst", kQuestions);
        ui::Work->SetAsker([](const kb::Question&) { return kbtest::W("дождь"); });
        ui::Work->Consult(kbtest::W("выход"));
        const std::int32_t weather = kb::FindObj(kbtest::W("погода"));
        QVERIFY(weather > 0 && kb::Objs(weather).ValCount() == 1);
        QStringList now, afresh;
        const auto objects = [](QWidget* w) {
            QStringList names;
            auto* list = test::Find<QTreeView>(w, "List");
            for (int r = 0; r < list->model()->rowCount(); ++r)
                names << Cell(list, r, 0);
            return names;
        };
        test::ModalScript script({{"Что потребуется для цели", [&](QWidget* w) {
                                       auto* box = test::Find<QCheckBox>(w, "Afresh");
                                       QVERIFY(!box->isChecked());
                                       now = objects(w);
                                       box->setChecked(true);
                                       afresh = objects(w);
                                       QTest::keyClick(w, Qt::Key_Escape);
                                   }}});
        Form1->Edit1->setText(QStringLiteral("выход"));
        Form1->INeeds->trigger();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(!now.contains(QStringLiteral("погода")));
        QVERIFY(afresh.contains(QStringLiteral("погода")));
        QCOMPARE(kb::Objs(weather).ValCount(), 1); // the answer stays
        ui::Work->SetAsker(&AskValue);
    }

    // The empty goal is refused as "Достижение цели" refuses it; a goal already known needs
    // nothing.
    void NeedsOfAnEmptyOrKnownGoal() {
        test::BoxSeen seen;
        test::ModalScript refused({test::Box("Ошибка!", &seen)});
        Form1->INeeds->trigger();
        QVERIFY(refused.Done());
        QCOMPARE(seen.text, QStringLiteral("Требуется ввести цель"));

        kb::AddFact(kb::Name(test::W("выход")), kb::Name(test::W("позже")), 90);
        Form1->Edit1->setText(QStringLiteral("выход"));
        int rows = -1;
        QString heading;
        test::ModalScript known({{"Что потребуется для цели", [&](QWidget* w) {
                                      heading = test::Find<QLabel>(w, "Label1")->text();
                                      rows = test::Find<QTreeView>(w, "List")->model()->rowCount();
                                      test::Find<QPushButton>(w, "OKBtn")->click();
                                  }}});
        Form1->INeeds->trigger();
        QVERIFY2(known.Done(), qPrintable(known.Failure()));
        QCOMPARE(rows, 0);
        QVERIFY(heading.contains(QStringLiteral("ничего спрашивать не потребуется")));
    }

    // The tree of a worked consultation: a value reinforced by two rules, each with its premise
    // and how that was obtained, and the rule that did not fire with its failed premise.
    void HowTheValuesWereReached() {
        Load(Form1->RdRBtn, "b.rul", kUmbrella);
        QVERIFY(!Form1->IHow->isEnabled());
        const QString failure = ConsultUmbrella();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(Form1->IHow->isEnabled());

        // The window is modeless: the trigger returns with it open.
        Form1->IHow->trigger();
        QVERIFY(HowDlg->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(HowDlg));
        QCOMPARE(HowDlg->windowTitle(), QStringLiteral("Как получены значения"));
        QWidget* w = HowDlg;
        QStringList rows;
        const QString heading = test::Find<QLabel>(w, "Label1")->text();
        auto* tree = test::Find<QTreeView>(w, "Tree");
        TreeRows(tree->model(), {}, 0, rows);
        const QModelIndex first = tree->model()->index(0, 0);
        const bool valueOpen =
            tree->currentIndex() == first && tree->isExpanded(first) && tree->hasFocus();
        QTest::keyClick(tree, Qt::Key_Left);
        const bool closedByLeft = !tree->isExpanded(first);
        QTest::keyClick(tree, Qt::Key_Right);
        const bool openedByRight = tree->isExpanded(first);
        QTest::keyClick(tree, Qt::Key_Down);
        const QString afterDown = tree->currentIndex().data().toString();
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!HowDlg->isVisible());
        QVERIFY(heading.contains(QStringLiteral("«зонт»")));
        QCOMPARE(rows, QStringList({
                           "зонт=нужен (90%)",
                           "  правило1: условия 100%, заключение 80% -> 80%",
                           "    погода=дождь (100%) — ответ пользователя",
                           "  правило2: условия 100%, заключение 50% -> 50%; 80% и 50% -> 90%",
                           "    ветер=сильный (100%) — ответ пользователя",
                           "Не сработали правила о «зонт»",
                           "  правило3: не выполнено условие 1: погода=снег",
                           "    погода=дождь (100%)",
                       }));
        QVERIFY(valueOpen && closedByLeft && openedByRight);
        QCOMPARE(afterDown, rows[1].trimmed());

        // Rules deleted or the base cleared: the record no longer matches the rule table.
        test::ModalScript yes({test::Box("Внимание!", nullptr, QMessageBox::Yes)});
        Form1->ClearBtn->click();
        QVERIFY(yes.Done());
        QVERIFY(!Form1->IHow->isEnabled());
    }

    // A fact typed by hand and deleted again, by either button of the facts tab, is no fact
    // once a consultation derives the same value: the check finds nothing about it.
    void DeletedFactIsNoLongerStated_data() {
        QTest::addColumn<bool>("wholeObject");
        QTest::newRow("the chosen value") << false;
        QTest::newRow("all of the object's values") << true;
    }
    void DeletedFactIsNoLongerStated() {
        QFETCH(bool, wholeObject);
        const QString stated = QStringLiteral("задан для объекта, который выводят правила");
        Load(Form1->RdRBtn, "b.rul", kUmbrella);
        Form1->ComboBox1->SetText(QStringLiteral("зонт"));
        QTest::mouseClick(Form1->ToolButton1, Qt::LeftButton);
        test::Find<QLineEdit>(AddDlg, "AddEdit2")->setText(QStringLiteral("нужен"));
        test::Find<QLineEdit>(AddDlg, "AddEdit3")->setText(QStringLiteral("50"));
        QTest::mouseClick(test::Find<QPushButton>(AddDlg, "OKBtn"), Qt::LeftButton);
        QCOMPARE(Form1->ListBox1->count(), 1);
        Form1->ICheck->trigger();
        QVERIFY(RowWith(CheckList(), stated) >= 0);

        Form1->ListBox1->item(0)->setSelected(true);
        QTest::mouseClick(wholeObject ? Form1->ToolButton22 : Form1->ToolButton21, Qt::LeftButton);
        QCOMPARE(Form1->ListBox1->count(), 0);
        const QString failure = ConsultUmbrella();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(kb::Objs(kb::FindObj(test::W("зонт"))).ValCount(), 1);
        test::Find<QPushButton>(CheckWin, "CheckBtn")->click();
        QCOMPARE(RowWith(CheckList(), stated), -1);
    }

  private:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Writes the file (UTF-8 text as Windows-1251) and loads it with the tool button.
    void Load(QToolButton* button, const QString& name, const char* utf8) {
        const QString failure = test::LoadThrough(button, Path(name), utf8);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    QTemporaryDir dir_;
};

QTEST_MAIN(AnalysisTest)
#include "analysis_test.moc"
