// Chunked<T>: an indexed sequence kept in fixed-size blocks, for the big tables (rules, objects).
//
// Unlike a vector it never moves its records as it grows: a million-record table is written
// once instead of being copied into blocks twice, four times, ... its size, which would touch
// (and fault in) about twice the memory the records take and hold the old and new copies at
// once. A record keeps its address until it is erased or the table cleared. The blocks come
// from the tables' memory (kb/hugemem.h).
// It also serves as a stack that gives its memory back as it shrinks: a chunk is released once the
// records fall a whole chunk below it (one empty chunk is kept, so that a stack moving up and down
// across a boundary does not take and release the same chunk at every step). What a deep stack
// releases as it unwinds is then at hand for the tables that grow meanwhile.
// Only what the tables use is here: append, grow, index, erase one record, pop, clear, and an
// explicit copy (the workspace keeps the source map as it was before a change).
#pragma once

#include "kb/hugemem.h"

#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kb {

template <class T> class Chunked {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  public:
    constexpr Chunked() = default;
    // A copy is asked for by name (Chunked copy(table)), never made by passing a table on.
    explicit Chunked(const Chunked& other) {
        for (std::size_t i = 0; i < other.size_; ++i)
            push_back(other[i]);
    }
    Chunked& operator=(const Chunked&) = delete;
    // Moving hands over the blocks; the table moved from is left empty.
    Chunked(Chunked&& other) noexcept { Take(other); }
    Chunked& operator=(Chunked&& other) noexcept {
        if (this != &other) {
            clear();
            Take(other);
        }
        return *this;
    }
    ~Chunked() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return *Place(i); }
    const T& operator[](std::size_t i) const { return *Place(i); }
    T& at(std::size_t i) {
        Check(i);
        return (*this)[i];
    }
    const T& at(std::size_t i) const {
        Check(i);
        return (*this)[i];
    }

    void push_back(T item) {
        if ((size_ >> kShift) == chunks_.size()) AddChunk();
        new (Place(size_)) T(std::move(item));
        ++size_;
    }

    T& back() { return *Place(size_ - 1); }
    // Removes the last record (there must be one).
    void pop_back() {
        (*this)[--size_].~T();
        if (chunks_.size() > ((size_ + kMask) >> kShift) + 1) {
            BigFree(chunks_.back(), kChunk * sizeof(T));
            chunks_.pop_back();
        }
    }

    // Appends empty records up to n; a table of n records or more is left as it is.
    void grow_to(std::size_t n) {
        while (size_ < n)
            push_back(T());
    }

    // Removes record i; the ones after it move down by one.
    void erase(std::size_t i) {
        Check(i);
        for (; i + 1 < size_; ++i)
            (*this)[i] = std::move((*this)[i + 1]);
        (*this)[--size_].~T();
    }

    // Empties the table and gives its memory back.
    void clear() {
        for (std::size_t i = 0; i < size_; ++i)
            (*this)[i].~T();
        for (T* chunk : chunks_)
            BigFree(chunk, kChunk * sizeof(T));
        BigVector<T*>().swap(chunks_);
        size_ = 0;
    }

  private:
    void Take(Chunked& other) noexcept {
        chunks_.swap(other.chunks_);
        size_ = std::exchange(other.size_, 0);
    }
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kChunk = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kChunk - 1;
    T* Place(std::size_t i) const { return chunks_[i >> kShift] + (i & kMask); }
    void Check(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("Chunked::at");
    }
    // Room for kChunk records, made as they are appended: a small table then touches only the
    // memory its records take.
    void AddChunk() {
        T* chunk = static_cast<T*>(BigAllocate(kChunk * sizeof(T)));
        try {
            chunks_.push_back(chunk);
        } catch (...) {
            BigFree(chunk, kChunk * sizeof(T));
            throw;
        }
    }
    BigVector<T*> chunks_;
    std::size_t size_ = 0;
};

} // namespace kb
