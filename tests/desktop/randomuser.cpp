#include "randomuser.h"

#include "driver.h"

#include "kb/kb.h"
#include "kb/text.h"
#include "ui/Unit1.h"
#include "ui/grid.h"
#include "ui/platform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace test {

// ---- The tables as their files hold them ----

namespace {

// A text with its length, so that entries compare unambiguously whatever the texts hold.
void Put(std::string& entry, const std::string& text) {
    entry += std::to_string(text.size()) + "\"" + text + "\" ";
}

bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20) return true;
    return false;
}

// A name or value in a rules file: no separator of the format inside, nothing TrimSpaces would
// cut, no "то" where a premise line would end the premises.
bool RuleTextKept(const std::string& s) {
    using namespace kb::literals;
    const std::string &andWord = " и"_w, &then = "то"_w;
    return !HasControl(s) && s.find_first_of("=,.:") == std::string::npos &&
           s.find(andWord) == std::string::npos && !s.starts_with(then) && !s.starts_with(' ') &&
           !s.ends_with(' ');
}

bool RulesKept() {
    for (std::int32_t r = 1; r <= kb::RuleCount(); ++r) {
        const kb::Rule& rule = kb::Rules(r);
        if (HasControl(rule.Name) || rule.Name.find(':') != std::string::npos) return false;
        for (const kb::Prem& p : rule.Prems)
            if (!RuleTextKept(p.ObjName.str()) || !RuleTextKept(p.Value.str())) return false;
        for (const kb::Con& c : rule.Cons)
            if (!RuleTextKept(c.ObjName.str()) || !RuleTextKept(c.Value.str())) return false;
    }
    return true;
}

bool FactsKept() {
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        if (o.Vals.empty()) continue;
        if (HasControl(o.Name) || o.Name.find('=') != std::string::npos) return false;
        for (const kb::Val& v : o.Vals)
            if (HasControl(v.Value.str()) || v.Value.str().find(',') != std::string::npos ||
                v.Cf < 0 || v.Cf > 255)
                return false;
    }
    return true;
}

bool QuestionsKept() {
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        if (o.Question.empty()) continue;
        if (HasControl(o.Name) || o.Name.find('=') != std::string::npos || HasControl(o.Question))
            return false;
    }
    return true;
}

} // namespace

TableEntries TakeTable(Table table) {
    TableEntries entries;
    if (table == Table::Rules) {
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r) {
            const kb::Rule& rule = kb::Rules(r);
            std::string e;
            Put(e, rule.Name);
            for (const kb::Prem& p : rule.Prems) {
                Put(e, p.ObjName.str());
                Put(e, p.Value.str());
            }
            e += "| ";
            for (const kb::Con& c : rule.Cons) {
                Put(e, c.ObjName.str());
                Put(e, c.Value.str());
                e += std::to_string(c.Cf) + " ";
            }
            entries.push_back(e);
        }
        return entries;
    }
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        std::string e;
        Put(e, o.Name);
        if (table == Table::Facts) {
            if (!o.Known || o.Vals.empty()) continue;
            for (const kb::Val& v : o.Vals) {
                Put(e, v.Value.str());
                e += std::to_string(v.Cf) + " ";
            }
        } else {
            if (o.Question.empty()) continue;
            Put(e, o.Question);
        }
        entries.push_back(e);
    }
    return entries;
}

bool FormatKeeps(Table table) {
    switch (table) {
    case Table::Rules:
        return RulesKept();
    case Table::Facts:
        return FactsKept();
    case Table::Questions:
        return QuestionsKept();
    }
    return false;
}

// ---- Crash and hang reports ----

namespace {

std::uint32_t g_seed = 0;
std::atomic<int> g_action{0};
std::atomic<unsigned> g_progress{0};
std::atomic<bool> g_running{false};

// No progress for this long means the program hangs (an action takes well under a second).
constexpr int kStuckSeconds = 60;

void WriteReport(const char* what) {
    char text[200];
    const int n = std::snprintf(text, sizeof text,
                                "\nrandom use: %s at seed %u, action %d (replay: "
                                "scripts/random-use.sh %u)\n",
                                what, g_seed, g_action.load(), g_seed);
    if (n > 0) [[maybe_unused]]
        auto written = ::write(2, text, static_cast<size_t>(n));
}

void OnFatalSignal(int sig) {
    WriteReport("crash");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void Watch() {
    unsigned last = g_progress;
    int still = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const unsigned now = g_progress;
        still = (now == last && g_running) ? still + 1 : 0;
        last = now;
        if (still >= kStuckSeconds) {
            WriteReport("no progress for a minute");
            std::signal(SIGABRT, SIG_DFL); // reported already
            std::abort();
        }
    }
}

} // namespace

void ReportCrashesOf(std::uint32_t seed) {
    g_seed = seed;
    g_action = 0;
    static bool installed = false;
    if (installed) return;
    installed = true;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers keep their own handlers; they call this before ending the process.
    __sanitizer_set_death_callback([] { WriteReport("sanitizer report"); });
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, OnFatalSignal);
#endif
    std::thread(Watch).detach();
}

void NoteAction(int action) {
    g_action = action;
    ++g_progress;
}

// ---- The random user ----

namespace {

// The table of each save command: the save and save-as buttons of the three tabs.
struct SaveButton {
    const char* name;
    Table table;
};
constexpr SaveButton kSaveButtons[] = {
    {"SvRBtn", Table::Rules},     {"ToolButton10", Table::Rules},
    {"SvFBtn", Table::Facts},     {"ToolButton4", Table::Facts},
    {"SvQBtn", Table::Questions}, {"ToolButton15", Table::Questions}};

// A knowledge base beyond these sizes is emptied (through "Очистить базу знаний"): loading a
// saved file again and again doubles the rules each time, and a run should take time in
// proportion to its length.
constexpr std::int32_t kMaxRules = 1000, kMaxObjects = 3000;

// Size, modification time and inode: a file replaced by a save differs in all three.
std::string Signature(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
}

std::string Canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return ui::PathFromQ(c.isEmpty() ? path : c);
}

// The controls of window (not of windows inside it) that a user can reach now.
template <class T> QList<T*> Reachable(QWidget* window) {
    QList<T*> out;
    for (T* w : window->findChildren<T*>())
        if (w->isVisible() && w->isEnabled() && w->window() == window) out << w;
    return out;
}

// A control as a trace line names it: its name, or its class and its window's name.
QString Named(const QObject* w) {
    if (!w) return "-";
    if (!w->objectName().isEmpty()) return w->objectName();
    const auto* widget = qobject_cast<const QWidget*>(w);
    return QString(w->metaObject()->className()) + " in " +
           (widget && widget->window() ? widget->window()->objectName() : QString("?"));
}

// KB_RANDOM_TRACE=1 prints every action (to see what a replayed seed does).
void Trace(int action, const QString& what) {
    static const bool on = qEnvironmentVariableIsSet("KB_RANDOM_TRACE");
    if (!on) return;
    QString text = what;
    if (text.size() > 160) text = text.left(160) + "...";
    std::fprintf(stderr, "action %d: %s\n", action, text.toUtf8().constData());
}

bool IsPopup(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           qobject_cast<const QMenu*>(w);
}

const QStringList kWords = {
    "дождь",  "погода",  "одежда", "зонт", "нужен", "выше 15", "ниже нуля", "плащ",
    "куртка", "да",      "нет",    "Ёлка", "щука",  "ЪЫЬ",     "совет",     "животное",
    "кошка",  "питание", "abc",    "X1",   "q",     "100",     "кд",        "правило",
    "если",   "Мышь",    "№ 5",    "€",    "ё",     "Ясно",    "и",         "то"};
// Texts the file formats use as separators, and markup.
const QStringList kOdd = {
    "=",     ",",  ".",  ":",  " и ", "то ", "правило1:если", ",кд=", "<b>жирный</b>",
    "&amp;", "%s", "\\", "\"", "'"};
// Characters Windows-1251 does not have (they become "?"), one beyond U+FFFF among them.
const QStringList kForeign = {"日本語", "🙂", "ü", "ß", "Ω", "ł", "→", "½", "Ǆ"};
const QStringList kNumbers = {"100", "50",  "80",  "0",          "-5",         "1",
                              "255", "256", "300", "2147483647", "2147483648", "-2147483648",
                              " 7",  "7 ",  "+20", "1e3",        "abc",        ""};
// The controls that delete rules or facts, or empty the base.
const QStringList kEmptying = {"ClearBtn",     "IClear",       "DelRBtn",
                               "ToolButton21", "ToolButton22", "ClearFcts"};
const QStringList kFileBases = {"база",       "правила", "факты", "вопросы", "b",
                                "с пробелом", "Ёж",      "x.y",   "日本"};
const QStringList kExtensions = {".rul", ".fct", ".qst", "", ".RUL", ".txt", ".log"};

} // namespace

RandomUser::RandomUser(std::uint32_t seed, int actions, const QString& dir)
    : rng_(seed), actions_(actions), dir_(dir) {
    for (const SaveButton& b : kSaveButtons) {
        auto* button = Form1->findChild<QToolButton*>(b.name);
        const Table table = b.table;
        // Connected after the window's own handler: this runs when the save is over.
        connect(button, &QToolButton::clicked, this, [this, table] { Saved(table); });
    }
    connect(&timer_, &QTimer::timeout, this, &RandomUser::Tick);
}

RandomUser::~RandomUser() {
    g_running = false;
}

int RandomUser::Pick(int n) {
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

bool RandomUser::Chance(int percent) {
    return Pick(100) < percent;
}

void RandomUser::Run() {
    NoteChangedFiles();
    QEventLoop loop;
    loop_ = &loop;
    g_running = true;
    timer_.start(0);
    loop.exec();
    g_running = false;
    loop_ = nullptr;
}

// Each action runs from the event loop, not inside the timer's slot: an action that opens a
// modal window waits inside it, and the timer must go on sending actions to that window.
void RandomUser::Tick() {
    if (queued_) return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Step(); }, Qt::QueuedConnection);
}

void RandomUser::Step() {
    queued_ = false;
    if (finishing_ || done_ >= actions_ || !failure_.isEmpty()) {
        Finish();
        return;
    }
    NoteAction(++done_);
    ++depth_;
    Act();
    --depth_;
    NoteChangedFiles();
}

// Closes what the actions left open, one window per step, then ends Run.
void RandomUser::Finish() {
    finishing_ = true;
    NoteAction(done_);
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Form1 && w->isVisible() && !IsPopup(w)) w->close();
    if (depth_ == 0 && loop_) {
        timer_.stop();
        loop_->quit();
    }
}

void RandomUser::Act() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            AnswerMessageBox(box);
        else if (auto* files = qobject_cast<QFileDialog*>(modal))
            AnswerFileDialog(files);
        else
            ActOnDialog(modal);
        return;
    }
    if (kb::RuleCount() > kMaxRules || kb::ObjCount() > kMaxObjects) {
        clearing_ = true;
        Trace(done_, "the base is large: clear it");
        QTest::mouseClick(Form1->ClearBtn, Qt::LeftButton);
        return;
    }
    ActOnWindows();
}

void RandomUser::AnswerMessageBox(QMessageBox* box) {
    Trace(done_, "message box " + box->windowTitle() + ": " + box->text());
    if (clearing_ && box->button(QMessageBox::Yes)) {
        clearing_ = false;
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        return;
    }
    switch (Pick(5)) {
    case 0:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case 1:
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        break;
    case 2:
        box->close(); // the close box
        break;
    default:
        if (QAbstractButton* b = PickOne(box->buttons())) QTest::mouseClick(b, Qt::LeftButton);
    }
}

// The file dialogs are answered, never clicked through: their own controls (a new folder, a
// folder up) would reach beyond the temporary folder. Every name given lies inside it.
void RandomUser::AnswerFileDialog(QFileDialog* dialog) {
    const int r = Pick(100);
    if (r < 15) {
        Trace(done_, "file dialog: cancel");
        if (Chance(50))
            dialog->reject();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    QString path;
    const QStringList files = FilesInFolder();
    const bool open = dialog->acceptMode() == QFileDialog::AcceptOpen;
    if (r < 22)
        path = dir_ + QStringLiteral("/нет такой папки/") + RandomFileName();
    else if (r < 25)
        path = dir_; // a folder: the dialog opens it and stays
    else if (!files.isEmpty() && Chance(open ? 75 : 40))
        path = PickFile(files, dialog);
    else
        path = dir_ + QStringLiteral("/") + RandomFileName();
    Trace(done_, "file dialog: " + path);
    test::AnswerFileDialog(dialog, path);
}

void RandomUser::ActOnDialog(QWidget* dialog) {
    if (Chance(8)) {
        Trace(done_, "close box of " + Named(dialog));
        dialog->close(); // the close box
        return;
    }
    ActIn(dialog);
}

void RandomUser::ActOnWindows() {
    QList<QWidget*> others; // the modeless windows open beside the main window
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Form1 && w->isVisible() && !IsPopup(w)) others << w;
    std::sort(others.begin(), others.end(),
              [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
    if (!others.isEmpty() && Chance(30)) {
        QWidget* w = PickOne(others);
        if (Chance(10)) {
            Trace(done_, "close box of " + Named(w));
            w->close(); // the close box
        } else
            ActIn(w);
        return;
    }
    // The main window's close box is never used: it ends the program.
    ActIn(Form1);
}

void RandomUser::ActIn(QWidget* window) {
    for (int tries = 0; tries < 4; ++tries) {
        const int r = Pick(100);
        bool acted = false;
        if (r < 30)
            acted = ClickButton(window);
        else if (r < 55)
            acted = TypeIntoField(window);
        else if (r < 72) {
            PressKey(window);
            acted = true;
        } else if (r < 82)
            acted = ClickItem(window);
        else if (r < 90)
            acted = ChooseFromList(window);
        else if (r < 96)
            acted = SwitchTab(window);
        else
            acted = TriggerMenuItem(window);
        if (acted) return;
    }
    PressKey(window);
}

bool RandomUser::ClickButton(QWidget* window) {
    // Buttons that empty a table are clicked less often than the others, so that the tables
    // grow between them.
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : Reachable<QAbstractButton>(window))
        if (!kEmptying.contains(b->objectName()) || Chance(25)) buttons << b;
    QAbstractButton* b = PickOne(buttons);
    if (!b) return false;
    Trace(done_, "click " + Named(b));
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

bool RandomUser::TypeIntoField(QWidget* window) {
    QList<QWidget*> fields;
    for (QWidget* w : Reachable<QLineEdit>(window))
        fields << w;
    // Read-only text (the rule's premises, an explanation) now and then: typing there changes
    // nothing, but a user does it.
    for (QPlainTextEdit* w : Reachable<QPlainTextEdit>(window))
        if (!w->isReadOnly() || Chance(20)) fields << w;
    for (QTextEdit* w : Reachable<QTextEdit>(window))
        if (!w->isReadOnly() || Chance(20)) fields << w;
    QWidget* field = PickOne(fields);
    if (!field) return false;
    // A certainty field (the add-fact dialog's, the rule editor's "кд" column) gets numbers.
    const auto* grid = qobject_cast<ui::TStringGrid*>(
        field->parentWidget() ? field->parentWidget()->parentWidget() : nullptr);
    const bool certainty = field->objectName() == "AddEdit3" ||
                           (grid && grid->objectName() == "SThen" && grid->currentColumn() == 2);
    QWidget* target = field;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) target = area->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    if (Chance(50)) QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // replace the text
    const QString text = RandomText(certainty);
    Trace(done_, "type into " + Named(field) + ": \"" + text + "\"");
    if (text.size() > 200) {
        // A long text is pasted, as a user would.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        test::TypeText(field, text);
    }
    if (Chance(20)) QTest::keyClick(field, Qt::Key_Return);
    return true;
}

void RandomUser::PressKey(QWidget* window) {
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
    if (Chance(12)) {
        // Undo and redo by their keys: in a field with typing of its own they take that back.
        static const QKeyCombination chords[] = {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Z,
                                                 Qt::CTRL | Qt::Key_Y,
                                                 Qt::CTRL | Qt::SHIFT | Qt::Key_Z};
        const QKeyCombination chord = chords[Pick(std::size(chords))];
        Trace(done_, "key " + QKeySequence(chord).toString() + " to " + Named(focus));
        QTest::keyClick(focus, chord.key(), chord.keyboardModifiers());
        return;
    }
    static const Qt::Key keys[] = {
        Qt::Key_Return, Qt::Key_Return, Qt::Key_Escape,  Qt::Key_Escape,
        Qt::Key_Tab,    Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Up,
        Qt::Key_Down,   Qt::Key_Down,   Qt::Key_Space,   Qt::Key_Backspace,
        Qt::Key_Delete, Qt::Key_Home,   Qt::Key_End,     Qt::Key_Enter};
    const Qt::Key key = keys[Pick(std::size(keys))];
    QWidget* target = focus;
    Trace(done_, "key " + QKeySequence(key).toString() + " to " + Named(target));
    QTest::keyClick(target, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
}

bool RandomUser::ClickItem(QWidget* window) {
    QList<QAbstractItemView*> views;
    for (QAbstractItemView* v : Reachable<QAbstractItemView>(window))
        if (!qobject_cast<QHeaderView*>(v)) views << v;
    QAbstractItemView* view = PickOne(views);
    if (!view || !view->model()) return false;
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount(view->rootIndex()),
              cols = model->columnCount(view->rootIndex());
    QPoint at(4, 4); // no line: the empty area
    if (rows > 0 && cols > 0) {
        const QModelIndex index = model->index(Pick(rows), Pick(cols), view->rootIndex());
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        if (rect.isValid()) at = rect.center();
    }
    Trace(done_, "click in " + Named(view) + " at " + QString::number(at.x()) + "," +
                     QString::number(at.y()));
    if (Chance(20))
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// An entry chosen from the combo box's open list with the keyboard (a click right after the
// list opens is taken by Qt as the end of the opening click, and ignored).
bool RandomUser::ChooseFromList(QWidget* window) {
    QComboBox* box = PickOne(Reachable<QComboBox>(window));
    if (!box || box->count() == 0) return false;
    Trace(done_, "choose from the list of " + Named(box));
    box->showPopup();
    QAbstractItemView* list = box->view();
    for (int n = Pick(std::min(box->count(), 6) + 1); n > 0; --n)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Chance(85) ? Qt::Key_Return : Qt::Key_Escape);
    if (list->isVisible()) box->hidePopup();
    return true;
}

bool RandomUser::SwitchTab(QWidget* window) {
    QTabBar* bar = PickOne(Reachable<QTabBar>(window));
    if (!bar || bar->count() == 0) return false;
    const int tab = Pick(bar->count());
    Trace(done_, "tab " + bar->tabText(tab));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    return true;
}

// "Выход" is never chosen: it closes the main window, which ends the program (and would end
// the test's event loops with it).
bool RandomUser::TriggerMenuItem(QWidget* window) {
    auto* bar = window->findChild<QMenuBar*>();
    if (!bar) return false;
    QList<QAction*> items;
    QList<QAction*> pending = bar->actions();
    while (!pending.isEmpty()) {
        QAction* a = pending.takeFirst();
        if (a->menu()) {
            pending += a->menu()->actions();
            continue;
        }
        if (!a->isSeparator() && a->isEnabled() && a->isVisible() && a->objectName() != "IExit" &&
            (!kEmptying.contains(a->objectName()) || Chance(25)))
            items << a;
    }
    // Undo and redo, when they can, more often than the rest: a change is taken back and made
    // again in between everything else.
    QList<QAction*> undoing;
    for (QAction* a : items)
        if (a->objectName() == "IUndo" || a->objectName() == "IRedo") undoing << a;
    QAction* item = !undoing.isEmpty() && Chance(40) ? PickOne(undoing) : PickOne(items);
    if (!item) return false;
    Trace(done_, "menu item " + item->text());
    item->trigger();
    return true;
}

QString RandomUser::RandomText(bool number) {
    if (number && Chance(75)) return kNumbers[Pick(static_cast<int>(kNumbers.size()))];
    QString text;
    const int pieces = 1 + Pick(3);
    for (int i = 0; i < pieces; ++i) {
        if (i > 0 && Chance(70)) text += ' ';
        const int r = Pick(100);
        if (r < 4)
            text += kOdd[Pick(static_cast<int>(kOdd.size()))];
        else if (r < 9)
            text += kForeign[Pick(static_cast<int>(kForeign.size()))];
        else if (r < 13)
            text += QString(1 + Pick(3), ' ');
        else if (r < 35 && kb::ObjCount() > 0) {
            // What the base already holds: an object's name or one of its values.
            const kb::Obj& o = kb::Objs(1 + Pick(kb::ObjCount()));
            text += ui::ToQ(o.Vals.empty() || Chance(50) ? o.Name
                                                         : o.Vals[Pick(o.ValCount())].Value.str());
        } else {
            text += kWords[Pick(static_cast<int>(kWords.size()))];
        }
    }
    if (Chance(3)) text = text.repeated(1 + (300 + Pick(6000)) / std::max<int>(1, text.size()));
    if (Chance(4)) text = ' ' + text + ' ';
    return text;
}

QString RandomUser::RandomFileName() {
    return kFileBases[Pick(static_cast<int>(kFileBases.size()))] +
           kExtensions[Pick(static_cast<int>(kExtensions.size()))];
}

// Mostly a file of the kind the dialog shows (its filter's extension), sometimes any file.
QString RandomUser::PickFile(const QStringList& files, const QFileDialog* dialog) {
    const QString filter = dialog->nameFilters().value(0);
    const int star = filter.indexOf("*.");
    const QString suffix = star < 0 ? QString() : filter.mid(star + 1).section(')', 0, 0);
    QStringList shown;
    for (const QString& f : files)
        if (!suffix.isEmpty() && f.endsWith(suffix, Qt::CaseInsensitive)) shown << f;
    const QStringList& from = shown.isEmpty() || Chance(25) ? files : shown;
    return from[Pick(static_cast<int>(from.size()))];
}

QStringList RandomUser::FilesInFolder() const {
    QStringList files;
    QDirIterator it(dir_, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

void RandomUser::Saved(Table table) {
    const std::string& name = table == Table::Rules   ? Form1->RulFile
                              : table == Table::Facts ? Form1->FctFile
                                                      : Form1->QstFile;
    if (name.empty()) return; // the dialog was cancelled
    const std::string path = Canonical(ui::PathToQ(name));
    const std::string signature = Signature(path);
    if (signature.empty() || seen_[path] == signature) return; // nothing was written
    if (!path.starts_with(Canonical(dir_) + "/")) {
        failure_ = "a save wrote outside the temporary folder: " + ui::PathToQ(path);
        return;
    }
    seen_[path] = signature;
    saved_[path] = SavedFile{table, TakeTable(table), FormatKeeps(table), done_};
}

// A file changed by anything but a table's save (the explanation log saved over it) no longer
// holds a table.
void RandomUser::NoteChangedFiles() {
    for (const QString& file : FilesInFolder()) {
        const std::string path = Canonical(file);
        const std::string signature = Signature(path);
        if (seen_[path] == signature) continue;
        seen_[path] = signature;
        saved_.erase(path);
    }
}

} // namespace test
