#pragma once
// A child process started with posix_spawn: an explicit argument vector and
// environment, never a shell; its working folder set by the spawn itself;
// standard input from /dev/null, standard output and error on one open file.
// Signals go only to a child that has not been reaped, so a process id the
// system may have handed on is never signalled. The destructor kills and
// reaps a child that is still there. Safe to use from several threads.
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    struct Options {
        std::string executable;             // absolute path
        std::vector<std::string> arguments; // argv[1…]; argv[0] is the executable
        std::string workingFolder;
        std::vector<std::string> environment; // "NAME=value" entries, the whole environment
        int outputFd = -1;                  // standard output and error; -1: /dev/null
    };

    // Throws std::system_error when the process cannot be started.
    static std::shared_ptr<ChildProcess> start(const Options& options);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool running();     // reaps the child once it has ended
    void terminate();   // SIGTERM
    void kill();        // SIGKILL
    int wait();         // blocks until the child has ended; its exit status
    // Exit code, or 128 + N after death by signal N; −1 while running.
    int exitStatus();
    pid_t pid() const { return pid_; }

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    bool reapLocked(bool block);
    void signalLocked(int signal);

    pid_t pid_;
    std::mutex mutex_;
    bool reaped_ = false;
    int status_ = -1;
};

// The environment of this process as "NAME=value" entries, with the given
// entries replacing any of the same name.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& overrides);
