#pragma once
// Runs the SU2 solver on the blade rows of a plan, one child process per row
// in its own folder: writes the case, watches "history.csv" while the solver
// runs, reports progress, honours a stop request, retries a solver that does
// not start, stops early once the flow has settled, re-runs a diverged row
// with gentler settings and a row whose exit angle misses the design with a
// corrected blade angle, chains each row's outlet into the next row's inlet
// and writes "summary.txt".
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CFD/CFDPlan.hpp"
#include "CFD/CFDSettings.hpp"
#include "CFD/PassageMesher.hpp"
#include "CFD/SU2History.hpp"

class ChildProcess;

class CFDRunError : public std::exception {
public:
    enum class Case { failed, noSolver, cancelled };

    static CFDRunError failed(std::string message) { return CFDRunError(Case::failed, std::move(message)); }
    static CFDRunError noSolver() {
        return CFDRunError(Case::noSolver, "SU2_CFD was not found. Choose it under “SU2 solver” on this page (Choose…), or set "
                                             "SU2_RUN to the folder that holds it.");
    }
    static CFDRunError cancelled() { return CFDRunError(Case::cancelled, "Run stopped."); }

    Case kind() const noexcept { return case_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    CFDRunError(Case c, std::string message) : case_(c), message_(std::move(message)) {}
    Case case_;
    std::string message_;
};

// One progress report of the row being run. Status-only reports (start,
// retry and re-run notices) have three empty lists.
struct CFDProgress {
    int rowIndex = 0;                 // position in the plan's row list
    std::vector<double> iterations;   // "Inner_Iter"
    std::vector<double> residual;     // "rms[Rho]", log10
    std::vector<double> massFlowOut;  // |"MassFlowOut_1"|, kg/s per metre of span
    std::string status;
};

using CFDProgressCallback = std::function<void(const CFDProgress&)>;
using CFDRowFinishedCallback =
    std::function<void(const CFDRowResult&, const PassageMesh&, const std::filesystem::path&)>;

// What one solver run of a row gives.
struct CFDRowRun {
    CFDRowResult result;
    PassageMesh mesh;
    std::filesystem::path folder;
    bool diverged = false; // the solver's log says "has diverged"
};

class CFDRunner {
public:
    CFDRunner(std::filesystem::path solver, std::filesystem::path folder, CFDSettings settings);
    // Stops a solver that is still running and reaps it.
    ~CFDRunner();
    CFDRunner(const CFDRunner&) = delete;
    CFDRunner& operator=(const CFDRunner&) = delete;

    std::filesystem::path solver;  // the SU2_CFD executable, absolute
    std::filesystem::path folder;  // the case folder
    CFDSettings settings;          // as they were when the runner was made
    double startTimeout = 90;      // s, limit for the first "history.csv" of an attempt
    double pollInterval = 0.75;    // s, between looks at "history.csv"
    double stopGrace = 5;          // s a solver has to end after a terminate request before it is killed

    // From any thread, at any time: every solver run of this runner ends with
    // CFDRunError::cancelled from now on.
    void stop();
    bool isStopped();

    // folder / "row%02d_<name>" (id + 1, blanks made underscores, no separators).
    std::filesystem::path rowFolder(const CFDRow& row) const;
    // The settings of a row: rotors run with the lower rotor CFL limit.
    CFDSettings rowSettings(const CFDRow& row) const;
    // Writes "mesh.su2" and "config.cfg" (each whole or not at all) into the
    // row folder; throws std::filesystem::filesystem_error.
    std::pair<PassageMesh, std::filesystem::path> writeCase(const CFDRow& row, const std::optional<CFDSettings>& rowSettings,
                                                            const CFDRowBoundary& inlet) const;

    // One solver run of a row with exactly these settings. The row's log
    // "su2_log.txt" keeps every run of the row by this runner: a later run is
    // appended after a separator line that names the try (and the label).
    CFDRowRun runSU2(const CFDRow& row, int index, const CFDSettings& settings, const CFDProgressCallback& progress,
                     const CFDRowBoundary& inlet, const std::string& label = {});
    // A row with its settings and one gentler re-run when it diverges.
    CFDRowRun runRow(const CFDRow& row, int index, const CFDProgressCallback& progress, const CFDRowBoundary& inlet,
                     const std::string& label = {});
    // The rows of a plan (those with the given ids, or all) in order, with the
    // exit-angle re-runs and the chaining; then "summary.txt". Only a valid
    // result (converged or settled, not diverged) feeds the next row's inlet
    // or another exit-angle re-run; a re-run that diverges is dropped and the
    // row keeps the result, files and blade angle of its last valid run.
    std::vector<CFDRowResult> run(const CFDPlan& plan, const std::optional<std::set<int>>& rowIDs,
                                  const CFDProgressCallback& progress, const CFDRowFinishedCallback& rowFinished);
    // "summary.txt" in the case folder, whole or not at all.
    void writeSummary(const CFDPlan& plan, const std::vector<CFDRowResult>& results) const;

private:
    std::mutex lock_; // guards process_ and stopped_ only
    std::shared_ptr<ChildProcess> process_;
    bool stopped_ = false;
    std::map<std::filesystem::path, int> tries_; // solver runs per row folder, on the run's own thread only
};

// The text of "summary.txt".
std::string cfdSummaryText(const CFDPlan& plan, const std::vector<CFDRowResult>& results,
                           const std::filesystem::path& solver, CFDSolverModel model);

// Writes a file in its folder through a temporary file renamed over it, so it
// is written whole or not at all; throws std::filesystem::filesystem_error.
void writeFileAtomically(const std::filesystem::path& path, const std::string& text);

// Removes the temporary files that writeFileAtomically leaves for this target
// when a write is killed mid-way (".<name>.tmp-XXXXXX" beside it).
void removeStaleTemporaries(const std::filesystem::path& path);
