// SmallVec<T, N>: a growable array that keeps up to N items inside itself and moves to the heap
// only past that; for a rule's premises and conclusions.
//
// Nearly every rule has a handful of premises and one or two conclusions: kept inside the rule's
// record, they cost no allocation of their own, and a search that reads a rule finds its premises
// in the same place instead of one more memory access away. Only what the tables and their
// callers use is here; T is a small plain record (copied byte for byte).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>

namespace kb {

template <class T, std::uint32_t N> class SmallVec {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    SmallVec() = default;
    SmallVec(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    SmallVec(const SmallVec& other) { assign(other.begin(), other.end()); }
    SmallVec(SmallVec&& other) noexcept { Take(other); }
    SmallVec& operator=(const SmallVec& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    SmallVec& operator=(SmallVec&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    SmallVec& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }
    ~SmallVec() { Release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return OnHeap() ? heap_ : std::launder(reinterpret_cast<T*>(raw_)); }
    const T* data() const {
        return OnHeap() ? heap_ : std::launder(reinterpret_cast<const T*>(raw_));
    }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    friend bool operator==(const SmallVec& a, const SmallVec& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    T& operator[](std::size_t k) { return data()[k]; }
    const T& operator[](std::size_t k) const { return data()[k]; }

    void push_back(T item) { // by value: item may be one of this array's own
        if (size_ == capacity_) Reserve(capacity_ * 2);
        data()[size_++] = item;
    }
    template <class It> void assign(It first, It last) {
        const auto n = static_cast<std::uint32_t>(std::distance(first, last));
        size_ = 0;
        if (n > capacity_) Reserve(n);
        std::copy(first, last, data());
        size_ = n;
    }
    void clear() { size_ = 0; }
    // Removes the item at pos; the ones after it move down by one.
    T* erase(const T* pos) {
        T* at = data() + (pos - data());
        std::memmove(at, at + 1, (end() - at - 1) * sizeof(T));
        --size_;
        return at;
    }

  private:
    bool OnHeap() const { return capacity_ > N; }
    void Reserve(std::uint32_t wanted) {
        T* bigger = new T[wanted];
        std::memcpy(bigger, data(), size_ * sizeof(T));
        Release();
        heap_ = bigger;
        capacity_ = wanted;
    }
    void Release() {
        if (OnHeap()) delete[] heap_;
        capacity_ = N;
    }
    // Takes other's items, leaving it empty; this holds nothing on the heap.
    void Take(SmallVec& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.OnHeap())
            heap_ = other.heap_;
        else
            std::memcpy(raw_, other.raw_, size_ * sizeof(T));
        other.size_ = 0;
        other.capacity_ = N;
    }

    // The items live in raw_ (up to N of them) or at heap_; raw bytes rather than T[N], so that
    // the two can share the place whatever T's default values.
    union {
        T* heap_;
        alignas(T) std::byte raw_[N * sizeof(T)];
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N; // N: the items are in raw_; more: they are at heap_
};

} // namespace kb
