#include "fixture.h"

#include "inference/engine.h"
#include "ui/Startup.h"
#include "ui/platform.h"

#include <QFile>

namespace test {

void StartWindows() {
    kb::ClearRules();
    kb::ClearObjects();
    kb::ExplanationLog().clear();
    ui::CreateWindows();
}

void StopWindows() {
    ui::DestroyWindows();
    kb::ClearRules();
    kb::ClearObjects();
    kb::ExplanationLog().clear();
}

std::string W(const char* utf8) {
    return kb::Utf8ToCp1251(utf8);
}

kb::Rule MakeRule(const char* name, std::vector<std::pair<const char*, const char*>> prems,
                  std::vector<C> cons) {
    kb::Rule rule;
    rule.Name = W(name);
    for (auto& [obj, value] : prems)
        rule.Prems.push_back({W(obj), W(value)});
    for (auto& c : cons)
        rule.Cons.push_back({W(c.obj), W(c.value), c.cf});
    return rule;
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
