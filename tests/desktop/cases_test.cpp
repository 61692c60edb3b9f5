// The cases of a knowledge base in the desktop: the window "Примеры" (menu "Анализ") opening a
// cases file, listing each case with its mark, what it expects and what it got, showing a failed
// case's difference and how its values were reached, the coverage, running again after an edit,
// and leaving the tables as they were; and the last consultation saved as a case that passes.
#include "driver.h"
#include "fixture.h"

#include "kb/kb.h"
#include "ui/UCases.h"
#include "ui/Unit1.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

const QString kSource = QStringLiteral(KB_SOURCE_DIR);

// Every object with its values and certainties, its settled mark and its admissible values.
QStringList Tables() {
    QStringList lines;
    for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
        const kb::Obj& o = kb::Objs(i);
        QString line = ui::ToQ(o.Name) + (o.Known ? "+" : "-");
        for (const kb::Val& v : o.Vals)
            line += " " + ui::ToQ(v.Value.str()) + "/" + QString::number(v.Cf);
        line += " |";
        for (kb::Name leg : o.Legs)
            line += " " + ui::ToQ(leg.str());
        lines << line;
    }
    return lines;
}

QString Cell(const QTreeView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Screenshots of the window for a person to look at, when KB_SCREENSHOTS names a folder.
void Screenshot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("KB_SCREENSHOTS");
    if (!dir.isEmpty()) w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

} // namespace

class CasesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::SetupApplication(*qApp); }
    void init() {
        test::StartWindows();
        QVERIFY(dir_.isValid());
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        for (const char* name : {"walk.rul", "walk.fct", "walk.qst"})
            ui::Work->LoadByName((kSource + "/examples/" + name).toStdString(), name);
        Form1->Refresh({});
    }
    void cleanup() { test::StopWindows(); }

    // The planted failures, each listed with its mark; a failed case shows its difference and
    // its how; the coverage below; the tables as they were, and after an edit a new run.
    void TheWindowRunsACasesFile() {
        // A consultation before: its values are in the tables, and the cases start without them.
        const QString consulted = test::ConsultWith(QStringLiteral("одежда"), {"ниже нуля"});
        QVERIFY2(consulted.isEmpty(), qPrintable(consulted));
        const QStringList before = Tables();
        const QString file = kSource + "/tests/data/cases/planted.tst";
        test::ModalScript open({{"", [&](QWidget* w) { test::AnswerFileDialog(w, file); }}});
        Form1->ICases->trigger();
        QVERIFY2(open.Done(), qPrintable(open.Failure()));
        QVERIFY(CasesWin->isVisible());
        QCOMPARE(CasesWin->windowTitle(), QStringLiteral("Примеры"));
        QCOMPARE(Tables(), before);

        auto* list = test::Find<QTreeView>(CasesWin, "List");
        QCOMPARE(list->model()->rowCount(), 9);
        QStringList marks;
        for (int row = 0; row < 9; ++row)
            marks << Cell(list, row, 0);
        QCOMPARE(marks,
                 QStringList({"пройден", "НЕ ПРОЙДЕН", "НЕ ПРОЙДЕН", "НЕ ПРОЙДЕН", "НЕ ПРОЙДЕН",
                              "НЕ ПРОЙДЕН", "пройден", "НЕ ПРОЙДЕН", "пройден"}));
        QCOMPARE(Cell(list, 2, 1), QStringLiteral("не та уверенность"));
        QCOMPARE(Cell(list, 2, 2), QStringLiteral("плащ (60%); куртка (40%)"));
        QCOMPARE(Cell(list, 2, 3), QStringLiteral("плащ (50%); куртка (40%)"));
        QCOMPARE(Cell(list, 5, 3), QStringLiteral("спрошено «термометр», а ответа в примере нет"));
        QCOMPARE(Cell(list, 8, 2), QStringLiteral("(ничего не проверяет)"));
        QVERIFY(test::Find<QLabel>(CasesWin, "Label1")
                    ->text()
                    .endsWith(QStringLiteral("примеров: 9, пройдено: 3, не пройдено: 6")));

        list->setCurrentIndex(list->model()->index(2, 0));
        const QString details = test::Find<QPlainTextEdit>(CasesWin, "Memo1")->toPlainText();
        QVERIFY2(details.contains(QStringLiteral(
                     "Первое различие: строка 1: ожидалось «плащ (60%)», получено «плащ (50%)»")),
                 qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("Как получены значения:\nодежда=плащ (50%)")),
                 qPrintable(details));
        const QString coverage = test::Find<QPlainTextEdit>(CasesWin, "Coverage")->toPlainText();
        QVERIFY2(coverage.contains(QStringLiteral("walk.qst:3: замечание: об объекте «зонт» не "
                                                  "спросил ни один пример")),
                 qPrintable(coverage));
        Screenshot(CasesWin, "cases-window.png");

        // An edit runs the cases again: without the rule of the raincoat the first case fails.
        ui::Work->DeleteRule("6");
        QTRY_COMPARE(Cell(list, 0, 0), QStringLiteral("НЕ ПРОЙДЕН"));
        QCOMPARE(Cell(list, 0, 3), QStringLiteral("куртка (40%)"));
        QCOMPARE(Tables(), before);
        CasesWin->close();
    }

    // A file with an error is said, and nothing is listed.
    void AnErrorInTheFileListsNothing() {
        const QString file = kSource + "/tests/data/cases/syntax.tst";
        test::BoxSeen seen;
        test::ModalScript open(
            {{"", [&](QWidget* w) { test::AnswerFileDialog(w, file); }}, test::Box("", &seen)});
        Form1->ICases->trigger();
        QVERIFY2(open.Done(), qPrintable(open.Failure()));
        QCOMPARE(seen.text, file + QStringLiteral(":7: вторая цель примера: цель уже задана в "
                                                  "строке 6."));
        QCOMPARE(test::Find<QTreeView>(CasesWin, "List")->model()->rowCount(), 0);
        CasesWin->close();
    }

    // After a consultation the item saves it as a case, which the window then passes.
    void ASavedConsultationPasses() {
        QVERIFY(!Form1->ISaveCase->isEnabled());
        const QString failure = test::ConsultWith(QStringLiteral("одежда"), {"от 0 до 15"});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(Form1->ISaveCase->isEnabled());
        const QString file = dir_.filePath("saved.tst");
        test::ModalScript save({{"", [&](QWidget* w) { test::AnswerFileDialog(w, file); }}});
        Form1->ISaveCase->trigger();
        QVERIFY2(save.Done(), qPrintable(save.Failure()));
        const QString text =
            QString::fromStdString(kb::Cp1251ToUtf8(test::ReadAll(file).toStdString()));
        QVERIFY2(text.startsWith(QStringLiteral("случай: одежда, ")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\r\nцель: одежда\r\nтермометр=от 0 до 15\r\n"
                                              "ожидается: плащ (50%)\r\n"
                                              "ожидается: куртка (40%)\r\n")),
                 qPrintable(text));

        test::ModalScript open({{"", [&](QWidget* w) { test::AnswerFileDialog(w, file); }}});
        Form1->ICases->trigger();
        QVERIFY2(open.Done(), qPrintable(open.Failure()));
        auto* list = test::Find<QTreeView>(CasesWin, "List");
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(Cell(list, 0, 0), QStringLiteral("пройден"));
        Screenshot(CasesWin, "cases-saved.png");
        CasesWin->close();
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(CasesTest)
#include "cases_test.moc"
