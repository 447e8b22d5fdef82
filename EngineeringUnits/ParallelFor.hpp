#pragma once
// A parallel loop over indices that returns when every iteration has ended.
// The first exception thrown by an iteration is rethrown on the caller's thread
// after every iteration has run.
//
// Iterations run on one process-wide pool of threads, started on first use,
// one thread fewer than the cores the process may use: the calling thread
// works through the loop too. A loop started from inside an iteration (a
// nested loop) shares the same pool; its caller runs its iterations and idle
// pool threads join in, so nesting never runs more threads than there are
// cores, and no call starts a thread.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <thread>
#include <type_traits>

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

// Threads that can work on a loop of n iterations at most.
inline unsigned workerCount(std::size_t n) {
    unsigned hw = coreCount();
    return static_cast<unsigned>(std::min<std::size_t>(n, hw));
}

// Pool threads waiting for work right now and not reserved by another
// caller: up to `wanted` of them are reserved for this one while it lives.
// A caller that could use more parallel work (evaluating points ahead of a
// serial search) asks how many threads would otherwise stay idle, so that
// the extra work never competes with other work for busy cores. Reserving
// does not bind a thread; it only keeps other callers from counting it.
class SpareThreads {
public:
    explicit SpareThreads(unsigned wanted);
    ~SpareThreads();
    SpareThreads(const SpareThreads&) = delete;
    SpareThreads& operator=(const SpareThreads&) = delete;

    unsigned count() const { return count_; }
    // Gives back all but n of them.
    void keep(unsigned n);

private:
    unsigned count_ = 0;
};

namespace detail {
using IndexBody = void (*)(void* context, std::size_t index);
// The loop itself, on the shared pool.
void forEachIndex(std::size_t n, void* context, IndexBody body);
} // namespace detail

template <class F>
void forEachIndex(std::size_t n, F&& body) {
    if (n == 0) return;
    using Body = std::remove_reference_t<F>;
    void* context = const_cast<void*>(static_cast<const void*>(std::addressof(body)));
    detail::forEachIndex(n, context, [](void* c, std::size_t i) { (*static_cast<Body*>(c))(i); });
}

} // namespace Parallel
