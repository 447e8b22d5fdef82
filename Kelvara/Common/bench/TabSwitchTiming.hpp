#pragma once
// A tab switch as the GUI thread sees it, for the page benchmarks: the
// switch with its paint, then every pass of the event loop until the tab
// shows what it was opened for, and the one repaint that asks for. Only the
// GUI thread's busy time counts, not the waits between passes.
//
// Counters: "longest_ms", the longest single block of it over all runs (the
// figure a user feels as a stall); "longest_cpu_ms", the same in the GUI
// thread's processor time, which preemption by render threads on a loaded
// machine does not inflate; "switch_ms" and "arrival_ms", the switch and the
// passes until the picture shows, each per run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <ctime>

class TabSwitchTiming {
public:
    // Times `open()` and the event-loop passes until `shown()`; the GUI
    // thread's busy seconds of the run.
    template <class Open, class Shown>
    double run(Open&& open, Shown&& shown)
    {
        double busy = 0;
        m_switching += timed(open, busy);
        const double before = busy;
        for (int pass = 0; pass < 100000 && !shown(); ++pass) {
            timed([] { QCoreApplication::processEvents(); }, busy);
            if (!shown()) QThread::usleep(100);
        }
        timed([] { QCoreApplication::processEvents(); }, busy);  // the repaint the picture asks for
        m_arriving += busy - before;
        return busy;
    }

    void report(benchmark::State& state) const
    {
        state.counters["longest_ms"] = m_longest * 1000;
        state.counters["longest_cpu_ms"] = m_longestCPU * 1000;
        state.counters["switch_ms"] = benchmark::Counter(m_switching * 1000, benchmark::Counter::kAvgIterations);
        state.counters["arrival_ms"] = benchmark::Counter(m_arriving * 1000, benchmark::Counter::kAvgIterations);
    }

private:
    static double threadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }

    template <class Work>
    double timed(Work&& work, double& busy)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadSeconds();
        work();
        m_longestCPU = std::max(m_longestCPU, threadSeconds() - cpu);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        busy += seconds;
        m_longest = std::max(m_longest, seconds);
        return seconds;
    }

    double m_longest = 0;
    double m_longestCPU = 0;
    double m_switching = 0;
    double m_arriving = 0;
};
