// Loads a rules file through the desktop program's rules tab as a person does it (the load
// button, the file dialog answered with the file's path), shows the rules tab's lists, and
// exits. Timed as a whole process beside `kbconsult FILE` (see README.md):
//   QT_QPA_PLATFORM=offscreen build/desktop_load FILE.rul
#include "kb/kb.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_load FILE.rul\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    ui::SetupApplication(app);
    ui::CreateWindows();
    Form1->show();
    // The file dialog is modal: answer it from the event loop it runs.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        answer.stop();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start(1);
    Form1->RdRBtn->click();
    QApplication::processEvents(); // the lists painted once
    std::fprintf(stderr, "%d rules, %d listed\n", kb::RuleCount(), Form1->SelRule->Count());
    ui::DestroyWindows();
    return 0;
}
