/*
 * Builds the fixed-size main window, a goal area beside tabs for rules, facts and questions, and
 * turns its clicks into calls on ui::Work or on the dialogs. Commands change the tables through
 * ui::Work; the notice of a change reaches Changed, which gathers flags in pending_, and the
 * command then calls Refresh to redraw the lists those flags name. The redraw methods read the kb
 * tables directly, where rules and objects count from 1, while rows of the boxes count from 0.
 * Loads go through Loaded, saves through SaveTable, and closing the window asks about unsaved
 * tables first.
 */
#include "ui/Unit1.h"

#include "analysis/derivation.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "kb/lines.h"
#include "kb/text.h"
#include "ui/LoadNotice.h"
#include "ui/RulEd.h"
#include "ui/UAbout.h"
#include "ui/UCases.h"
#include "ui/UCheck.h"
#include "ui/UGraph.h"
#include "ui/UHow.h"
#include "ui/UNeeds.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"
#include "ui/lists.h"
#include "ui/work.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

TForm1* Form1 = nullptr;

// The save commands' writing of one table (below, with the file commands).
bool SaveTable(TForm1& form, const workspace::FileKindRow& kind);

namespace {

// The fixed coordinates below are written for this size: the tabs span x 4 to 234 and the goal
// column 240 to 414, which leaves 4 pixels at the right edge. Change them together.
constexpr int kClientWidth = 418;
constexpr int kClientHeight = 422;

// The label paints no background of its own, so the picture behind the goal area shows through it.
QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Read-only, since the rule shown in it is changed through the rule editor; eventFilter also
// relies on this to leave Ctrl+Z to the menu while a memo has the focus.
QPlainTextEdit* MakeMemo(const char* name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // A vertical scroll bar only: a long premise wraps at the field's edge.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Kept on also for short texts, so that the width at which lines wrap does not change with the
    // length of the rule.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// For the goal area, which has no layout: geometry is in the coordinates of parent, and parent
// owns the button.
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent,
                        const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// ui::Work, ui::RuleList and ui::ObjectList must exist before the form is made: the initialisers
// ask Work for the file names, and the tabs attach their boxes to the two lists.
TForm1::TForm1()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      OpenDialog(this, ui::FileDialog::Kind::Open), SaveDialog(this, ui::FileDialog::Kind::Save),
      RulFile(ui::Work->FileName(kb::FileKind::Rules)),
      FctFile(ui::Work->FileName(kb::FileKind::Facts)),
      QstFile(ui::Work->FileName(kb::FileKind::Questions)) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Оболочка экспертной системы"));
    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // Made before the other children of client, because Qt stacks later siblings above earlier
    // ones; made last, the picture would cover the controls.
    Image2 = new QLabel(client);
    Image2->setObjectName("Image2");
    Image2->setGeometry(0, 0, kClientWidth, kClientHeight);
    Image2->setPixmap(QPixmap(QStringLiteral(":/background.jpg")));
    Image2->setScaledContents(true);

    BuildGoalArea(client);
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(4, 4, 230, 414);
    BuildRulesTab();
    BuildFactsTab();
    BuildQuestionsTab();
    PageControl1->setCurrentIndex(0);
    BuildMenu();
    // Needs the pointers set by BuildGoalArea and the three tab builders, so it comes after them.
    SetTabOrder();
    // The window takes the size its layout asks for, the fixed client plus the menu bar, and the
    // user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setFocus(); // not on a button that clears
    // A filter on the application sees the events of widgets in other windows too; eventFilter
    // therefore checks the window itself.
    qApp->installEventFilter(this);
    setAcceptDrops(true);
    FormCreate();
    ui::Work->History().SetLimit(workspace::Journal::kDefaultLimit); // the menu "Правка"
    ui::Work->AddListener(*this);
    // Changed dereferences recorder_, so the recorder has to be in place before the first change
    // of the tables is announced.
    recorder_ = std::make_unique<workspace::CaseRecorder>(ui::Work->Sources());
    kb::AddSearchListener(*recorder_);
}

// Undoes the registrations of the constructor. The recorder is taken off the search listeners in
// the body, while it still exists; the members are destroyed only after the body ends.
TForm1::~TForm1() {
    kb::RemoveSearchListener(*recorder_);
    CasesWin = nullptr; // a child of this window, deleted with it
    qApp->removeEventFilter(this);
    ui::Work->RemoveListener(*this);
}

// Places the goal column by absolute coordinates: x is its left edge and w its width, shared by
// the controls so that their edges line up.
void TForm1::BuildGoalArea(QWidget* client) {
    const int x = 240, w = 174;
    Label11 = MakeLabel(QStringLiteral("Цель:"), client);
    Label11->setObjectName("Label11");
    Label11->setGeometry(x, 26, w, 18);
    Edit1 = ui::NewLineEdit(client);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(x, 46, w, 24);
    Label11->setBuddy(Edit1);
    GoalBtn = MakeButton("GoalBtn", QStringLiteral("Достижение цели"), client, {x, 80, w, 28});
    Button1 =
        MakeButton("Button1", QStringLiteral("Просмотреть объяснения"), client, {x, 114, w, 28});
    HelpBtn = MakeButton("HelpBtn", QStringLiteral("Вызов справки"), client, {x, 148, w, 28});

    Image1 = new QToolButton(client);
    Image1->setObjectName("Image1");
    // Centres the picture in the column: (174 - 79) / 2 is 47 in whole numbers, so it starts at x
    // = 287.
    Image1->setGeometry(x + (w - 79) / 2, 196, 79, 104);
    Image1->setIcon(QIcon(QStringLiteral(":/help.png")));
    Image1->setIconSize(QSize(75, 100));
    Image1->setAutoRaise(true);
    Image1->setFocusPolicy(Qt::NoFocus); // the button "Вызов справки" does the same by keyboard
    Image1->setCursor(Qt::PointingHandCursor);
    ui::SetHint(Image1, QStringLiteral("Вызов содержания справки"));

    // Set apart at the bottom, away from the buttons in daily use: 422 - 36 puts its top at 386,
    // and with a height of 28 it ends 8 pixels above the lower edge.
    ClearBtn = MakeButton("ClearBtn", QStringLiteral("Очистить базу знаний"), client,
                          {x, kClientHeight - 36, w, 28});

    ui::OnEvent(GoalBtn, &QPushButton::clicked, this, &TForm1::GoalBtnClick);
    ui::OnEvent(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    ui::OnEvent(HelpBtn, &QPushButton::clicked, this, &TForm1::HelpBtnClick);
    ui::OnEvent(Image1, &QToolButton::clicked, this, &TForm1::HelpBtnClick);
    ui::OnEvent(ClearBtn, &QPushButton::clicked, this, &TForm1::ClearBtnClick);
}

// Makes one button of a tab's tool bar and returns it for the caller to keep. icon is the bare
// name of a picture in the resources: "new" becomes ":/icons/new.png".
QToolButton* TForm1::AddToolButton(QToolBar* bar, const char* name, const char* icon,
                                   const QString& hint, void (TForm1::*handler)()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".png")));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(23, 22);
    button->setAutoRaise(true);
    // Tab reaches the button but a click does not take the focus, so the field being worked in
    // keeps it.
    button->setFocusPolicy(Qt::TabFocus);
    ui::SetHint(button, hint);
    bar->addWidget(button);
    // Without a handler the button stays unconnected, as ToolButton12 does.
    if (handler) ui::OnEvent(button, &QToolButton::clicked, this, handler);
    return button;
}

namespace {
// The bar is a child of the tab and stands in the tab's own column, not in a tool bar area of the
// main window, so it can be neither moved nor torn off.
QToolBar* MakeToolBar(const char* name, QWidget* tab) {
    auto* bar = new QToolBar(tab);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Tight, so that the longest bar (facts) fits the tab without an overflow button.
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(2, 1, 2, 1);
    bar->layout()->setSpacing(0);
    bar->addSeparator();
    return bar;
}

// Without margins, so that the tool bar reaches the edges of the tab; TabBody adds the margin for
// what stands below it.
QVBoxLayout* TabLayout(QWidget* tab, QToolBar* bar) {
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(bar);
    return column;
}

// The controls below a tab's tool bar, with a margin.
QVBoxLayout* TabBody(QVBoxLayout* column) {
    // Made without a parent, as addLayout below gives it to column. The stretch of 1 hands it the
    // height that the tool bar leaves.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 4, 6, 6);
    body->setSpacing(3);
    column->addLayout(body, 1);
    return body;
}
} // namespace

void TForm1::BuildRulesTab() {
    // Has no parent yet: addTab at the end of the method gives the page to PageControl1, which
    // owns it from then on. The other two tabs are made the same way.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    ToolBar1 = MakeToolBar("ToolBar1", TabSheet1);
    AddRBtn = AddToolButton(ToolBar1, "AddRBtn", "new", QStringLiteral("Добавить правило"),
                            &TForm1::AddRBtnClick);
    RdRBtn = AddToolButton(ToolBar1, "RdRBtn", "open", QStringLiteral("Загрузить правила из файла"),
                           &TForm1::RdRBtnClick);
    SvRBtn = AddToolButton(ToolBar1, "SvRBtn", "save", QStringLiteral("Выгрузить правила в файл"),
                           &TForm1::SvRBtnClick);
    ToolButton10 = AddToolButton(ToolBar1, "ToolButton10", "saveas",
                                 QStringLiteral("Выгрузить правила в другой файл"),
                                 &TForm1::ToolButton10Click);
    ToolBar1->addSeparator();
    EdRBtn = AddToolButton(ToolBar1, "EdRBtn", "edit", QStringLiteral("Редактировать правило"),
                           &TForm1::EdRBtnClick);
    DelRBtn = AddToolButton(ToolBar1, "DelRBtn", "delete", QStringLiteral("Удалить правило"),
                            &TForm1::DelRBtnClick);
    ToolBar1->addSeparator();
    ToolButton29 = AddToolButton(ToolBar1, "ToolButton29", "help", QStringLiteral("Вызов справки"),
                                 &TForm1::ToolButton29Click);
    // There is no rule to edit or delete until RefReshR finds the table filled and enables both
    // buttons.
    EdRBtn->setEnabled(false);
    DelRBtn->setEnabled(false);

    auto* body = TabBody(TabLayout(TabSheet1, ToolBar1));
    SelRule = new ui::ComboBox(TabSheet1);
    SelRule->setObjectName("SelRule");
    // The box shows the shared list ui::RuleList, so new rules appear in it after that list's
    // Refresh, which RefReshR calls.
    SelRule->ShowList(ui::RuleList);
    Memo1 = MakeMemo("Memo1", TabSheet1);
    Memo2 = MakeMemo("Memo2", TabSheet1);
    auto* nameLabel = MakeLabel(QStringLiteral("Имя правила"), TabSheet1);
    auto* ifLabel = MakeLabel(QStringLiteral("Если"), TabSheet1);
    auto* thenLabel = MakeLabel(QStringLiteral("То"), TabSheet1);
    nameLabel->setBuddy(SelRule);
    ifLabel->setBuddy(Memo1);
    thenLabel->setBuddy(Memo2);
    body->addWidget(nameLabel);
    body->addWidget(SelRule);
    body->addSpacing(4);
    body->addWidget(ifLabel);
    // Memo1 and Memo2 have the same stretch and so share the spare height equally.
    body->addWidget(Memo1, 1);
    body->addSpacing(4);
    body->addWidget(thenLabel);
    body->addWidget(Memo2, 1);
    // Choosing an entry and typing a name both end in SelRuleClick, which asks ShownRule what to
    // show.
    ui::OnEvent(SelRule, &ui::ComboBox::Chosen, this, &TForm1::SelRuleClick);
    ui::OnEvent(SelRule, &ui::ComboBox::Typed, this, &TForm1::SelRuleTyped);
    PageControl1->addTab(TabSheet1, QStringLiteral("Правила"));
}

void TForm1::BuildFactsTab() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    ToolBar2 = MakeToolBar("ToolBar2", TabSheet2);
    ToolButton1 = AddToolButton(ToolBar2, "ToolButton1", "new", QStringLiteral("Добавить факт"),
                                &TForm1::AddFBtnClick);
    ToolButton2 = AddToolButton(ToolBar2, "ToolButton2", "open",
                                QStringLiteral("Загрузить факты из файла"), &TForm1::RdFBtnClick);
    SvFBtn = AddToolButton(ToolBar2, "SvFBtn", "save", QStringLiteral("Выгрузить факты в файл"),
                           &TForm1::SvFBtnClick);
    ToolButton4 =
        AddToolButton(ToolBar2, "ToolButton4", "saveas",
                      QStringLiteral("Выгрузить факты в другой файл"), &TForm1::ToolButton4Click);
    ToolBar2->addSeparator();
    ToolButton21 =
        AddToolButton(ToolBar2, "ToolButton21", "delete", QStringLiteral("Удалить выделенный факт"),
                      &TForm1::ToolButton21Click);
    ToolButton22 = AddToolButton(ToolBar2, "ToolButton22", "deleteall",
                                 QStringLiteral("Удалить все факты для выделенного объекта"),
                                 &TForm1::ToolButton22Click);
    ToolBar2->addSeparator();
    ClearFcts = AddToolButton(ToolBar2, "ClearFcts", "clear",
                              QStringLiteral("Очистить базу фактов!"), &TForm1::ClearFctsClick);
    ToolBar2->addSeparator();
    ToolButton28 = AddToolButton(ToolBar2, "ToolButton28", "help", QStringLiteral("Вызов справки"),
                                 &TForm1::ToolButton28Click);

    auto* body = TabBody(TabLayout(TabSheet2, ToolBar2));
    ComboBox1 = new ui::ComboBox(TabSheet2);
    ComboBox1->setObjectName("ComboBox1");
    // ComboBox2 on the questions tab shows the same list, so one Refresh of ui::ObjectList serves
    // both boxes; see RefReshCB.
    ComboBox1->ShowList(ui::ObjectList);
    // The rows must stay in the order of the object's values: ToolButton21Click takes row + 1 as
    // the number of the fact to delete, so a sorted list would delete another one.
    ListBox1 = new QListWidget(TabSheet2);
    ListBox1->setObjectName("ListBox1");
    ui::SetupListBox(ListBox1);
    auto* objLabel = MakeLabel(QStringLiteral("Объект"), TabSheet2);
    auto* valLabel = MakeLabel(QStringLiteral("Значение"), TabSheet2);
    objLabel->setBuddy(ComboBox1);
    valLabel->setBuddy(ListBox1);
    body->addWidget(objLabel);
    body->addWidget(ComboBox1);
    body->addSpacing(4);
    body->addWidget(valLabel);
    body->addWidget(ListBox1, 1);
    // RefReshM redraws the question tab along with the values, so both object boxes are connected
    // to it.
    ui::OnEvent(ComboBox1, &ui::ComboBox::Chosen, this, &TForm1::RefReshM);
    PageControl1->addTab(TabSheet2, QStringLiteral("Факты"));
}

void TForm1::BuildQuestionsTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    ToolBar3 = MakeToolBar("ToolBar3", TabSheet3);
    ToolButton12 =
        AddToolButton(ToolBar3, "ToolButton12", "new", QStringLiteral("Добавить вопрос"), nullptr);
    ToolButton12->setEnabled(false); // questions are added through "It!"
    ToolButton13 =
        AddToolButton(ToolBar3, "ToolButton13", "open",
                      QStringLiteral("Загрузить вопросы из файла"), &TForm1::RdQBtnClick);
    SvQBtn = AddToolButton(ToolBar3, "SvQBtn", "save", QStringLiteral("Выгрузить вопросы в файл"),
                           &TForm1::SvQBtnClick);
    ToolButton15 = AddToolButton(ToolBar3, "ToolButton15", "saveas",
                                 QStringLiteral("Выгрузить вопросы в другой файл"),
                                 &TForm1::ToolButton15Click);
    ToolBar3->addSeparator();
    ToolButton31 = AddToolButton(ToolBar3, "ToolButton31", "help", QStringLiteral("Вызов справки"),
                                 &TForm1::ToolButton31Click);

    auto* body = TabBody(TabLayout(TabSheet3, ToolBar3));
    ComboBox2 = new ui::ComboBox(TabSheet3);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->ShowList(ui::ObjectList);
    Edit2 = ui::NewLineEdit(TabSheet3);
    Edit2->setObjectName("Edit2");
    AddQBtn = new QPushButton(QStringLiteral("It!"), TabSheet3);
    AddQBtn->setObjectName("AddQBtn");
    AddQBtn->setAutoDefault(false);
    AddQBtn->setFixedWidth(40);
    ui::SetHint(AddQBtn, QStringLiteral("Применить"));
    auto* objLabel = MakeLabel(QStringLiteral("Объект"), TabSheet3);
    auto* questionLabel = MakeLabel(QStringLiteral("Вопрос"), TabSheet3);
    objLabel->setBuddy(ComboBox2);
    questionLabel->setBuddy(Edit2);
    auto* questionRow = new QHBoxLayout;
    questionRow->setSpacing(4);
    questionRow->addWidget(Edit2, 1);
    questionRow->addWidget(AddQBtn);
    body->addWidget(objLabel);
    body->addWidget(ComboBox2);
    body->addSpacing(4);
    body->addWidget(questionLabel);
    body->addLayout(questionRow);
    // Nothing on this tab grows, so the stretch takes the spare height and keeps the fields at the
    // top.
    body->addStretch(1);
    ui::OnEvent(ComboBox2, &ui::ComboBox::Chosen, this, &TForm1::RefReshM);
    ui::OnEvent(AddQBtn, &QPushButton::clicked, this, &TForm1::AddQBtnClick);
    PageControl1->addTab(TabSheet3, QStringLiteral("Вопросы"));
}

// Makes the menus and connects their items; clearing the base and the help share their handlers
// with the buttons of the goal area. Items that depend on state start greyed or are set by
// UpdateUndoItems, and Changed keeps them up to date.
void TForm1::BuildMenu() {
    // The menu bar stays in the window, above the client area, also on desktops with a global
    // menu bar.
    menuBar()->setNativeMenuBar(false);
    QMenu* IFile = menuBar()->addMenu(QStringLiteral("Файл"));
    IFile->setObjectName("IFile");
    IClear = IFile->addAction(QStringLiteral("Очистить базу знаний"));
    IClear->setObjectName("IClear");
    IExit = IFile->addAction(QStringLiteral("Выход"));
    IExit->setObjectName("IExit");
    QMenu* IEdit = menuBar()->addMenu(QStringLiteral("Правка"));
    IEdit->setObjectName("IEdit");
    IUndo = IEdit->addAction(QStringLiteral("Отменить"));
    IUndo->setObjectName("IUndo");
    IUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    IRedo = IEdit->addAction(QStringLiteral("Повторить"));
    IRedo->setObjectName("IRedo");
    // The undo and redo keys are written out again in IsUndoOrRedoKey. A shortcut changed here
    // must be changed there too, or a text field with the focus may keep the new key for itself.
    IRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Gives the two items their first captions and state, so both must have been made by now.
    UpdateUndoItems();
    QMenu* IAnalysis = menuBar()->addMenu(QStringLiteral("Анализ"));
    IAnalysis->setObjectName("IAnalysis");
    // Qt menus do not show the tool tips of their actions unless told to.
    IAnalysis->setToolTipsVisible(true);
    ICheck = IAnalysis->addAction(QStringLiteral("Проверить базу знаний"));
    ICheck->setObjectName("ICheck");
    ICheck->setShortcut(Qt::Key_F7);
    ICheck->setToolTip(QStringLiteral("Найти ошибки и недочёты в правилах, фактах и вопросах"));
    INeeds = IAnalysis->addAction(QStringLiteral("Что потребуется для цели"));
    INeeds->setObjectName("INeeds");
    INeeds->setShortcut(Qt::Key_F8);
    INeeds->setToolTip(
        QStringLiteral("Какие вопросы может задать консультация цели, указанной в поле «Цель»"));
    IHow = IAnalysis->addAction(QStringLiteral("Как получены значения"));
    IHow->setObjectName("IHow");
    IHow->setShortcut(Qt::Key_F9);
    IHow->setToolTip(QStringLiteral(
        "Дерево вывода значений цели последней консультации: правила, условия, уверенности"));
    IHow->setEnabled(false); // until a consultation with a goal
    IGraph = IAnalysis->addAction(QStringLiteral("Схема базы знаний"));
    IGraph->setObjectName("IGraph");
    IGraph->setShortcut(Qt::Key_F6);
    IGraph->setToolTip(QStringLiteral("Правила вокруг объекта из поля «Цель» и находки проверки"));
    ui::OnEvent(IGraph, &QAction::triggered, this, &TForm1::IGraphClick);
    INew = IAnalysis->addAction(QStringLiteral("Новая консультация"));
    INew->setObjectName("INew");
    INew->setShortcut(Qt::CTRL | Qt::Key_N);
    INew->setToolTip(QStringLiteral("Забыть ответы и выведенные значения; факты из файлов и "
                                    "добавленные вручную остаются"));
    // The notice from ui::Work only marks what changed; the lists are redrawn by the Refresh that
    // follows.
    ui::OnEvent(INew, &QAction::triggered, this, [this] {
        ui::Work->NewConsultation();
        Refresh();
    });
    // The cases of the base: the window that runs them, and the last consultation saved as one.
    ICases = IAnalysis->addAction(QStringLiteral("Примеры"));
    ICases->setObjectName("ICases");
    ICases->setShortcut(Qt::Key_F10);
    ICases->setToolTip(
        QStringLiteral("Прогнать файл примеров (.tst): ответы по объектам и ожидаемые значения"));
    ISaveCase = IAnalysis->addAction(QStringLiteral("Сохранить консультацию как пример..."));
    ISaveCase->setObjectName("ISaveCase");
    ISaveCase->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ISaveCase->setToolTip(QStringLiteral(
        "Дописать в файл примеров последнюю консультацию: цель, ответы и результат"));
    ISaveCase->setEnabled(false); // until a consultation has ended
    QMenu* IHelp = menuBar()->addMenu(QStringLiteral("Справка"));
    IHelp->setObjectName("IHelp");
    IH = IHelp->addAction(QStringLiteral("Справка"));
    IH->setObjectName("IH");
    IAbout = IHelp->addAction(QStringLiteral("О..."));
    IAbout->setObjectName("IAbout");
    ui::OnEvent(IClear, &QAction::triggered, this, &TForm1::ClearBtnClick);
    ui::OnEvent(IExit, &QAction::triggered, this, &TForm1::IExitClick);
    ui::OnEvent(IUndo, &QAction::triggered, this, &TForm1::IUndoClick);
    ui::OnEvent(IRedo, &QAction::triggered, this, &TForm1::IRedoClick);
    ui::OnEvent(ICheck, &QAction::triggered, this, &TForm1::ICheckClick);
    ui::OnEvent(INeeds, &QAction::triggered, this, &TForm1::INeedsClick);
    ui::OnEvent(IHow, &QAction::triggered, this, &TForm1::IHowClick);
    ui::OnEvent(ICases, &QAction::triggered, this, &TForm1::ICasesClick);
    ui::OnEvent(ISaveCase, &QAction::triggered, this, &TForm1::ISaveCaseClick);
    ui::OnEvent(IH, &QAction::triggered, this, &TForm1::HelpBtnClick);
    ui::OnEvent(IAbout, &QAction::triggered, this, &TForm1::IAboutClick);
}

// The window's keyboard order: the goal area from the bottom button up, then the tabs; inside
// each tab its tool bar first.
void TForm1::SetTabOrder() {
    // Image1 is left out, as it takes no focus. A new control that does should be added here, or
    // its place in the order is left to the order of creation.
    const QList<QWidget*> order = {
        ClearBtn,     Edit1,        GoalBtn,      Button1,     HelpBtn,  PageControl1, AddRBtn,
        RdRBtn,       SvRBtn,       ToolButton10, EdRBtn,      DelRBtn,  ToolButton29, SelRule,
        Memo1,        Memo2,        ToolButton1,  ToolButton2, SvFBtn,   ToolButton4,  ToolButton21,
        ToolButton22, ClearFcts,    ToolButton28, ComboBox1,   ListBox1, ToolButton12, ToolButton13,
        SvQBtn,       ToolButton15, ToolButton31, ComboBox2,   Edit2,    AddQBtn};
    // Starts at 1 to pair each widget with the one before it. The pairs must go from front to
    // back, because each call puts the second widget right after the first.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::FormCreate() {
    // Worked out once, from the path of the running program, before a help button can be pressed.
    ui::HelpDir = ui::ComputeHelpDir(QApplication::applicationFilePath());
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever other window is open, once the edits
    // are saved or given up.
    bool close = false;
    // close stays false when the saving throws, so after a failed write the window remains and the
    // edits are not lost.
    ui::Guard([&] { close = SaveBeforeClosing(); });
    if (!close) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

namespace {
// "правила, факты и вопросы": the tables named, joined as a sentence says them.
QString TablesNamed(const QStringList& names) {
    // names must not be empty, since its ends are read without a check; SaveBeforeClosing returns
    // earlier when nothing is edited. Two names get no comma: mid(0, 1) holds just the first,
    // which gives "правила и факты".
    if (names.size() == 1) return names.front();
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") +
           names.back();
}
} // namespace

// Returns true when the window may close: nothing was edited, the user gave the edits up, or each
// edited table was saved. One question covers the edited tables together, then they are saved one
// by one.
bool TForm1::SaveBeforeClosing() {
    // Indexed by the numeric value of the row's kind, so the words must stand in the order of the
    // values of kb::FileKind.
    static const char* const kWords[] = {"правила", "факты", "вопросы"};
    QStringList edited;
    std::vector<const workspace::FileKindRow*> rows;
    for (const workspace::FileKindRow& row : workspace::FileKinds())
        if (ui::Work->Edited(row.kind)) {
            edited << QString::fromUtf8(kWords[static_cast<int>(row.kind)]);
            rows.push_back(&row);
        }
    if (rows.empty()) return true;
    QString named = TablesNamed(edited);
    // The names open the sentence, so the first letter is made a capital. named has at least one
    // letter here, as an empty list has already returned.
    named[0] = named[0].toUpper();
    const QString text =
        QStringLiteral("%1 изменены и не сохранены. Сохранить их перед выходом?").arg(named);
    switch (ui::AskSaveChanges(text)) {
    case QMessageBox::Save:
        break;
    case QMessageBox::Discard:
        return true;
    // Cancelling, or closing the question without an answer, keeps the window open.
    default:
        return false;
    }
    // A name refused for the second table stops the closing, but the first one has been written by
    // then and stays saved.
    for (const workspace::FileKindRow* row : rows)
        if (!SaveTable(*this, *row)) return false; // the name was not given: the window stays
    return true;
}

// ---- Refresh procedures ----

void TForm1::RefReshR() {
    ui::BusyCursor busy;
    // Text and index are read before anything else, because Clear below drops them and they are
    // put back afterwards.
    const QString text = SelRule->Text();
    const int index = SelRule->ItemIndex();
    ui::RuleList->Refresh();
    SelRule->Clear();
    // With no rules left a kept name would mean nothing: the box stays empty, the memos are
    // cleared and the buttons that need a rule are greyed.
    if (kb::RuleCount() == 0) {
        EdRBtn->setEnabled(false);
        DelRBtn->setEnabled(false);
        Memo1->clear();
        Memo2->clear();
        return;
    }
    // An empty box turns to the first rule; otherwise the former text and index come back, even if
    // the text names no rule. DelRBtnClick relies on this, setting both before it calls Refresh.
    SelRule->SetText(text.isEmpty() ? ui::ToQ(kb::Rules(1).Name) : text);
    SelRule->SetItemIndex(text.isEmpty() ? 0 : index);
    EdRBtn->setEnabled(true);
    DelRBtn->setEnabled(true);
    SelRuleClick();
}

// The rule shown: the chosen entry's, else the first rule of the typed name (the one the
// delete command deletes by name); none when the text names no rule.
std::int32_t TForm1::ShownRule() const {
    // The index goes before the name because names may repeat: when the second of two rules with
    // one name is chosen, a search by name would show the first. Index 2 is rule 3.
    if (SelRule->ItemIndex() >= 0) return SelRule->ItemIndex() + 1;
    const std::string name = ui::FromQ(SelRule->Text());
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
        if (kb::Rules(r).Name == name) return r;
    return 0;
}

// Redraws premises and conclusions from the table. Both memos are cleared first, so a text that
// names no rule leaves them empty and not with the rule shown before.
void TForm1::SelRuleClick() {
    Memo1->clear();
    Memo2->clear();
    const std::int32_t r = ShownRule();
    // The upper bound matters as well: an index kept from before a deletion can point past the end
    // of the table.
    if (r < 1 || r > kb::RuleCount()) return;
    const kb::Rule& rule = kb::Rules(r);
    QStringList premises, conclusions;
    // j counts from 1 while Prems counts from 0, and the flag tells PremiseLine that it writes the
    // last line. With three premises, j = 3 reads Prems[2] and passes true. The conclusions below
    // follow the same pattern.
    for (std::int32_t j = 1; j <= rule.PremCount(); ++j)
        premises << ui::ToQ(kb::PremiseLine(rule.Prems[j - 1], j == rule.PremCount()));
    for (std::int32_t k = 1; k <= rule.ConCount(); ++k)
        conclusions << ui::ToQ(kb::ConclusionLine(rule.Cons[k - 1], k == rule.ConCount()));
    ui::SetMemoLines(Memo1, premises);
    ui::SetMemoLines(Memo2, conclusions);
}

// The premises and conclusions shown follow the typed name at once.
void TForm1::SelRuleTyped() {
    SelRuleClick();
}

void TForm1::RefReshCB() {
    ui::BusyCursor busy;
    // Both texts are saved before the boxes are cleared and put back after it. RefReshM at the end
    // replaces one that no longer names an object.
    const QString text1 = ComboBox1->Text();
    const QString text2 = ComboBox2->Text();
    ui::ObjectList->Refresh();
    ComboBox1->Clear();
    ComboBox2->Clear();
    ComboBox1->SetText(text1);
    ComboBox2->SetText(text2);
    RefReshM();
}

// Fills the values on the facts tab and the question on the questions tab. Each tab has its own
// object, found from the text of its box, so the two may show different ones.
void TForm1::RefReshM() {
    Edit2->clear();
    ListBox1->clear();
    if (kb::ObjCount() == 0) return;
    std::int32_t k = kb::FindObj(ui::FromQ(ComboBox1->Text()));
    // A name not found falls back to the last object: with five objects, an unknown name shows
    // object 5. The box text is then rewritten, so it agrees with the values listed below it.
    if (k < 1) k = kb::ObjCount();
    const kb::Obj& obj = kb::Objs(k);
    ComboBox1->SetText(ui::ToQ(obj.Name));
    QStringList lines;
    for (const kb::Val& v : obj.Vals)
        lines << ui::ToQ(kb::ValueLine(v.Value.str(), v.Cf));
    ui::SetListLines(ListBox1, lines);
    // The same search and fallback for the questions tab, with its own box.
    std::int32_t n = kb::FindObj(ui::FromQ(ComboBox2->Text()));
    if (n < 1) n = kb::ObjCount();
    ComboBox2->SetText(ui::ToQ(kb::Objs(n).Name));
    ui::SetLineText(Edit2, ui::ToQ(kb::Objs(n).Question));
}

// Receives the changes announced by ui::Work. Menu items and the cases window follow at once,
// while the form's own lists wait for Refresh, so a command that makes several changes redraws
// them once.
void TForm1::Changed(workspace::Changes what) {
    using workspace::Change;
    UpdateUndoItems();
    if (what.Has(Change::Record)) IHow->setEnabled(ui::Work->RecordCurrent());
    ISaveCase->setEnabled(recorder_->Recorded());
    // Passes the change on to the cases window, which ICasesClick connects to this signal.
    if (what.TablesChanged()) emit BaseChanged();
    // Added to the flags already there, not put in their place: several notices may arrive before
    // the next Refresh.
    pending_ |= what;
}

// Redraws what has changed since the last call. also names lists to redraw even if no change was
// announced for them, as the rule commands do after the editor closes.
void TForm1::Refresh(workspace::Changes also) {
    using workspace::Change;
    const workspace::Changes what = pending_ | also;
    // Emptied after the flags were copied to what and before the redraw, so the same change is not
    // drawn again by the next command.
    pending_ = {};
    // Goes before the other flags, because the usual redraws would put old texts back into the
    // object boxes.
    if (what.Has(Change::Emptied)) {
        ShowEmptyBase();
        return;
    }
    if (what.Has(Change::Rules)) RefReshR();
    // RefReshCB ends with RefReshM, so the values are drawn on this path too; the branch below
    // serves changes of values alone, when the list of objects stands.
    if (what.Has(Change::Objects) || what.Has(Change::Questions))
        RefReshCB();
    else if (what.Has(Change::Values))
        RefReshM();
}

void TForm1::ForgetChanges() {
    // Drops the redraw, not the data: rows read before an error remain in the tables. ShowRule and
    // ShowObject notice such a difference by comparing counts.
    pending_ = {};
}

// Every table is empty: the boxes lose their texts too.
void TForm1::ShowEmptyBase() {
    // The shared lists are refreshed here directly, not through RefReshCB, since that would
    // restore the texts of the object boxes.
    ui::RuleList->Refresh();
    ui::ObjectList->Refresh();
    ComboBox1->Clear();
    ComboBox2->Clear();
    SelRule->Clear();
    Memo1->clear();
    Memo2->clear();
    ListBox1->clear();
    Edit2->clear();
    EdRBtn->setEnabled(false);
    DelRBtn->setEnabled(false);
}

// ---- Commands of the goal area and the menu ----

void TForm1::GoalBtnClick() {
    const std::string goal = ui::FromQ(Edit1->text());
    // The facts the consultation adds are in the tables, and told, whatever the result dialog
    // does; the lists show them when it closes.
    const kb::ConsultResult result = ConsultInDialog(*ui::Work, goal);
    if (!result.GoalGiven) {
        ui::ShowError(ui::ToQ(kb::kGoalRequired));
        return;
    }
    Itog->Show(goal, result.Lines);
    Refresh();
}

void TForm1::Button1Click() {
    ConsDlg->ShowModal();
}

void TForm1::HelpBtnClick() {
    ui::OpenHelpPage(QStringLiteral("work.html"));
}

void TForm1::ClearBtnClick() {
    // The button and the menu item both come here, so the question is asked whichever of them is
    // used.
    if (!ui::AskYesNo(QStringLiteral("Точно хотите очистить всю базу знаний?"))) return;
    ui::Work->ClearBase();
    Refresh();
}

void TForm1::IExitClick() {
    // Closes the window and does not quit directly, so that closeEvent can ask about unsaved
    // edits.
    close();
}

void TForm1::IAboutClick() {
    AboutBox->ShowModal();
}

// ---- The menu "Правка" ----

void TForm1::UpdateUndoItems() {
    // An empty description means there is nothing to undo or redo: the item goes back to its bare
    // caption and is greyed. Otherwise the description follows the caption after a colon.
    const std::string undo = ui::Work->UndoWhat(), redo = ui::Work->RedoWhat();
    IUndo->setText(undo.empty() ? QStringLiteral("Отменить")
                                : QStringLiteral("Отменить: ") + ui::ToQ(undo));
    IRedo->setText(redo.empty() ? QStringLiteral("Повторить")
                                : QStringLiteral("Повторить: ") + ui::ToQ(redo));
    IUndo->setEnabled(!undo.empty());
    IRedo->setEnabled(!redo.empty());
}

void TForm1::IUndoClick() {
    ui::BusyCursor busy;
    // Undo returns false when it did nothing, and then there is nothing to redraw. Otherwise
    // Refresh draws what Changed gathered in the meantime.
    if (ui::Work->Undo()) Refresh();
}

void TForm1::IRedoClick() {
    ui::BusyCursor busy;
    if (ui::Work->Redo()) Refresh();
}

namespace {
// Whether a shortcut of the menu "Правка" is the key of event.
bool IsUndoOrRedoKey(QKeyEvent* key, bool* redo) {
    // redo is written whatever the result. Ctrl+Shift+Z gives true with *redo true, Ctrl+Z gives
    // true with *redo false, and another key gives false for both.
    const QKeyCombination combination = key->keyCombination();
    const QKeySequence pressed(combination);
    *redo = pressed == QKeySequence(Qt::CTRL | Qt::Key_Y) ||
            pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    return *redo || pressed == QKeySequence(Qt::CTRL | Qt::Key_Z);
}
} // namespace

// A text field takes Ctrl+Z for itself (Qt's fields ask for it before the menu's shortcut
// sees it); here it does only when it has typing to take back or to make again.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The filter is called for the events of the whole application, so the cheapest test comes
    // first and nearly all of them leave here.
    if (event->type() != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The menu belongs to this window, so fields of the dialogs keep Qt's own handling of these
    // keys.
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    bool redo = false;
    if (!IsUndoOrRedoKey(static_cast<QKeyEvent*>(event), &redo))
        return QMainWindow::eventFilter(watched, event);
    // Tells whether the field has a step of its own for this key. A read-only memo never has one,
    // so Ctrl+Z pressed in Memo1 undoes the last change of the base.
    bool own = false;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        own = !edit->isReadOnly() && (redo ? edit->isRedoAvailable() : edit->isUndoAvailable());
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        own = !memo->isReadOnly() &&
              (redo ? memo->document()->isRedoAvailable() : memo->document()->isUndoAvailable());
    if (own) return QMainWindow::eventFilter(watched, event);
    // An accepted ShortcutOverride would send the key to the field as ordinary typing; left
    // ignored, it goes on to the shortcuts.
    event->ignore();
    return true; // the field does not see it: the menu's shortcut runs
}

// ---- The menu "Анализ" ----

void TForm1::ICheckClick() {
    CheckWin->Show();
}

void TForm1::INeedsClick() {
    const std::string goal = ui::FromQ(Edit1->text());
    if (goal.empty()) {
        ui::ShowError(ui::ToQ(kb::kGoalRequired));
        return;
    }
    // The dialog keeps this function in a member, so it holds its own copy of goal and not a
    // reference to the local variable.
    NeedsDlg->Show(goal, [goal](bool afresh) {
        return afresh ? ui::Work->NeedsAfresh(goal) : ui::Work->Needs(goal);
    });
}

void TForm1::IHowClick() {
    // Asked again here, because the state of the menu item is renewed only when a change of the
    // record is announced.
    if (!ui::Work->RecordCurrent()) return;
    const analysis::DerivationRecord& record = ui::Work->Record();
    HowDlg->SetNear(this); // the rules can be read beside it
    HowDlg->Show(record.Goal().str(), analysis::BuildHow(record),
                 analysis::BuildWhyNot(record, record.Goal()));
}

// The network around the goal typed, else the object shown before.
void TForm1::IGraphClick() {
    GraphWin->ShowObject(ui::FromQ(Edit1->text()));
}

// The cases window is made when first asked for, and follows the tables from then on.
void TForm1::ICasesClick() {
    // The connection is made together with the window, inside the same test; made on each opening,
    // it would deliver BaseChanged several times.
    if (!CasesWin) {
        CasesWin = new TCasesWin(this, *recorder_);
        ui::OnEvent(this, &TForm1::BaseChanged, CasesWin, &TCasesWin::BaseChanged);
    }
    CasesWin->Show();
}

// The last consultation appended to a cases file; a warning when it reused earlier values.
void TForm1::ISaveCaseClick() {
    if (!recorder_->Recorded()) return;
    SaveDialog.SetFilter(QStringLiteral("Примеры (*.tst)|*.tst"));
    if (!SaveDialog.Execute()) return;
    std::string path = SaveDialog.Path();
    if (path.find('.') == std::string::npos) path += ".tst";
    kb::AppendCase(path, recorder_->LastCase({}));
    // The warning comes after the writing: the case is in the file either way, and the user learns
    // that it leans on values from earlier consultations.
    if (recorder_->Reused()) ui::ShowError(ui::ToQ(workspace::CaseRecorder::ReusedText()));
}

void TForm1::ShowRule(int r) {
    // A number outside the table is ignored, so callers may pass one that has gone stale.
    if (r < 1 || r > kb::RuleCount()) return;
    // After a load that failed midway the table can hold more rules than the list shows.
    // Refreshing first makes sure that row r - 1 exists before it is selected.
    if (SelRule->Count() != kb::RuleCount()) RefReshR();
    PageControl1->setCurrentWidget(TabSheet1);
    SelRule->SetItemIndex(r - 1);
    SelRuleClick();
}

void TForm1::OpenRule(int r) {
    if (r < 1 || r > kb::RuleCount()) return;
    // Selects the rule first, because EdRBtnClick takes no number and edits the entry chosen in
    // the box.
    ShowRule(r);
    EdRBtnClick();
}

void TForm1::ShowObject(const QString& name, bool question) {
    const std::int32_t k = kb::FindObj(ui::FromQ(name));
    if (k < 1) return;
    // As in ShowRule, differing counts mean that the list lags behind the table.
    if (ComboBox1->Count() != kb::ObjCount()) RefReshCB();
    ComboBox1->SetItemIndex(k - 1);
    ComboBox2->SetItemIndex(k - 1);
    // Called after both boxes are set, since it reads the object of each tab from its box.
    RefReshM();
    // The facts tab is of use only when there are values to see. An object without values opens on
    // the questions tab even if question is false.
    PageControl1->setCurrentWidget(kb::Objs(k).ValCount() > 0 && !question ? TabSheet2 : TabSheet3);
}

// ---- File commands ----

namespace {

using workspace::FileKindRow;

// These references are bound during static initialisation, before the form exists, so FileKindOf
// must not depend on anything that is set up later.
const FileKindRow& kRules = workspace::FileKindOf(kb::FileKind::Rules);
const FileKindRow& kFacts = workspace::FileKindOf(kb::FileKind::Facts);
const FileKindRow& kQuestions = workspace::FileKindOf(kb::FileKind::Questions);

// The file is appended to what is loaded, its name remembered (also when the reading fails).
// What a load read before its error is in the tables and the check window sees it; the lists
// are refreshed only after a whole file.
void Loaded(TForm1& form, const std::function<void()>& load) {
    ui::BusyCursor busy;
    try {
        load();
    } catch (...) {
        // Drops the flags raised by the rows read before the error; left in place, they would make
        // the next command redraw the lists for the failed load. The error itself goes on to the
        // caller.
        form.ForgetChanges();
        throw;
    }
    form.Refresh();
    LoadNotice->Loaded();
}

void LoadFile(TForm1& form, const FileKindRow& kind) {
    form.OpenDialog.SetFilter(QString::fromUtf8(kind.filter));
    if (!form.OpenDialog.Execute()) return;
    const std::string path = form.OpenDialog.Path();
    // Loaded runs the function before it returns, so it may hold path and kind by reference.
    Loaded(form, [&] { ui::Work->Load(kind.kind, path); });
}

void SaveFile(TForm1& form, const FileKindRow& kind) {
    SaveTable(form, kind);
}

void SaveFileAs(TForm1& form, const FileKindRow& kind) {
    // FileName gives access to the remembered name itself; emptying it makes SaveTable ask. If the
    // user then cancels, the name stays empty and the next plain save asks as well.
    ui::Work->FileName(kind.kind).clear();
    SaveTable(form, kind);
}

} // namespace

// Writes the whole table to the remembered file, asking for a name only when none is
// remembered; a chosen name without any "." gets the kind's extension. False when the user
// gave no name.
bool SaveTable(TForm1& form, const workspace::FileKindRow& kind) {
    if (ui::Work->FileName(kind.kind).empty()) {
        form.SaveDialog.SetFilter(QString::fromUtf8(kind.filter));
        if (!form.SaveDialog.Execute()) return false;
        std::string name = form.SaveDialog.Path();
        if (name.find('.') == std::string::npos) name += kind.extension;
        // Made after the file dialog has closed, so the busy cursor covers the writing and not the
        // time the user spends choosing a name.
        ui::BusyCursor busy;
        ui::Work->SaveAs(kind.kind, name);
        return true;
    }
    ui::BusyCursor busy;
    ui::Work->Save(kind.kind);
    return true;
}

void TForm1::RdRBtnClick() {
    LoadFile(*this, kRules);
}
void TForm1::SvRBtnClick() {
    SaveFile(*this, kRules);
}
void TForm1::ToolButton10Click() {
    SaveFileAs(*this, kRules);
}
void TForm1::RdFBtnClick() {
    LoadFile(*this, kFacts);
}
void TForm1::SvFBtnClick() {
    SaveFile(*this, kFacts);
}
void TForm1::ToolButton4Click() {
    SaveFileAs(*this, kFacts);
}
void TForm1::RdQBtnClick() {
    LoadFile(*this, kQuestions);
}
void TForm1::SvQBtnClick() {
    SaveFile(*this, kQuestions);
}
void TForm1::ToolButton15Click() {
    SaveFileAs(*this, kQuestions);
}

// ---- Opening files from outside ----

void TForm1::OpenFiles(const QStringList& paths) {
    // The guard stands around the whole loop, so the first file that fails ends it: files before
    // it stay loaded, and those after it are not read.
    ui::Guard([&] {
        for (const QString& given : paths) {
            // Remembered as the dialog gives it: a full path.
            const std::string path = ui::PathFromQ(QFileInfo(given).absoluteFilePath());
            // The file goes in under both names, the full path and the one given. Each file passes
            // through Loaded separately, so the lists are redrawn after each.
            Loaded(*this, [&] { ui::Work->LoadByName(path, ui::FromQ(given)); });
        }
    });
}

namespace {
// The local files among a drag's URLs; empty when anything else is dragged.
QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    if (!data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // One address that is not a local file refuses the whole drag, so a mixed drag is never
        // loaded in part.
        if (!url.isLocalFile()) return {};
        paths << url.toLocalFile();
    }
    return paths;
}
} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the entering drag was accepted, so anything refused here does not
    // reach dropEvent.
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    // Read out now and copied into the timer's function, because the event and its data do not
    // last beyond this handler.
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    // After the drop has ended: an error box shown inside the drop would hold the dragging
    // program until it is closed.
    QTimer::singleShot(0, this, [this, paths] { OpenFiles(paths); });
}

// ---- Help buttons of the tabs ----

void TForm1::ToolButton29Click() {
    ui::OpenHelpPage(QStringLiteral("ruled.html"));
}
void TForm1::ToolButton28Click() {
    ui::OpenHelpPage(QStringLiteral("fcted.html"));
}
void TForm1::ToolButton31Click() {
    ui::OpenHelpPage(QStringLiteral("qsted.html"));
}

// ---- Rule editor, add-fact dialog, fact and question editing ----

void TForm1::AddRBtnClick() {
    // Brings the list in line with the table first, so the index passed to the editor below refers
    // to the rule the user sees.
    RefReshR();
    // The selected rule (none: 0) is the template of the new one.
    RulEdDlg->NewRule(SelRule->ItemIndex() + 1);
    Refresh(workspace::Change::Rules);
}

void TForm1::EdRBtnClick() {
    RefReshR();
    // The editor is given a rule by number, taken from the chosen entry; with no entry chosen
    // there is no number to give.
    if (kb::RuleCount() == 0 || SelRule->ItemIndex() < 0) return;
    RulEdDlg->EditRule(SelRule->ItemIndex() + 1);
    Refresh(workspace::Change::Rules);
}

void TForm1::DelRBtnClick() {
    // By name: of two rules with one name, the first goes.
    const std::int32_t p = ui::Work->DeleteRule(ui::FromQ(SelRule->Text()));
    if (p == -1) return;
    if (kb::RuleCount() > 0) {
        // The selection moves to the rule that took the deleted one's place, or to the new last
        // rule. With five rules, deleting the second selects the new second; deleting the fifth
        // gives min(5, 4) = 4.
        const std::int32_t q = std::min(p, kb::RuleCount());
        SelRule->SetText(ui::ToQ(kb::Rules(q).Name));
        SelRule->SetItemIndex(q - 1);
    }
    Refresh();
}

void TForm1::AddFBtnClick() {
    const QString name = ComboBox1->Text();
    AddDlg->Open(name, kb::FreeCertainty(ui::FromQ(name)));
}

void TForm1::FactAdded(const QString& name, const QString&) {
    // Set before Refresh, because RefReshM picks the object to show from this text; the added fact
    // is then among the values listed.
    ComboBox1->SetText(name);
    Refresh();
}

void TForm1::ToolButton21Click() {
    const int row = ui::SelectedRow(ListBox1);
    if (row < 0) return;
    // Rows count from 0 and facts from 1, so the first row is fact 1. The lists are redrawn only
    // if something was deleted.
    if (ui::Work->DeleteFact(ui::FromQ(ComboBox1->Text()), row + 1)) Refresh();
}

void TForm1::ToolButton22Click() {
    if (ui::Work->ClearObjFacts(ui::FromQ(ComboBox1->Text()))) Refresh();
}

void TForm1::ClearFctsClick() {
    // Objects, questions and admissible values stay: the object boxes keep their entries.
    ui::Work->ClearFacts();
    Refresh();
}

void TForm1::AddQBtnClick() {
    // An object box naming no object creates it, an empty one included.
    ui::Work->SetQuestion(kb::Name(ui::FromQ(ComboBox2->Text())), ui::FromQ(Edit2->text()));
    // RefReshCB keeps the text of the box, so an object just created here stays the one shown.
    Refresh();
}
