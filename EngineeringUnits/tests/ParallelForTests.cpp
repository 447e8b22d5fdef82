#include "EngineeringUnits/ParallelFor.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Loops inside loops, three deep, from several outside threads at once:
// every index of every loop runs once, and no more threads ever run
// iterations than the pool has plus the outside callers.
TEST(ParallelFor, NestedLoopsShareOnePool) {
    constexpr std::size_t outer = 6, middle = 5, inner = 7;
    constexpr int callers = 3;
    std::vector<std::atomic<int>> hits(callers * outer * middle * inner);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0}, mostRunning{0};
    const auto leaf = [&](std::size_t index) {
        const int now = ++running;
        int seen = mostRunning.load();
        while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        hits[index]++;
        --running;
    };
    const auto work = [&](int caller) {
        Parallel::forEachIndex(outer, [&](std::size_t i) {
            Parallel::forEachIndex(middle, [&](std::size_t j) {
                Parallel::forEachIndex(inner, [&](std::size_t k) {
                    leaf(((static_cast<std::size_t>(caller) * outer + i) * middle + j) * inner + k);
                });
            });
        });
    };
    std::vector<std::jthread> outside;
    for (int c = 0; c < callers; ++c) outside.emplace_back(work, c);
    outside.clear();
    for (const auto& h : hits) EXPECT_EQ(h.load(), 1);
    const unsigned most = Parallel::coreCount() - 1 + callers;
    EXPECT_LE(threads.size(), most);
    EXPECT_LE(static_cast<unsigned>(mostRunning.load()), most);
}

// Every iteration runs even when some throw; the first exception reaches the
// caller, from a nested loop as from a flat one, and the pool goes on working.
TEST(ParallelFor, ExceptionsReachTheCallerAfterEveryIteration) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{50}}) {
        SCOPED_TRACE(n);
        std::atomic<std::size_t> ran{0};
        EXPECT_THROW(Parallel::forEachIndex(n,
                                            [&](std::size_t i) {
                                                ++ran;
                                                if (i == n / 2) throw std::runtime_error("x");
                                            }),
                     std::runtime_error);
        EXPECT_EQ(ran.load(), n);
        std::atomic<std::size_t> nestedRan{0};
        EXPECT_THROW(Parallel::forEachIndex(4,
                                            [&](std::size_t) {
                                                Parallel::forEachIndex(n, [&](std::size_t i) {
                                                    ++nestedRan;
                                                    if (i + 1 == n) throw std::logic_error("y");
                                                });
                                            }),
                     std::logic_error);
        EXPECT_EQ(nestedRan.load(), 4 * n);
    }
    std::atomic<int> after{0};
    Parallel::forEachIndex(100, [&](std::size_t) { ++after; });
    EXPECT_EQ(after.load(), 100);
}

// Spare threads are the idle pool threads no one else has reserved: never
// more than the pool has, none while the pool is busy, and back once
// released.
TEST(ParallelFor, SpareThreadsAreIdleAndReservedOnce) {
    const unsigned pool = Parallel::coreCount() - 1;
    if (pool == 0) {
        EXPECT_EQ(Parallel::SpareThreads(4).count(), 0u);
        return;
    }
    // Let the pool start and settle into waiting.
    Parallel::forEachIndex(2 * pool + 2, [](std::size_t) {});
    unsigned all = 0;
    for (int attempt = 0; attempt < 200 && all < pool; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        all = Parallel::SpareThreads(pool + 5).count();
    }
    EXPECT_EQ(all, pool);
    {
        Parallel::SpareThreads first(1);
        EXPECT_EQ(first.count(), 1u);
        Parallel::SpareThreads rest(pool + 5);
        EXPECT_EQ(rest.count(), pool - 1);
        EXPECT_EQ(Parallel::SpareThreads(1).count(), 0u);
        rest.keep(0);
        EXPECT_EQ(rest.count(), 0u);
        EXPECT_EQ(Parallel::SpareThreads(pool + 5).count(), pool - 1);
    }
    // While every pool thread is inside an iteration, none is spare.
    std::atomic<unsigned> inside{0};
    std::atomic<bool> release{false};
    std::atomic<unsigned> seenSpare{pool + 1};
    Parallel::forEachIndex(pool + 1, [&](std::size_t i) {
        ++inside;
        if (i == 0) {
            while (inside.load() < pool + 1) std::this_thread::yield();
            seenSpare = Parallel::SpareThreads(pool).count();
            release = true;
        }
        while (!release.load()) std::this_thread::yield();
    });
    EXPECT_EQ(seenSpare.load(), 0u);
}

// Pool threads stay awake a little after a loop and then sleep: a loop opened
// after that wakes every one it needs, as one opened while they are awake
// reaches them without a wake-up. Each iteration waits until all of the
// loop's iterations have started, which only a full set of threads can do.
TEST(ParallelFor, ThreadsAwakeOrAsleepJoinTheNextLoop) {
    const unsigned pool = Parallel::coreCount() - 1;
    if (pool == 0) GTEST_SKIP() << "one core: the caller runs every loop alone";
    for (const auto pause : {std::chrono::milliseconds(50), std::chrono::milliseconds(0)}) {
        Parallel::forEachIndex(2 * pool, [](std::size_t) {});
        std::this_thread::sleep_for(pause);
        std::atomic<unsigned> started{0};
        std::atomic<bool> allMet{true};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Parallel::forEachIndex(pool + 1, [&](std::size_t) {
            ++started;
            while (started.load() < pool + 1 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            if (started.load() < pool + 1) allMet = false;
        });
        EXPECT_TRUE(allMet.load()) << "after a pause of " << pause.count() << " ms";
    }
}

} // namespace
