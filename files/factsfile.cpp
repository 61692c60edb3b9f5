#include "files/factsfile.h"

#include "files/textfile.h"
#include "kb/kb.h"
#include "kb/text.h"

namespace kb {

void WriteFacts(const std::string& path) {
    FileWriter out(path);
    for (std::int32_t i = 1; i <= ObjCount(); ++i) {
        const Obj& o = Objs(i);
        if (!o.Known) continue;
        for (const Val& v : o.Vals)
            out.WriteLine(o.Name + "=" + v.Value.str() + ",кд="_w + IntToStr(v.Cf));
    }
    out.Commit();
}

void ReadFacts(const std::string& path) {
    LineReader in(path);
    std::string line;
    while (in.ReadLine(line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        std::string rest = line.substr(eq + 1);
        std::string value = rest, cfText = "100";
        if (auto comma = rest.find(','); comma != std::string::npos) {
            value = rest.substr(0, comma);
            // The three characters after the "," ("кд=" as written) go without being compared.
            cfText = rest.substr(std::min(rest.size(), comma + 4));
        }
        const std::int32_t cf = StrToInt(cfText);
        AddFact(std::move(name), std::move(value), static_cast<std::uint8_t>(cf));
    }
}

void WriteQuestions(const std::string& path) {
    FileWriter out(path);
    for (std::int32_t i = 1; i <= ObjCount(); ++i) {
        const Obj& o = Objs(i);
        if (!o.Question.empty()) out.WriteLine(o.Name + "=" + o.Question);
    }
    out.Commit();
}

void ReadQuestions(const std::string& path) {
    LineReader in(path);
    std::string line;
    while (in.ReadLine(line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            SetQuestion("", line);
        else
            SetQuestion(line.substr(0, eq), line.substr(eq + 1));
    }
}

} // namespace kb
