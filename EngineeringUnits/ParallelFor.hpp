#pragma once
// A parallel loop over indices that returns when every iteration has ended.
// The first exception thrown by an iteration is rethrown on the caller's thread
// after all workers have stopped.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace Parallel {

// The cores this process may run on: a process confined to some cores (by
// taskset or a container's CPU set) gets as many workers as it has cores,
// where hardware_concurrency would count every core of the machine.
inline unsigned coreCount() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

inline unsigned workerCount(std::size_t n) {
    unsigned hw = coreCount();
    return static_cast<unsigned>(std::min<std::size_t>(n, hw));
}

template <class F>
void forEachIndex(std::size_t n, F&& body) {
    if (n == 0) return;
    const unsigned workers = workerCount(n);
    if (workers <= 1) {
        for (std::size_t i = 0; i < n; ++i) body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= n) return;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> g(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> pool;
        pool.reserve(workers - 1);
        for (unsigned w = 1; w < workers; ++w) pool.emplace_back(run);
        run();
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace Parallel
