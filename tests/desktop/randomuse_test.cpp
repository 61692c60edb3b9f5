// The windows used at random: from fixed seeds, thousands of random user actions on a loaded
// example base (see randomuser.h). Nothing may crash, hang or be reported by the sanitizers, and
// every file a save command wrote must read back, through the core's readers, to the table that
// was saved (where the file format keeps the table's texts as they are).
//
// The seeds and the number of actions per seed come from KB_RANDOM_SEEDS (e.g. "1,2,3") and
// KB_RANDOM_ACTIONS; without them a short run. scripts/random-use.sh runs long ones; a failure
// names its seed (and action) so that the same run can be replayed.
#include "driver.h"
#include "fixture.h"
#include "randomuser.h"

#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "kb/kb.h"
#include "ui/Unit1.h"
#include "ui/platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The short run of ./test.sh: a few seconds, also with the sanitizers.
constexpr int kShortRunActions = 250;
const char* kShortRunSeeds = "1,2";

QList<std::uint32_t> Seeds() {
    const QByteArray env = qgetenv("KB_RANDOM_SEEDS");
    QList<std::uint32_t> seeds;
    for (const QByteArray& s : (env.isEmpty() ? QByteArray(kShortRunSeeds) : env).split(','))
        if (!s.trimmed().isEmpty()) seeds << s.trimmed().toUInt();
    return seeds;
}

int Actions() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KB_RANDOM_ACTIONS", &ok);
    return ok ? n : kShortRunActions;
}

// The example bases, one per seed in turn: each of the files it has.
const QStringList kExamples[] = {{"walk.rul", "walk.fct", "walk.qst"},
                                 {"computer.rul", "computer.qst"},
                                 {"animals.rul", "animals.qst"}};

// Loads a file through the load button, answering its file dialog.
void Load(QToolButton* button, const QString& path) {
    test::ModalScript script(
        {{"", [path](QWidget* dialog) { test::AnswerFileDialog(dialog, path); }}});
    button->click();
    QVERIFY2(script.Done(), qPrintable(script.Failure()));
}

QToolButton* LoadButtonFor(const QString& file) {
    if (file.endsWith(".rul")) return Form1->RdRBtn;
    if (file.endsWith(".fct")) return Form1->ToolButton2;
    return Form1->ToolButton13;
}

// Saves a table through its save-as button into path.
void SaveAs(QToolButton* button, const QString& path) {
    test::ModalScript script(
        {{"", [path](QWidget* dialog) { test::AnswerFileDialog(dialog, path); }}});
    button->click();
    QVERIFY2(script.Done(), qPrintable(script.Failure()));
}

const char* TableName(test::Table table) {
    switch (table) {
    case test::Table::Rules:
        return "rules";
    case test::Table::Facts:
        return "facts";
    case test::Table::Questions:
        return "questions";
    }
    return "";
}

// An entry as the failure message shows it: readable, and not too long.
QString Shown(const std::string& entry) {
    const QString text = ui::ToQ(entry);
    return text.size() > 300 ? text.left(300) + "..." : text;
}

// Reads path into an empty knowledge base with the reader of its table; empty when the file
// read back to saved, else what differs.
QString ReadBack(const std::string& path, const test::SavedFile& saved) {
    kb::ClearRules();
    kb::ClearObjects();
    const QString file = ui::PathToQ(path);
    try {
        switch (saved.table) {
        case test::Table::Rules:
            kb::ReadRules(path);
            break;
        case test::Table::Facts:
            kb::ReadFacts(path);
            break;
        case test::Table::Questions:
            kb::ReadQuestions(path);
            break;
        }
    } catch (const kb::KbError& e) {
        if (saved.keeps) return file + ": reading failed: " + ui::ToQ(e.Text());
        return {};
    }
    if (!saved.keeps) return {}; // read without a failure is all that is asked here
    const test::TableEntries read = test::TakeTable(saved.table);
    const std::size_t n = std::max(read.size(), saved.entries.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string a = i < saved.entries.size() ? saved.entries[i] : "<none>";
        const std::string b = i < read.size() ? read[i] : "<none>";
        if (a != b)
            return QString(
                       "%1 (%2, saved at action %3): entry %4 saved as\n  %5\nread back as\n  %6")
                .arg(file, TableName(saved.table))
                .arg(saved.action)
                .arg(i + 1)
                .arg(Shown(a), Shown(b));
    }
    return {};
}

} // namespace

class RandomUseTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        ui::SetupApplication(*qApp);
        // Help pages would open in a browser: the random user's help clicks go nowhere.
        ui::SetHelpOpener([](const QString&) {});
    }
    void cleanup() { test::StopWindows(); }

    void RandomActions_data() {
        QTest::addColumn<uint>("seed");
        for (std::uint32_t seed : Seeds())
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << uint(seed);
    }

    void RandomActions() {
        QFETCH(uint, seed);
        // A warning from Qt (a layout, a widget misused) fails the run; the offscreen platform's
        // notes about what it cannot do are no fault of the program.
        QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support).*"));
        const int actions = Actions();
        const QString replay =
            QString("seed %1 (replay: scripts/random-use.sh -n %2 %1)").arg(seed).arg(actions);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The example files are copied: a save to a loaded file's remembered name stays here.
        const QDir examples(QStringLiteral(KB_SOURCE_DIR "/examples"));
        for (const QString& name : examples.entryList(QDir::Files))
            QVERIFY(QFile::copy(examples.filePath(name), dir.filePath(name)));

        test::StartWindows();
        Form1->show();
        for (const QString& file : kExamples[seed % std::size(kExamples)])
            Load(LoadButtonFor(file), dir.filePath(file));
        QVERIFY(kb::RuleCount() > 0);

        test::ReportCrashesOf(seed);
        std::map<std::string, test::SavedFile> saved;
        {
            test::RandomUser user(seed, actions, dir.path());
            user.Run();
            QVERIFY2(user.Failure().isEmpty(), qPrintable(replay + ": " + user.Failure()));
            // What the run leaves is saved too, into files of its own.
            SaveAs(Form1->ToolButton10, dir.filePath("end.rul"));
            SaveAs(Form1->ToolButton4, dir.filePath("end.fct"));
            SaveAs(Form1->ToolButton15, dir.filePath("end.qst"));
            saved = user.SavedFiles();
        }
        test::StopWindows();

        // The three saves above at least.
        QVERIFY2(saved.size() >= 3, qPrintable(replay + ": saves were not recorded"));
        int compared = 0, entries = 0;
        for (const auto& [path, file] : saved) {
            const QString difference = ReadBack(path, file);
            QVERIFY2(difference.isEmpty(), qPrintable(replay + ": " + difference));
            if (file.keeps) {
                ++compared;
                entries += static_cast<int>(file.entries.size());
            }
        }
        qInfo("seed %u: %d actions, %zu saved files read back, %d of them (%d entries) compared "
              "entry by entry",
              seed, actions, saved.size(), compared, entries);
    }
};

QTEST_MAIN(RandomUseTest)
#include "randomuse_test.moc"
