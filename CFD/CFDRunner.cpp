/*
 * Runs the SU2 solver as a child process for the rows of a plan, in flow order, and turns its
 * history files into row results. For a row, run() picks the inlet values, runRow() repeats a
 * diverged run with gentler settings, and runSU2() writes the case, polls the solver and evaluates
 * what it wrote. A valid outlet of the row just before becomes the next inlet, and exit-angle
 * corrections may repeat a row before its result is passed on. The stop flag and the current
 * process are shared with stop() and the destructor under one lock, which is released before
 * waiting on the solver. Files of the case and the summary are written through a temporary file
 * and a rename, so a reader does not meet half a file.
 */
#include "CFD/CFDRunner.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>

#include "CFD/CFDCase.hpp"
#include "CFD/ChildProcess.hpp"
#include "CFD/SU2Writer.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The error number is a parameter so that a caller can save errno before clean-up calls change it.
[[noreturn]] void throwFileError(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(std::max(s, 0.0))); }

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// None when the file cannot be opened or reading fails. An empty file gives an empty string,
// because only the input stream is tested: inserting nothing sets the fail bit of s, not the bad
// bit of in.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// The last n characters (code points) of a UTF-8 text.
std::string lastCharacters(const std::string& text, size_t n) {
    // Walks back byte by byte and counts only bytes that are not of the form 10xxxxxx, so the cut
    // falls on the start of a character. For "a–" and n = 1 it passes the two continuation bytes
    // of the dash, counts its first byte and stops at offset 1.
    size_t start = text.size(), count = 0;
    while (start > 0 && count < n) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++count;
    }
    return text.substr(start);
}

// An iteration value in a status text; one that did not parse shows as "–".
std::string iterationText(double v) {
    // Casting NaN, an infinity or a value beyond int to int is undefined, so these are caught
    // before the cast below.
    if (!std::isfinite(v) || std::fabs(v) >= static_cast<double>(INT_MAX)) return "–";
    return fmt::format("{}", static_cast<int>(v));
}

std::string residualText(double v) { return std::isfinite(v) ? fmt::format("{:.2f}", v) : "–"; }

// A private temporary folder (mode 0700) for the solver's own scratch files,
// removed with everything in it when the run is over.
struct PrivateTemporaryFolder {
    fs::path path;
    PrivateTemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "kelvara-su2-XXXXXX").string();
        // mkdtemp replaces the six X in place, so the pattern must be writable and becomes the
        // path only after the call.
        if (!mkdtemp(pattern.data())) throwFileError("Could not create a temporary folder", pattern, errno);
        path = pattern;
    }
    ~PrivateTemporaryFolder() {
        // The error code overload keeps the destructor from throwing, which would end the program
        // during unwinding.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Owns one open descriptor. close() resets it to -1, so the destructor does nothing after an
// explicit close. A copy would close the same number a second time, so pass it by reference.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void append(const std::string& text) const {
        size_t done = 0;
        // write may take only part of the text, so the loop goes on from the bytes already done; a
        // call interrupted by a signal is repeated.
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return; // the log is for the user; a full disk does not stop the run
            done += static_cast<size_t>(n);
        }
    }
};

// OMP_NUM_THREADS as the user set it when it is a whole number of threads
// this machine has; otherwise all processors but one.
std::string openMPThreads() {
    // sysconf returns -1 when it cannot tell, which counts as one processor here.
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    if (const char* set = std::getenv("OMP_NUM_THREADS")) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(set, &end, 10);
        // The end pointer must stand at the terminator, so a list such as "4,2" is refused, as are
        // an empty text and a number that overflows. With 8 processors "4" is kept, while "16" or
        // "4,2" gives 7; a machine with one processor gets 1.
        if (*set && end && *end == '\0' && errno == 0 && n >= 1 && n <= processors) return std::to_string(n);
    }
    return std::to_string(std::max(1L, processors - 1));
}

struct Columns {
    std::vector<double> iterations, residual, massFlow;
};

Columns progressColumns(const SU2History::Table& t) {
    Columns c;
    c.iterations = SU2History::column(t, {"Inner_Iter"});
    c.residual = SU2History::column(t, {"rms[Rho]"});
    c.massFlow = SU2History::column(t, {"MassFlowOut_1"});
    // Progress carries the magnitude of the mass flow, whatever sign the history gives it.
    for (double& m : c.massFlow) m = std::fabs(m);
    return c;
}

CFDProgress report(int index, Columns c, std::string status) {
    return CFDProgress{index, std::move(c.iterations), std::move(c.residual), std::move(c.massFlow), std::move(status)};
}

// A field of the summary table, quoted when it holds a comma, quote or line break.
std::string csvField(const std::string& s) {
    // Inner quotes are doubled, so a"b becomes "a""b"; a text without special characters is
    // returned unchanged.
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The files of one solver run in a row folder that the page and the reader use.
constexpr const char* runFiles[] = {"mesh.su2", "config.cfg", "history.csv", "restart_flow.csv", "surface_flow.csv",
                                    "flow.vtu"};

void removeRunFiles(const fs::path& kept) {
    std::error_code ignored;
    fs::remove_all(kept, ignored);
}

// The old copy goes first because copy_file without options refuses to replace an existing file,
// and a leftover from an earlier correction would otherwise pass as part of the last valid run.
// The solver log is not among the copied files, so it keeps the text of every try.
void keepRunFiles(const fs::path& folder, const fs::path& kept) {
    removeRunFiles(kept);
    std::error_code ec;
    fs::create_directories(kept, ec);
    for (const char* name : runFiles) {
        std::error_code ignored;
        if (fs::exists(folder / name, ignored)) fs::copy_file(folder / name, kept / name, ignored);
    }
}

// Puts the kept files back in place of those of a diverged run (a file the
// valid run did not leave is removed, so no diverged point file stays).
void restoreRunFiles(const fs::path& kept, const fs::path& folder) {
    for (const char* name : runFiles) {
        std::error_code ignored;
        // The kept folder lies inside the row folder, so a rename is enough and replaces the file
        // of the diverged run in one step.
        if (fs::exists(kept / name, ignored))
            fs::rename(kept / name, folder / name, ignored);
        else
            fs::remove(folder / name, ignored);
    }
    removeRunFiles(kept);
}

} // namespace

// Clears temporaries that writeFileAtomically left for this one target, for example
// ".mesh.su2.tmp-a1B2c3" for mesh.su2. Call it before a write, not during one: the temporary of a
// write in progress to the same target matches too. A folder that cannot be opened is passed over
// silently.
void removeStaleTemporaries(const fs::path& path) {
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    std::error_code ec;
    fs::directory_iterator it(path.parent_path(), ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // mkstemp's six characters after the prefix, nothing else.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            if (entry.is_regular_file(ignored)) fs::remove(entry.path(), ignored);
        }
    }
}

// The temporary lies in the target's own folder because rename replaces a file in one step only
// within a file system. On failure the target keeps its old content, the temporary is deleted and
// the first error is thrown.
void writeFileAtomically(const fs::path& path, const std::string& text) {
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) throwFileError("Could not write", path, errno);
    size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands for it.
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner alone; this opens it for reading by others
    // before it takes the final name.
    if (error == 0 && ::fchmod(fd, 0644) != 0) error = errno;
    // close can report a write error that was held back, so it must succeed before the rename. An
    // earlier error is kept in preference to this one.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throwFileError("Could not write", path, error);
    }
}

CFDRunner::CFDRunner(fs::path solverPath, fs::path caseFolder, CFDSettings runSettings)
    : solver(std::move(solverPath)), folder(std::move(caseFolder)), settings(std::move(runSettings)) {}

// Moves the process out under the lock and ends it outside, so waiting does not hold up another
// holder of the lock. The solver gets stopGrace seconds to end by itself before kill(), and wait()
// then reaps it.
CFDRunner::~CFDRunner() {
    std::shared_ptr<ChildProcess> process;
    {
        std::lock_guard lock(lock_);
        stopped_ = true;
        process = std::move(process_);
    }
    if (process) {
        process->terminate();
        const auto t = Clock::now();
        while (process->running() && secondsSince(t) < stopGrace) sleepSeconds(0.01);
        process->kill();
        process->wait();
    }
}

// Sets the flag and asks the solver to end, without waiting for it. The poll loop of runSU2 does
// the rest: it kills a solver that outlives the grace time and throws the cancelled error. The
// copied pointer keeps the process object alive once the lock is released.
void CFDRunner::stop() {
    std::shared_ptr<ChildProcess> process;
    {
        std::lock_guard lock(lock_);
        stopped_ = true;
        process = process_;
    }
    if (process && process->running()) process->terminate();
}

bool CFDRunner::isStopped() {
    std::lock_guard lock(lock_);
    return stopped_;
}

// The folder name depends on id and name only, so re-runs of a row share one folder. Id 0 with
// "Nozzle ring" gives "row01_Nozzle_ring"; the number keeps rows of equal name apart. The test
// uses unsigned bytes, so the bytes of UTF-8 letters stay as they are.
fs::path CFDRunner::rowFolder(const CFDRow& row) const {
    std::string name = row.name;
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    return folder / fmt::format("row{:02d}_{}", row.id + 1, name);
}

CFDSettings CFDRunner::rowSettings(const CFDRow& row) const {
    CFDSettings s = settings;
    // Radial stators (nozzle rings) diverge with SU2 8.1 at the stator limit
    // and converge at the rotor's.
    const bool gentle = row.isRotor || row.layout != CFDLayout::axial;
    // The rotor limit can only lower the maximum: with cflMax 40 and rotorCflMax 15 a rotor or
    // radial row runs at 15 and an axial stator at 40.
    if (gentle && s.rotorCflMax < s.cflMax) s.cflMax = s.rotorCflMax;
    return s;
}

std::pair<PassageMesh, fs::path> CFDRunner::writeCase(const CFDRow& row, const std::optional<CFDSettings>& given,
                                                      const CFDRowBoundary& inlet) const {
    // The conditional mixes an existing object with a temporary, so it yields a copy, and the
    // reference extends the life of that copy to the end of the method.
    const CFDSettings& used = given ? *given : rowSettings(row);
    // Checked before the folder is touched, so refused input leaves the files of an earlier run as
    // they were.
    if (const std::string problem = SU2Writer::inputProblem(used, inlet); !problem.empty())
        throw CFDRunError::failed(row.name + ": " + problem);
    const fs::path dir = rowFolder(row);
    fs::create_directories(dir);
    const auto c = SU2Writer::makeCase(row, used, inlet);
    // What a write killed mid-way left behind is of no use to anyone.
    removeStaleTemporaries(dir / "mesh.su2");
    removeStaleTemporaries(dir / "config.cfg");
    writeFileAtomically(dir / "mesh.su2", c.meshText);
    writeFileAtomically(dir / "config.cfg", c.configText);
    return {c.mesh, dir};
}

CFDRowRun CFDRunner::runSU2(const CFDRow& row, int index, const CFDSettings& runSettings,
                            const CFDProgressCallback& progress, const CFDRowBoundary& inlet, const std::string& label) {
    if (isStopped()) throw CFDRunError::cancelled();
    // Never a path that the search of a shell or the row folder could complete.
    if (!solver.is_absolute()) throw CFDRunError::noSolver();
    auto [mesh, dir] = writeCase(row, runSettings, inlet);
    const fs::path historyPath = dir / "history.csv";
    const fs::path logPath = dir / "su2_log.txt";
    {
        std::error_code ignored;
        // An old history must go before the solver starts. The poll loop takes the presence of
        // this file as the sign that SU2 is running, and the final read would otherwise evaluate
        // the rows of the previous run.
        fs::remove(historyPath, ignored);
    }
    // The first run of a row by this runner starts the log afresh; later runs
    // (divergence and exit-angle re-runs) are appended after a separator, and
    // only the part of this run is searched for divergence.
    const int tryNumber = ++tries_[dir];
    FileDescriptor log;
    // The solver writes to this same descriptor, and append mode puts its output and the runner's
    // own lines at the end of the file in turn.
    log.fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | (tryNumber == 1 ? O_TRUNC : 0) | O_APPEND | O_CLOEXEC, 0644);
    if (log.fd < 0) throwFileError("Could not open the solver log", logPath, errno);
    if (tryNumber > 1)
        log.append(fmt::format("\n==== Kelvara: try {} of {}{}{} ====\n", tryNumber, row.name, label.empty() ? "" : ": ",
                               label));
    // Taken after the separator, so it marks where this run's own text begins. If earlier tries
    // and the separator fill 5060 bytes, the divergence search starts at byte 5060 and an older
    // "has diverged" does not count again.
    const off_t logStart = ::lseek(log.fd, 0, SEEK_END);
    const PrivateTemporaryFolder scratch;
    const double bladeSpeed = SU2History::outletBladeSpeed(row);
    auto send = [&](const CFDProgress& p) {
        if (progress) progress(p);
    };

    ChildProcess::Options options;
    options.executable = solver.string();
    options.arguments = {"config.cfg"};
    options.workingFolder = dir.string();
    options.outputFd = log.fd;
    options.environment = environmentWith({{"OMP_NUM_THREADS", openMPThreads()},
                                           {"OMPI_MCA_ess_singleton_isolated", "1"},
                                           {"TMPDIR", scratch.path.string()},
                                           {"PMIX_MCA_gds", "hash"}});

    // Counts solver starts within this run, at most two, and is separate from tryNumber, which
    // counts runs of the row.
    int attempt = 1;
    std::string status = row.name + ": starting SU2";
    bool settled = false;
    std::shared_ptr<ChildProcess> process;
    // Takes the process out of reach of stop(), which may read the pointer from another thread;
    // hence the lock.
    auto clearProcess = [&] {
        std::lock_guard lock(lock_);
        process_.reset();
    };
    // Asks a solver to end and, when it has not within the grace time, kills it; then reaps it.
    auto endProcess = [&](double grace) {
        process->terminate();
        const auto t = Clock::now();
        while (process->running() && secondsSince(t) < grace) sleepSeconds(0.01);
        process->kill();
        process->wait();
    };

    // Whatever leaves this run early (an error, an exception of the progress
    // receiver) ends and reaps the solver first.
    struct EndOnUnwind {
        std::function<void()> end;
        // The count is compared with the one at construction, so the guard acts only when a new
        // exception leaves this scope and not on a normal return. It is declared after log,
        // scratch and process and so destroyed before them: the solver has ended before its
        // temporary folder is deleted and its log closed.
        int exceptions = std::uncaught_exceptions();
        ~EndOnUnwind() {
            if (std::uncaught_exceptions() > exceptions) end();
        }
    } endOnUnwind{[&] {
        if (process) endProcess(stopGrace);
        clearProcess();
    }};

    // Goes round a second time only when the first attempt timed out without a history; every
    // other way out is the break at the end or an exception.
    while (true) {
        log.append(fmt::format("Kelvara: {} config.cfg (attempt {})\n", solver.string(), attempt));
        process = ChildProcess::start(options);
        {
            std::lock_guard lock(lock_);
            // Published so that stop() can reach the solver. A stop() that comes between start and
            // this line finds no process to end, but its flag is seen by the poll loop.
            process_ = process;
        }
        send(CFDProgress{index, {}, {}, {}, status});

        const auto started = Clock::now();
        // -1 means that no history has been seen. A first size of 0 already differs from it, so
        // even an empty file counts as a sign of life and switches off the start time-out.
        std::int64_t lastSize = -1, size = -1;
        bool timedOut = false;
        std::optional<Clock::time_point> terminateSent;
        while (process->running()) {
            sleepSeconds(pollInterval);
            std::error_code ec;
            const auto bytes = fs::file_size(historyPath, ec);
            const bool attributes = !ec;
            if (attributes) size = static_cast<std::int64_t>(bytes);
            // The whole file is parsed again, but only when its size has changed since the last
            // successful read.
            if (attributes && size != lastSize) {
                if (const auto text = readFile(historyPath)) {
                    const auto t = SU2History::parseCSV(*text);
                    Columns c = progressColumns(t);
                    const double lastIter = c.iterations.empty() ? 0.0 : c.iterations.back();
                    const double lastResidual = c.residual.empty() ? 0.0 : c.residual.back();
                    // The columns are copied here because the settled report below may still need
                    // them; that one moves them.
                    send(report(index, c,
                                fmt::format("{}: iteration {}, residual {}", row.name, iterationText(lastIter),
                                            residualText(lastResidual))));
                    if (runSettings.stopWhenSteady && SU2History::hasSettled(t.names, t.rows, row.isRotor, bladeSpeed)) {
                        send(report(index, std::move(c),
                                    fmt::format("{}: settled at iteration {} — stopping", row.name, iterationText(lastIter))));
                        endProcess(stopGrace);
                        settled = true;
                        break;
                    }
                    lastSize = size;
                } else {
                    // An unreadable file does not count as seen. If none was read before, size
                    // returns to -1 and the start time-out goes on running.
                    size = lastSize;
                }
            }
            // No history yet in this attempt: the solver has not started in time.
            if (size < 0 && secondsSince(started) > startTimeout) {
                endProcess(1.0);
                timedOut = true;
                break;
            }
            // Does not block: the first pass asks the solver to end, and later passes kill it once
            // stopGrace is over. The loop ends when the process has gone.
            if (isStopped() && process->running()) {
                if (!terminateSent) {
                    process->terminate();
                    terminateSent = Clock::now();
                } else if (secondsSince(*terminateSent) > stopGrace) {
                    process->kill();
                }
            }
        }
        process->wait();
        // A stop outranks both the time-out and any results, so a history cut short by the user is
        // not evaluated.
        if (isStopped()) {
            clearProcess();
            throw CFDRunError::cancelled();
        }
        if (timedOut) {
            if (attempt == 1) {
                status = row.name + ": SU2 did not start, trying again";
                send(CFDProgress{index, {}, {}, {}, status});
                attempt = 2;
                continue;
            }
            clearProcess();
            throw CFDRunError::failed(fmt::format(
                "SU2 did not start within {} s on {} (twice). This is usually MPI start-up in an MPI build: end any "
                "leftover SU2_CFD processes, or choose a serial SU2 build.",
                static_cast<long long>(startTimeout), row.name));
        }
        break;
    }
    clearProcess();
    if (isStopped()) throw CFDRunError::cancelled();

    const int exitStatus = process->exitStatus();
    // Read once more because the solver may have written rows after the last poll.
    const auto history = readFile(historyPath);
    const auto table = history ? SU2History::parseCSV(*history) : SU2History::Table{};
    // A file with a header but no rows counts as no result. The end of the log goes into the
    // message, as it usually holds the solver's own reason.
    if (!history || table.rows.empty()) {
        const auto logText = readFile(logPath);
        throw CFDRunError::failed(fmt::format("SU2 stopped on {} (exit code {}) before writing results. End of the log:\n{}",
                                              row.name, exitStatus, logText ? lastCharacters(*logText, 1500) : ""));
    }
    CFDRowRun out;
    out.result = SU2History::evaluate(row, *history, runSettings, inlet);
    // Tested before the exit code, since a solver ended by the runner may well report a non-zero
    // one. Settled mass flow and exit angle count as convergence, so warnings that begin with
    // "Residual reached" no longer apply and are taken out.
    if (settled) {
        out.result.converged = true;
        auto& w = out.result.warnings;
        w.erase(std::remove_if(w.begin(), w.end(), [](const std::string& s) { return s.rfind("Residual reached", 0) == 0; }),
                w.end());
        w.push_back(fmt::format("Stopped at iteration {} once mass flow and exit angle had settled (residual {:.1f}); "
                                "contours are from the last saved solution",
                                out.result.iterations, out.result.finalResidual));
    } else if (exitStatus != 0) {
        out.result.warnings.push_back(fmt::format("SU2 exit code {}; see su2_log.txt", exitStatus));
    }
    send(report(index, progressColumns(table), row.name + ": finished"));
    const auto logText = readFile(logPath);
    // lseek returns -1 on failure; the search then covers the whole log.
    const size_t from = logStart > 0 ? static_cast<size_t>(logStart) : 0;
    out.diverged = logText && logText->size() > from && logText->find("has diverged", from) != std::string::npos;
    out.result.diverged = out.diverged;
    out.mesh = std::move(mesh);
    out.folder = std::move(dir);
    return out;
}

// Runs the solver once, and a second time only after divergence. Errors and a cancellation from
// runSU2 pass straight through without a second try.
CFDRowRun CFDRunner::runRow(const CFDRow& row, int index, const CFDProgressCallback& progress, const CFDRowBoundary& inlet,
                            const std::string& label) {
    const CFDSettings first = rowSettings(row);
    CFDRowRun run1 = runSU2(row, index, first, progress, inlet, label);
    if (!run1.diverged) return run1;

    CFDSettings gentle = first;
    // 3/2 of the count (truncated), held to the 64-bit range.
    const __int128 longer = static_cast<__int128>(first.iterations) * 3 / 2;
    gentle.iterations = static_cast<std::int64_t>(std::clamp<__int128>(longer, INT64_MIN, INT64_MAX));
    // Halves the starting CFL and takes a third of the maximum, with floors of 1 and 5. From 10
    // and 40 the re-run gets 5 and 13.33, shown as "5–13" because the texts truncate; from 1.5 and
    // 12 both floors apply.
    gentle.cflStart = std::max(1.0, first.cflStart * 0.5);
    gentle.cflMax = std::max(5.0, first.cflMax / 3.0);
    auto whole = [](double v) { return std::isfinite(v) ? fmt::format("{}", static_cast<long long>(std::trunc(v))) : "–"; };
    if (progress)
        progress(CFDProgress{index, {}, {}, {},
                             fmt::format("{}: SU2 diverged — running again with CFL {}–{}", row.name,
                                         whole(gentle.cflStart), whole(gentle.cflMax))});
    const std::string again = fmt::format("re-run after divergence with CFL {}–{}", whole(gentle.cflStart), whole(gentle.cflMax));
    CFDRowRun run2 = runSU2(row, index, gentle, progress, inlet, label.empty() ? again : label + ", " + again);
    auto& w = run2.result.warnings;
    // Put first so that the reader meets it before the details of the second run.
    w.insert(w.begin(), run2.diverged
                            ? fmt::format("Diverged twice (also with CFL up to {}); results are not valid", whole(gentle.cflMax))
                            : fmt::format("First run diverged; re-run with CFL up to {}", whole(gentle.cflMax)));
    run2.result.converged = run2.result.converged && !run2.diverged;
    return run2;
}

// Without rowIDs all rows run; an empty set runs none. An exception from a row ends the whole run
// before the summary is written, so by then only rowFinished has passed on the rows already done.
std::vector<CFDRowResult> CFDRunner::run(const CFDPlan& plan, const std::optional<std::set<int>>& rowIDs,
                                         const CFDProgressCallback& progress, const CFDRowFinishedCallback& rowFinished) {
    fs::create_directories(folder);
    std::vector<CFDRowResult> results;
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        const CFDRow& row = plan.rows[i];
        if (rowIDs && !rowIDs->count(row.id)) continue;
        const int index = static_cast<int>(i);

        // The outlet of the row just before feeds this row's inlet, when that
        // row's result is valid; a diverged or unconverged outlet is no inlet.
        CFDRowBoundary inlet{row.meanInletP0, row.meanInletT0, row.meanInletAlpha, row.meanExitP};
        // The last result must belong to the row directly upstream. If only rows 0 and 2 are
        // chosen, row 2 keeps its meanline inlet, because the outlet of row 0 is not its inlet.
        if (i > 0 && !results.empty() && results.back().rowID == plan.rows[i - 1].id && results.back().p0Out > 0 &&
            results.back().valid()) {
            // Only the inlet values are replaced; the exit pressure stays that of the meanline.
            inlet.p0 = results.back().p0Out;
            inlet.T0 = results.back().T0Out;
            inlet.alphaDeg = results.back().alphaOut;
        }

        CFDRowRun r = runRow(row, index, progress, inlet);

        if (settings.matchExitAngle > 0 && settings.maxAngleCorrections >= 1) {
            const double design = row.metalOut;
            double achieved = r.result.exitAngleAchieved;
            double correction = row.exitCorrection;
            int n = 0;
            // Corrects only a valid result that misses the design angle by more than the tolerance
            // but less than 25°, with both angles of the same sign. A larger miss or a flipped
            // sign is left alone. An angle that is NaN makes the comparisons false and ends the
            // loop.
            while (r.result.valid() && std::fabs(design - achieved) > settings.matchExitAngle &&
                   std::fabs(design - achieved) < 25 && r.result.p0Out > 0 && design * achieved > 0) {
                // Adds 85 % of the miss, to approach the design angle without overshooting. With
                // design 70° and 67° achieved, the first correction is 2.55° and the blade angle
                // 72.55°; if that gives 69°, the next correction is 3.4° and the angle 73.4°.
                const double next = correction + 0.85 * (design - achieved);
                const double bladeAngle = std::clamp(design + next, -82.0, 82.0);
                if (progress)
                    progress(CFDProgress{index, {}, {}, {},
                                         fmt::format("{}: exit angle {:.1f}° vs {:.1f}° design — re-running with blade angle {:.1f}°",
                                                     row.name, achieved, design, bladeAngle)});
                CFDRow corrected = row;
                // Replaces the correction of the original row instead of adding to it, since next
                // already contains the earlier steps.
                corrected.exitCorrection = next;
                // The re-run writes over the row folder; the last valid run's
                // files are kept aside to come back if the re-run diverges.
                const fs::path kept = r.folder / ".last-valid";
                keepRunFiles(r.folder, kept);
                CFDRowRun again = runRow(corrected, index, progress, inlet,
                                         fmt::format("exit-angle re-run {} with blade angle {:.1f}°", n + 1, bladeAngle));
                ++n;
                // r is left untouched here, so its result and mesh still match the files that are
                // put back. The failed re-run is counted in n all the same.
                if (again.result.diverged) {
                    restoreRunFiles(kept, r.folder);
                    r.result.warnings.push_back(
                        fmt::format("Exit-angle re-run with blade angle {:.1f}° diverged; kept the run with blade angle {:.1f}°",
                                    bladeAngle, r.result.bladeExitAngle));
                    break;
                }
                removeRunFiles(kept);
                r = std::move(again);
                correction = next;
                achieved = r.result.exitAngleAchieved;
                if (n >= settings.maxAngleCorrections) break;
            }
            r.result.corrections = n;
        }
        // Stored after the corrections, so the next row is fed from the run that was finally kept.
        results.push_back(r.result);
        if (rowFinished) rowFinished(r.result, r.mesh, r.folder);
    }
    try {
        writeSummary(plan, results);
    } catch (const std::exception&) {
        // The rows are done and reported; a summary that cannot be written loses nothing else.
    }
    return results;
}

std::string cfdSummaryText(const CFDPlan& plan, const std::vector<CFDRowResult>& results, const fs::path& solver,
                           CFDSolverModel model) {
    // A value that could not be computed is written as a dash, never as nan.
    auto number = [](double v, int decimals) { return std::isfinite(v) ? fmt::format("{:.{}f}", v, decimals) : "—"; };
    // Solver and model head the text, so that the figures can be traced to the run that gave them.
    std::string out = fmt::format("Kelvara CFD verification — {}\nSolver: {}\nModel: {}\n\n", plan.machine, solver.string(),
                                  rawValue(model));
    out += "Row, converged, iterations, residual, p0 in (bar), p0 out (bar), T0 out (K), p out (bar), alpha out (deg), "
           "mass flow (kg/s), TPLC\n";
    // Pressures go from Pa to bar: 101325 Pa is written as 1.013.
    for (const CFDRowResult& r : results)
        out += fmt::format("{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}\n", csvField(r.name), r.converged ? "yes" : "no",
                           r.iterations, number(r.finalResidual, 2), number(r.p0In / 1e5, 3), number(r.p0Out / 1e5, 3),
                           number(r.T0Out, 2), number(r.pOut / 1e5, 3), number(r.alphaOut, 2),
                           number(r.massFlowMachine, 4), number(r.lossCoefficient, 4));
    // Machine figures appear only when the summary can be computed. Otherwise the same lines carry
    // dashes beside the meanline values, followed by the reason. Efficiencies are fractions, hence
    // the factor of 100.
    if (const auto s = CFDCase::summary(plan, results)) {
        out += fmt::format("\nCFD total-static efficiency {:.1f} % (meanline {:.1f} %)\nCFD total-total efficiency {:.1f} % "
                           "(meanline {:.1f} %)\nMass flow {:.3f} kg/s (meanline {:.3f})\n",
                           s->etaTS * 100, plan.meanEtaTS * 100, s->etaTT * 100, plan.meanEtaTT * 100, s->massFlow,
                           plan.massFlow);
    } else {
        std::string reason = CFDCase::summaryBlocker(plan, results);
        if (reason.empty()) reason = "the real-gas state at the inlet or the outlet could not be found";
        out += fmt::format("\nCFD total-static efficiency — (meanline {:.1f} %)\nCFD total-total efficiency — (meanline "
                           "{:.1f} %)\nMass flow — kg/s (meanline {:.3f})\nNo CFD machine figures: {}.\n",
                           plan.meanEtaTS * 100, plan.meanEtaTT * 100, plan.massFlow, reason);
    }
    return out;
}

// Throws when the file cannot be written; run() catches that, because the row results are already
// complete.
void CFDRunner::writeSummary(const CFDPlan& plan, const std::vector<CFDRowResult>& results) const {
    removeStaleTemporaries(folder / "summary.txt");
    writeFileAtomically(folder / "summary.txt", cfdSummaryText(plan, results, solver, settings.model));
}
