#include "analysis/check.h"

#include "analysis/keysort.h"
#include "analysis/sources.h"
#include "inference/question.h"
#include "kb/kb.h"
#include "kb/mix.h"
#include "kb/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <span>
#include <unordered_map>
#include <utility>

namespace analysis {

using namespace kb::literals;

namespace {

std::uint64_t Pair(kb::Name obj, kb::Name value) {
    return static_cast<std::uint64_t>(obj.id()) << 32 | value.id();
}

// A text shown inside quotes: line ends and the end-of-file byte, which would break the line of
// the finding, are shown as "¶".
std::string Quoted(std::string_view text) {
    std::string shown;
    shown.reserve(text.size() + 2);
    shown += "«"_w;
    shown += text;
    for (char& c : shown)
        if (c == '\r' || c == '\n' || c == '\x1A') c = '\xB6';
    return shown += "»"_w;
}

bool HasBreak(std::string_view text) {
    return text.find_first_of("\r\n\x1A") != std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Windows-1251 lowercase: A-Z, А-Я, Ё.
char Lower(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 0x20);
    return b == 0xA8 ? '\xB8' : c;
}

std::string Folded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(Lower(c));
    return out;
}

// a and b differ by one character inserted, removed or replaced.
bool OneEditApart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (a.size() == b.size()) return a.substr(i + 1) == b.substr(i + 1);
    return a.substr(i) == b.substr(i + 1);
}

// The value meant, most likely, by a premise value that nothing gives: one that differs only by
// blanks, case or one character.
const kb::Name* Nearest(std::string_view wanted, std::span<const kb::Name> values) {
    constexpr std::size_t kLook = 1000; // enough for a hand-written base, bounded for any other
    const std::string folded = Folded(wanted);
    for (std::size_t k = 0; k < values.size() && k < kLook; ++k)
        if (Folded(values[k].str()) == folded || OneEditApart(wanted, values[k].str()))
            return &values[k];
    return nullptr;
}

// What the rules say about one name.
struct NameUse {
    kb::Name name;
    std::int32_t concludedBy = 0, conclusionK = 0; // the first rule concluding about it
    std::int32_t testedBy = 0, premiseJ = 0;       // the first rule testing it
    bool alwaysConcluded = false;                  // some rule without premises concludes it
    std::uint32_t valuesFrom = 0, valuesTo = 0;    // the values rules conclude, each once:
                                                   // in concludedValues_, in order of first
                                                   // conclusion
};

class Checker {
  public:
    explicit Checker(const SourceMap* sources) : sources_(sources) {}

    void Run(const std::function<void(const Finding&)>& report) {
        RankFiles();
        AddReadFindings();
        IndexRules();
        NameObjects();
        FindSameNames();
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            CheckRule(r);
        CheckRepeatedRules();
        CheckCycles();
        FindSurelyConcluded();
        for (const NameUse& u : uses_)
            CheckObject(u);
        CheckUnusedObjects();
        Report(report);
    }

  private:
    // ---- where a finding is ----

    // A finding kept until the end: its text is made only when it is reported, so that a base
    // with a million findings never holds a million texts.
    using TextFn = std::function<std::string()>;
    struct Pending {
        Severity severity;
        Place place;
        std::int32_t rank; // the file's place in name order; past the last: no file
        std::int32_t rule;
        kb::Name object;
        bool aboutObject;
        TextFn text;
        const Finding* read; // a finding of the readers, reported as it is
    };

    void Add(Severity severity, Place place, std::int32_t rule, const kb::Name* object,
             TextFn text) {
        pending_.push_back({severity, place, RankOf(place.file), rule,
                            object ? *object : kb::Name(), object != nullptr, std::move(text),
                            nullptr});
    }
    Place RulePlace(std::int32_t r) const { return sources_ ? sources_->RuleHeader(r) : Place{}; }
    Place PremisePlace(std::int32_t r, std::int32_t j) const {
        return sources_ ? sources_->Premise(r, j) : Place{};
    }
    Place ConclusionPlace(std::int32_t r, std::int32_t k) const {
        return sources_ ? sources_->Conclusion(r, k) : Place{};
    }
    void AtRule(Severity s, std::int32_t r, TextFn text) {
        Add(s, RulePlace(r), r, nullptr, std::move(text));
    }
    void AtPremise(Severity s, std::int32_t r, std::int32_t j, TextFn text) {
        Add(s, PremisePlace(r, j), r, nullptr, std::move(text));
    }
    void AtConclusion(Severity s, std::int32_t r, std::int32_t k, TextFn text) {
        Add(s, ConclusionPlace(r, k), r, nullptr, std::move(text));
    }
    void AtObject(Severity s, Place place, kb::Name obj, TextFn text) {
        Add(s, place, 0, &obj, std::move(text));
    }
    // A rule as the knowledge engineer wrote its header, with its place when known.
    std::string RuleRef(std::int32_t r, bool withPlace = false) const {
        std::string ref = "правило"_w + kb::Rules(r).Name;
        const Place p = RulePlace(r);
        if (withPlace && p.file >= 0)
            ref +=
                ", "_w + kb::Utf8ToCp1251(sources_->Files()[p.file]) + ":" + kb::IntToStr(p.line);
        return Quoted(ref);
    }

    // ---- the rules ----

    const NameUse& UseOf(kb::Name n) const {
        return uses_[static_cast<std::size_t>(useOf_[n.id()] - 1)];
    }
    const NameUse& UseById(std::uint32_t id) const {
        return uses_[static_cast<std::size_t>(useOf_[id] - 1)];
    }
    bool IsUsed(kb::Name n) const { return n.id() < useOf_.size() && useOf_[n.id()] != 0; }

    // Every premise and conclusion gets its place in rule order (premStart_, conStart_), and
    // every pair of object and value a premise tests a number (pairs in the order of their
    // keys), found by sorting all premises and conclusions by pair.
    void IndexRules() {
        const std::int32_t rules = kb::RuleCount();
        useOf_.assign(kb::Name::Count(), 0);
        textFlags_.assign(kb::Name::Count(), 0);
        premStart_.resize(static_cast<std::size_t>(rules) + 2);
        conStart_.resize(static_cast<std::size_t>(rules) + 2);
        kb::BigVector<Keyed> prems, cons;
        // Room for the usual few premises and conclusions a rule has: what is not filled takes
        // address space only.
        prems.reserve(static_cast<std::size_t>(rules) * 4);
        cons.reserve(static_cast<std::size_t>(rules) * 2);
        for (std::int32_t r = 1; r <= rules; ++r) {
            const kb::Rule& rule = kb::Rules(r);
            premStart_[r] = static_cast<std::int32_t>(prems.size());
            conStart_[r] = static_cast<std::int32_t>(cons.size());
            for (const kb::Con& c : rule.Cons)
                cons.push_back({Pair(c.ObjName, c.Value), static_cast<std::uint32_t>(cons.size()),
                                static_cast<std::uint32_t>(r)});
            for (const kb::Prem& p : rule.Prems)
                prems.push_back({Pair(p.ObjName, p.Value), static_cast<std::uint32_t>(prems.size()),
                                 static_cast<std::uint32_t>(r)});
        }
        premStart_[rules + 1] = static_cast<std::int32_t>(prems.size());
        conStart_[rules + 1] = static_cast<std::int32_t>(cons.size());
        conKey_.resize(cons.size());
        for (std::size_t c = 0; c < cons.size(); ++c)
            conKey_[c] = cons[c].key;
        SortByKey(prems);
        SortByKey(cons);
        const kb::BigVector<std::uint32_t> firstPremise = NumberPairs(prems);
        kb::BigVector<Keyed>().swap(prems); // the largest list, not needed further
        MarkConcluded(cons);
        GatherUses(firstPremise, std::move(cons));
    }

    // Numbers the premise pairs in key order; the rules that test each pair (each premise
    // once) are byPair_[pairFrom_[i]..pairFrom_[i + 1]). Returns by pair number its first
    // premise (whose rule is byPair_[pairFrom_[i]]).
    kb::BigVector<std::uint32_t> NumberPairs(const kb::BigVector<Keyed>& prems) {
        premPair_.resize(prems.size());
        byPair_.resize(prems.size());
        std::size_t pairs = 0;
        for (std::size_t i = 0; i < prems.size(); ++i)
            pairs += i == 0 || prems[i].key != prems[i - 1].key;
        pairKey_.reserve(pairs);
        pairFrom_.reserve(pairs + 1);
        kb::BigVector<std::uint32_t> firstPremise;
        firstPremise.reserve(pairs);
        for (std::size_t i = 0; i < prems.size(); ++i) {
            if (i == 0 || prems[i].key != prems[i - 1].key) {
                pairKey_.push_back(prems[i].key);
                pairFrom_.push_back(static_cast<std::uint32_t>(i));
                firstPremise.push_back(prems[i].item); // equal keys stay in rule order
            }
            premPair_[prems[i].item] = static_cast<std::int32_t>(pairKey_.size() - 1);
            byPair_[i] = static_cast<std::int32_t>(prems[i].owner);
        }
        pairFrom_.push_back(static_cast<std::uint32_t>(prems.size()));
        pairFlags_.assign(pairKey_.size(), 0);
        return firstPremise;
    }

    // Which premise pairs some rule concludes, and which pairs' objects some rule concludes; the
    // premise pair of each conclusion (-1 when no premise tests it).
    void MarkConcluded(const kb::BigVector<Keyed>& cons) {
        conPair_.assign(cons.size(), -1);
        std::size_t i = 0, objectAt = 0; // the first conclusion not below the pair, its object
        for (std::size_t id = 0; id < pairKey_.size(); ++id) {
            const std::uint64_t key = pairKey_[id];
            while (objectAt < cons.size() && cons[objectAt].key >> 32 < key >> 32)
                ++objectAt;
            if (objectAt < cons.size() && cons[objectAt].key >> 32 == key >> 32)
                pairFlags_[id] |= kObjectConcluded;
            while (i < cons.size() && cons[i].key < key)
                ++i;
            for (; i < cons.size() && cons[i].key == key; ++i) {
                pairFlags_[id] |= kConcluded;
                conPair_[cons[i].item] = static_cast<std::int32_t>(id);
            }
        }
    }

    // What the rules do with each name, from the premise pairs and the conclusions sorted by
    // pair (objects first): the first rule concluding it, the first testing it, its concluded
    // values; the names then put in the order the rules first use them (a rule's conclusions
    // before its premises). The conclusions are let go once read, and the names reordered where
    // they lie, so that the memory they take serves the sorting.
    void GatherUses(const kb::BigVector<std::uint32_t>& firstPremise, kb::BigVector<Keyed> cons) {
        kb::BigVector<NameUse> found;
        kb::BigVector<Keyed> byFirstUse; // the place of the name's first use -> found
        // Made at their final size, rather than copied as they grow.
        const std::size_t names = CountObjects(cons);
        found.reserve(names);
        byFirstUse.reserve(names);
        std::vector<std::pair<std::uint32_t, kb::Name>> values; // first conclusion, value
        concludedValues_.reserve(cons.size());
        const std::vector<bool> always = ConcludedWithoutPremises();
        constexpr std::uint64_t kPast = ~0ull;
        auto object = [](const kb::BigVector<Keyed>& v, std::size_t i) {
            return i < v.size() ? v[i].key >> 32 : kPast;
        };
        auto pairObject = [&](std::size_t id) {
            return id < pairKey_.size() ? pairKey_[id] >> 32 : kPast;
        };
        for (std::size_t p = 0, c = 0; p < pairKey_.size() || c < cons.size();) {
            const std::uint64_t obj = std::min(pairObject(p), object(cons, c));
            NameUse u;
            u.name = kb::Name::FromId(static_cast<std::uint32_t>(obj));
            std::uint64_t first = kPast;
            if (object(cons, c) == obj) {
                std::uint32_t firstCon = ~0u, r = 0; // the first conclusion, its rule
                values.clear();
                for (; object(cons, c) == obj; ++c) {
                    const Keyed& k = cons[c];
                    if (c == 0 || cons[c - 1].key != k.key)
                        values.emplace_back(k.item,
                                            kb::Name::FromId(static_cast<std::uint32_t>(k.key)));
                    if (k.item < firstCon) {
                        firstCon = k.item;
                        r = k.owner;
                    }
                }
                u.concludedBy = static_cast<std::int32_t>(r);
                u.alwaysConcluded = always[obj];
                u.conclusionK = static_cast<std::int32_t>(firstCon) - conStart_[r] + 1;
                first = firstCon + static_cast<std::uint64_t>(premStart_[r]);
                std::sort(values.begin(), values.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                u.valuesFrom = static_cast<std::uint32_t>(concludedValues_.size());
                for (const auto& v : values)
                    concludedValues_.push_back(v.second);
                u.valuesTo = static_cast<std::uint32_t>(concludedValues_.size());
            }
            if (pairObject(p) == obj) {
                std::uint32_t firstPrem = ~0u, r = 0; // the first premise, its rule
                for (; pairObject(p) == obj; ++p)
                    if (firstPremise[p] < firstPrem) {
                        firstPrem = firstPremise[p];
                        r = static_cast<std::uint32_t>(byPair_[pairFrom_[p]]);
                    }
                u.testedBy = static_cast<std::int32_t>(r);
                u.premiseJ = static_cast<std::int32_t>(firstPrem) - premStart_[r] + 1;
                first = std::min(first, firstPrem + static_cast<std::uint64_t>(conStart_[r + 1]));
            }
            byFirstUse.push_back({first, static_cast<std::uint32_t>(found.size()), 0});
            found.push_back(u);
        }
        kb::BigVector<Keyed>().swap(cons);
        SortByKey(byFirstUse);
        uses_ = std::move(found);
        PutInOrder(uses_, byFirstUse);
        for (std::size_t i = 0; i < uses_.size(); ++i)
            useOf_[uses_[i].name.id()] = static_cast<std::int32_t>(i + 1);
    }

    // The objects among the premise pairs and the conclusions sorted by pair, each once.
    std::size_t CountObjects(const kb::BigVector<Keyed>& cons) const {
        std::size_t count = 0, p = 0, c = 0;
        std::uint64_t last = ~0ull;
        while (p < pairKey_.size() || c < cons.size()) {
            const bool takePair =
                c == cons.size() || (p < pairKey_.size() && pairKey_[p] < cons[c].key);
            const std::uint64_t obj = (takePair ? pairKey_[p++] : cons[c++].key) >> 32;
            count += obj != last;
            last = obj;
        }
        return count;
    }

    // By name number: whether some rule without premises concludes it (such rules are few, and
    // looking the rule up for every conclusion would miss the cache each time).
    std::vector<bool> ConcludedWithoutPremises() const {
        std::vector<bool> always(kb::Name::Count(), false);
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            if (premStart_[r + 1] == premStart_[r])
                for (std::int32_t c = conStart_[r]; c < conStart_[r + 1]; ++c)
                    always[conKey_[c] >> 32] = true;
        return always;
    }

    // For each rule, the first rule before it with the same name (0: none), found by sorting
    // the rules by a hash of their names, a hit confirmed by comparing the names.
    void FindSameNames() {
        sameName_.assign(static_cast<std::size_t>(kb::RuleCount()) + 1, 0);
        kb::BigVector<Keyed> byName;
        byName.reserve(static_cast<std::size_t>(kb::RuleCount()));
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            byName.push_back({std::hash<std::string_view>()(kb::Rules(r).Name),
                              static_cast<std::uint32_t>(r), 0});
        SortByKey(byName);
        ForEachLater(byName, [&](std::uint32_t later, std::uint32_t first) {
            const auto r = static_cast<std::int32_t>(later),
                       other = static_cast<std::int32_t>(first);
            if (kb::Rules(other).Name == kb::Rules(r).Name) sameName_[r] = other;
        });
    }

    enum : std::uint8_t { kConcluded = 1, kObjectConcluded = 2 }; // of a premise pair

    // What a value's text holds that a save and a load would change, found once per value.
    enum : std::uint8_t {
        kSeen = 1,
        kBreak = 2,    // a line end or the end-of-file byte
        kAnd = 4,      // " и"
        kEndBlank = 8, // a trailing blank
        kComma = 16,
        kDot = 32,
    };
    std::uint8_t TextFlags(kb::Name value) {
        std::uint8_t& f = textFlags_[value.id()];
        if (f == 0) {
            const std::string& v = value.str();
            f = kSeen | (HasBreak(v) ? kBreak : 0) | (Contains(v, " и"_w) ? kAnd : 0) |
                (v.ends_with(' ') ? kEndBlank : 0) | (Contains(v, ",") ? kComma : 0) |
                (Contains(v, ".") ? kDot : 0);
        }
        return f;
    }

    void CheckRule(std::int32_t r) {
        const kb::Rule& rule = kb::Rules(r);
        if (rule.Cons.empty())
            AtRule(Severity::Warning, r, [=, this] {
                return RuleRef(r) + ": нет заключений, правило ничего не даёт. Допишите "
                                    "заключения после «то» или удалите правило."_w;
            });
        else if (rule.Prems.empty())
            AtRule(Severity::Note, r, [=, this] {
                return RuleRef(r) +
                       ": нет посылок, правило срабатывает всякий раз, когда ищется значение "_w +
                       Quoted(kb::Rules(r).Cons[0].ObjName.str()) + "."_w;
            });
        if (Contains(rule.Name, ":") || HasBreak(rule.Name))
            AtRule(Severity::Warning, r, [=, this] {
                return "имя правила "_w + RuleRef(r) +
                       (HasBreak(kb::Rules(r).Name)
                            ? " содержит перевод строки или знак конца файла"_w
                            : " содержит «:»"_w) +
                       ": после сохранения и загрузки имя прочтётся иначе. Уберите этот знак из "
                       "имени."_w;
            });
        if (const std::int32_t other = sameName_[r])
            AtRule(Severity::Warning, r, [=, this] {
                return "то же имя "_w + RuleRef(r) + " носит и "_w + RuleRef(other, true) +
                       ": правила с одним именем не различить при правке и удалении. Дайте "
                       "правилам разные имена."_w;
            });
        for (std::int32_t j = 1; j <= rule.PremCount(); ++j)
            CheckPremiseTexts(r, j);
        for (std::int32_t k = 1; k <= rule.ConCount(); ++k)
            CheckConclusionTexts(r, k);
        for (std::int32_t j = 1; j <= rule.PremCount(); ++j)
            CheckPremiseValue(r, j, premStart_[r] + j - 1);
    }

    static std::string Line(kb::Name obj, kb::Name value) { return obj.str() + "=" + value.str(); }

    void CheckPremiseTexts(std::int32_t r, std::int32_t j) {
        const kb::Rule& rule = kb::Rules(r);
        const kb::Prem& p = rule.Prems[j - 1];
        const std::uint8_t text = TextFlags(p.Value);
        const std::string* why = nullptr;
        if (text & kBreak)
            why = &" содержит перевод строки или знак конца файла"_w;
        else if (text & kAnd)
            why = &" содержит « и», на котором посылка оборвётся"_w;
        else if (j == rule.PremCount() && (text & kEndBlank))
            why = &" кончается пробелом, который пропадёт"_w;
        if (why)
            AtPremise(Severity::Warning, r, j, [=, obj = p.ObjName, value = p.Value] {
                return "значение посылки "_w + Quoted(Line(obj, value)) + *why +
                       ": после сохранения и загрузки посылка прочтётся иначе. Исправьте "
                       "значение."_w;
            });
    }

    // A conclusion's value is cut at its first ","; a "." ends the rule's conclusions unless it
    // stands in the last one.
    void CheckConclusionTexts(std::int32_t r, std::int32_t k) {
        const kb::Rule& rule = kb::Rules(r);
        const kb::Con& c = rule.Cons[k - 1];
        const std::uint8_t text = TextFlags(c.Value);
        const std::string* sign = text & kBreak ? &"перевод строки или знак конца файла"_w
                                  : text & kComma ? &"«,»"_w
                                  : text & kDot && k < rule.ConCount()
                                      ? &"«.», а заключение не последнее"_w
                                      : nullptr;
        if (sign)
            AtConclusion(Severity::Warning, r, k, [=, obj = c.ObjName, value = c.Value] {
                return "значение заключения "_w + Quoted(Line(obj, value)) + " содержит "_w +
                       *sign +
                       ": после сохранения и загрузки заключение прочтётся иначе. Уберите этот "
                       "знак из значения."_w;
            });
    }

    // A premise about an object only rules conclude, with a value no rule concludes and no
    // fact gives, never holds.
    void CheckPremiseValue(std::int32_t r, std::int32_t j, std::int32_t premise) {
        const std::uint8_t f = pairFlags_[static_cast<std::size_t>(premPair_[premise])];
        if (!(f & kObjectConcluded) || (f & kConcluded)) return;
        const kb::Prem& p = kb::Rules(r).Prems[j - 1];
        const std::int32_t i = kb::ObjOf(p.ObjName);
        if (i > 0 && (!kb::Objs(i).Question.empty() || kb::FindValIn(i, p.Value) > 0)) return;
        AtPremise(Severity::Warning, r, j, [this, obj = p.ObjName, value = p.Value] {
            std::string text = "посылка "_w + Quoted(Line(obj, value)) +
                               " никогда не выполнится: ни одно правило не даёт объекту "_w +
                               Quoted(obj.str()) + " значение "_w + Quoted(value.str()) +
                               ", и такого факта нет."_w;
            const NameUse& u = UseOf(obj);
            if (const kb::Name* near =
                    Nearest(value.str(), std::span<const kb::Name>(concludedValues_)
                                             .subspan(u.valuesFrom, u.valuesTo - u.valuesFrom)))
                return text + " Возможно, имелось в виду "_w + Quoted(near->str()) + "."_w;
            return text + " Исправьте значение или добавьте правило."_w;
        });
    }

    // ---- rules compared with rules ----

    template <class T> static void SortUnique(std::vector<T>& set) {
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
    }
    // The sorted set of a rule's premises and of its conclusions, read from the indexes, not
    // from the rules' records: the premises as the numbers of their pairs (which are in the
    // pairs' order), the conclusions as pairs.
    void PremiseSet(std::int32_t r, std::vector<std::int32_t>& set) const {
        set.assign(premPair_.begin() + premStart_[r], premPair_.begin() + premStart_[r + 1]);
        SortUnique(set);
    }
    void ConclusionSet(std::int32_t r, std::vector<std::uint64_t>& set) const {
        set.assign(conKey_.begin() + conStart_[r], conKey_.begin() + conStart_[r + 1]);
        SortUnique(set);
    }
    // A hash of the members of set that mask selects (a set of more than 32 members is taken
    // whole).
    template <class T>
    static std::uint64_t HashOf(std::uint64_t seed, const std::vector<T>& set,
                                std::uint32_t mask = ~0u) {
        std::uint64_t h = seed;
        for (std::size_t i = 0; i < set.size(); ++i)
            if (set.size() > 32 || (mask >> i & 1))
                h = kb::Mix64(h ^ static_cast<std::uint64_t>(set[i])) + 0x9E3779B97F4A7C15ull;
        return h;
    }

    // Identical rules (the same premises and conclusions, certainties aside) and rules whose
    // premises include all of another's with the same conclusions: when the larger one fires,
    // the smaller fires too, and the conclusion is reinforced twice. Only rules that share their
    // conclusions with another can be either, so the rules are grouped by a hash of their
    // conclusions (by sorting) and a rule alone in its group is passed over; inside a group,
    // rules are found by a hash of (conclusions, premises), a hit confirmed by comparing the
    // sets. The findings are made in rule order, those about repeats first.
    void CheckRepeatedRules() {
        kb::BigVector<Keyed> byCons;
        byCons.reserve(static_cast<std::size_t>(kb::RuleCount()));
        std::vector<std::uint64_t> set;
        for (std::int32_t r = 1; r <= kb::RuleCount(); ++r)
            if (conStart_[r + 1] > conStart_[r]) {
                ConclusionSet(r, set);
                byCons.push_back({HashOf(1, set), static_cast<std::uint32_t>(r), PremiseBits(r)});
            }
        SortByKey(byCons);
        std::vector<std::pair<std::int32_t, std::int32_t>> repeats, includes; // rule, other
        std::size_t ahead = 0; // the rules fetched ahead so far
        for (std::size_t from = 0, to = 0; from < byCons.size(); from = to) {
            while (to < byCons.size() && byCons[to].key == byCons[from].key)
                ++to;
            for (; ahead < std::min(byCons.size(), to + kFetchAhead); ++ahead)
                FetchSets(static_cast<std::int32_t>(byCons[ahead].item));
            if (to - from > kSmallGroup)
                CompareGroup(byCons, from, to, repeats, includes);
            else if (to - from > 1 && SomeBitsWithin(byCons, from, to))
                CompareSmallGroup(byCons, from, to, repeats, includes);
        }
        std::sort(repeats.begin(), repeats.end());
        std::sort(includes.begin(), includes.end());
        for (const std::pair<std::int32_t, std::int32_t>& repeat : repeats)
            AtRule(Severity::Warning, repeat.first,
                   [r = repeat.first, first = repeat.second, this] {
                       return RuleRef(r) + " повторяет "_w + RuleRef(first, true) +
                              " (те же посылки и заключения): сработают оба, и уверенность "
                              "заключения усилится дважды. Удалите одно из них."_w;
                   });
        for (const auto& [r, other] : includes)
            ReportIncluded(r, other);
    }

    // The rules of a group lie anywhere in the indexes: where their premises and conclusions
    // begin is fetched into the cache a few rules ahead, so that the misses overlap.
    static constexpr std::size_t kFetchAhead = 16;
    void FetchSets(std::int32_t r) const {
        __builtin_prefetch(&premStart_[r]);
        __builtin_prefetch(&conStart_[r]);
    }

    // A sketch of rule r's premises, one bit of 32 for each premise pair. The bits of a rule
    // whose premises are among another's are among the other's bits: so a small group in which
    // no rule's bits are among another's holds neither repeats nor included rules, and is passed
    // over without reading its rules' premises (on a large base each rule read is a wait for
    // memory; the sketches travel with the group, sorted with it).
    std::uint32_t PremiseBits(std::int32_t r) const {
        std::uint32_t bits = 0;
        for (std::int32_t j = premStart_[r]; j < premStart_[r + 1]; ++j)
            bits |= 1u << (static_cast<std::uint32_t>(premPair_[j]) * 0x9E3779B9u >> 27);
        return bits;
    }
    static bool SomeBitsWithin(const kb::BigVector<Keyed>& byCons, std::size_t from,
                               std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            for (std::size_t k = from; k < to; ++k)
                if (k != i && (byCons[k].owner & ~byCons[i].owner) == 0) return true;
        return false;
    }

    // A group of a few rules is compared rule with rule; a larger one through its sets' hashes.
    static constexpr std::size_t kSmallGroup = 8;

    // The rules byCons[from..to), whose conclusions have one hash, in rule order, compared
    // with each other: what CompareGroup finds, without a table. An included rule is the one
    // CompareGroup's look-ups would meet first: of up to 10 premises, the subset of smallest
    // mask over the sorted premises; past that, the one premise short whose missing premise
    // comes first.
    void CompareSmallGroup(const kb::BigVector<Keyed>& byCons, std::size_t from, std::size_t to,
                           std::vector<std::pair<std::int32_t, std::int32_t>>& repeats,
                           std::vector<std::pair<std::int32_t, std::int32_t>>& includes) {
        std::array<std::vector<std::int32_t>, kSmallGroup> prems;
        std::array<std::vector<std::uint64_t>, kSmallGroup> cons;
        const std::size_t count = to - from;
        std::size_t fewest = ~std::size_t{0};
        auto rule = [&](std::size_t i) { return static_cast<std::int32_t>(byCons[from + i].item); };
        for (std::size_t i = 0; i < count; ++i) {
            PremiseSet(rule(i), prems[i]);
            ConclusionSet(rule(i), cons[i]);
            fewest = std::min(fewest, prems[i].size());
        }
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < i; ++k)
                if (prems[k] == prems[i] && cons[k] == cons[i]) {
                    repeats.emplace_back(rule(i), rule(k));
                    break;
                }
            const std::size_t n = prems[i].size();
            if (n == 0 || fewest >= n) continue;
            // The included rule found so far and its order: up to 10 premises, the mask of its
            // premises (smallest first); past that, where the premise it lacks stands.
            std::size_t found = count, best = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t m = prems[k].size();
                if (m == 0 || m >= n || (n > 10 && m + 1 != n) || cons[k] != cons[i] ||
                    !std::includes(prems[i].begin(), prems[i].end(), prems[k].begin(),
                                   prems[k].end()))
                    continue;
                std::size_t order = 0, missing = n;
                for (std::size_t b = 0, at = 0; b < n; ++b)
                    if (at < m && prems[i][b] == prems[k][at]) {
                        if (n <= 10) order |= std::size_t{1} << b;
                        ++at;
                    } else if (missing == n) {
                        missing = b;
                    }
                if (n > 10) order = missing;
                if (found == count || order < best) {
                    best = order;
                    found = k;
                }
            }
            if (found < count) includes.emplace_back(rule(i), rule(found));
        }
    }

    // The rules byCons[from..to), whose conclusions have one hash, in rule order. Their sets
    // are hashed (conclusions and premises) and the hashes sorted: rules with the same sets then
    // lie side by side, the first in rule order first, and a subset's hash is found by a binary
    // search, in a list the size of the group rather than in a table of the whole base.
    void CompareGroup(const kb::BigVector<Keyed>& byCons, std::size_t from, std::size_t to,
                      std::vector<std::pair<std::int32_t, std::int32_t>>& repeats,
                      std::vector<std::pair<std::int32_t, std::int32_t>>& includes) {
        const std::uint64_t conHash = byCons[from].key;
        std::int32_t fewest = -1; // the fewest premises of a rule in the group
        std::vector<std::int32_t> prems;
        kb::BigVector<Keyed> bySets; // hash of (conclusions, premises), rule
        bySets.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const auto r = static_cast<std::int32_t>(byCons[i].item);
            PremiseSet(r, prems);
            const auto n = static_cast<std::int32_t>(prems.size());
            if (fewest < 0 || n < fewest) fewest = n;
            bySets.push_back({HashOf(conHash, prems), static_cast<std::uint32_t>(r), 0});
        }
        SortByKey(bySets);
        ForEachLater(bySets, [&](std::uint32_t later, std::uint32_t first) {
            const auto r = static_cast<std::int32_t>(later),
                       other = static_cast<std::int32_t>(first);
            PremiseSet(r, prems);
            if (SameSets(other, r, prems)) repeats.emplace_back(r, other);
        });
        for (std::size_t i = from; i < to; ++i) {
            const auto r = static_cast<std::int32_t>(byCons[i].item);
            if (const std::int32_t other = FindIncluded(r, conHash, fewest, bySets))
                includes.emplace_back(r, other);
        }
    }

    // The first rule (in rule order) whose sets have hash h in a group's sorted hashes, or 0.
    static std::int32_t FirstWith(const kb::BigVector<Keyed>& bySets, std::uint64_t h) {
        const auto at =
            std::lower_bound(bySets.begin(), bySets.end(), h,
                             [](const Keyed& k, std::uint64_t key) { return k.key < key; });
        return at != bySets.end() && at->key == h ? static_cast<std::int32_t>(at->item) : 0;
    }

    bool SameSets(std::int32_t other, std::int32_t r,
                  const std::vector<std::int32_t>& prems) const {
        std::vector<std::int32_t> theirs;
        PremiseSet(other, theirs);
        if (theirs != prems) return false;
        std::vector<std::uint64_t> a, b;
        ConclusionSet(other, a);
        ConclusionSet(r, b);
        return a == b;
    }

    // A rule with the same conclusions whose premises are a proper subset of rule r's (0:
    // none); only subsets at least as large as the fewest premises of such a rule are tried.
    std::int32_t FindIncluded(std::int32_t r, std::uint64_t conHash, std::int32_t fewest,
                              const kb::BigVector<Keyed>& bySets) const {
        const auto n = static_cast<std::size_t>(premStart_[r + 1] - premStart_[r]);
        if (n == 0 || static_cast<std::size_t>(fewest) >= n) return 0;
        std::vector<std::int32_t> prems;
        PremiseSet(r, prems);
        // Every proper subset for a rule of up to 10 premises; past that, those one premise
        // short (a rule of many premises would otherwise cost too much).
        std::vector<std::uint32_t> masks;
        if (prems.size() <= 10) {
            // Not the empty subset: a rule without premises gives a default, and is meant to
            // add to whatever else concludes the same.
            for (std::uint32_t m = 1; m + 1 < (1u << prems.size()); ++m)
                if (std::popcount(m) >= fewest) masks.push_back(m);
        }
        for (std::uint32_t m : masks) {
            const std::int32_t other = FirstWith(bySets, HashOf(conHash, prems, m));
            if (other == 0 || other == r) continue;
            std::vector<std::int32_t> subset;
            for (std::size_t i = 0; i < prems.size(); ++i)
                if (m >> i & 1) subset.push_back(prems[i]);
            if (SameSets(other, r, subset)) return other;
        }
        return prems.size() > 10 ? FindOneShort(r, conHash, prems, bySets) : 0;
    }

    void ReportIncluded(std::int32_t r, std::int32_t other) {
        AtRule(Severity::Warning, r, [=, this] {
            return "посылки "_w + RuleRef(r) + " включают все посылки "_w + RuleRef(other, true) +
                   ", а заключения у них те же: когда сработает первое, сработает и второе, и "
                   "уверенность заключения усилится дважды. Удалите лишнее правило или "
                   "измените его заключения."_w;
        });
    }

    std::int32_t FindOneShort(std::int32_t r, std::uint64_t conHash,
                              const std::vector<std::int32_t>& prems,
                              const kb::BigVector<Keyed>& bySets) const {
        for (std::size_t skip = 0; skip < prems.size(); ++skip) {
            std::vector<std::int32_t> subset = prems;
            subset.erase(subset.begin() + static_cast<std::ptrdiff_t>(skip));
            const std::int32_t other = FirstWith(bySets, HashOf(conHash, subset));
            if (other != 0 && SameSets(other, r, subset)) return other;
        }
        return 0;
    }

    // ---- cycles ----

    // The graph of names: an edge from each object a rule concludes to each object it tests,
    // labelled with the rule. Strongly connected parts are found without recursion (Tarjan's
    // algorithm on an explicit stack), so a chain of a million rules is no trouble.
    void CheckCycles() {
        const std::size_t count = useOf_.size();
        kb::BigVector<std::uint32_t> from(count + 1, 0);
        auto forEachEdge = [&](auto&& f) {
            for (std::int32_t r = 1; r <= kb::RuleCount(); ++r) {
                const kb::Rule& rule = kb::Rules(r);
                for (const kb::Con& c : rule.Cons)
                    for (const kb::Prem& p : rule.Prems)
                        f(c.ObjName.id(), p.ObjName.id(), r);
            }
        };
        forEachEdge([&](std::uint32_t a, std::uint32_t, std::int32_t) { ++from[a + 1]; });
        for (std::size_t n = 0; n < count; ++n)
            from[n + 1] += from[n];
        kb::BigVector<std::uint32_t> to(from[count]);
        kb::BigVector<std::int32_t> by(from[count]);
        kb::BigVector<std::uint32_t> next(from.begin(), from.end() - 1);
        forEachEdge([&](std::uint32_t a, std::uint32_t b, std::int32_t r) {
            to[next[a]] = b;
            by[next[a]++] = r;
        });
        edgesFrom_ = std::move(from);
        edgesTo_ = std::move(to);
        edgeRule_ = std::move(by);
        FindStrongParts();
    }

    void FindStrongParts() {
        const auto count = static_cast<std::uint32_t>(useOf_.size());
        constexpr std::uint32_t kUnseen = 0xFFFFFFFF;
        kb::BigVector<std::uint32_t> index(count, kUnseen), low(count, 0), edge(count, 0);
        std::vector<bool> onStack(count, false);
        std::vector<std::uint32_t> stack, path;
        part_.assign(count, kUnseen);
        std::uint32_t counter = 0, parts = 0;
        for (std::uint32_t start = 0; start < count; ++start) {
            if (index[start] != kUnseen || edgesFrom_[start] == edgesFrom_[start + 1]) continue;
            path.push_back(start);
            index[start] = low[start] = counter++;
            edge[start] = edgesFrom_[start];
            stack.push_back(start);
            onStack[start] = true;
            while (!path.empty()) {
                const std::uint32_t v = path.back();
                if (edge[v] < edgesFrom_[v + 1]) {
                    const std::uint32_t w = edgesTo_[edge[v]++];
                    if (index[w] == kUnseen) {
                        index[w] = low[w] = counter++;
                        edge[w] = edgesFrom_[w];
                        stack.push_back(w);
                        onStack[w] = true;
                        path.push_back(w);
                    } else if (onStack[w]) {
                        low[v] = std::min(low[v], index[w]);
                    }
                    continue;
                }
                path.pop_back();
                if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
                if (low[v] != index[v]) continue;
                std::uint32_t size = 0, w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = false;
                    part_[w] = parts;
                    ++size;
                } while (w != v);
                if (size > 1 || HasSelfLoop(v)) {
                    ReportCycle(v, parts);
                    cyclicParts_.push_back(parts);
                }
                ++parts;
            }
        }
    }

    bool HasSelfLoop(std::uint32_t v) const {
        for (std::uint32_t e = edgesFrom_[v]; e < edgesFrom_[v + 1]; ++e)
            if (edgesTo_[e] == v) return true;
        return false;
    }

    // One way round the cycle through v, found breadth first inside its part, as names and the
    // rules that link them.
    void ReportCycle(std::uint32_t v, std::uint32_t part) {
        std::unordered_map<std::uint32_t, std::uint32_t> cameBy; // name -> edge that reached it
        std::vector<std::uint32_t> queue{v};
        std::uint32_t closing = 0xFFFFFFFF;
        for (std::size_t q = 0; q < queue.size() && closing == 0xFFFFFFFF; ++q)
            for (std::uint32_t e = edgesFrom_[queue[q]]; e < edgesFrom_[queue[q] + 1]; ++e) {
                const std::uint32_t w = edgesTo_[e];
                if (part_[w] != part) continue;
                if (w == v) {
                    closing = e;
                    cameBy[v] = e;
                    break;
                }
                if (cameBy.try_emplace(w, e).second) queue.push_back(w);
            }
        // Walk back from the closing edge to v, collecting the edges in order.
        std::vector<std::uint32_t> edges{closing};
        for (std::uint32_t at = EdgeSource(closing); at != v; at = EdgeSource(cameBy[at]))
            edges.push_back(cameBy[at]);
        std::reverse(edges.begin(), edges.end());
        constexpr std::size_t kShown = 12;
        const kb::Name name = UseById(v).name;
        std::string chain = Quoted(name.str()), rules;
        for (std::size_t k = 0; k < edges.size(); ++k) {
            if (k == kShown) {
                chain += " -> …"_w;
                rules += ", …"_w;
                break;
            }
            chain += " -> "_w + Quoted(UseById(edgesTo_[edges[k]]).name.str());
            rules += (k ? ", "_w : std::string()) + RuleRef(edgeRule_[edges[k]]);
        }
        std::string text =
            "правила образуют круг (стрелка ведёт от объекта к тому, что нужно для его "
            "вывода): "_w +
            chain + " ("_w + rules +
            "). Когда поиск доходит до объекта, который уже ищется, его значения "
            "ещё нет, и посылка не выполняется. Разорвите круг."_w;
        Add(Severity::Warning, RulePlace(edgeRule_[edges[0]]), edgeRule_[edges[0]], &name,
            [text = std::move(text)] { return text; });
    }

    // ---- what surely holds ----

    // The objects some rule surely concludes, so that their question is never wanted: facts
    // hold; a rule whose premises all surely hold fires, and its conclusions hold. An object
    // with a fact runs no rules, and one on a cycle may be met while its own search is under
    // way; neither is concluded this way. Each premise is counted down once: linear.
    void FindSurelyConcluded() {
        // Whether each name's rules run, looked up once per name rather than per conclusion.
        std::vector<bool> runs(useOf_.size(), false);
        for (const NameUse& u : uses_)
            if (u.concludedBy) runs[u.name.id()] = RunsItsRules(u.name);
        // By rule: its premises not yet known to hold, beside where its conclusions begin, so
        // that a rule that fires finds them on the line just counted down.
        struct Rule {
            std::int32_t pending, consFrom;
        };
        const std::int32_t count = kb::RuleCount();
        kb::BigVector<Rule> rules(static_cast<std::size_t>(count) + 2, Rule{0, 0});
        std::vector<std::int32_t> firing; // the rules without premises
        for (std::int32_t r = 1; r <= count + 1; ++r) {
            rules[r] = {r <= count ? premStart_[r + 1] - premStart_[r] : 0, conStart_[r]};
            if (r <= count && rules[r].pending == 0) firing.push_back(r);
        }
        // By conclusion: the premise pair it makes hold when its rule fires (-1: none tests
        // it, or its object's rules do not run).
        kb::BigVector<std::int32_t> makes(conPair_.size());
        for (std::size_t c = 0; c < makes.size(); ++c)
            makes[c] = runs[conKey_[c] >> 32] ? conPair_[c] : -1;
        // Premise pairs that hold, to be counted down once each (a pair no rule tests is of
        // no further use).
        kb::BigVector<std::uint32_t> held;
        std::vector<bool> holds(pairKey_.size(), false);
        auto hold = [&](std::int32_t id) {
            if (id < 0 || holds[id]) return;
            holds[id] = true;
            held.push_back(static_cast<std::uint32_t>(id));
        };
        auto fire = [&](std::int32_t r) {
            for (std::int32_t c = rules[r].consFrom; c < rules[r + 1].consFrom; ++c)
                hold(makes[c]);
        };
        for (const std::int32_t r : firing)
            fire(r);
        HoldFacts(hold);
        CountDown(held, [&](std::int32_t r) {
            if (--rules[r].pending == 0) fire(r);
        });
        // The rules that fired (no premise left pending) surely conclude their objects.
        sure_.assign(useOf_.size(), false);
        for (std::int32_t r = 1; r <= count; ++r)
            if (rules[r].pending == 0)
                for (std::int32_t c = conStart_[r]; c < conStart_[r + 1]; ++c)
                    if (runs[conKey_[c] >> 32]) sure_[conKey_[c] >> 32] = true;
    }

    // Takes the pairs in held, which count may add to, until none is left, and calls count once
    // for every premise testing each: with the rule of that premise. A few pairs are taken one at
    // a time; many at once, as on a large base, are taken together and their rules sorted, so that
    // what count reads by rule is read in the order it lies in memory, not at random (each of
    // those would be a wait for memory). The order changes nothing in what holds at the end.
    template <class Count> void CountDown(kb::BigVector<std::uint32_t>& held, Count&& count) const {
        constexpr std::size_t kMany = 512;
        kb::BigVector<std::uint32_t> wave, rules, scratch;
        while (!held.empty()) {
            if (held.size() < kMany) {
                const std::uint32_t id = held.back();
                held.pop_back();
                for (std::uint32_t k = pairFrom_[id]; k < pairFrom_[id + 1]; ++k)
                    count(byPair_[k]);
                continue;
            }
            wave.swap(held);
            held.clear();
            SortNumbers(wave, scratch);
            std::size_t n = 0;
            for (const std::uint32_t id : wave)
                n += pairFrom_[id + 1] - pairFrom_[id];
            rules.resize(n);
            n = 0;
            for (const std::uint32_t id : wave)
                for (std::uint32_t k = pairFrom_[id]; k < pairFrom_[id + 1]; ++k)
                    rules[n++] = static_cast<std::uint32_t>(byPair_[k]);
            SortNumbers(rules, scratch);
            for (const std::uint32_t r : rules)
                count(static_cast<std::int32_t>(r));
        }
    }

    // Hands hold the number of each premise pair a fact gives, found by sorting the facts.
    template <class Hold> void HoldFacts(Hold&& hold) {
        kb::BigVector<Keyed> facts;
        for (std::int32_t i = 1; i <= kb::ObjCount(); ++i)
            if (kb::Objs(i).ValCount() > 0) {
                const kb::Name n = NameOf(i);
                for (const kb::Val& v : kb::Objs(i).Vals)
                    facts.push_back({Pair(n, v.Value), 0, 0});
            }
        SortByKey(facts);
        std::size_t id = 0;
        for (const Keyed& f : facts) {
            while (id < pairKey_.size() && pairKey_[id] < f.key)
                ++id;
            if (id < pairKey_.size() && pairKey_[id] == f.key) hold(static_cast<std::int32_t>(id));
        }
    }

    // The names of the objects the rules use, by object index.
    void NameObjects() {
        objName_.assign(static_cast<std::size_t>(kb::ObjCount()) + 1, kb::Name());
        for (const NameUse& u : uses_)
            if (const std::int32_t i = kb::ObjOf(u.name); i > 0) objName_[i] = u.name;
    }

    kb::Name NameOf(std::int32_t objIndex) const {
        const kb::Name known = objName_[objIndex];
        if (!known.empty() || kb::Objs(objIndex).Name.empty()) return known;
        kb::Name n;
        kb::Name::Find(kb::Objs(objIndex).Name, n); // every object is named by a Name
        return n;
    }

    // Whether an object's rules run when it is searched, and finish before anything else asks
    // for it: it has no fact and lies on no cycle.
    bool RunsItsRules(kb::Name obj) const {
        const std::int32_t i = kb::ObjOf(obj);
        if (i > 0 && kb::Objs(i).ValCount() > 0) return false;
        return !std::binary_search(cyclicParts_.begin(), cyclicParts_.end(), part_[obj.id()]);
    }

    std::uint32_t EdgeSource(std::uint32_t e) const {
        return static_cast<std::uint32_t>(
            std::upper_bound(edgesFrom_.begin(), edgesFrom_.end(), e) - edgesFrom_.begin() - 1);
    }

    // ---- objects ----

    void CheckObject(const NameUse& u) {
        const kb::Name n = u.name;
        const std::int32_t i = kb::ObjOf(n);
        const bool question = i > 0 && !kb::Objs(i).Question.empty();
        const kb::Val* fact = i > 0 ? FirstFact(i, n) : nullptr;
        const Place first = u.concludedBy ? ConclusionPlace(u.concludedBy, u.conclusionK)
                                          : PremisePlace(u.testedBy, u.premiseJ);
        CheckName(u, first);
        if (u.concludedBy && !question && !fact && !u.alwaysConcluded && !sure_[n.id()])
            AtObject(Severity::Warning, first, n, [n] {
                return "объект "_w + Quoted(n.str()) +
                       " выводят правила, но вопроса для него нет: если ни одно его правило не "
                       "сработает, пользователя спросят "_w +
                       Quoted(kb::DefaultPrompt(n.str())) +
                       ", и ответ решит дело. Добавьте вопрос или правило без посылок, которое "
                       "всегда даёт значение по умолчанию."_w;
            });
        if (!u.concludedBy && !question && !fact)
            AtObject(Severity::Warning, first, n, [n] {
                return "объект "_w + Quoted(n.str()) +
                       " проверяется в посылках, но его не выводит ни одно правило, и нет ни "
                       "факта, ни вопроса о нём: пользователя спросят "_w +
                       Quoted(kb::DefaultPrompt(n.str())) +
                       ". Добавьте вопрос, факт или правило."_w;
            });
        if (u.concludedBy && fact) {
            const kb::Name value = fact->Value;
            AtObject(Severity::Warning, FactPlace(n, value), n, [n, value] {
                return "факт "_w + Quoted(Line(n, value)) +
                       " задан для объекта, который выводят правила: пока факт стоит, правила "
                       "для "_w +
                       Quoted(n.str()) + " не запускаются. Удалите факт или эти правила."_w;
            });
        }
        if (u.concludedBy && !u.testedBy)
            AtObject(Severity::Note, first, n, [n] {
                return "объект "_w + Quoted(n.str()) +
                       " выводят правила, но он не проверяется ни в одной посылке: вероятно, "
                       "это цель консультации."_w;
            });
    }

    // The first value of object i given as a fact, not derived by a consultation (with no source
    // map, the first value it holds).
    const kb::Val* FirstFact(std::int32_t i, kb::Name n) const {
        for (const kb::Val& v : kb::Objs(i).Vals)
            if (!sources_ || sources_->IsStatedFact(n, v.Value)) return &v;
        return nullptr;
    }

    // An object's name that will not survive a save and a load (said once per name, where it
    // is first used).
    void CheckName(const NameUse& u, Place first) {
        const std::string& name = u.name.str();
        const std::string* why = nullptr;
        if (HasBreak(name))
            why = &" содержит перевод строки или знак конца файла"_w;
        else if (Contains(name, "="))
            why = &" содержит «=», который отделит имя от значения"_w;
        else if (name.starts_with(' '))
            why = &" начинается с пробела, который пропадёт"_w;
        else if (u.testedBy && name.starts_with("то"_w))
            why = &" начинается с «то», и строка посылки будет принята за «то»"_w;
        if (why)
            AtObject(Severity::Warning, first, u.name, [n = u.name, why] {
                return "имя объекта "_w + Quoted(n.str()) + *why +
                       ": после сохранения и загрузки правила прочтутся иначе. Переименуйте "
                       "объект."_w;
            });
    }

    Place FactPlace(kb::Name obj, kb::Name value) const {
        return sources_ ? sources_->Fact(obj, value) : Place{};
    }
    Place QuestionPlace(kb::Name obj) const { return sources_ ? sources_->Question(obj) : Place{}; }

    // The objects of the table that no rule mentions: their facts and questions serve nothing
    // (most likely a misspelled name); and texts of facts and questions that a save would break.
    void CheckUnusedObjects() {
        for (std::int32_t i = 1; i <= kb::ObjCount(); ++i) {
            const kb::Obj& o = kb::Objs(i);
            const kb::Name n = NameOf(i);
            const bool used = IsUsed(n);
            CheckFactTexts(o, n);
            if (used) continue;
            if (HasBreak(o.Name) || Contains(o.Name, "="))
                AtObject(Severity::Warning, Place{}, n, [n] {
                    return "имя объекта "_w + Quoted(n.str()) +
                           " содержит «=», перевод строки или знак конца файла: после "
                           "сохранения и загрузки оно прочтётся иначе. Переименуйте объект."_w;
                });
            if (o.ValCount() > 0) {
                const kb::Name value = o.Vals[0].Value;
                AtObject(Severity::Warning, FactPlace(n, value), n, [n, value] {
                    return "факт "_w + Quoted(Line(n, value)) +
                           " не нужен ни одному правилу: объект "_w + Quoted(n.str()) +
                           " не встречается в правилах. Проверьте, нет ли в имени опечатки."_w;
                });
            }
            if (!o.Question.empty())
                AtObject(Severity::Warning, QuestionPlace(n), n, [n] {
                    return "вопрос об объекте "_w + Quoted(n.str()) +
                           " не нужен ни одному правилу: объект не встречается в правилах. "
                           "Проверьте, нет ли в имени опечатки."_w;
                });
        }
    }

    void CheckFactTexts(const kb::Obj& o, kb::Name n) {
        for (const kb::Val& v : o.Vals)
            if (TextFlags(v.Value) & (kComma | kBreak))
                AtObject(Severity::Warning, FactPlace(n, v.Value), n, [n, value = v.Value] {
                    return "значение факта "_w + Quoted(Line(n, value)) +
                           " содержит «,», перевод строки или знак конца файла: сохранённый "
                           "файл фактов прочтётся иначе или не загрузится. Исправьте "
                           "значение."_w;
                });
        if (HasBreak(o.Question))
            AtObject(Severity::Warning, QuestionPlace(n), n, [n] {
                return "вопрос об объекте "_w + Quoted(n.str()) +
                       " содержит перевод строки или знак конца файла: сохранённый файл "
                       "вопросов прочтётся иначе. Исправьте вопрос."_w;
            });
    }

    // ---- the result ----

    // Each file's place when files are put in name order (a file read twice has one place);
    // what comes from no file goes after them all.
    void RankFiles() {
        if (!sources_) return;
        std::vector<std::string> names = sources_->Files();
        std::sort(names.begin(), names.end());
        for (const std::string& f : sources_->Files())
            ranks_.push_back(static_cast<std::int32_t>(
                std::lower_bound(names.begin(), names.end(), f) - names.begin()));
    }
    std::int32_t RankOf(std::int32_t file) const {
        return file >= 0 ? ranks_[file] : static_cast<std::int32_t>(ranks_.size());
    }

    // The readers' findings come first, so that on one line what was read comes before what it
    // means for the tables.
    void AddReadFindings() {
        if (!sources_) return;
        const std::vector<std::string>& files = sources_->Files();
        for (const Finding& f : sources_->ReadFindings()) {
            const auto file = static_cast<std::int32_t>(
                std::find(files.begin(), files.end(), f.file) - files.begin());
            pending_.push_back(
                {f.severity, Place{file, f.line}, RankOf(file), 0, kb::Name(), false, nullptr, &f});
        }
    }

    // The findings of the readers and of the tables, by file (name order) and line; those
    // without a file after them, in the order found.
    void Report(const std::function<void(const Finding&)>& report) {
        std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.place.line < b.place.line;
        });
        Finding f;
        for (const Pending& p : pending_) {
            if (p.read) {
                report(*p.read);
                continue;
            }
            f.severity = p.severity;
            f.file = p.place.file >= 0 ? sources_->Files()[p.place.file] : std::string();
            f.line = p.place.file >= 0 ? p.place.line : 0;
            f.rule = p.rule;
            f.object = p.aboutObject ? p.object.str() : std::string();
            f.text = p.text();
            report(f);
        }
    }

    const SourceMap* sources_;
    kb::BigVector<NameUse> uses_;             // the names the rules use, in order of first use
    kb::BigVector<kb::Name> concludedValues_; // of each name, see NameUse
    kb::BigVector<std::int32_t> useOf_;       // by name number: 1 + its place in uses_, 0: unused
    kb::BigVector<kb::Name> objName_;         // by object index: its name, when the rules use it
    kb::BigVector<std::uint8_t> textFlags_;   // by name number: TextFlags, 0 until asked
    kb::BigVector<std::int32_t> sameName_;    // by rule: the first rule before it of that name
    // Premises and conclusions in rule order: rule r's are [premStart_[r], premStart_[r + 1]).
    kb::BigVector<std::int32_t> premStart_, conStart_;
    kb::BigVector<std::int32_t> premPair_;  // by premise: the number of its pair
    kb::BigVector<std::int32_t> conPair_;   // by conclusion: the number of its pair, -1: none
    kb::BigVector<std::uint64_t> conKey_;   // by conclusion: its pair
    kb::BigVector<std::uint64_t> pairKey_;  // by pair number: the pair (ascending)
    kb::BigVector<std::uint8_t> pairFlags_; // by pair number: kConcluded, kObjectConcluded
    kb::BigVector<std::uint32_t> pairFrom_; // by pair number: where its rules begin in byPair_
    kb::BigVector<std::int32_t> byPair_;    // the rules that test each pair
    kb::BigVector<std::uint32_t> edgesFrom_, edgesTo_, part_;
    std::vector<std::uint32_t> cyclicParts_; // the parts that hold a cycle, ascending
    std::vector<bool> sure_;                 // by name number: some rule surely concludes it
    kb::BigVector<std::int32_t> edgeRule_;
    kb::BigVector<std::int32_t> ranks_; // by file index
    kb::BigVector<Pending> pending_;
};

} // namespace

void CheckBase(const SourceMap* sources, const std::function<void(const Finding&)>& report) {
    Checker(sources).Run(report);
}

std::vector<Finding> CheckBase(const SourceMap* sources) {
    std::vector<Finding> all;
    CheckBase(sources, [&](const Finding& f) { all.push_back(f); });
    return all;
}

bool HasWarning(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Warning; });
}

std::optional<std::string> UnknownGoal(std::string_view goal) {
    if (goal.empty()) return std::nullopt;
    kb::Name n;
    if (kb::Name::Find(goal, n) && kb::FindRuleFor(n, 1) > 0) return std::nullopt;
    if (const std::int32_t i = kb::FindObj(goal);
        i > 0 && (kb::Objs(i).ValCount() > 0 || !kb::Objs(i).Question.empty()))
        return std::nullopt;
    return "цель "_w + Quoted(goal) +
           " не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто "
           "спросят. Проверьте, нет ли в имени опечатки."_w;
}

} // namespace analysis
