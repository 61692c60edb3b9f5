// The rules reader's fetching ahead: what lets a file of millions of rules be read at the pace
// of memory rather than of its waits, without changing what is read.
//
// LookaheadLines gives a file's lines, exactly as the line reader (files/textfile.h) does, but
// reads them some lines before they are asked for and starts looking up the object name on each
// in the name table, so that the lookups of many lines overlap. RecentValues turns a value's
// text into its Name, remembering the last short texts seen so that the values a base repeats
// skip the name table. Neither knows the rules format beyond "the object name is what precedes
// the first '=' after the leading blanks". (Inline: they run at every line.)
#pragma once

#include "files/textfile.h"
#include "kb/name.h"
#include "kb/plain.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace kb {

class LookaheadLines {
  public:
    explicit LookaheadLines(const std::string& path) : in_(path) {}
    // The next line into line; false at the end of the file. A read error is raised when the
    // line it stopped at is reached, after the lines before it were given.
    bool ReadLine(std::string& line) {
        Fill();
        if (count_ == 0) {
            if (error_) std::rethrow_exception(error_);
            return false;
        }
        line.swap(ring_[head_]);
        head_ = (head_ + 1) % kAhead;
        --count_;
        return true;
    }

  private:
    // Lines read ahead; in the plain build (kb/plain.h) one, the line asked for.
    static constexpr std::size_t kAhead = kPlain ? 1 : 16;
    void Fill() {
        while (!done_ && count_ < kAhead) {
            std::string& next = ring_[(head_ + count_) % kAhead];
            try {
                done_ = !in_.ReadLine(next);
            } catch (...) {
                error_ = std::current_exception();
                done_ = true;
            }
            if (done_) return;
            PrefetchObjectName(next);
            ++count_;
        }
    }
    static void PrefetchObjectName(std::string_view line) {
        const auto first = line.find_first_not_of(' ');
        const auto eq = line.find('=');
        if (eq != std::string_view::npos && first < eq)
            Name::Prefetch(line.substr(first, eq - first));
    }
    LineReader in_;
    std::array<std::string, kAhead> ring_;
    std::size_t head_ = 0, count_ = 0;
    bool done_ = false;
    std::exception_ptr error_;
};

class RecentValues {
  public:
    // Texts of up to 8 bytes are kept by their bytes in a small table indexed by their hash.
    Name Get(std::string_view text) {
        if (text.size() > 8) return Name(text);
        std::uint64_t key = 0;
        std::memcpy(&key, text.data(), text.size());
        Entry& e = slots_[(key * 0x9E3779B97F4A7C15ull) >> 60];
        if (e.size == text.size() && e.key == key) return e.name;
        e = Entry{key, text.size(), Name(text)};
        return e.name;
    }

  private:
    struct Entry {
        std::uint64_t key = 0;
        std::size_t size = 0; // an unused entry stands for the empty text, whose Name is Name()
        Name name;
    };
    std::array<Entry, 16> slots_;
};

} // namespace kb
