// LinePipe: turns a long stream of records into text on other threads, and hands the text out in
// the order the records came.
//
// A producer adds records one at a time; they are gathered in batches, each batch is composed into
// text by compose on one of the composing threads, and the texts are handed to
// write in the order of their batches, one at a time, from a writing thread. So a listing of
// millions of lines is walked on the producer's thread while its text is composed on others and
// written on yet another, instead of the three in turn. The threads start when the first batch is
// full: a listing shorter than a batch is composed and written by Finish on the producer's thread
// and costs no thread at all; with one processor, or in the plain build (kb/plain.h), there are
// none, and each batch is composed and written on the producer's thread when it is full.
//
// compose and write are called on the pipe's threads, each batch's compose on one thread, write
// on one thread at a time; what they read must not change until Finish returns. Finish waits for
// the last text to be written and passes on the first exception compose or write threw (after
// which nothing more is composed or written). A pipe destroyed without Finish (its producer threw)
// stops its threads and drops what was not written. It knows nothing of what the records are.
//
// What it gains: the --how listing of the 1e6 fan (163 MB of text) took 0.145 s on one thread,
// 0.059-0.065 s walked on one and composed on up to three others (the dag's 0.06-0.07 s ->
// 0.034-0.055 s; the chain's, 100-byte lines, 0.068 -> 0.059-0.073 s), on a 15-core machine.
#pragma once

#include "kb/plain.h"
#include "kb/prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace analysis {

template <class Record> class LinePipe {
  public:
    // Composes the records from first to last into text from its start (growing it if it needs
    // to; what lies past the end it returns is of no account) and returns the end.
    using Compose =
        std::function<std::size_t(const Record* first, const Record* last, std::string& text)>;
    using Write = std::function<void(std::string_view text)>;

    // Composes on as many threads as the processors allow beside the producer and the writer, at
    // most maxComposers; batchSize records a batch. (Batches of 32 768 lines held up to 3 MB of
    // text each on the 1e6 chain, 40-50 MB more at the peak; 8192 keep it within 4-7 MB.)
    LinePipe(Compose compose, Write write, std::size_t batchSize = 8192, unsigned maxComposers = 3)
        : compose_(std::move(compose)), write_(std::move(write)), batchSize_(batchSize),
          composers_(ComposersFor(maxComposers)),
          batches_(composers_ == 0 ? 1 : 2 * (composers_ + 1)) {
        for (Batch& b : batches_)
            b.records.resize(batchSize_ + kWriteAhead);
        next_ = &Current();
    }
    ~LinePipe() { Stop(); }
    LinePipe(const LinePipe&) = delete;
    LinePipe& operator=(const LinePipe&) = delete;

    [[gnu::always_inline]] void Add(const Record& r) {
        // The batch's memory was last read on another thread: it is asked for ahead of the
        // writes, which would otherwise wait for it record by record (93 % of the samples of the
        // producer's adding were on that store before).
        kb::FetchToWrite(&next_->records[next_->count + kWriteAhead]);
        next_->records[next_->count] = r;
        if (++next_->count == batchSize_) Submit();
    }

    void Finish() {
        if (threads_.empty()) {
            // Never more than one batch: composed and written here.
            if (next_->count > 0) ComposeAndWriteHere(*next_);
        } else {
            if (next_->count > 0) Submit();
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return written_ == submitted_; });
        }
        Stop();
        if (error_) std::rethrow_exception(error_);
    }

  private:
    struct Batch {
        std::vector<Record> records; // the first count of them, and room to fetch past them
        std::size_t count = 0;
        std::string text; // kept at the largest size composed, so as not to be cleared each time
        std::size_t used = 0;
        bool composed = false;
    };

    static unsigned ComposersFor(unsigned most) {
        if constexpr (kb::kPlain) return 0; // the plain build's pipe is synchronous
        const unsigned processors = std::thread::hardware_concurrency();
        return processors <= 1 ? 0 : std::clamp(processors - 1, 1u, std::max(most, 1u));
    }

    Batch& Current() { return batches_[submitted_ % batches_.size()]; }

    // Hands the current batch on and waits until the next one is free.
    void Submit() {
        if (composers_ == 0) return ComposeAndWriteHere(Current());
        if (threads_.empty()) Start();
        std::unique_lock lock(mutex_);
        ++submitted_;
        toCompose_.notify_one();
        freed_.wait(lock, [&] { return submitted_ - written_ < batches_.size(); });
        lock.unlock();
        next_ = &Current();
    }

    void Start() {
        for (unsigned k = 0; k < composers_; ++k)
            threads_.emplace_back([this] { ComposeLoop(); });
        threads_.emplace_back([this] { WriteLoop(); });
    }

    void ComposeAndWriteHere(Batch& b) {
        if (!error_) {
            try {
                ComposeBatch(b);
                write_(std::string_view(b.text.data(), b.used));
            } catch (...) {
                error_ = std::current_exception();
            }
        }
        b.count = 0;
    }

    void ComposeBatch(Batch& b) {
        b.used = compose_(b.records.data(), b.records.data() + b.count, b.text);
    }

    void ComposeLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            toCompose_.wait(lock, [&] { return stop_ || composing_ < submitted_; });
            if (stop_) return;
            Batch& b = batches_[composing_++ % batches_.size()];
            const bool skip = error_ != nullptr;
            lock.unlock();
            if (!skip) {
                try {
                    ComposeBatch(b);
                } catch (...) {
                    Fail();
                }
            }
            lock.lock();
            b.composed = true;
            toWrite_.notify_one();
        }
    }

    void WriteLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            toWrite_.wait(
                lock, [&] { return stop_ || (written_ < submitted_ && NextToWrite().composed); });
            if (stop_) return;
            Batch& b = NextToWrite();
            const bool skip = error_ != nullptr;
            lock.unlock();
            if (!skip) {
                try {
                    write_(std::string_view(b.text.data(), b.used));
                } catch (...) {
                    Fail();
                }
            }
            b.count = 0;
            lock.lock();
            b.composed = false;
            ++written_;
            freed_.notify_one();
        }
    }

    Batch& NextToWrite() { return batches_[written_ % batches_.size()]; }

    void Fail() {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        toCompose_.notify_all();
        toWrite_.notify_all();
        freed_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

    Compose compose_;
    Write write_;
    const std::size_t batchSize_;
    const unsigned composers_;
    std::vector<Batch> batches_;
    Batch* next_; // the batch being filled
    std::vector<std::thread> threads_;
    static constexpr std::size_t kWriteAhead = 16;

    std::mutex mutex_;
    // Each thread waits on its own (one condition for all woke every thread at every change,
    // each wake a system call and an interrupt between cores): the composers for a batch to
    // compose, the writer for the next
    // batch to be composed, the producer for a batch to be written.
    std::condition_variable toCompose_, toWrite_, freed_;
    std::size_t submitted_ = 0, composing_ = 0, written_ = 0; // batches, counted from the first
    bool stop_ = false;
    std::exception_ptr error_;
};

} // namespace analysis
