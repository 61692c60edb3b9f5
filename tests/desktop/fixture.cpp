#include "fixture.h"

#include "inference/engine.h"
#include "ui/Startup.h"
#include "ui/platform.h"

#include <QFile>
#include <QSettings>

namespace test {

void StartWindows() {
    kbtest::ResetKnowledgeBase();
    ui::Settings().clear(); // no window size or folder from an earlier test
    ui::Settings().sync();
    ui::CreateWindows();
}

void StopWindows() {
    ui::DestroyWindows();
    kbtest::ResetKnowledgeBase();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

} // namespace test
