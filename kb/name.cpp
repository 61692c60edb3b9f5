#include "kb/name.h"
#include "kb/prefetch.h"

#include "kb/chunked.h"
#include "kb/forever.h"
#include "kb/hugemem.h"
#include "kb/mix.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace kb {

namespace {

// The texts by number, as strings for the callers and packed one after another, and an
// open-addressing table from a text to its number. A slot holds a 12-byte key: a text of up to 11
// bytes itself with its length, so that finding it is one memory access however large the table;
// a longer text its 64-bit hash and a mark, the text then compared in the packed array. Never
// destroyed (kb/forever.h).
constexpr std::size_t kInline = 11;
constexpr std::uint8_t kLongMark = 0xFF;

struct Key {
    std::uint64_t w0 = 0;
    std::uint32_t w1 = 0;
};

struct Slot {
    std::uint64_t w0 = 0; // the key, unpadded: 16 bytes a slot
    std::uint32_t w1 = 0;
    std::uint32_t id = 0; // 0: empty (the empty text is never in the table)
    Key key() const { return Key{w0, w1}; }
};

KB_CONSTINIT Forever<Chunked<std::string>> textsStore;
Chunked<std::string>& texts = textsStore.value;
BigVector<char> packed;      // every text but the empty one, back to back
Chunked<std::uint64_t> ends; // text id ends at packed[ends[id]] (ends[0] = 0)
BigVector<Slot> slots;       // a power of two in size, at most half full
static_assert(sizeof(Slot) == 16);

Key KeyOf(std::string_view text) {
    unsigned char bytes[12] = {};
    if (text.size() <= kInline) {
        std::memcpy(bytes, text.data(), text.size());
        bytes[11] = static_cast<unsigned char>(text.size());
    } else {
        const std::uint64_t h = std::hash<std::string_view>{}(text);
        std::memcpy(bytes, &h, sizeof h);
        bytes[11] = kLongMark;
    }
    Key key;
    std::memcpy(&key.w0, bytes, 8);
    std::memcpy(&key.w1, bytes + 8, 4);
    return key;
}

// Where a key's search starts.
std::uint64_t Home(Key key) {
    return Mix64(key.w0 ^ (static_cast<std::uint64_t>(key.w1) * 0x9E3779B97F4A7C15ull));
}

std::size_t Mask() {
    return slots.size() - 1;
}

bool SameText(std::uint32_t id, std::string_view text) {
    const std::uint64_t begin = ends[id - 1], end = ends[id];
    return end - begin == text.size() &&
           std::memcmp(packed.data() + begin, text.data(), text.size()) == 0;
}

void Place(Slot slot) {
    std::size_t k = Home(slot.key()) & Mask();
    while (slots[k].id != 0)
        k = (k + 1) & Mask();
    slots[k] = slot;
}

void Grow() {
    BigVector<Slot> old(std::max<std::size_t>(1024, slots.size() * 2));
    old.swap(slots);
    for (const Slot& s : old)
        if (s.id != 0) Place(s);
}

// The number of text, or 0 when the table lacks it; k is left at the slot where it would go.
std::uint32_t Lookup(std::string_view text, Key key, std::size_t& k) {
    for (k = Home(key) & Mask();; k = (k + 1) & Mask()) {
        const Slot& s = slots[k];
        if (s.id == 0) return 0;
        if (s.w0 == key.w0 && s.w1 == key.w1 && (text.size() <= kInline || SameText(s.id, text)))
            return s.id;
    }
}

void EnsureEmptyText() {
    if (texts.empty()) {
        texts.push_back(std::string());
        ends.clear();
        ends.push_back(0);
    }
}

} // namespace

Name::Name(std::string_view text) {
    if (text.empty()) return;
    EnsureEmptyText();
    if ((texts.size() + 1) * 2 > slots.size()) Grow();
    const Key key = KeyOf(text);
    std::size_t k = 0;
    id_ = Lookup(text, key, k);
    if (id_ != 0) return;
    id_ = static_cast<std::uint32_t>(texts.size());
    texts.push_back(std::string(text));
    packed.insert(packed.end(), text.begin(), text.end());
    ends.push_back(packed.size());
    slots[k] = Slot{key.w0, key.w1, id_};
}

const std::string& Name::str() const {
    EnsureEmptyText();
    return texts.at(id_); // checked: a Name kept past ForgetNames() must not read astray
}

bool Name::Find(std::string_view text, Name& found) {
    found = Name();
    if (text.empty()) return true;
    if (slots.empty()) return false;
    std::size_t k = 0;
    found.id_ = Lookup(text, KeyOf(text), k);
    return found.id_ != 0;
}

void Name::Prefetch(std::string_view text) {
    // A table that fits in the processor's cache gains nothing from it.
    constexpr std::size_t kCached = std::size_t{1} << 16;
    if (slots.size() > kCached) Fetch(&slots[Home(KeyOf(text)) & Mask()]);
}

void PrefetchText(Name name) {
    if (name.id() < texts.size()) Fetch(&texts[name.id()]);
}

std::uint32_t Name::Count() {
    EnsureEmptyText();
    return static_cast<std::uint32_t>(texts.size());
}

void ForgetNames() {
    texts.clear();
    packed = {};
    ends.clear();
    slots = {};
}

} // namespace kb
