// The desktop program: start-up, the main window's event loop, and the end.
// "kbshell --version" and "kbshell --help" print and exit before any window (or display) is
// needed; "kbshell FILE..." opens the files in the main window, each by its extension.
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/platform.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

// The usage, with the folder where the program looks for its help pages (the same rule as
// HelpDir's).
int PrintUsage(int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    const QString help = ui::ComputeHelpDir(QCoreApplication::applicationFilePath());
    std::fputs("Использование: kbshell [ФАЙЛ]...\n"
               "Оболочка экспертной системы. Каждый ФАЙЛ загружается по расширению, в любом\n"
               "регистре: .rul правила, .fct факты, .qst вопросы.\n"
               "\n"
               "  -h, --help  показать эту справку и выйти\n"
               "  --version   показать номер версии и выйти\n"
               "\n",
               stdout);
    std::printf("Страницы справки: %s\n", help.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("kbshell " KB_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return PrintUsage(argc, argv);
    }
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kbshell.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kbshell"));
    ui::SetupApplication(app);
    ui::CreateWindows();
    Form1->show();
    Form1->OpenFiles(QApplication::arguments().mid(1));
    const int status = QApplication::exec();
    ui::DestroyWindows();
    return status;
}
