#pragma once
// One background activity of a page model: its runs, whether it is running
// and the message of its last failure.
//
// Runs are numbered. The outcome of a run that is no longer the newest when
// it ends is dropped, so a slow older run never replaces a newer result, and
// the activity counts as running until its newest run ends. A run's outcome
// reaches the model on the model's own thread, in one turn of the event loop
// with the running flag clearing after it; a run started while the outcome
// is handled (a queued request, the next point of a sweep) keeps the flag up.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

template <class Outcome, class Message = QString>
class LatestRun {
public:
    // `owner` owns the watchers and is where outcomes are delivered; it
    // outlives this object (usually holds it as a member).
    explicit LatestRun(QObject* owner) : m_owner(owner) {}
    LatestRun(const LatestRun&) = delete;
    LatestRun& operator=(const LatestRun&) = delete;

    // Told after the running flag or the message changed.
    void onRunningChanged(std::function<void()> notify) { m_runningChanged = std::move(notify); }
    void onErrorChanged(std::function<void()> notify) { m_errorChanged = std::move(notify); }

    bool running() const { return m_running; }
    const std::optional<Message>& error() const { return m_error; }
    void setError(std::optional<Message> message)
    {
        if (message == m_error) return;
        m_error = std::move(message);
        if (m_errorChanged) m_errorChanged();
    }

    // Runs `work()` on the thread pool as the newest run and clears the
    // message; `done(Outcome&)` is called with its outcome if it is still
    // the newest run and not dropped when it ends.
    template <class Work, class Done>
    std::uint64_t start(Work work, Done done)
    {
        static_assert(std::is_convertible_v<std::invoke_result_t<Work>, Outcome>);
        const std::uint64_t run = ++m_newest;
        setRunning(true);
        setError(std::nullopt);
        auto* watcher = new QFutureWatcher<Outcome>(m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, m_owner,
                         [this, watcher, run, done = std::move(done)]() mutable {
                             watcher->deleteLater();
                             if (run != m_newest) return;  // a newer run owns the result
                             if (run > m_droppedUpTo) {
                                 Outcome outcome = watcher->result();
                                 done(outcome);
                             }
                             if (run == m_newest) setRunning(false);
                         });
        watcher->setFuture(QtConcurrent::run(std::move(work)));
        return run;
    }

    // The runs started so far deliver nothing; the running flag still clears
    // when the newest of them ends.
    void dropStarted() { m_droppedUpTo = m_newest; }

    // The number of the newest run; 0 before the first.
    std::uint64_t newest() const { return m_newest; }

private:
    void setRunning(bool running)
    {
        if (running == m_running) return;
        m_running = running;
        if (m_runningChanged) m_runningChanged();
    }

    QObject* m_owner;
    std::uint64_t m_newest = 0;
    std::uint64_t m_droppedUpTo = 0;
    bool m_running = false;
    std::optional<Message> m_error;
    std::function<void()> m_runningChanged;
    std::function<void()> m_errorChanged;
};
