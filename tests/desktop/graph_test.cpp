// The picture window "Схема базы знаний", driven as a knowledge engineer drives it: opened from
// the menu on the goal typed, a click on an object draws the network around it, a click on a
// rule shows it on the rules tab and a double click opens its editor; the picture saved as SVG
// and PNG; the check window's and the how window's commands that show their rule or object, or
// the whole derivation, in the picture.
#include "driver.h"
#include "fixture.h"

#include "kb/kb.h"
#include "ui/UCheck.h"
#include "ui/UGraph.h"
#include "ui/UHow.h"
#include "ui/Unit1.h"
#include "ui/platform.h"
#include "ui/work.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

using Kind = analysis::PictureNode::Kind;

const QString kExamples = QStringLiteral(KB_SOURCE_DIR "/examples/");

void LoadWalk() {
    for (const char* ext : {".rul", ".fct", ".qst"})
        ui::Work->LoadByName(ui::PathFromQ(kExamples + "walk" + ext), std::string("walk") + ext);
    Form1->Refresh();
}

// The node whose label is text, or -1.
int NodeWith(const QString& text) {
    const analysis::Picture& p = GraphWin->Shown();
    for (std::size_t k = 0; k < p.nodes.size(); ++k)
        if (ui::ToQ(p.nodes[k].label) == text) return static_cast<int>(k);
    return -1;
}

QPoint OnScreen(int node) {
    return GraphWin->View()->mapFromScene(GraphWin->NodeRect(std::size_t(node)).center());
}

QString Centre() {
    return ui::ToQ(GraphWin->Shown().nodes.at(0).label);
}

} // namespace

class GraphTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { ui::SetupApplication(*qApp); }
    void init() {
        test::StartWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        LoadWalk();
    }
    void cleanup() { test::StopWindows(); }

    // F6 draws the network around the goal typed; a click on another object draws it around
    // that one, a click on the centre changes nothing.
    void ClickOnAnObjectReCentres() {
        Form1->Edit1->setText(QStringLiteral("одежда"));
        QApplication::setActiveWindow(Form1);
        QTest::keyClick(Form1, Qt::Key_F6);
        QVERIFY(QTest::qWaitForWindowExposed(GraphWin));
        QCOMPARE(GraphWin->windowTitle(), QStringLiteral("Схема базы знаний"));
        QCOMPARE(Centre(), QStringLiteral("одежда"));
        QCOMPARE(GraphWin->Shown().nodes.size(), 14u);
        const int temperature = NodeWith(QStringLiteral("температура"));
        QVERIFY(temperature > 0);
        QVERIFY(!GraphWin->NodeRect(std::size_t(temperature)).isEmpty());
        QTest::mouseClick(GraphWin->View()->viewport(), Qt::LeftButton, {}, OnScreen(temperature));
        QCOMPARE(Centre(), QStringLiteral("температура"));
        QCOMPARE(test::Find<QLineEdit>(GraphWin, "ObjEdit")->text(), QStringLiteral("температура"));
        QTest::mouseClick(GraphWin->View()->viewport(), Qt::LeftButton, {}, OnScreen(0));
        QCOMPARE(Centre(), QStringLiteral("температура"));
        // The steps asked for.
        test::Find<QSpinBox>(GraphWin, "UpSpin")->setValue(0);
        test::Find<QSpinBox>(GraphWin, "DownSpin")->setValue(0);
        test::Find<QPushButton>(GraphWin, "DrawBtn")->click();
        QCOMPARE(GraphWin->Shown().nodes.size(), 1u);
    }

    // A click on a rule shows it on the rules tab; a double click opens its editor.
    void ClickOnARuleShowsIt() {
        GraphWin->ShowObject(kbtest::W("одежда"));
        QVERIFY(QTest::qWaitForWindowExposed(GraphWin));
        const int rule6 = NodeWith(QStringLiteral("правило6"));
        QVERIFY(rule6 > 0);
        Form1->PageControl1->setCurrentWidget(Form1->TabSheet2);
        QTest::mouseClick(GraphWin->View()->viewport(), Qt::LeftButton, {}, OnScreen(rule6));
        QCOMPARE(Form1->PageControl1->currentWidget(), Form1->TabSheet1);
        QCOMPARE(Form1->SelRule->ItemIndex(), 5);
        QCOMPARE(Centre(), QStringLiteral("одежда"));
        QString edited;
        test::ModalScript script({{"Редактор правил", [&](QWidget* w) {
                                       edited = test::Find<ui::ComboBox>(w, "ComboBox1")->Text();
                                       test::Find<QPushButton>(w, "CancelBtn")->click();
                                   }}});
        QTest::mouseClick(GraphWin->View()->viewport(), Qt::LeftButton, {}, OnScreen(rule6));
        QTest::mouseDClick(GraphWin->View()->viewport(), Qt::LeftButton, {}, OnScreen(rule6));
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(edited, QStringLiteral("6"));
    }

    // Saved as SVG (with the nodes' classes) and PNG by the name's extension, in any case;
    // another extension is refused with the user's text.
    void SaveAsSvgAndPng() {
        QTemporaryDir dir;
        GraphWin->ShowObject(kbtest::W("одежда"));
        GraphWin->SaveTo(ui::PathFromQ(dir.filePath("a.svg")));
        const QByteArray svg = test::ReadAll(dir.filePath("a.svg"));
        QVERIFY(svg.startsWith("<?xml"));
        QVERIFY(svg.contains("class=\"node object goal no&#45;question\""));
        QVERIFY(svg.contains("class=\"node rule\""));
        GraphWin->SaveTo(ui::PathFromQ(dir.filePath("b.PNG")));
        QVERIFY(test::ReadAll(dir.filePath("b.PNG")).startsWith("\x89PNG"));
        QVERIFY_THROWS_EXCEPTION(kb::KbError,
                                 GraphWin->SaveTo(ui::PathFromQ(dir.filePath("c.dot"))));
    }

    // The check window's finding about a rule: the network around what the rule concludes,
    // the rule framed; about an object: the network around it.
    void FromTheCheckWindow() {
        Form1->ICheck->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(CheckWin));
        auto* list = test::Find<QTreeView>(CheckWin, "List");
        int goal = -1;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 1).data().toString().contains("вероятно, это цель"))
                goal = row;
        QVERIFY(goal >= 0);
        list->setCurrentIndex(list->model()->index(goal, 0));
        test::Find<QPushButton>(CheckWin, "GraphBtn")->click();
        QVERIFY(GraphWin->isVisible());
        QCOMPARE(Centre(), QStringLiteral("одежда"));
        GraphWin->ShowRule(3); // "правило3" concludes "температура"
        QCOMPARE(Centre(), QStringLiteral("температура"));
    }

    // The how window: its tree as a picture, and a line of it in the network.
    void FromTheHowWindow() {
        ui::Work->SetAsker([](const kb::Question&) { return kbtest::W("от 0 до 15"); });
        ui::Work->Consult(kbtest::W("одежда"));
        const analysis::DerivationRecord& record = ui::Work->Record();
        for (const char* button : {"PictureBtn", "GraphBtn"}) {
            HowDlg->Show(record.Goal().str(), analysis::BuildHow(record),
                         analysis::BuildWhyNot(record, record.Goal()));
            auto* tree = test::Find<QTreeView>(HowDlg, "Tree");
            tree->setCurrentIndex(tree->model()->index(0, 0));
            test::Find<QPushButton>(HowDlg, button)->click();
            QVERIFY(GraphWin->isVisible());
            QVERIFY(HowDlg->isVisible()); // the how window stays open beside the picture
            HowDlg->close();
        }
        QCOMPARE(Centre(), QStringLiteral("одежда")); // the line "одежда=плащ (50%)"
        GraphWin->ShowHow();
        QCOMPARE(Centre(), QStringLiteral("одежда=плащ (50%)"));
        int notFired = 0;
        for (const auto& n : GraphWin->Shown().nodes)
            notFired += (n.marks & analysis::kNotFired) != 0;
        QCOMPARE(notFired, 3);
        // A rule's line of the tree shows that rule.
        GraphWin->ShowHowLine(kbtest::W("правило3: условия 100%, заключение 100% -> 100%"));
        QCOMPARE(Centre(), QStringLiteral("температура"));
    }
};

QTEST_MAIN(GraphTest)
#include "graph_test.moc"
