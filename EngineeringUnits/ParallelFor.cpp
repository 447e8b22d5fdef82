#include "EngineeringUnits/ParallelFor.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace Parallel {
namespace {

// How long a pool thread that has run out of work stays awake for the next
// loop before it sleeps. The look-ahead searches open a round of two to
// seven evaluations every few hundred microseconds. With the threads asleep
// between rounds, waking them (all at once, on one lock) started the second
// and third iterations of a round of three 250 us iterations a median 90 and
// 300 us late, so the round took 370-600 us; threads kept awake start them
// within a few microseconds.
constexpr std::chrono::microseconds awakeForNextLoop{500};

// One running loop. It lives on its caller's stack; pool threads reach it only
// through the pool's list of open loops, from which the caller removes it
// (under the pool's lock) before it waits for the last iteration.
struct Loop {
    std::size_t n;
    void* context;
    detail::IndexBody body;
    std::atomic<std::size_t> next{0};

    std::mutex lock;
    std::condition_variable finishedAll;
    // Counted under the lock; atomic so that the caller may look without it.
    std::atomic<std::size_t> finished{0};
    std::exception_ptr failure;

    Loop(std::size_t count, void* c, detail::IndexBody b) : n(count), context(c), body(b) {}

    // Runs iteration i and counts it; the last count wakes the caller. Nothing
    // of the loop is touched after that, as the caller may return at once.
    void run(std::size_t i) {
        std::exception_ptr thrown;
        try {
            body(context, i);
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(lock);
        if (thrown && !failure) failure = thrown;
        if (++finished == n) finishedAll.notify_one();
    }
};

class Pool {
public:
    explicit Pool(unsigned threads) {
        workers_.reserve(threads);
        for (unsigned t = 0; t < threads; ++t)
            workers_.emplace_back([this](std::stop_token stop) { work(stop); });
    }

    ~Pool() {
        for (std::jthread& w : workers_) w.request_stop();
        // Each jthread joins as it is destroyed; condition_variable_any wakes
        // on the stop request.
    }

    bool empty() const { return workers_.empty(); }

    unsigned reserve(unsigned wanted) {
        int reserved = reserved_.load();
        for (;;) {
            const int available = std::max(0, idle_.load() - reserved);
            const int take = std::min(available, static_cast<int>(wanted));
            if (take == 0) return 0;
            if (reserved_.compare_exchange_weak(reserved, reserved + take)) return static_cast<unsigned>(take);
        }
    }

    void release(unsigned count) { reserved_.fetch_sub(static_cast<int>(count)); }

    void open(Loop& loop) {
        int sleeping = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            open_.push_back(&loop);
            openCount_.store(open_.size(), std::memory_order_release);
            sleeping = sleeping_;
        }
        // Threads still awake find the loop themselves; only sleeping ones
        // need the (slow) wake-up.
        if (sleeping == 0) return;
        if (loop.n > 2) work_.notify_all();
        else work_.notify_one();
    }

    void close(Loop& loop) {
        std::lock_guard<std::mutex> guard(lock_);
        const auto at = std::find(open_.begin(), open_.end(), &loop);
        if (at != open_.end()) open_.erase(at);
        openCount_.store(open_.size(), std::memory_order_release);
    }

private:
    // The newest open loop first: it is usually the innermost, on which an
    // iteration of an older loop is waiting.
    void work(std::stop_token stop) {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            if (open_.empty()) {
                idle_.fetch_add(1);
                guard.unlock();
                waitAwake(stop);
                guard.lock();
                bool woken = !open_.empty();
                if (!woken) {
                    ++sleeping_;
                    woken = work_.wait(guard, stop, [this] { return !open_.empty(); });
                    --sleeping_;
                }
                idle_.fetch_sub(1);
                if (!woken) return;
            }
            Loop* loop = open_.back();
            const std::size_t i = loop->next.fetch_add(1);
            if (i + 1 >= loop->n) {
                open_.pop_back();
                openCount_.store(open_.size(), std::memory_order_release);
            }
            if (i >= loop->n) continue;
            guard.unlock();
            loop->run(i);
            guard.lock();
        }
    }

    // Returns when a loop is open, the pool stops, or awakeForNextLoop has
    // passed. Yields between looks, so that on a busy machine the wait
    // gives the core to whoever needs it.
    void waitAwake(const std::stop_token& stop) const {
        const auto until = std::chrono::steady_clock::now() + awakeForNextLoop;
        while (openCount_.load(std::memory_order_acquire) == 0 && !stop.stop_requested() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }

    std::mutex lock_;
    std::condition_variable_any work_;
    std::vector<Loop*> open_;
    std::atomic<std::size_t> openCount_{0}; // open_.size(), read without the lock by threads awake
    int sleeping_ = 0;                      // threads waiting on work_ (under lock_)
    std::atomic<int> idle_{0};     // threads waiting for an open loop
    std::atomic<int> reserved_{0}; // of them, counted by a SpareThreads
    std::vector<std::jthread> workers_;
};

Pool& pool() {
    static Pool shared(coreCount() - 1);
    return shared;
}

} // namespace

SpareThreads::SpareThreads(unsigned wanted) : count_(wanted == 0 ? 0 : pool().reserve(wanted)) {}

SpareThreads::~SpareThreads() {
    if (count_ != 0) pool().release(count_);
}

void SpareThreads::keep(unsigned n) {
    if (count_ <= n) return;
    pool().release(count_ - n);
    count_ = n;
}

namespace detail {

void forEachIndex(std::size_t n, void* context, IndexBody body) {
    Pool& threads = pool();
    if (n == 1 || threads.empty()) {
        // No one to share with: in order, the first exception after the rest.
        std::exception_ptr failure;
        for (std::size_t i = 0; i < n; ++i) {
            try {
                body(context, i);
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
        return;
    }
    Loop loop(n, context, body);
    threads.open(loop);
    for (;;) {
        const std::size_t i = loop.next.fetch_add(1);
        if (i >= n) break;
        loop.run(i);
    }
    threads.close(loop);
    // The caller waits for the iterations still running on pool threads
    // awake, as they wait for the next loop: in a search its wait is on the
    // longest chain of evaluations, and being woken from sleep would add the
    // wake-up to every round. The lock is still taken below, so that the last
    // iteration has let go of the loop before the caller returns.
    const auto until = std::chrono::steady_clock::now() + awakeForNextLoop;
    while (loop.finished.load(std::memory_order_acquire) != n && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    std::unique_lock<std::mutex> guard(loop.lock);
    loop.finishedAll.wait(guard, [&] { return loop.finished == n; });
    if (loop.failure) std::rethrow_exception(loop.failure);
}

} // namespace detail
} // namespace Parallel
