/*
 * Launches a program with posix_spawn and follows its process id until waitpid has collected the
 * exit status. Queries and signals take the mutex and try a non-blocking reap first, so the reaped
 * flag and the stored status change together and a signal goes out only while the child is
 * unreaped. environmentWith builds a full environment list in the form that start passes on to the
 * child.
 */
#include "CFD/ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// posix_spawn file actions and attributes, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// The result points into the strings' own buffers, so the vector passed in must stay alive and
// unchanged until the spawn has returned. The closing null marks the end of the list for the spawn
// call.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

std::shared_ptr<ChildProcess> ChildProcess::start(const Options& o) {
    SpawnSetup setup;
    // The child carries out the file actions in the order they are added here. The first error
    // code stays in rc, skips the later steps and is thrown before anything is spawned.
    int rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0 && o.outputFd >= 0) {
        rc = posix_spawn_file_actions_adddup2(&setup.actions, o.outputFd, STDOUT_FILENO);
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, o.outputFd, STDERR_FILENO);
    } else if (rc == 0) {
        rc = posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Copies the descriptor opened just above, so this action has to come after it.
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (rc == 0 && !o.workingFolder.empty())
        rc = posix_spawn_file_actions_addchdir_np(&setup.actions, o.workingFolder.c_str());
    // The child starts with default handling of the termination signals and
    // nothing blocked, whatever this process has set up for itself.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attributes, &none);
    // Without these flags the spawn ignores both signal sets stored in the attributes.
    if (rc == 0)
        rc = posix_spawnattr_setflags(&setup.attributes,
                                      POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "Could not prepare " + o.executable);

    std::vector<std::string> argv{o.executable};
    argv.insert(argv.end(), o.arguments.begin(), o.arguments.end());
    std::vector<std::string> env = o.environment;
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(env);
    pid_t pid = -1;
    rc = posix_spawn(&pid, o.executable.c_str(), &setup.actions, &setup.attributes, argvPointers.data(),
                     envPointers.data());
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "Could not start " + o.executable);
    return std::shared_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    std::lock_guard lock(mutex_);
    // A child that has already ended is only reaped. Otherwise the kill comes first, because the
    // blocking reap would otherwise last as long as the child chose to run.
    if (!reaped_ && !reapLocked(false)) {
        signalLocked(SIGKILL);
        reapLocked(true);
    }
}

// Expects mutex_ to be held and returns true once the status is known. Exit code 3 is stored as 3,
// and death by SIGKILL (9) as 128 + 9 = 137.
bool ChildProcess::reapLocked(bool block) {
    if (reaped_) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // Zero comes only from the WNOHANG form and means that the child is still running.
    if (r == 0) return false;
    reaped_ = true;
    if (r < 0)
        status_ = 255; // not our child any more; nothing to reap
    else if (WIFEXITED(status))
        status_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        status_ = 128 + WTERMSIG(status);
    else
        status_ = 255;
    return true;
}

void ChildProcess::signalLocked(int signal) {
    // A child that has ended but is not reaped keeps its process id reserved, so this cannot reach
    // an unrelated process.
    if (!reaped_) ::kill(pid_, signal);
}

bool ChildProcess::running() {
    std::lock_guard lock(mutex_);
    return !reapLocked(false);
}

void ChildProcess::terminate() {
    std::lock_guard lock(mutex_);
    if (!reapLocked(false)) signalLocked(SIGTERM);
}

void ChildProcess::kill() {
    std::lock_guard lock(mutex_);
    if (!reapLocked(false)) signalLocked(SIGKILL);
}

int ChildProcess::wait() {
    // Polled, so the lock is never held while blocking and other threads can
    // still signal the child.
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (reapLocked(false)) return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ChildProcess::exitStatus() {
    std::lock_guard lock(mutex_);
    return reapLocked(false) ? status_ : -1;
}

// An entry without an equals sign counts as a name in full, since substr then takes the whole
// text. Replaced entries are dropped from their old place and the overrides follow at the end.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        bool replaced = false;
        for (const auto& [n, v] : overrides) replaced = replaced || n == name;
        if (!replaced) out.push_back(entry);
    }
    for (const auto& [n, v] : overrides) out.push_back(n + "=" + v);
    return out;
}
