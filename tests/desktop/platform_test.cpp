// The platform layer: text conversion, the application title, message boxes, the guard, the
// dialog frame's Escape, the combo box's notion of a chosen entry, list selection, file
// dialogs and the help directory.
#include "driver.h"
#include "ui/platform.h"

#include "kb/text.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

using namespace kb::literals;

namespace {
// A style that puts icons on dialog buttons, as some desktops' styles do.
class ButtonIconsStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};
} // namespace

class PlatformTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Qt's file dialog keeps its column widths in the user's settings: a test starts from
        // none.
        QVERIFY(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        ui::SetupApplication(*qApp);
    }

    void TextsCrossInWindows1251() {
        QCOMPARE(ui::FromQ(QStringLiteral("Цель: кот")), "Цель: кот"_w);
        QCOMPARE(ui::ToQ("Цель: кот"_w), QStringLiteral("Цель: кот"));
        // Every byte survives a round trip through a widget.
        std::string all;
        for (int b = 1; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        QCOMPARE(ui::FromQ(ui::ToQ(all)), all);
        // A character with no Windows-1251 form becomes "?", never byte 1A.
        QCOMPARE(ui::FromQ(QStringLiteral("a\u65E5b\U0001F600c")), std::string("a?b?c"));
    }

    void AppTitleFromExecutableName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper") << "/opt/KBSHELL.EXE"
                               << "Kbshell";
        QTest::newRow("plain") << "/home/u/build/kbshell"
                               << "kbshell";
        QTest::newRow("dots") << "/a.b/My.Prog.exe"
                              << "My";
        QTest::newRow("mixed") << "KbShell"
                               << "Kbshell";
    }
    void AppTitleFromExecutableName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ui::AppTitleOf(path), title);
    }

    void HelpDirBesideProgramFolder_data() {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("dir");
        QTest::newRow("deep") << "/apps/kb/bin/prog"
                              << "/"
                              << "/apps/kb/Help/";
        QTest::newRow("root") << "/prog"
                              << "/"
                              << "Help/";
        QTest::newRow("one level") << "/bin/prog"
                                   << "/"
                                   << "/Help/";
        QTest::newRow("no separator") << "prog"
                                      << "/"
                                      << "Help/";
        QTest::newRow("windows") << "C:\\Apps\\Kb\\bin\\prog.exe"
                                 << "\\"
                                 << "C:\\Apps\\Kb\\Help\\";
        QTest::newRow("windows root") << "C:\\prog.exe"
                                      << "\\"
                                      << "Help\\";
    }
    void HelpDirBesideProgramFolder() {
        QFETCH(QString, exe);
        QFETCH(QString, sep);
        QFETCH(QString, dir);
        QCOMPARE(ui::ComputeHelpDir(exe, sep.at(0)), dir);
    }

    void OpenHelpPageJoinsDirAndPage() {
        QString opened;
        ui::SetHelpOpener([&](const QString& p) { opened = p; });
        ui::HelpDir = "/x/Help/";
        ui::OpenHelpPage("work.html");
        QCOMPARE(opened, QStringLiteral("/x/Help/work.html"));
        ui::SetHelpOpener(nullptr);
    }

    void MessageBoxes() {
        // Under a style that gives dialog buttons icons, the boxes' buttons stay plain.
        const QString styleName = QApplication::style()->name();
        QApplication::setStyle(new ButtonIconsStyle(styleName));
        test::BoxSeen error, question, no, topLevel;
        bool yes = false, answeredNo = true;
        test::ModalScript script(
            {test::Box("Ошибка!", &error), test::Box("Внимание!", &question, QMessageBox::Yes),
             test::Box("Внимание!", &no, QMessageBox::No), test::Box(ui::AppTitle(), &topLevel)});
        ui::ShowError("Требуется ввести цель");
        yes = ui::AskYesNo("Точно?");
        answeredNo = ui::AskYesNo("Точно?");
        // A text from a file that looks like markup is shown as it stands.
        ui::ShowTopLevelError("'<b>8</b>' is not a valid integer value");
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QCOMPARE(topLevel.text, QStringLiteral("'<b>8</b>' is not a valid integer value."));
        for (const test::BoxSeen* seen : {&error, &question, &no, &topLevel})
            QCOMPARE(seen->format, Qt::PlainText);
        QCOMPARE(error.text, QStringLiteral("Требуется ввести цель"));
        QCOMPARE(error.icon, QMessageBox::NoIcon);
        QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(question.icon, QMessageBox::NoIcon);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        QVERIFY(yes);
        QVERIFY(!answeredNo);
        for (const test::BoxSeen* seen : {&error, &question, &no, &topLevel})
            QVERIFY2(seen->plainButtons, qPrintable(seen->caption));
        // Without an icon the text starts at the margin, with no room kept for an icon.
        QCOMPARE(error.textIndent, 0);
        QCOMPARE(question.textIndent, 0);
        QVERIFY(topLevel.textIndent >= 32); // beside the error icon
        QApplication::setStyle(styleName);
    }

    void QtButtonsSpeakRussian() {
        QString yesText;
        test::ModalScript script({{"Внимание!", [&](QWidget* w) {
                                       auto* box = qobject_cast<QMessageBox*>(w);
                                       yesText = box->button(QMessageBox::Yes)->text();
                                       box->button(QMessageBox::No)->click();
                                   }}});
        ui::AskYesNo("?");
        QVERIFY(script.Done());
        QCOMPARE(yesText.remove('&'), QStringLiteral("Да"));
    }

    // An uncaught error ends the handler and shows the top-level box, also inside a modal
    // dialog, which stays open.
    void GuardShowsErrorAndGoesOn() {
        ui::Dialog dialog;
        auto* button = new QPushButton("go", &dialog);
        bool after = false;
        ui::OnEvent(button, &QPushButton::clicked, &dialog, std::function<void()>([&] {
                        throw kb::KbError("File not found");
                        after = true;
                    }));
        test::BoxSeen seen;
        bool openAfterError = false;
        test::ModalScript script(
            {{"", [&](QWidget*) { QTest::mouseClick(button, Qt::LeftButton); }},
             test::Box(ui::AppTitle(), &seen),
             {"", [&](QWidget* w) {
                  openAfterError = w == &dialog && dialog.isVisible();
                  dialog.accept();
              }}});
        dialog.ShowModal();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(openAfterError);
        QVERIFY(!after);
        QCOMPARE(seen.text, QStringLiteral("File not found."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.caption, QStringLiteral("platform_tests"));
    }

    // An error that is no KbError (a library's own exception) is shown by its text the same way.
    void GuardShowsOtherExceptions() {
        bool after = false;
        test::BoxSeen seen;
        test::ModalScript script({test::Box(ui::AppTitle(), &seen)});
        ui::Guard([&] {
            throw std::length_error("basic_string::_M_create");
            after = true;
        });
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(!after);
        QCOMPARE(seen.text, QStringLiteral("basic_string::_M_create."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }

    void EscapeRunsOnlyTheCancelHandler() {
        ui::Dialog dialog;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible()); // no cancel handler: Escape does nothing
        int cancelled = 0;
        dialog.SetEscapeHandler([&] {
            ++cancelled;
            dialog.hide();
        });
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(cancelled, 1);
        QVERIFY(!dialog.isVisible());
    }

    void DialogIsCentredOnScreen() {
        ui::Dialog dialog;
        dialog.setLayout(new QVBoxLayout);
        dialog.layout()->addWidget(new QPushButton("OK"));
        dialog.FixSize();
        dialog.show();
        const QPoint centre = dialog.screen()->availableGeometry().center();
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - centre.x()) <= 2);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - centre.y()) <= 2);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void ComboFilledFromEmptySelectsNothing() {
        ui::ComboBox box;
        box.AddItems({"высокий", "низкий"});
        QCOMPARE(box.ItemIndex(), -1);
        QCOMPARE(box.Text(), QString());
        box.SetText("свой");
        box.AddItem("средний");
        QCOMPARE(box.Text(), QStringLiteral("свой"));
        QCOMPARE(box.ItemIndex(), -1);
        QCOMPARE(box.itemText(2), QStringLiteral("средний"));
        box.Clear();
        QCOMPARE(box.Count(), 0);
        QCOMPARE(box.Text(), QString());
    }

    void ComboChoosingByArrowKeys() {
        ui::ComboBox box;
        box.AddItems({"a", "b", "c"});
        QStringList seenTexts;
        connect(&box, &ui::ComboBox::Chosen, &box, [&] { seenTexts << box.Text(); });
        box.show();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(seenTexts, QStringList({"a", "b"}));
        QCOMPARE(box.ItemIndex(), 1);
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(box.ItemIndex(), 0);
        QCOMPARE(box.Text(), QStringLiteral("a"));
    }

    // A long entry chosen, or a long text set, is shown from its start.
    void ComboShowsLongTextsFromTheirStart() {
        const QString first = QString(200, 'a') + "1", second = QString(200, 'b') + "2";
        ui::ComboBox box;
        box.AddItems({first, second});
        box.show();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.Text(), second);
        QCOMPARE(box.lineEdit()->cursorPosition(), 0);
        box.SetText(first);
        QCOMPARE(box.lineEdit()->cursorPosition(), 0);
        box.SetItemIndex(1);
        QCOMPARE(box.lineEdit()->cursorPosition(), 0);
    }

    // A box showing a list held elsewhere: its entries are the table's rows, read when shown;
    // the list's Refresh keeps the box's text and selected entry, or drops the selection when
    // its row is gone; choosing by the arrow keys works as with entries of its own.
    void ComboShowsATextList() {
        QStringList table{"a", "b", "c"};
        ui::TextList list([&] { return static_cast<int>(table.size()); },
                          [&](int row) { return table[row]; });
        ui::ComboBox box, other;
        box.ShowList(&list);
        other.ShowList(&list);
        QCOMPARE(test::Entries(&box), table);
        QCOMPARE(box.ItemIndex(), -1);
        QCOMPARE(box.Text(), QString());
        box.SetItemIndex(2);
        other.SetText("typed");
        table << "d";
        list.Refresh();
        QCOMPARE(test::Entries(&box), table);
        QCOMPARE(test::Entries(&other), table);
        QCOMPARE(box.ItemIndex(), 2);
        QCOMPARE(box.Text(), QStringLiteral("c"));
        QCOMPARE(other.ItemIndex(), -1);
        QCOMPARE(other.Text(), QStringLiteral("typed"));
        box.show();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.ItemIndex(), 3);
        QCOMPARE(box.Text(), QStringLiteral("d"));
        // Rows the table no longer has read as empty until the next Refresh.
        table = {"x"};
        QCOMPARE(box.itemText(3), QString());
        list.Refresh();
        QCOMPARE(box.Count(), 1);
        QCOMPARE(box.ItemIndex(), -1);
        QCOMPARE(box.Text(), QStringLiteral("d"));
        box.Clear();
        QCOMPARE(box.Count(), 1); // the table's rows stay; the text goes
        QCOMPARE(box.Text(), QString());
    }

    void ComboChoosingFromTheList() {
        ui::ComboBox box;
        box.AddItems({"a", "b", "c"});
        int chosen = 0;
        QString textAtChoice;
        connect(&box, &ui::ComboBox::Chosen, &box, [&] {
            ++chosen;
            textAtChoice = box.Text();
        });
        box.show();
        box.showPopup();
        QAbstractItemView* view = box.view();
        QTRY_VERIFY(view->isVisible());
        const QRect cell = view->visualRect(box.model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(chosen, 1);
        QCOMPARE(textAtChoice, QStringLiteral("c"));
        QCOMPARE(box.ItemIndex(), 2);
    }

    // Typing runs no handler, completes nothing and selects nothing, even when the text equals
    // an entry and the edit then loses focus or gets Enter.
    void ComboTypingSelectsNothing() {
        QWidget window;
        auto* box = new ui::ComboBox(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        box->AddItems({"Бета", "бета", "альфа"});
        box->SetItemIndex(2);
        int chosen = 0;
        connect(box, &ui::ComboBox::Chosen, box, [&] { ++chosen; });
        window.show();
        box->setFocus();
        box->lineEdit()->selectAll();
        test::TypeText(box->lineEdit(), QStringLiteral("бе"));
        QCOMPARE(box->Text(), QStringLiteral("бе")); // no inline completion
        QCOMPARE(box->ItemIndex(), -1);
        test::TypeText(box->lineEdit(), QStringLiteral("та"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        other->setFocus();
        QCOMPARE(chosen, 0);
        QCOMPARE(box->ItemIndex(), -1);
        QCOMPARE(box->Text(), QStringLiteral("бета"));
        QCOMPARE(box->Count(), 3); // nothing inserted
    }

    void ComboSetTextKeepsSelection() {
        ui::ComboBox box;
        box.AddItems({"1", "2", "3"});
        box.SetItemIndex(1);
        QCOMPARE(box.Text(), QStringLiteral("2"));
        box.SetText("4");
        QCOMPARE(box.ItemIndex(), 1);
        QCOMPARE(box.Text(), QStringLiteral("4"));
        box.SetText("3"); // the text of another entry selects nothing
        QCOMPARE(box.ItemIndex(), 1);
        box.SetItemIndex(-1);
        QCOMPARE(box.Text(), QStringLiteral("3"));
        QCOMPARE(box.ItemIndex(), -1);
    }

    // Qt cuts a line edit's text at 32767 characters by default; a long name or question read
    // from a file must pass through the fields whole.
    void FieldsKeepLongTexts() {
        const QString longText(40000, QLatin1Char('x'));
        ui::ComboBox box;
        box.SetText(longText);
        QCOMPARE(box.Text().size(), longText.size());
        std::unique_ptr<QLineEdit> edit(ui::NewLineEdit(nullptr, longText));
        QCOMPARE(edit->text().size(), longText.size());
        edit->setText(longText + "y");
        QCOMPARE(edit->text().size(), longText.size() + 1);
    }

    void ListSelectionIsNotTheCurrentRow() {
        QListWidget list;
        ui::SetupListBox(&list);
        ui::SetListLines(&list, {"a (50%)", "b (20%)"});
        QCOMPARE(ui::SelectedRow(&list), -1);
        list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QCOMPARE(ui::SelectedRow(&list), -1);
        list.setCurrentRow(1);
        QCOMPARE(ui::SelectedRow(&list), 1);
    }

    // The open dialog returns a typed name that does not exist, opens with the name last
    // chosen and shows the filter's description.
    void FileDialogRemembersAndFilters() {
        QTemporaryDir dir;
        QFile upper(dir.filePath("X.RUL"));
        QVERIFY(upper.open(QIODevice::WriteOnly));
        upper.close();
        QWidget owner;
        ui::FileDialog open(&owner, ui::FileDialog::Kind::Open);
        open.SetFilter("Файл с правилами (*.rul)|*.rul");
        const QString missing = dir.filePath("нет.rul");
        QStringList filters;
        test::ModalScript script({{"", [&](QWidget* w) {
                                       auto* d = qobject_cast<QFileDialog*>(w);
                                       filters = d->nameFilters();
                                       test::AnswerFileDialog(d, missing);
                                   }}});
        const bool accepted = open.Execute();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(accepted);
        QCOMPARE(open.FileName(), missing);
        QCOMPARE(filters, QStringList({"Файл с правилами (*.rul)"}));
        QString offered;
        test::ModalScript again({{"", [&](QWidget* w) {
                                      auto* d = qobject_cast<QFileDialog*>(w);
                                      offered = d->directory().filePath(test::OfferedFileName(d));
                                      d->reject();
                                  }}});
        QVERIFY(!open.Execute());
        QCOMPARE(offered, missing);
        QCOMPARE(open.FileName(), missing); // cancelling keeps the last chosen name
    }

    // The dialog opens wide enough for its columns: the list of places shows its names, the
    // size, type and date columns their contents, with no horizontal scrolling.
    void FileDialogShowsItsColumns() {
        QTemporaryDir dir;
        QFile file(dir.filePath("погода.rul"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(109, 'x'));
        file.close();
        QWidget owner;
        ui::FileDialog open(&owner, ui::FileDialog::Kind::Open);
        open.SetFilter("Файл с правилами (*.rul)|*.rul");
        open.SetFileName(file.fileName());
        QList<int> shown, needed;
        int placesShown = 0, placesNeeded = 0, scroll = -1;
        bool listed = false;
        test::ModalScript script(
            {{"", [&](QWidget* w) {
                  auto* files = w->findChild<QTreeView*>("treeView");
                  auto* places = w->findChild<QListView*>("sidebar");
                  listed = QTest::qWaitFor(
                      [files] { return files->model()->rowCount(files->rootIndex()) > 0; });
                  QTest::qWait(50);
                  for (int c = 1; c < files->header()->count(); ++c) {
                      shown << files->header()->sectionSize(c);
                      needed << static_cast<QAbstractItemView*>(files)->sizeHintForColumn(c);
                  }
                  scroll = files->horizontalScrollBar()->maximum();
                  placesShown = places->viewport()->width();
                  placesNeeded = places->sizeHintForColumn(0);
                  qobject_cast<QDialog*>(w)->reject();
              }}});
        open.Execute();
        QVERIFY2(script.Done(), qPrintable(script.Failure()));
        QVERIFY(listed);
        QCOMPARE(shown.size(), 3);
        for (int c = 0; c < shown.size(); ++c)
            QVERIFY2(
                shown[c] >= needed[c],
                qPrintable(QString("column %1: %2 < %3").arg(c + 1).arg(shown[c]).arg(needed[c])));
        QCOMPARE(scroll, 0);
        QVERIFY2(placesShown >= placesNeeded,
                 qPrintable(QString("places: %1 < %2").arg(placesShown).arg(placesNeeded)));
    }

  private:
    QTemporaryDir settings_;
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
