// The desktop program: start-up, the main window's event loop, and the end.
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/platform.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::SetupApplication(app);
    ui::CreateWindows();
    Form1->show();
    const int status = QApplication::exec();
    ui::DestroyWindows();
    return status;
}
