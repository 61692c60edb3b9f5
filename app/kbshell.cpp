// The desktop program: start-up, the main window's event loop, and the end.
// "kbshell --version" prints the version and exits before any window (or display) is needed;
// "kbshell FILE..." opens the files in the main window, each by its extension.
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/platform.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("kbshell " KB_VERSION);
            return 0;
        }
    QApplication app(argc, argv);
    ui::SetupApplication(app);
    ui::CreateWindows();
    Form1->show();
    Form1->OpenFiles(QApplication::arguments().mid(1));
    const int status = QApplication::exec();
    ui::DestroyWindows();
    return status;
}
