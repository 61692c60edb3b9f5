// Chunked<T>: an indexed sequence kept in fixed-size blocks, for the big tables (rules, objects).
//
// Unlike a vector it never moves its records as it grows: a million-record table is written
// once instead of being copied into blocks twice, four times, ... its size, which would touch
// (and fault in) about twice the memory the records take and hold the old and new copies at
// once. A record keeps its address until it is erased or the table cleared.
// Only what the tables use is here: append, index, erase one record, clear.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kb {

template <class T> class Chunked {
  public:
    constexpr Chunked() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return chunks_[i >> kShift][i & kMask]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & kMask]; }
    T& at(std::size_t i) {
        Check(i);
        return (*this)[i];
    }
    const T& at(std::size_t i) const {
        Check(i);
        return (*this)[i];
    }

    void push_back(T item) {
        if ((size_ >> kShift) == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
        (*this)[size_++] = std::move(item);
    }

    // Removes record i; the ones after it move down by one.
    void erase(std::size_t i) {
        Check(i);
        for (; i + 1 < size_; ++i)
            (*this)[i] = std::move((*this)[i + 1]);
        (*this)[--size_] = T();
    }

    // Empties the table and gives its memory back.
    void clear() {
        std::vector<std::unique_ptr<T[]>>().swap(chunks_);
        size_ = 0;
    }

  private:
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kChunk = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kChunk - 1;
    void Check(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("Chunked::at");
    }
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

} // namespace kb
