#include "files/rulesfile.h"

#include "files/textfile.h"
#include "kb/kb.h"
#include "kb/text.h"

namespace kb {

namespace {

const std::string& kRule = "правило"_w;
const std::string& kAnd = " и"_w;
const std::string& kThen = "то"_w;
const std::string& kCf = ",кд="_w;

bool Contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// Splits a line at its first "=": the object name before it, the rest after it. A line without
// "=" gives an empty name and the whole line as the rest.
void SplitAtEquals(const std::string& line, std::string& obj, std::string& rest) {
    auto eq = line.find('=');
    if (eq == std::string::npos) {
        obj.clear();
        rest = line;
    } else {
        obj = line.substr(0, eq);
        rest = line.substr(eq + 1);
    }
}

// A header line: appends a rule named by what follows "правило" up to the first ":".
void AppendRuleFromHeader(const std::string& line) {
    // The name runs up to the first ":"; a header without ":" names the rule with the empty text.
    std::string name = line.substr(kRule.size());
    auto colon = name.find(':');
    name.resize(colon == std::string::npos ? 0 : colon);
    Rule rule;
    rule.Name = std::move(name);
    AppendRule(std::move(rule));
}

// A premise line; returns whether it was the rule's last premise (no " и" in it).
bool AddPremiseLine(const std::string& line) {
    Prem p;
    std::string rest;
    SplitAtEquals(line, p.ObjName, rest);
    auto andPos = rest.find(kAnd);
    p.Value = andPos == std::string::npos ? rest : rest.substr(0, andPos);
    AddPrem(RuleCount(), std::move(p));
    return andPos == std::string::npos;
}

// A conclusion line; returns whether it was the rule's last conclusion.
bool AddConclusionLine(const std::string& line) {
    Con c;
    std::string rest;
    SplitAtEquals(line, c.ObjName, rest);

    auto cut = rest.find(',');
    if (cut == std::string::npos) cut = rest.find(kAnd);
    if (cut == std::string::npos) cut = rest.find('.');
    c.Value = rest.substr(0, cut);

    bool last = false;
    if (Contains(rest, ".")) {
        last = true;
        rest.pop_back();
    }
    if (auto cfPos = rest.find(kCf); cfPos != std::string::npos) {
        rest.erase(0, cfPos + kCf.size());
        if (Contains(rest, kAnd))
            rest.resize(rest.size() - 2);
        else
            last = true;
        c.Cf = StrToInt(rest);
    } else {
        c.Cf = 100;
    }
    AddCon(RuleCount(), std::move(c));
    return last;
}

} // namespace

void TrimSpaces(std::string& s) {
    auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, first);
}

void WriteRules(const std::string& path) {
    FileWriter out(path);
    for (std::int32_t i = 1; i <= RuleCount(); ++i) {
        const Rule& rule = Rules(i);
        out.WriteLine(kRule + rule.Name + ":если"_w);
        for (std::int32_t j = 1; j <= rule.PremCount(); ++j) {
            const Prem& p = rule.Prems[j - 1];
            out.WriteLine(p.ObjName + "=" + p.Value + (j < rule.PremCount() ? kAnd : ""));
        }
        out.WriteLine(kThen);
        for (std::int32_t k = 1; k <= rule.ConCount(); ++k) {
            const Con& c = rule.Cons[k - 1];
            out.WriteLine(c.ObjName + "=" + c.Value + kCf + IntToStr(c.Cf) +
                          (k < rule.ConCount() ? kAnd : "."));
        }
    }
    out.Commit();
}

void ReadRules(const std::string& path) {
    enum class State { SeekingHeader, Premises, Conclusions };
    LineReader in(path);
    State state = State::SeekingHeader;
    bool dropNext = false; // the line after a rule's last premise is dropped unseen
    std::string line;
    while (in.ReadLine(line)) {
        if (dropNext) {
            dropNext = false;
            continue;
        }
        TrimSpaces(line);
        switch (state) {
        case State::SeekingHeader:
            if (line.starts_with(kRule)) {
                AppendRuleFromHeader(line);
                state = State::Premises;
            }
            break;
        case State::Premises:
            if (line.starts_with(kThen)) {
                state = State::Conclusions;
            } else if (AddPremiseLine(line)) {
                state = State::Conclusions;
                dropNext = true;
            }
            break;
        case State::Conclusions:
            // A rule without conclusions is written as header, premises and "то": the next
            // rule's header then follows at once and begins that rule.
            if (Rules(RuleCount()).ConCount() == 0 && line.starts_with(kRule)) {
                AppendRuleFromHeader(line);
                state = State::Premises;
            } else if (AddConclusionLine(line)) {
                state = State::SeekingHeader;
            }
            break;
        }
    }
    RegisterPremiseValues();
}

} // namespace kb
