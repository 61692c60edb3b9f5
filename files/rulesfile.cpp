#include "files/rulesfile.h"

#include "files/readahead.h"
#include "files/readobserver.h"
#include "files/textfile.h"
#include "kb/kb.h"
#include "kb/lines.h"
#include "kb/text.h"

#include <string_view>
#include <vector>

namespace kb {

namespace {

const std::string& kRule = "правило"_w;
const std::string& kThen = "то"_w;
const std::string& kIf = ":если"_w;
const std::string& kCf = ",кд="_w;

constexpr auto npos = std::string_view::npos;

// Splits a line at its first "=": the object name before it, the rest after it. A line without
// "=" gives an empty name and the whole line as the rest. Returns whether there was an "=".
bool SplitAtEquals(std::string_view line, std::string_view& obj, std::string_view& rest) {
    auto eq = line.find('=');
    obj = eq == npos ? std::string_view() : line.substr(0, eq);
    rest = eq == npos ? line : line.substr(eq + 1);
    return eq != npos;
}

// The rule being read. It is built aside and appended to the table when the next header begins
// it, the file ends or a line raises an error, so the table then holds exactly what adding each
// line as it comes would give; its arrays are allocated once, at their final size.
class PendingRule {
  public:
    // A header line: ends the pending rule and begins one named by what follows "правило" up
    // to the first ":" (a header without ":" names the rule with the empty text).
    void Begin(std::string_view header) {
        Flush();
        std::string_view name = header.substr(kRule.size());
        auto colon = name.find(':');
        name_ = colon == npos ? std::string_view() : name.substr(0, colon);
        prems_.clear();
        cons_.clear();
        open_ = true;
    }
    void Add(Prem p) { prems_.push_back(p); }
    void Add(Con c) { cons_.push_back(c); }
    bool Open() const { return open_; }
    std::int32_t PremCount() const { return static_cast<std::int32_t>(prems_.size()); }
    std::int32_t ConCount() const { return static_cast<std::int32_t>(cons_.size()); }
    const Con& LastCon() const { return cons_.back(); }
    void Flush() {
        if (!open_) return;
        open_ = false;
        Rule rule;
        rule.Name = name_;
        rule.Prems.assign(prems_.begin(), prems_.end());
        rule.Cons.assign(cons_.begin(), cons_.end());
        AppendRule(std::move(rule));
    }

  private:
    bool open_ = false;
    std::string name_;
    std::vector<Prem> prems_;
    std::vector<Con> cons_;
};

// What a premise or conclusion line lacked, for an observer.
struct LineForm {
    bool noEquals = false;
    bool noCertainty = true;
};

// A premise line; returns whether it was the rule's last premise (no " и" in it).
// Values repeat across a base far more than object names do (a generated base has a handful):
// they are named through RecentValues.
bool AddPremiseLine(std::string_view line, PendingRule& rule, RecentValues& values,
                    LineForm& form) {
    std::string_view obj, rest;
    form.noEquals = !SplitAtEquals(line, obj, rest);
    auto andPos = rest.find(kAnd);
    rule.Add(Prem{Name(obj), values.Get(rest.substr(0, andPos))});
    return andPos == npos;
}

// A conclusion line; returns whether it was the rule's last conclusion.
bool AddConclusionLine(std::string_view line, PendingRule& rule, RecentValues& values,
                       LineForm& form) {
    std::string_view obj, rest;
    form.noEquals = !SplitAtEquals(line, obj, rest);
    form.noCertainty = true;

    auto cut = rest.find(',');
    if (cut == npos) cut = rest.find(kAnd);
    if (cut == npos) cut = rest.find('.');
    Con c{Name(obj), values.Get(rest.substr(0, cut))};

    bool last = false;
    if (rest.find('.') != npos) {
        last = true;
        rest.remove_suffix(1);
    }
    if (auto cfPos = rest.find(kCf); cfPos != npos) {
        rest.remove_prefix(cfPos + kCf.size());
        if (rest.find(kAnd) != npos)
            rest.remove_suffix(2);
        else
            last = true;
        c.Cf = StrToInt(rest);
        form.noCertainty = false;
    }
    rule.Add(c);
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
        out.WriteLine(kRule + rule.Name + kIf);
        for (std::int32_t j = 1; j <= rule.PremCount(); ++j)
            out.WriteLine(PremiseLine(rule.Prems[j - 1], j == rule.PremCount()));
        out.WriteLine(kThen);
        for (std::int32_t k = 1; k <= rule.ConCount(); ++k) {
            const Con& c = rule.Cons[k - 1];
            out.WriteLine(PairLine(c.ObjName.str(), c.Value.str()) + kCf + IntToStr(c.Cf) +
                          (k < rule.ConCount() ? kAnd : "."));
        }
    }
    out.Commit();
}

namespace {

// One reading of a rules file: the rule being read, the line reached and whoever observes.
struct Reading {
    PendingRule rule;
    RecentValues values;
    ReadObserver* observer = nullptr;
    std::int32_t line = 0;

    // The index the pending rule will have in the table.
    std::int32_t RuleIndex() const { return RuleCount() + 1; }
    void Tell(ReadEvent& e, std::string_view text) {
        e.line = line;
        e.text = text;
        observer->Event(e);
    }
    void TellPremise(std::string_view text, const LineForm& form) {
        if (!observer) return;
        ReadEvent e{ReadEvent::Kind::Premise};
        e.rule = RuleIndex();
        e.item = rule.PremCount();
        e.noEquals = form.noEquals;
        Tell(e, text);
    }
    void TellConclusion(std::string_view text, const LineForm& form) {
        if (!observer) return;
        ReadEvent e{ReadEvent::Kind::Conclusion};
        e.rule = RuleIndex();
        e.item = rule.ConCount();
        e.noEquals = form.noEquals;
        e.noCertainty = form.noCertainty;
        e.cf = rule.LastCon().Cf;
        Tell(e, text);
    }
    void TellLine(ReadEvent::Kind kind, std::string_view text) {
        if (!observer) return;
        ReadEvent e{kind};
        e.rule = RuleIndex();
        Tell(e, text);
    }
};

void ReadRuleLines(LookaheadLines& in, Reading& r) {
    using Kind = ReadEvent::Kind;
    enum class State { SeekingHeader, Premises, Conclusions };
    State state = State::SeekingHeader;
    bool dropNext = false; // the line after a rule's last premise is dropped unseen
    std::string line;
    LineForm form;
    while (in.ReadLine(line)) {
        ++r.line;
        if (r.observer) r.observer->Line(r.line, line);
        if (dropNext) {
            dropNext = false;
            r.TellLine(Kind::Dropped, line);
            continue;
        }
        TrimSpaces(line);
        switch (state) {
        case State::SeekingHeader:
            if (line.starts_with(kRule)) {
                r.rule.Begin(line);
                r.TellLine(Kind::RuleHeader, line);
                state = State::Premises;
            } else {
                r.TellLine(Kind::Skipped, line);
            }
            break;
        case State::Premises:
            if (line.starts_with(kThen)) {
                state = State::Conclusions;
            } else {
                const bool last = AddPremiseLine(line, r.rule, r.values, form);
                r.TellPremise(line, form);
                if (last) {
                    state = State::Conclusions;
                    dropNext = true;
                }
            }
            break;
        case State::Conclusions:
            // A rule without conclusions is written as header, premises and "то": the next
            // rule's header then follows at once and begins that rule. A header as written ends
            // in ":если" and a conclusion line in "." or " и", so a first conclusion about an
            // object named "правило..." stays a conclusion.
            if (r.rule.ConCount() == 0 && line.starts_with(kRule) && line.ends_with(kIf)) {
                r.rule.Begin(line);
                r.TellLine(Kind::RuleHeader, line);
                state = State::Premises;
            } else {
                const bool last = AddConclusionLine(line, r.rule, r.values, form);
                r.TellConclusion(line, form);
                if (last) state = State::SeekingHeader;
            }
            break;
        }
    }
    if (r.observer && state != State::SeekingHeader) r.TellLine(Kind::CutShort, {});
}

} // namespace

void ReadRules(const std::string& path) {
    ReadRules(path, nullptr);
}

void ReadRules(const std::string& path, ReadObserver* observer) {
    LookaheadLines in(path);
    Reading r;
    r.observer = observer;
    if (observer) observer->BeginFile(path, FileKind::Rules);
    try {
        ReadRuleLines(in, r);
    } catch (KbError& e) {
        r.rule.Flush(); // the rules read so far stay, the one cut short included
        if (observer) observer->EndFile();
        if (e.Path().empty()) e.SetPlace(path, r.line);
        throw;
    } catch (...) {
        r.rule.Flush();
        if (observer) observer->EndFile();
        throw;
    }
    r.rule.Flush();
    if (observer) observer->EndFile();
    RegisterPremiseValues();
}

} // namespace kb
