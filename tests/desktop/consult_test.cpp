// A consultation through the windows: the goal field, the ask-value dialog answered in every way
// it can be, the result dialog, the explanation dialog and its .log file.
#include "driver.h"
#include "fixture.h"

#include "inference/engine.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using test::C;
using test::MakeRule;
using test::W;

namespace {

// The ask-value dialog's answer box.
ui::ComboBox* AnswerBox() {
    // Looked up again on each call, so no widget pointer is kept across test::StopWindows and
    // test::StartWindows, which one test calls in the middle of its run.
    return test::Find<ui::ComboBox>(SelDlg, "ComboBox1");
}

// What the ask-value dialog showed when it opened.
struct Asked {
    QString question, text;
    QStringList entries;
    // The start value -2 is neither a row nor the -1 that the tests expect for no choice, so a
    // step that never ran Look cannot pass the index check.
    int index = -2;
    bool okHasFocus = false;
};

// Reads the live widgets, so call it inside a dialog step and before that step types, picks or
// moves the focus; otherwise it records the test's own input instead of the opening state.
Asked Look() {
    Asked a;
    a.question = test::Find<QLabel>(SelDlg, "Label1")->text();
    a.text = AnswerBox()->Text();
    // The entries are kept in list order, because the caller compares them as a list: "солнце"
    // must come before "дождь", the order of the rules in WeatherBase.
    for (int i = 0; i < AnswerBox()->count(); ++i)
        a.entries << AnswerBox()->itemText(i);
    a.index = AnswerBox()->ItemIndex();
    a.okHasFocus = test::Find<QPushButton>(SelDlg, "OKBtn")->hasFocus();
    return a;
}

// The result dialog's goal and values, closing it with OK.
struct Result {
    QString goal;
    QStringList values;
};
// The step stores the pointer and fills it in only when the dialog appears, so the Result must be
// declared before the script and outlive it. Both fields are read before OK is clicked, while the
// dialog is still up.
test::Step ReadResult(Result* r) {
    return {"Консультация", [r](QWidget*) {
                r->goal = test::Find<QLineEdit>(Itog, "Edit1")->text();
                r->values = ui::MemoLines(test::Find<QPlainTextEdit>(Itog, "Memo1"));
                QTest::mouseClick(test::Find<QPushButton>(Itog, "OKBtn"), Qt::LeftButton);
            }};
}

// Closes the ask-value dialog with its close box (asked for the goal itself when no rule fired).
test::Step CloseAsk() {
    // Leaves the box untouched. When it is reached for the goal itself, the box is empty, so the
    // goal ends without a value and the result dialog shows no lines.
    return {"Выберите значение", [](QWidget*) { SelDlg->close(); }};
}

// Weather base: прогулка=да (80) when погода=солнце; погода has a question.
void WeatherBase() {
    // Only "погода" gets a question; "прогулка" has none of its own. The two certainties differ so
    // that the result tells which rule fired: "солнце" gives "да (80%)", "дождь" gives "нет
    // (90%)", and any other answer fires neither rule.
    kb::AppendRule(MakeRule("1", {{"погода", "солнце"}}, {{"прогулка", "да", 80}}));
    kb::AppendRule(MakeRule("2", {{"погода", "дождь"}}, {{"прогулка", "нет", 90}}));
    kb::SetQuestion(kb::Name(W("погода")), W("Какая сегодня погода?"));
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init before and
// cleanup after each one. The four names initTestCase, init, cleanup and cleanupTestCase are
// reserved for this, so a test must not use them.
class ConsultTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once for the whole program, before init first starts the windows.
    void initTestCase() { ui::SetupApplication(*qApp); }
    void init() {
        // Each test gets its own start and stop of the windows and builds its own rules, so tests
        // do not rely on what an earlier one left behind.
        test::StartWindows();
        Form1->show();
    }
    void cleanup() { test::StopWindows(); }

    // The box starts empty with the admissible values listed; the answer is chosen with the
    // arrow keys and confirmed with OK; the result shows; the main window's lists follow.
    void ConsultationChosenAnswer() {
        WeatherBase();
        test::TypeText(Form1->Edit1, "прогулка");
        Asked asked;
        Result result;
        test::ModalScript script({{"Выберите значение",
                                   [&](QWidget*) {
                                       // The state must be recorded before the arrow key, which
                                       // changes both the text and the index checked below.
                                       asked = Look();
                                       // With nothing chosen the index is -1, so one press of Down
                                       // lands on row 0, "солнце", and rule 1 is the one that
                                       // fires.
                                       QTest::keyClick(AnswerBox(), Qt::Key_Down);
                                       QTest::mouseClick(test::Find<QPushButton>(SelDlg, "OKBtn"),
                                                         Qt::LeftButton);
                                   }},
                                  ReadResult(&result)});
        // The click returns only when the consultation is over, its dialogs having been answered
        // by the script on the way. The script must therefore exist before the click, and the
        // checks can follow directly after it.
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        // Checked before the recorded values: if a step was missed, those would still hold their
        // defaults, and the script's own failure text says more than a mismatch would.
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(asked.question, QStringLiteral("Какая сегодня погода?"));
        QCOMPARE(asked.entries, QStringList({"солнце", "дождь"}));
        QCOMPARE(asked.text, QString());
        QCOMPARE(asked.index, -1);
        QVERIFY(asked.okHasFocus);
        QCOMPARE(result.goal, QStringLiteral("прогулка"));
        // The chosen answer meets the condition in full, so the rule's own certainty of 80 comes
        // through unchanged.
        QCOMPARE(result.values, QStringList({"да (80%)"}));
        // RefReshCB ran: the objects the consultation created are listed.
        QCOMPARE(Form1->ComboBox1->count(), 2);
        QVERIFY(!kb::ExplanationLog().empty());
    }

    // Typed answers, the Enter key, an answer with blanks, and an object without a question.
    void ConsultationTypedAnswer() {
        // No question is set for "цвет", so the dialog has to make up the text "Введите значение
        // для цвет" that is checked below.
        kb::AppendRule(MakeRule("1", {{"цвет", "красный"}}, {{"x", "1", 80}}));
        // The condition value is three blanks. It matches only if the typed answer is kept
        // exactly: trimming it would leave an empty answer and rule 2 would not fire.
        kb::AppendRule(MakeRule("2", {{"цвет", "   "}}, {{"x", "2", 20}}));
        Form1->Edit1->setText("x");
        Asked asked;
        Result result;
        test::ModalScript script({{"Выберите значение",
                                   [&](QWidget*) {
                                       asked = Look();
                                       AnswerBox()->setFocus();
                                       test::TypeText(AnswerBox()->lineEdit(), "   ");
                                       // Return is sent to the edit line inside the box, not to
                                       // OK, to show that the key confirms from where the user
                                       // types.
                                       QTest::keyClick(AnswerBox()->lineEdit(), Qt::Key_Return);
                                   }},
                                  ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(asked.question, QStringLiteral("Введите значение для цвет"));
        // The single value with 20% proves that the blanks matched rule 2 and did not match
        // "красный" of rule 1.
        QCOMPARE(result.values, QStringList({"2 (20%)"}));
    }

    // OK with an empty box is refused and the dialog stays; then the close box answers with
    // whatever the box holds (here nothing): the goal gets no value.
    void EmptyAnswerRefusedThenClosed() {
        WeatherBase();
        Form1->Edit1->setText("прогулка");
        test::BoxSeen refused;
        bool stillOpen = false;
        Result result;
        // The steps follow the order in which windows come to the front: the question, the refusal
        // over it, the same question again, then the goal asked for itself, then the result. The
        // title "Выберите значение" therefore appears three times, for two questions.
        test::ModalScript script(
            {{"Выберите значение",
              [&](QWidget*) {
                  QTest::mouseClick(test::Find<QPushButton>(SelDlg, "OKBtn"), Qt::LeftButton);
              }},
             test::Box("Ошибка!", &refused),
             {"Выберите значение",
              [&](QWidget*) {
                  stillOpen = SelDlg->isVisible();
                  QTest::keyClick(SelDlg, Qt::Key_Escape); // no cancel button: nothing
                  // Joined with the earlier reading, so the flag is true only if the dialog
                  // survived both the refusal and Escape.
                  stillOpen = stillOpen && SelDlg->isVisible();
                  SelDlg->close(); // the close box
              }},
             CloseAsk(),
             ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(refused.text, QStringLiteral("Требуется выбрать/ввести значение"));
        QCOMPARE(refused.icon, QMessageBox::NoIcon);
        QVERIFY(stillOpen);
        QCOMPARE(result.goal, QStringLiteral("прогулка"));
        // The empty answer fires neither weather rule and the goal's own question is closed empty
        // too, so the list has no lines at all.
        QCOMPARE(result.values, QStringList());
    }

    // The close box with a typed text answers with that text; an entry picked and then edited
    // gives the edited text. The box starts empty the second time too.
    void CloseBoxKeepsTypedText() {
        WeatherBase();
        Form1->Edit1->setText("прогулка");
        Asked second;
        Result result;
        // One script covers both consultations, three steps for each, so Done can be checked only
        // after the second click.
        test::ModalScript script({{"Выберите значение",
                                   [&](QWidget*) {
                                       QTest::keyClick(AnswerBox(), Qt::Key_Down);
                                       // Moves the caret to the end without selecting, so that the
                                       // "!" is added to the picked entry. Typing over a selection
                                       // would replace the text and leave just "!".
                                       AnswerBox()->lineEdit()->end(false);
                                       test::TypeText(AnswerBox()->lineEdit(), "!");
                                       // The answer is now "солнце!", which matches neither rule;
                                       // that is why the goal itself is asked next and CloseAsk
                                       // follows.
                                       SelDlg->close();
                                   }},
                                  CloseAsk(),
                                  ReadResult(&result),
                                  {"Выберите значение",
                                   [&](QWidget*) {
                                       second = Look();
                                       SelDlg->close();
                                   }},
                                  CloseAsk(),
                                  ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        // A positive index means that the edited text was stored as a value of "погода". It is
        // checked before ClearFacts, which takes the answer away.
        QCOMPARE(kb::FindVal(W("погода"), W("солнце!")) > 0, true);
        // Makes the second consultation ask about "погода" again; the script's last three steps
        // depend on that question coming up.
        kb::ClearFacts();
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(second.text, QString());
        QCOMPARE(second.index, -1);
    }

    // A long question wraps at the box's width and the dialog grows to show it.
    void LongQuestionGrowsTheDialog() {
        // The rule makes the search for "b" ask about "a". Closing that question empty leaves the
        // rule unfired, so "b" is asked as well and CloseAsk is needed after the measuring step.
        kb::AppendRule(MakeRule("1", {{"a", "1"}}, {{"b", "1", 100}}));
        kb::SetQuestion(kb::Name(W("a")),
                        W("Очень длинный вопрос, который никак не поместится в одну "
                          "строку шириной в двести один пиксель, и потому переносится"));
        Form1->Edit1->setText("b");
        int labelWidth = 0;
        bool fits = false;
        Result result;
        test::ModalScript script(
            {{"Выберите значение",
              [&](QWidget*) {
                  labelWidth = test::Find<QLabel>(SelDlg, "Label1")->width();
                  // Compares the real height with what the wrapped text needs at 201 pixels, so
                  // the check follows the font in use instead of relying on a fixed number of
                  // lines.
                  fits = test::Find<QLabel>(SelDlg, "Label1")->height() >=
                         test::Find<QLabel>(SelDlg, "Label1")->heightForWidth(201);
                  SelDlg->close();
              }},
             CloseAsk(),
             ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(labelWidth, 201);
        QVERIFY(fits);
    }

    // A question is shown as written, also when it looks like markup.
    void QuestionShownAsWritten() {
        kb::AppendRule(MakeRule("1", {{"a", "1"}}, {{"b", "1", 100}}));
        // Holds both a tag and an entity, the two things that rich text would turn into something
        // else on the screen.
        kb::SetQuestion(kb::Name(W("a")), W("<b>Цвет</b> &amp; вкус?"));
        Form1->Edit1->setText("b");
        Asked asked;
        // Starts as a value other than the expected PlainText, so the check cannot pass unless the
        // step has read the label.
        Qt::TextFormat format = Qt::AutoText;
        Result result;
        test::ModalScript script({{"Выберите значение",
                                   [&](QWidget*) {
                                       asked = Look();
                                       // The text alone proves little, since QLabel::text returns
                                       // the string as set even when it is drawn as rich text. The
                                       // format decides what the user sees.
                                       format = test::Find<QLabel>(SelDlg, "Label1")->textFormat();
                                       SelDlg->close();
                                   }},
                                  CloseAsk(),
                                  ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(asked.question, QStringLiteral("<b>Цвет</b> &amp; вкус?"));
        QCOMPARE(format, Qt::PlainText);
    }

    // The result dialog closes by OK, Enter or its close box; Escape does nothing there; Tab
    // in the values field moves on to OK instead of typing a tab. A long goal is shown from
    // its start.
    void ResultDialogKeys() {
        bool afterEscape = false;
        QWidget* afterTab = nullptr;
        int goalCursor = -1;
        auto* values = test::Find<QPlainTextEdit>(Itog, "Memo1");
        auto* goal = test::Find<QLineEdit>(Itog, "Edit1");
        // The order of the keys matters: the cursor is read before any key can move it, Escape
        // must leave the dialog open for the Tab check, and Return comes last because it closes
        // the dialog.
        test::ModalScript script({{"Консультация", [&](QWidget*) {
                                       goalCursor = goal->cursorPosition();
                                       QTest::keyClick(Itog, Qt::Key_Escape);
                                       afterEscape = Itog->isVisible();
                                       values->setFocus();
                                       QTest::keyClick(values, Qt::Key_Tab);
                                       afterTab = QApplication::focusWidget();
                                       // Sent to the goal field and not to OK, so it shows that
                                       // Enter closes the dialog from another field.
                                       QTest::keyClick(goal, Qt::Key_Return);
                                   }}});
        // The dialog is shown directly, without a consultation. The call comes back once the
        // script has closed it, so the script has to be set up first.
        Itog->Show(W("прогулка") + std::string(100, 'x'), {W("да (80%)")});
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(afterEscape);
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(afterTab, static_cast<QWidget*>(test::Find<QPushButton>(Itog, "OKBtn")));
        QCOMPARE(ui::MemoLines(values), QStringList({"да (80%)"}));
        // 8 letters of "прогулка" and 100 added ones make 108, so the long goal is not cut; only
        // its view starts at the beginning.
        QCOMPARE(goal->text().size(), 108);
        QCOMPARE(goalCursor, 0);
        QVERIFY(!Itog->isVisible());
    }

    // An empty goal: the message, no result dialog, the log and the lists unchanged.
    void EmptyGoal() {
        // One line is put into the log beforehand, so that a consultation begun by mistake would
        // show up as a cleared or longer log.
        kb::ExplanationLog().SearchBegun(kb::Name(W("прежняя")));
        // Added straight to the base, past the main window. A refresh would bring this object into
        // ComboBox1, so the count of 0 below shows that none took place.
        kb::AddFact(kb::Name(W("a")), kb::Name(W("1")), 100);
        test::BoxSeen seen;
        test::ModalScript script({test::Box("Ошибка!", &seen)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(seen.text, QStringLiteral("Требуется ввести цель"));
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(kb::ExplanationLog().Lines(),
                 std::vector<std::string>{W("Поиск значения для \"прежняя\"")});
        QCOMPARE(Form1->ComboBox1->count(), 0); // not refreshed
        QVERIFY(!Itog->isVisible());
    }

    // The explanation dialog shows the log; "Сохранить" writes it byte for byte, CR LF after
    // every line, adding ".log" only to a name without any "."; the dialog stays open.
    void ExplanationShownAndSaved() {
        QTemporaryDir dir;
        const QString plain = dir.filePath("trace");
        const QString dotted = dir.filePath("trace.txt");
        kb::ExplanationLog().SearchBegun(kb::Name(W("цель")));
        // An empty answer must still leave a line, with an empty pair of quotes, and not be
        // dropped from the list or the file.
        kb::ExplanationLog().UserAnswered(kb::Question{}, "");
        kb::ExplanationLog().ObjectCreated(kb::Name(W("конец")));
        QStringList shown;
        QString offeredSecond;
        bool openAfterSave = false;
        // The explanation dialog has three steps, because it comes to the front again after each
        // of the two file dialogs.
        test::ModalScript script(
            {{"Объяснения",
              [&](QWidget*) {
                  shown = ui::MemoLines(test::Find<QPlainTextEdit>(ConsDlg, "Memo1"));
                  QTest::mouseClick(test::Find<QPushButton>(ConsDlg, "SaveBtn"), Qt::LeftButton);
              }},
             {"", [&](QWidget* w) { test::AnswerFileDialog(w, plain); }},
             {"Объяснения",
              [&](QWidget*) {
                  QTest::mouseClick(test::Find<QPushButton>(ConsDlg, "SaveBtn"), Qt::LeftButton);
              }},
             {"",
              [&](QWidget* w) {
                  // Joins the folder and the offered name into a full path, so that it can be
                  // compared with the path given to the first save.
                  offeredSecond =
                      qobject_cast<QFileDialog*>(w)->directory().filePath(test::OfferedFileName(w));
                  test::AnswerFileDialog(w, dotted);
              }},
             {"Объяснения", [&](QWidget*) {
                  openAfterSave = ConsDlg->isVisible();
                  QTest::mouseClick(test::Find<QPushButton>(ConsDlg, "OKBtn"), Qt::LeftButton);
              }}});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(shown, QStringList({"Поиск значения для \"цель\"", "Пользователь ответил \"\"",
                                     "В базе фактов \"конец\" не содержится"}));
        // Compared as bytes, so both the encoding and the line ends count, including the CR LF
        // after the last line.
        const QByteArray expected = QByteArray::fromStdString(
            W("Поиск значения для \"цель\"\r\nПользователь ответил \"\"\r\n"
              "В базе фактов \"конец\" не содержится\r\n"));
        QCOMPARE(test::ReadAll(plain + ".log"), expected);
        QCOMPARE(test::ReadAll(dotted), expected);
        QCOMPARE(offeredSecond, plain); // as chosen, without the ".log"
        QVERIFY(openAfterSave);
    }

    // An empty log gives an empty file; a file that cannot be created is reported by the
    // top-level handler and the dialog stays open.
    void ExplanationSaveErrors() {
        QTemporaryDir dir;
        const QString empty = dir.filePath("empty.log");
        // The folders "missing/dir" do not exist in the new temporary folder, so creating the file
        // fails.
        const QString bad = dir.filePath("missing/dir/trace.log");
        test::BoxSeen error;
        bool openAfterError = false;
        test::ModalScript script(
            {{"Объяснения",
              [&](QWidget*) {
                  QTest::mouseClick(test::Find<QPushButton>(ConsDlg, "SaveBtn"), Qt::LeftButton);
              }},
             {"", [&](QWidget* w) { test::AnswerFileDialog(w, empty); }},
             {"Объяснения",
              [&](QWidget*) {
                  QTest::mouseClick(test::Find<QPushButton>(ConsDlg, "SaveBtn"), Qt::LeftButton);
              }},
             {"", [&](QWidget* w) { test::AnswerFileDialog(w, bad); }},
             test::Box(ui::AppTitle(), &error),
             {"Объяснения", [&](QWidget*) {
                  openAfterError = ConsDlg->isVisible();
                  ConsDlg->close();
              }}});
        // No consultation has run in this test, so the first save has no lines to write. The
        // second fails, and its message must come up between the file dialog and the explanation
        // dialog.
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(test::ReadAll(empty), QByteArray());
        QCOMPARE(error.text, "Cannot create file " + bad + ".");
        QCOMPARE(error.icon, QMessageBox::Critical);
        QVERIFY(openAfterError);
    }

    // The whole road: a consultation, then its explanation saved.
    void ConsultationLogSaved() {
        WeatherBase();
        Result result;
        Form1->Edit1->setText("прогулка");
        test::ModalScript script({{"Выберите значение",
                                   [&](QWidget*) {
                                       // The text is set without picking a list entry; it equals
                                       // the condition of rule 2, so the result is "нет" with 90.
                                       AnswerBox()->SetText("дождь");
                                       QTest::mouseClick(test::Find<QPushButton>(SelDlg, "OKBtn"),
                                                         Qt::LeftButton);
                                   }},
                                  ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(result.values, QStringList({"нет (90%)"}));
        QTemporaryDir dir;
        test::ModalScript save(
            {{"Объяснения",
              [&](QWidget*) {
                  QTest::mouseClick(test::Find<QPushButton>(ConsDlg, "SaveBtn"), Qt::LeftButton);
              }},
             {"", [&](QWidget* w) { test::AnswerFileDialog(w, dir.filePath("c")); }},
             {"Объяснения",
              [&](QWidget*) { test::Find<QPushButton>(ConsDlg, "OKBtn")->click(); }}});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY2(save.Done(), qPrintable(save.Failure()));
        std::string expected;
        // The expected bytes are built from the log itself, so this test checks that the file
        // agrees with the log, not the wording of its lines.
        for (const std::string& line : kb::ExplanationLog().Lines())
            expected += line + "\r\n";
        // Guards the comparison below: an empty or nearly empty log would match its file without
        // showing much.
        QVERIFY(kb::ExplanationLog().size() > 3);
        QCOMPARE(test::ReadAll(dir.filePath("c.log")), QByteArray::fromStdString(expected));
    }

    // The step buttons: captions, accessible names, hints; "Назад" disabled at the first
    // question; "Почему?" shows why inside the dialog, which stays open (a picture of it is left in
    // /tmp/asking-shots); "Назад" asks the earlier question with its answer in the box. The
    // result and explanation are those of the consultation answered straight.
    void StepButtonsGoBackAndSayWhy() {
        // Used for both runs, so they work on the same rules. The search for "г" needs "б" and
        // "в"; "б" comes from rule 2 by way of "д", so "д" is asked first and "в" second. With
        // both answered "да", "б" gets 80 and "г" gets 80 * 90 / 100 = 72.
        const auto load = [] {
            kb::AppendRule(MakeRule("1", {{"б", "да"}, {"в", "да"}}, {{"г", "итог", 90}}));
            kb::AppendRule(MakeRule("2", {{"д", "да"}}, {{"б", "да", 80}}));
            kb::SetQuestion(kb::Name(W("д")), W("Есть ли д?"));
        };
        // The step keeps the bare pointer and reads it later, so pass string literals, which live
        // as long as the program.
        const auto answer = [](const char* text) {
            return test::Step{"Выберите значение", [text](QWidget*) {
                                  AnswerBox()->SetText(QString::fromUtf8(text));
                                  QTest::mouseClick(test::Find<QPushButton>(SelDlg, "OKBtn"),
                                                    Qt::LeftButton);
                              }};
        };
        const auto button = [](const char* name) { return test::Find<QPushButton>(SelDlg, name); };
        load();
        Form1->Edit1->setText(QStringLiteral("г"));
        Result straight;
        test::ModalScript first({answer("да"), answer("да"), ReadResult(&straight)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(first.Done(), qPrintable(first.Failure()));
        // A copy, taken before the restart and the second run can change the log.
        const std::vector<std::string> straightLog = kb::ExplanationLog().Lines();

        // The second run must start from the same state as the first, or its result and log could
        // differ for reasons other than the step buttons.
        test::StopWindows();
        test::StartWindows();
        Form1->show();
        load();
        Form1->Edit1->setText(QStringLiteral("г"));
        // Each flag starts at the value that fails its check, so a step that did not run is not
        // taken for a success.
        bool backAtFirst = true, stayedOpen = false, okFocus = false;
        QString why, earlier;
        Result stepped;
        // The questions go "д", "в", back to "д", then "в" again, so the last two steps repeat the
        // first two with one answer restored and one given anew.
        test::ModalScript script(
            {{"Выберите значение",
              [&](QWidget*) {
                  backAtFirst = button("BackBtn")->isEnabled();
                  for (const char* name : {"WhyBtn", "BackBtn", "DontKnowBtn"}) {
                      QCOMPARE(button(name)->accessibleName(), button(name)->text());
                      QVERIFY(!button(name)->toolTip().isEmpty());
                      QVERIFY(button(name)->focusPolicy() & Qt::TabFocus);
                  }
                  // Read before "Почему?" is clicked, since that click can move the focus away
                  // from OK.
                  okFocus = button("OKBtn")->hasFocus() && button("OKBtn")->isDefault();
                  QTest::mouseClick(button("WhyBtn"), Qt::LeftButton);
                  stayedOpen = SelDlg->isVisible();
                  why = test::Find<QPlainTextEdit>(SelDlg, "WhyText")->toPlainText();
                  // The results of making the folder and saving the picture are not checked, so a
                  // failure here does not fail the test.
                  QDir().mkpath("/tmp/asking-shots");
                  SelDlg->grab().save("/tmp/asking-shots/why.png");
                  AnswerBox()->SetText(QStringLiteral("да"));
                  QTest::mouseClick(button("OKBtn"), Qt::LeftButton);
              }},
             {"Выберите значение",
              [&](QWidget*) {
                  QVERIFY(button("BackBtn")->isEnabled());
                  // This answer is abandoned by going back. Had it been kept, rule 1 would lack
                  // "в" = "да" and the final "итог (72%)" could not appear.
                  AnswerBox()->SetText(QStringLiteral("нет"));
                  QTest::mouseClick(button("BackBtn"), Qt::LeftButton);
              }},
             {"Выберите значение",
              [&](QWidget*) {
                  earlier = AnswerBox()->Text();
                  // The reasons were opened at the first showing of this question; the field must
                  // be hidden again when the question returns.
                  QVERIFY(!test::Find<QPlainTextEdit>(SelDlg, "WhyText")->isVisible());
                  // Confirms without typing, so the consultation goes on with the restored "да"
                  // itself.
                  QTest::mouseClick(button("OKBtn"), Qt::LeftButton);
              }},
             answer("да"),
             ReadResult(&stepped)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(!backAtFirst);
        QVERIFY(stayedOpen);
        QVERIFY(okFocus);
        QVERIFY2(why.startsWith(QStringLiteral("Спрашиваю «д»")), qPrintable(why));
        QVERIFY(why.contains(QStringLiteral("правило2 ищет значение «б»:")));
        QCOMPARE(earlier, QStringLiteral("да"));
        QCOMPARE(stepped.values, straight.values);
        QCOMPARE(stepped.values, QStringList{QStringLiteral("итог (72%)")});
        // The whole log must match the straight run line by line, so neither the step back nor the
        // abandoned "нет" may leave a trace in it.
        QVERIFY(kb::ExplanationLog().Lines() == straightLog);
    }

    // "Не знаю" gives the empty answer whatever the box holds; "Новая консультация" forgets it
    // and asks again, keeping a fact added by hand.
    void DontKnowThenNewConsultation() {
        WeatherBase();
        // A fact that did not come from an answer, to tell what the new consultation must keep
        // from what it must forget.
        ui::Work->AddFact(kb::Name(W("ветер")), kb::Name(W("слабый")), 70);
        Form1->Edit1->setText(QStringLiteral("прогулка"));
        Result result;
        test::ModalScript script(
            {{"Выберите значение",
              [](QWidget*) {
                  // An answer that would fire rule 1 if it were taken; the empty result below
                  // shows that the button ignores it.
                  AnswerBox()->SetText(QStringLiteral("солнце"));
                  QTest::mouseClick(test::Find<QPushButton>(SelDlg, "DontKnowBtn"), Qt::LeftButton);
              }},
             CloseAsk(),
             ReadResult(&result)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        const kb::Obj& weather = kb::Objs(kb::FindObj(W("погода")));
        // Known without values is how a "don't know" is held: the object is settled, and is
        // different from one that has not been asked about yet.
        QVERIFY(weather.Known && weather.Vals.empty());
        QVERIFY(result.values.isEmpty());

        // Qt matches a shortcut against the active window, so the main window has to be active
        // before Ctrl+N is sent.
        QApplication::setActiveWindow(Form1);
        QTest::keyClick(Form1, Qt::Key_N, Qt::ControlModifier);
        // The object is looked up afresh, because the reference taken above may no longer be good
        // after the tables have changed.
        QVERIFY(!kb::Objs(kb::FindObj(W("погода"))).Known);
        QCOMPARE(kb::Objs(kb::FindObj(W("ветер"))).ValCount(), 1);
        Result again;
        test::ModalScript second({{"Выберите значение",
                                   [](QWidget*) {
                                       AnswerBox()->SetText(QStringLiteral("солнце"));
                                       QTest::mouseClick(test::Find<QPushButton>(SelDlg, "OKBtn"),
                                                         Qt::LeftButton);
                                   }},
                                  ReadResult(&again)});
        QTest::mouseClick(Form1->GoalBtn, Qt::LeftButton);
        QVERIFY2(second.Done(), qPrintable(second.Failure()));
        // The rules and the question outlast the new consultation: the same base asks again and
        // now gives the 80% that the first run withheld.
        QCOMPARE(again.values, QStringList{QStringLiteral("да (80%)")});
    }
};

// Supplies main and the application object for the tests. The .moc file included after it is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ConsultTest)
#include "consult_test.moc"
