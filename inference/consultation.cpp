#include "inference/consultation.h"

#include "inference/search.h"
#include "kb/kb.h"
#include "kb/lines.h"

#include <utility>

namespace kb {

namespace {

// The consultation whose changes the object table notes, if any.
const Consultation* journalOwner = nullptr;

// The certainty that premise p's value holds now; 0 when it holds none.
std::int32_t HeldCertainty(const Prem& p) {
    const std::int32_t i = ObjOf(p.ObjName);
    const std::int32_t v = i < 1 ? -1 : FindValIn(i, p.Value);
    return v < 1 ? 0 : Objs(i).Vals[v - 1].Cf;
}

std::string Quoted(Name name) {
    return "«"_w + name.str() + "»"_w;
}

// The lines of one level: the rule, its premises with how each stands, its conclusions.
void AddLevelLines(const WhyLevel& level, std::vector<std::string>& lines) {
    const Rule& rule = Rules(level.rule);
    lines.push_back("правило"_w + rule.Name + " ищет значение "_w + Quoted(level.obj) + ":");
    for (std::int32_t j = 1; j <= rule.PremCount(); ++j) {
        const Prem& p = rule.Prems[j - 1];
        std::string line =
            (j == 1 ? "  если "_w : "  и "_w) + PairLine(p.ObjName.str(), p.Value.str());
        if (j < level.sought)
            line += " — выполнено ("_w + IntToStr(level.heldCf[j - 1]) + "%)";
        else
            line += j == level.sought ? " — ищется сейчас"_w : " — ещё не проверялось"_w;
        lines.push_back(std::move(line));
    }
    for (std::int32_t k = 1; k <= rule.ConCount(); ++k) {
        const Con& c = rule.Cons[k - 1];
        lines.push_back((k == 1 ? "  то "_w : "  и "_w) +
                        PairLine(c.ObjName.str(), ValueLine(c.Value.str(), c.Cf)));
    }
}

} // namespace

std::vector<std::string> WhyLines(const Why& why) {
    if (why.levels.empty())
        return {"Спрашиваю "_w + Quoted(why.goal) +
                ": это цель консультации, и ни одно правило не дало её значения."_w};
    std::vector<std::string> lines{
        "Спрашиваю "_w + Quoted(why.asked) +
        ": без этого значения нельзя проверить правила, ведущие к цели "_w + Quoted(why.goal) +
        ":"};
    for (const WhyLevel& level : why.levels)
        AddLevelLines(level, lines);
    return lines;
}

Consultation::Consultation(std::string goal, GoingBack back) {
    if (journalOwner) { // one consultation at a time may go back
        KeepJournal(false);
        journalOwner = nullptr;
    }
    RegisterPremiseValues();
    if (goal.empty()) return;
    result_.GoalGiven = true;
    goal_ = Name(goal);
    if (back == GoingBack::Allowed) {
        KeepJournal(true);
        journalOwner = this;
    }
    Start();
    Go();
}

Consultation::~Consultation() {
    if (KeepsJournal()) {
        KeepJournal(false);
        journalOwner = nullptr;
    }
}

const Question& Consultation::CurrentQuestion() const {
    return search_->Asked();
}

std::optional<GivenAnswer> Consultation::EarlierAnswer() const {
    if (!asking_ || redo_.empty() || redo_.back().obj != search_->AskedName()) return std::nullopt;
    return redo_.back().answer;
}

void Consultation::Answer(std::string text) {
    Give(GivenAnswer{std::move(text), false});
}

void Consultation::DontKnow() {
    Give(GivenAnswer{std::string(), true});
}

bool Consultation::CanGoBack() const {
    return KeepsJournal() && !answers_.empty();
}

bool Consultation::Back() {
    if (!CanGoBack()) return false;
    redo_.push_back(std::move(answers_.back()));
    answers_.pop_back();
    Replay();
    return true;
}

std::optional<Why> Consultation::WhyAsked() const {
    if (!asking_) return std::nullopt;
    Why why{search_->AskedName(), goal_, {}};
    const SearchStack& frames = search_->Frames();
    why.levels.reserve(frames.size());
    for (std::size_t k = frames.size(); k-- > 0;) {
        const Frame& f = frames[k];
        WhyLevel level{f.rules.Rule(), f.rules.Obj(), f.rules.Premise(), {}};
        const Rule& rule = Rules(level.rule);
        for (std::int32_t j = 1; j < level.sought; ++j)
            level.heldCf.push_back(HeldCertainty(rule.Prems[j - 1]));
        why.levels.push_back(std::move(level));
    }
    return why;
}

std::vector<GivenAnswer> Consultation::Answers() const {
    std::vector<GivenAnswer> answers;
    answers.reserve(answers_.size());
    for (const Given& g : answers_)
        answers.push_back(g.answer);
    return answers;
}

bool Consultation::KeepsJournal() const {
    return journalOwner == this && JournalKept();
}

// The consultation's opening: told, and the goal's search begun.
void Consultation::Start() {
    TellConsultationBegun(goal_);
    search_ = std::make_unique<Search>(goal_);
}

// Runs the search to the next question or the end.
void Consultation::Go() {
    asking_ = search_->Run();
    if (!asking_) Finish();
}

void Consultation::Finish() {
    const std::int32_t g = ObjOf(goal_);
    result_.Lines.clear();
    for (const Val& v : Objs(g).Vals)
        result_.Lines.push_back(ValueLine(v.Value.str(), v.Cf));
    TellConsultationEnded(goal_, g, result_.Lines);
    search_.reset();
}

void Consultation::Give(GivenAnswer answer) {
    if (!asking_) return;
    if (KeepsJournal()) {
        const Name obj = search_->AskedName();
        // The answer taken back for this question is used up; one for another question means
        // the consultation took another way, and none of those taken back applies any more.
        if (!redo_.empty() && redo_.back().obj == obj)
            redo_.pop_back();
        else
            redo_.clear();
        answers_.push_back(Given{obj, answer});
    }
    search_->Answer(answer.text, answer.dontKnow);
    Go();
}

// Rewinds the tables to the consultation's start and runs it again with the answers standing,
// to the question after them. (It stops early, keeping the answers given so far, only if the
// search takes another way, which it cannot while the tables are changed by nothing else.)
void Consultation::Replay() {
    RewindObjects(0);
    result_.Lines.clear();
    Start();
    asking_ = search_->Run();
    std::size_t k = 0;
    for (; k < answers_.size() && asking_ && search_->AskedName() == answers_[k].obj; ++k) {
        search_->Answer(answers_[k].answer.text, answers_[k].answer.dontKnow);
        asking_ = search_->Run();
    }
    answers_.resize(k);
    if (!asking_) Finish();
}

} // namespace kb
