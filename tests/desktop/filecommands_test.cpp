// The nine file commands through the tool buttons, with the file dialogs answered: load,
// save to the remembered file, save to another file, cancel, the extension rule, errors, the
// remembered names, and the time a large rules file takes to load and show.
#include "driver.h"
#include "fixture.h"

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "ui/Unit1.h"
#include "ui/platform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using test::C;
using test::MakeRule;
using test::W;

namespace {

test::Step Choose(const QString& path, QStringList* filters = nullptr, QString* offered = nullptr) {
    return {"", [=](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                if (filters) *filters = d->nameFilters();
                if (offered) *offered = d->directory().filePath(test::OfferedFileName(w));
                test::AnswerFileDialog(w, path);
            }};
}

// Whether a list window of its own (a completion list) is on screen.
bool VisibleList() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QAbstractItemView*>(w)) return true;
    return false;
}

test::Step Cancel() {
    return {"", [](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); }};
}

// Clicks a tool button, answering the windows it opens with steps.
void Run(QToolButton* button, std::vector<test::Step> steps) {
    test::ModalScript script(std::move(steps));
    button->click();
    QVERIFY2(script.Done(), qPrintable(script.Failure()));
}

const char* kRulesFile = "правило1:если\r\nпогода=солнце\r\nто\r\nпрогулка=да,кд=80.\r\n";

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::SetupApplication(*qApp); }
    void init() {
        test::StartWindows();
        Form1->show();
    }
    void cleanup() { test::StopWindows(); }

    // Load rules, then save: the rules go back to the loaded file without a dialog.
    void LoadThenSaveToRememberedFile() {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.rul");
        test::WriteAll(a, QByteArray::fromStdString(W(kRulesFile)));
        QStringList filters;
        Run(Form1->RdRBtn, {Choose(a, &filters)});
        QCOMPARE(filters, QStringList({"Файл с правилами (*.rul)"}));
        QCOMPARE(Form1->RulFile, ui::PathFromQ(a));
        QCOMPARE(kb::RuleCount(), 1);
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("1")); // RefReshR ran
        QVERIFY(Form1->EdRBtn->isEnabled());
        kb::AppendRule(MakeRule("2", {{"x", "1"}}, {{"y", "2", 50}}));
        Run(Form1->SvRBtn, {}); // no dialog
        kb::ClearRules();
        kb::ReadRules(ui::PathFromQ(a));
        QCOMPARE(kb::RuleCount(), 2);
    }

    // A name typed into the file dialog and confirmed with Enter, as a person does, leaves no
    // completion list behind over the main window to swallow the next click.
    void TypedNameLeavesNoCompletionList() {
        QTemporaryDir dir;
        const QString a = dir.filePath("abc.rul");
        test::WriteAll(a, QByteArray::fromStdString(W(kRulesFile)));
        test::WriteAll(dir.filePath("abd.rul"), QByteArray::fromStdString(W(kRulesFile)));
        bool listShown = false;
        Run(Form1->RdRBtn, {{"", [&](QWidget* w) {
                                 auto* name = w->findChild<QLineEdit*>("fileNameEdit");
                                 name->setFocus();
                                 test::TypeText(name, dir.filePath("ab"));
                                 listShown = QTest::qWaitFor([] { return VisibleList(); }, 5000);
                                 test::TypeText(name, QStringLiteral("c.rul"));
                                 QTest::keyClick(name, Qt::Key_Return);
                             }}});
        QVERIFY(listShown);
        QCOMPARE(kb::RuleCount(), 1);
        QApplication::processEvents();
        QVERIFY(!VisibleList());
    }

    // Facts and questions load through their own readers and refresh the object lists.
    void LoadFactsAndQuestions() {
        QTemporaryDir dir;
        const QString f = dir.filePath("a.fct"), q = dir.filePath("a.qst");
        test::WriteAll(f, QByteArray::fromStdString(W("цвет=красный,кд=80\r\n")));
        test::WriteAll(q, QByteArray::fromStdString(W("цвет=Какой цвет?\r\nвес=Сколько?\r\n")));
        QStringList factFilters, questionFilters;
        Run(Form1->ToolButton2, {Choose(f, &factFilters)});
        QCOMPARE(factFilters, QStringList({"Файл с фактами (*.fct)"}));
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("цвет"));
        QCOMPARE(Form1->ListBox1->item(0)->text(), QStringLiteral("красный (80%)"));
        Run(Form1->ToolButton13, {Choose(q, &questionFilters)});
        QCOMPARE(questionFilters, QStringList({"Файл с вопросами (*.qst)"}));
        QCOMPARE(Form1->ComboBox2->count(), 2);
        QCOMPARE(Form1->FctFile, ui::PathFromQ(f));
        QCOMPARE(Form1->QstFile, ui::PathFromQ(q));
        QVERIFY(Form1->RulFile.empty());
    }

    // Files named on the command line: each loaded by its extension, in any case, its full
    // path remembered as the load commands remember the chosen file, the lists refreshed.
    void OpenFilesByExtension() {
        QTemporaryDir dir;
        test::WriteAll(dir.filePath("a.RUL"), QByteArray::fromStdString(W(kRulesFile)));
        test::WriteAll(dir.filePath("b.Fct"),
                       QByteArray::fromStdString(W("цвет=красный,кд=80\r\n")));
        test::WriteAll(dir.filePath("c.qst"), QByteArray::fromStdString(W("цвет=Какой цвет?\r\n")));
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path()); // relative names, as typed in a terminal
        test::ModalScript none({});
        Form1->OpenFiles({"a.RUL", "b.Fct", "c.qst"});
        QDir::setCurrent(cwd);
        QVERIFY2(none.Done(), qPrintable(none.Failure()));
        QCOMPARE(Form1->RulFile, ui::PathFromQ(dir.filePath("a.RUL")));
        QCOMPARE(Form1->FctFile, ui::PathFromQ(dir.filePath("b.Fct")));
        QCOMPARE(Form1->QstFile, ui::PathFromQ(dir.filePath("c.qst")));
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("1"));
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"погода=солнце"}));
        QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("цвет"));
        QCOMPARE(Form1->ListBox1->item(0)->text(), QStringLiteral("красный (80%)"));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Какой цвет?"));
    }

    // The first error is shown by the top-level handler and the files after it are not
    // loaded; what came before stays. A missing file keeps its name, as the load command does.
    void OpenFilesStopsAtTheFirstError_data() {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("message");
        QTest::addRow("unknown kind") << "notes.txt"
                                      << "Неизвестный вид файла \"%1\": ожидается расширение "
                                         ".rul, .fct или .qst.";
        QTest::addRow("no extension") << "база"
                                      << "Неизвестный вид файла \"%1\": ожидается "
                                         "расширение .rul, .fct или .qst.";
        QTest::addRow("missing") << "нет.fct"
                                 << "File not found.";
        QTest::addRow("bad certainty") << "bad.fct"
                                       << "'x' is not a valid integer value.";
    }
    void OpenFilesStopsAtTheFirstError() {
        QFETCH(QString, bad);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString good = dir.filePath("a.rul"), after = dir.filePath("z.qst");
        test::WriteAll(good, QByteArray::fromStdString(W(kRulesFile)));
        test::WriteAll(dir.filePath("bad.fct"), "a=b,kd=x\r\n");
        test::WriteAll(after, QByteArray::fromStdString(W("цвет=Какой цвет?\r\n")));
        test::BoxSeen error;
        test::ModalScript script({test::Box(ui::AppTitle(), &error)});
        Form1->OpenFiles({good, dir.filePath(bad), after});
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(error.text, message.contains("%1") ? message.arg(dir.filePath(bad)) : message);
        QCOMPARE(kb::RuleCount(), 1);
        QVERIFY(Form1->QstFile.empty());
        QCOMPARE(kb::FindObj(W("цвет")), -1);
        QCOMPARE(Form1->FctFile, bad.endsWith(".fct") ? ui::PathFromQ(dir.filePath(bad)) : "");
    }

    // Files dropped on the main window open as from the command line, once the drop is over;
    // anything but local files is refused at the door.
    void DroppedFilesOpen() {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.rul"), q = dir.filePath("a.qst");
        test::WriteAll(a, QByteArray::fromStdString(W(kRulesFile)));
        test::WriteAll(q, QByteArray::fromStdString(W("цвет=Какой цвет?\r\n")));
        QMimeData remote;
        remote.setUrls({QUrl("https://example.org/a.rul")});
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton,
                                Qt::NoModifier);
        QApplication::sendEvent(Form1, &refused);
        QVERIFY(!refused.isAccepted());

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(q)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(Form1, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form1, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(kb::RuleCount(), 1);
        QCOMPARE(Form1->RulFile, ui::PathFromQ(a));
        QCOMPARE(Form1->QstFile, ui::PathFromQ(q));
        QCOMPARE(Form1->SelRule->Text(), QStringLiteral("1"));
    }

    // The extension rule of each kind: a name without any "." gets the kind's extension; a
    // name with one, or in a folder whose name has one, is used as chosen.
    void SaveAsExtensionRule_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        for (int kind = 0; kind < 3; ++kind) {
            const QString ext = QStringList{".rul", ".fct", ".qst"}[kind];
            QTest::addRow("%d plain", kind) << kind << "kb/погода"
                                            << "kb/погода" + ext;
            QTest::addRow("%d dotted", kind) << kind << "kb/погода.txt"
                                             << "kb/погода.txt";
            QTest::addRow("%d dotted folder", kind) << kind << "my.kb/погода"
                                                    << "my.kb/погода";
        }
    }
    void SaveAsExtensionRule() {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("kb");
        QDir(dir.path()).mkpath("my.kb");
        kb::AppendRule(MakeRule("1", {{"a", "1"}}, {{"b", "2", 50}}));
        kb::AddFact(kb::Name(W("a")), kb::Name(W("1")), 50);
        kb::SetQuestion(kb::Name(W("a")), W("Что?"));
        QToolButton* saveAs[] = {Form1->ToolButton10, Form1->ToolButton4, Form1->ToolButton15};
        Run(saveAs[kind], {Choose(dir.filePath(typed))});
        QVERIFY(QFile::exists(dir.filePath(written)));
        QVERIFY(QFile(dir.filePath(written)).size() > 0);
        const std::string remembered[] = {Form1->RulFile, Form1->FctFile, Form1->QstFile};
        QCOMPARE(remembered[kind], ui::PathFromQ(dir.filePath(written)));
    }

    // Cancelling: the open dialog changes nothing; a save cancelled writes nothing and leaves
    // the name empty, so the next save asks again; save-to-another-file cancelled forgets the
    // remembered name.
    void Cancelling() {
        QTemporaryDir dir;
        Form1->FctFile = "/remembered.fct";
        Run(Form1->ToolButton2, {Cancel()});
        QCOMPARE(Form1->FctFile, std::string("/remembered.fct"));
        QCOMPARE(kb::ObjCount(), 0);
        Run(Form1->SvRBtn, {Cancel()});
        QVERIFY(Form1->RulFile.empty());
        Run(Form1->SvRBtn, {Choose(dir.filePath("r"))});
        QVERIFY(QFile::exists(dir.filePath("r.rul")));
        QCOMPARE(QFile(dir.filePath("r.rul")).size(), 0); // an empty table: an empty file
        Run(Form1->ToolButton10, {Cancel()});
        QVERIFY(Form1->RulFile.empty());
        Run(Form1->SvRBtn, {Cancel()}); // asks again
    }

    // A name that does not exist: "File not found." from the top-level handler; the tables
    // and the window stay; the name is remembered and the next save creates that file.
    void FileNotFoundKeepsTheName() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("нет.rul");
        test::BoxSeen error;
        Run(Form1->RdRBtn, {Choose(missing), test::Box(ui::AppTitle(), &error)});
        QCOMPARE(error.caption, QStringLiteral("filecommands_tests"));
        QCOMPARE(error.text, QStringLiteral("File not found."));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(Form1->RulFile, ui::PathFromQ(missing));
        QCOMPARE(kb::RuleCount(), 0);
        Run(Form1->SvRBtn, {});
        QVERIFY(QFile::exists(missing));
    }

    // A load that fails half way keeps what was read; the window is not refreshed.
    void BadCertaintyInFactsFile() {
        QTemporaryDir dir;
        const QString f = dir.filePath("bad.fct");
        test::WriteAll(f, QByteArray::fromStdString(W("a=1,кд=50\r\nb=2,кд=5O\r\n")));
        test::BoxSeen error;
        Run(Form1->ToolButton2, {Choose(f), test::Box(ui::AppTitle(), &error)});
        QCOMPARE(error.text, QStringLiteral("'5O' is not a valid integer value."));
        QCOMPARE(kb::ObjCount(), 1);
        QCOMPARE(Form1->ComboBox1->count(), 0);
    }

    // The open dialog offers the name last chosen in it, whatever its kind; confirming it
    // unchanged reads the rules file as facts.
    void OpenDialogOffersLastName() {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.rul");
        test::WriteAll(a, QByteArray::fromStdString(W(kRulesFile)));
        Run(Form1->RdRBtn, {Choose(a)});
        QString offered;
        test::BoxSeen error;
        Run(Form1->ToolButton2, {{"",
                                  [&](QWidget* w) {
                                      offered = qobject_cast<QFileDialog*>(w)->directory().filePath(
                                          test::OfferedFileName(w));
                                      QMetaObject::invokeMethod(w, "accept");
                                  }},
                                 test::Box(ui::AppTitle(), &error)});
        QCOMPARE(offered, a);
        QCOMPARE(Form1->FctFile, ui::PathFromQ(a));
        QVERIFY(!error.text.isEmpty()); // the rules text is no facts file
    }

    // After the knowledge base is cleared every save asks for a name again.
    void ClearingForgetsTheNames() {
        Form1->RulFile = "/x.rul";
        Form1->FctFile = "/x.fct";
        Form1->QstFile = "/x.qst";
        test::ModalScript yes({test::Box("Внимание!", nullptr, QMessageBox::Yes)});
        Form1->ClearBtn->click();
        QVERIFY(yes.Done());
        Run(Form1->SvRBtn, {Cancel()});
        Run(Form1->SvFBtn, {Cancel()});
        Run(Form1->SvQBtn, {Cancel()});
    }

    // 100 000 rules through the rules tab: all loaded and listed. (The time it takes is printed
    // for whoever reads the test's output; bench/ measures it.)
    void LargeRulesFileLoadsAndLists() {
        QTemporaryDir dir;
        const QString big = dir.filePath("big.rul");
        for (int r = 1; r <= 100000; ++r) {
            const std::string n = kb::IntToStr(r);
            kb::AppendRule(
                MakeRule("правило " + n, {{"a" + n, "1"}, {"b" + n, "2"}}, {{"c" + n, "3", 80}}));
        }
        kb::WriteRules(ui::PathFromQ(big));
        kb::ClearRules();
        QElapsedTimer timer;
        timer.start();
        Run(Form1->RdRBtn, {Choose(big)});
        const qint64 ms = timer.elapsed();
        qInfo("100000 rules loaded and listed in %lld ms", ms);
        QCOMPARE(Form1->SelRule->count(), 100000);
        QCOMPARE(ui::MemoLines(Form1->Memo1), QStringList({"a1=1 и", "b1=2"}));
        timer.restart();
        Form1->RefReshR();
        qInfo("RefReshR over 100000 rules: %lld ms", timer.elapsed());
        // The rule editor lists them all in its name box and offers the next number.
        QString offered;
        int listed = 0;
        Run(Form1->AddRBtn, {{"Редактор правил", [&](QWidget* editor) {
                                  auto* names = test::Find<ui::ComboBox>(editor, "ComboBox1");
                                  offered = names->Text();
                                  listed = names->Count();
                                  test::Find<QPushButton>(editor, "CancelBtn")->click();
                              }}});
        QCOMPARE(offered, QStringLiteral("100001"));
        QCOMPARE(listed, 100000);
    }
};

QTEST_MAIN(FileCommandsTest)
#include "filecommands_test.moc"
