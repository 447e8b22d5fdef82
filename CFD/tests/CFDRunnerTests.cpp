// One solver run of a row on the stand-in solver in each of its behaviours:
// finished, diverged, not starting, failing, settled, ignoring SIGTERM and
// stopped; the child as it was started; the row folder and settings.
#include "CFD/CFDRunner.hpp"

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "CFD/CFDField.hpp"
#include "CFD/PengRobinsonCO2.hpp"
#include "CFD/SU2Writer.hpp"
#include <fmt/format.h>
#include "support/RunnerFixture.hpp"

using namespace RunnerFixture;

namespace {

// The text of the runner error a call throws, or "" when it throws none.
template <typename F>
std::string runError(F&& f, CFDRunError::Case expected) {
    // Only a CFDRunError is caught here. Another exception leaves the helper and fails the calling
    // test. When nothing is thrown the kind is not checked, so callers notice a missing error by
    // comparing the returned text, which is then empty.
    try {
        f();
    } catch (const CFDRunError& e) {
        EXPECT_EQ(e.kind(), expected);
        return e.what();
    }
    return "";
}

// Keeps, in log order, what follows the prefix on lines that begin with it. rfind with position 0
// matches at the start of the line only, so "Kelvara: " counts the start lines of the solver but
// not the "==== Kelvara: try 2" separator.
std::vector<std::string> logLines(const std::string& log, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

} // namespace

TEST(CFDRunner, FinishedRunAndTheChildAsStarted) {
    mode("converge");
    ::unsetenv("OMP_NUM_THREADS");
    CaseFolder f;
    auto r = runner(f);
    Progress progress;
    const CFDRow row = stator();
    // The row index 3 is handed on to the progress reports only. The folder name comes from the id
    // in the row, which is why the checks below expect rowIndex 3 together with row01.
    const CFDRowRun run = r->runSU2(row, 3, r->rowSettings(row), progress.callback(), inletOf(row));
    EXPECT_TRUE(run.result.converged);
    EXPECT_FALSE(run.diverged);
    EXPECT_EQ(run.result.iterations, 700); // −1 to −8 in steps of 0.1 every 10 iterations
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run.result.warnings.empty()) << run.result.warnings.front();
    EXPECT_NEAR(run.result.p0In, row.meanInletP0, 1);
    EXPECT_NEAR(run.result.alphaOut, 70, 0.01);
    EXPECT_EQ(run.folder, f.path / "row01_S1_stator");
    // The coarse grid: 77 points along the passage times 29 across it make 2233.
    EXPECT_EQ(run.mesh.pointCount(), 2233);
    EXPECT_TRUE(fs::exists(run.folder / "restart_flow.csv"));
    EXPECT_TRUE(fs::exists(run.folder / "surface_flow.csv"));

    const auto statuses = progress.statuses();
    // Start, finish and at least one report between them. ASSERT ends the test here, so front()
    // and back() below have something to return.
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), "S1 stator: starting SU2");
    EXPECT_EQ(statuses.back(), "S1 stator: finished");
    EXPECT_EQ(progress.reports.back().rowIndex, 3);
    // Rows from iteration 0 to 700 every 10, as the solver writes them.
    EXPECT_EQ(progress.reports.back().iterations.size(), 71u);
    // One residual for each history row: 700 / 10 + 1 = 71.
    EXPECT_EQ(progress.reports.back().residual.size(), 71u);
    EXPECT_EQ(progress.reports.back().iterations.front(), 0);
    EXPECT_GT(progress.reports.back().massFlowOut.back(), 0); // made absolute
    // The starting report goes out before any history exists, so its lists are empty.
    EXPECT_TRUE(progress.reports.front().iterations.empty());
    // Iteration reports depend on when the history is polled, so the test asks for at least one
    // rather than for a number or for certain iterations.
    bool polled = false;
    for (const auto& s : statuses) polled = polled || s.rfind("S1 stator: iteration ", 0) == 0;
    EXPECT_TRUE(polled);

    // The child: argv exactly {solver, "config.cfg"}, in the row folder,
    // standard input empty, the environment as set, a private scratch folder.
    const std::string log = read(run.folder / "su2_log.txt");
    // The first line is written by the runner itself ahead of the output of the child, so the log
    // shows what was started even if the solver prints nothing.
    EXPECT_EQ(log.substr(0, log.find('\n')), "Kelvara: " + standIn().string() + " config.cfg (attempt 1)");
    // The whole list is compared, so an additional argument would fail the test as much as a wrong
    // one.
    EXPECT_EQ(logLines(log, "StandIn: argv"), (std::vector<std::string>{"[0] " + standIn().string(), "[1] config.cfg"}));
    EXPECT_EQ(logValue(log, "StandIn: cwd "), run.folder.string());
    EXPECT_EQ(logValue(log, "StandIn: stdin "), "empty");
    EXPECT_EQ(logValue(log, "StandIn: env OMPI_MCA_ess_singleton_isolated="), "1");
    EXPECT_EQ(logValue(log, "StandIn: env PMIX_MCA_gds="), "hash");
    // With the variable unset, one processor is left free but at least one thread is used: 8
    // processors give 7, and a single one gives max(1, 0) = 1.
    EXPECT_EQ(logValue(log, "StandIn: env OMP_NUM_THREADS="), std::to_string(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN) - 1)));
    EXPECT_EQ(logValue(log, "StandIn: TMPDIR mode "), "700");
    // The scratch folder is gone by now, so its path can only be learned from what the child
    // printed.
    const fs::path scratch = logValue(log, "StandIn: env TMPDIR=");
    EXPECT_TRUE(scratch.is_absolute());
    EXPECT_FALSE(fs::exists(scratch)); // removed after the run
    // The solver read the case as written.
    std::string echoed;
    // logLines drops the line ends, so they are put back before the echo is compared with the file
    // as a whole.
    for (const auto& l : logLines(log, "config: ")) echoed += l + "\n";
    EXPECT_EQ(echoed, read(run.folder / "config.cfg"));
    for (long pid : pids(log)) EXPECT_TRUE(gone(pid));
}

// An iteration column that does not parse shows as "–" and counts as none.
TEST(CFDRunner, IterationThatDoesNotParse) {
    mode("nan-iteration");
    CaseFolder f;
    auto r = runner(f);
    Progress progress;
    const CFDRow row = stator();
    const CFDRowRun run = r->runSU2(row, 0, r->rowSettings(row), progress.callback(), inletOf(row));
    // The count stays 0 although the run converged, so convergence must not be judged by the
    // iteration number.
    EXPECT_EQ(run.result.iterations, 0);
    EXPECT_TRUE(run.result.converged);
    bool dash = false;
    for (const auto& s : progress.statuses()) {
        EXPECT_EQ(s.find("nan"), std::string::npos) << s;
        // The minus sign after "residual " shows that the rest of the history row is still read
        // when its iteration column is not.
        dash = dash || s.rfind("S1 stator: iteration –, residual -", 0) == 0;
    }
    EXPECT_TRUE(dash);
}

TEST(CFDRunner, OpenMPThreadsKeptOnlyWhenSensible) {
    // A value is kept if it is a whole number from 1 to the processor count. On 8 processors "1"
    // and "8" pass through, while "0", "9", "abc", "2x" and an empty value all become "7". "2x"
    // must not be taken as 2.
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const std::string fallback = std::to_string(std::max(1L, processors - 1));
    struct Case {
        std::string set, seen;
    } cases[] = {{"1", "1"}, {std::to_string(processors), std::to_string(processors)}, {"0", fallback},
                 {"abc", fallback}, {"2x", fallback}, {std::to_string(processors + 1), fallback}, {"", fallback}};
    mode("exit1"); // the echo is all that is needed
    for (const auto& c : cases) {
        ::setenv("OMP_NUM_THREADS", c.set.c_str(), 1);
        CaseFolder f;
        auto r = runner(f);
        const CFDRow row = stator();
        runError([&] { r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row)); }, CFDRunError::Case::failed);
        EXPECT_EQ(logValue(read(r->rowFolder(row) / "su2_log.txt"), "StandIn: env OMP_NUM_THREADS="), c.seen) << c.set;
    }
    ::unsetenv("OMP_NUM_THREADS");
}

TEST(CFDRunner, FailedRuns) {
    const CFDRow row = stator();
    {
        mode("exit1");
        CaseFolder f;
        auto r = runner(f);
        const std::string text = runError([&] { r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row)); }, CFDRunError::Case::failed);
        const std::string head = "SU2 stopped on S1 stator (exit code 1) before writing results. End of the log:\n";
        // ASSERT rather than EXPECT, because the substr(head.size()) below would throw on a text
        // shorter than the head.
        ASSERT_EQ(text.substr(0, head.size()), head);
        EXPECT_NE(text.find("stand-in stops as asked"), std::string::npos);
        EXPECT_LE(text.size() - head.size(), 1500u * 4);
        const std::string log = read(r->rowFolder(row) / "su2_log.txt");
        // The message quotes at most the last 1500 bytes: a log of 2000 bytes is quoted from byte
        // 500 on, one of 900 bytes in full.
        EXPECT_EQ(text.substr(head.size()), log.size() > 1500 ? log.substr(log.size() - 1500) : log);
    }
    {
        // A solver that cannot be started: the spawn's error is thrown.
        CaseFolder f;
        auto r = runner(f, quickSettings(), "/nonexistent/SU2_CFD");
        // The spawn error is a std::system_error and not a CFDRunError, so runError would not
        // catch it.
        EXPECT_THROW(r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row)), std::system_error);
    }
    {
        // A relative path is never started.
        CaseFolder f;
        auto r = runner(f, quickSettings(), "SU2_CFD");
        EXPECT_EQ(runError([&] { r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row)); }, CFDRunError::Case::noSolver),
                  "SU2_CFD was not found. Choose it under “SU2 solver” on this page (Choose…), or set SU2_RUN to the folder "
                  "that holds it.");
        // The solver path is checked before anything is written, so a missing solver leaves no row
        // folder behind.
        EXPECT_FALSE(fs::exists(r->rowFolder(row)));
    }
}

// No history within the start limit: killed, started once more, then failed.
TEST(CFDRunner, SolverThatDoesNotStart) {
    for (const char* m : {"no-history", "ignore-term"}) {
        mode(m);
        CaseFolder f;
        auto r = runner(f);
        // The limit is in seconds and applies to each of the two attempts.
        r->startTimeout = 0.3;
        Progress progress;
        const CFDRow row = stator();
        const auto t0 = std::chrono::steady_clock::now();
        const std::string text =
            runError([&] { r->runSU2(row, 0, r->rowSettings(row), progress.callback(), inletOf(row)); }, CFDRunError::Case::failed);
        // Expected times: with "ignore-term" each attempt takes the 0.3 s limit plus the 1 s
        // grace, so 2 × 1.3 = 2.6 s, just over the 2.5 s bound. With "no-history" the child dies
        // on SIGTERM and two attempts need little more than 0.6 s.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The limit is printed without decimals, so 0.3 s reads as "0 s".
        EXPECT_EQ(text, "SU2 did not start within 0 s on S1 stator (twice). This is usually MPI start-up in an MPI build: "
                        "end any leftover SU2_CFD processes, or choose a serial SU2 build.");
        EXPECT_TRUE(progress.has("S1 stator: SU2 did not start, trying again"));
        const std::string log = read(r->rowFolder(row) / "su2_log.txt");
        // Both attempts write to the same log, and the second must not erase the first.
        EXPECT_EQ(logLines(log, "Kelvara: ").size(), 2u);
        EXPECT_NE(log.find("config.cfg (attempt 2)"), std::string::npos);
        const auto ids = pids(log);
        // One process for each attempt, so a third start would fail here.
        ASSERT_EQ(ids.size(), 2u) << m;
        for (long pid : ids) EXPECT_TRUE(gone(pid)) << m; // killed and reaped, no zombie
        // The stand-in that ignores SIGTERM is killed after the 1 s grace each time.
        if (std::string(m) == "ignore-term")
            EXPECT_GT(seconds, 2.5);
        else
            EXPECT_LT(seconds, 2.5);
    }
}

// Once "history.csv" exists, even empty, the attempt is never timed out.
TEST(CFDRunner, EmptyHistoryCountsAsStarted) {
    mode("slow-start");
    CaseFolder f;
    auto r = runner(f);
    r->startTimeout = 0.3;
    const CFDRow row = stator();
    const CFDRowRun run = r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row));
    EXPECT_TRUE(run.result.converged);
    // An attempt that had timed out would have added a second start line to the log.
    EXPECT_EQ(logLines(read(run.folder / "su2_log.txt"), "Kelvara: ").size(), 1u);
}

TEST(CFDRunner, DivergedRowsRunAgainGentler) {
    // One divergence case with the texts expected for it. The texts cut the CFL numbers to whole
    // ones while the config keeps a decimal: 2.5 and 26.7 are shown as 2–26, and 8.3 as 8. The
    // rotor case checks that its re-run starts from the lower rotor limit.
    struct Case {
        const char* mode;
        CFDRow row;
        std::string warning;
        bool converged;
        std::string status;
        std::string cfl;
    } cases[] = {
        {"diverge-once", stator(), "First run diverged; re-run with CFL up to 26", true,
         "S1 stator: SU2 diverged — running again with CFL 2–26", "CFL_ADAPT_PARAM= ( 0.5, 1.2, 2.5, 26.7 )"},
        {"diverge-always", stator(), "Diverged twice (also with CFL up to 26); results are not valid", false,
         "S1 stator: SU2 diverged — running again with CFL 2–26", "CFL_ADAPT_PARAM= ( 0.5, 1.2, 2.5, 26.7 )"},
        {"diverge-once", rotor(), "First run diverged; re-run with CFL up to 8", true,
         "R1 rotor: SU2 diverged — running again with CFL 2–8", "CFL_ADAPT_PARAM= ( 0.5, 1.2, 2.5, 8.3 )"},
    };
    for (const auto& c : cases) {
        // The row name belongs in the trace because "diverge-once" is used for a stator and for a
        // rotor.
        SCOPED_TRACE(c.mode + std::string(" ") + c.row.name);
        mode(c.mode);
        CaseFolder f;
        auto r = runner(f);
        Progress progress;
        // The re-run after divergence is reached through runRow, whereas the other tests mostly
        // call runSU2 for a single run.
        const CFDRowRun run = r->runRow(c.row, 0, progress.callback(), inletOf(c.row));
        ASSERT_FALSE(run.result.warnings.empty());
        EXPECT_EQ(run.result.warnings.front(), c.warning);
        EXPECT_EQ(run.result.converged, c.converged);
        EXPECT_TRUE(progress.has(c.status));
        // In these cases a row ends either converged or diverged: the flag describes the last run,
        // so a re-run that converges clears it and only the warning still tells of the first.
        EXPECT_EQ(run.result.diverged, !c.converged);
        // The log keeps both runs: the first with the row's case, then, after a
        // line naming the try, the second with the gentler case.
        const std::string log = read(run.folder / "su2_log.txt");
        // The CFL range is cut out of the status text, from "CFL " to its end. For the first case
        // this gives "re-run after divergence with CFL 2–26", so the status and the log have to
        // name the same range.
        const std::string separator = "\n==== Kelvara: try 2 of " + c.row.name + ": re-run after divergence with " +
                                      c.status.substr(c.status.find("CFL ")) + " ====\n";
        const size_t at = log.find(separator);
        ASSERT_NE(at, std::string::npos) << log;
        // The separator stays at the head of the second part, so each config value is looked up
        // only in the echo of its own run.
        const std::string first = log.substr(0, at), second = log.substr(at);
        EXPECT_NE(first.find("SU2 has diverged"), std::string::npos);
        EXPECT_EQ(logValue(first, "config: ITER= "), "3000");
        // The gentler run is allowed one and a half times the iterations: 3000 × 1.5 = 4500.
        EXPECT_EQ(logValue(second, "config: ITER= "), "4500");
        EXPECT_EQ(logValue(second, "config: CFL_NUMBER= "), "2.5");
        EXPECT_NE(second.find("config: " + c.cfl), std::string::npos);
        EXPECT_EQ(second.find("Kelvara: "), separator.find("Kelvara: ")); // the separator, then the start line
        // Tries and attempts are counted apart. A try is a run with its own case, an attempt is a
        // start of the solver within it, so the second try begins at attempt 1 again.
        EXPECT_NE(second.find("(attempt 1)"), std::string::npos);
    }
}

TEST(CFDRunner, SettledRunStopsEarly) {
    mode("steady-long");
    CaseFolder f;
    auto r = runner(f);
    Progress progress;
    const CFDRow row = stator();
    const CFDRowRun run = r->runSU2(row, 0, r->rowSettings(row), progress.callback(), inletOf(row));
    EXPECT_TRUE(run.result.converged);
    EXPECT_GE(run.result.iterations, 800);
    // 3000 is the iteration limit of the case, so staying below it proves that the run was ended
    // early.
    EXPECT_LT(run.result.iterations, 3000);
    ASSERT_EQ(run.result.warnings.size(), 1u); // neither "Residual reached" nor the exit code of the SIGTERM
    // The stopping iteration is only bounded above, not fixed, so the expected text takes it from
    // the result.
    EXPECT_EQ(run.result.warnings[0], fmt::format("Stopped at iteration {} once mass flow and exit angle had settled "
                                                  "(residual -5.0); contours are from the last saved solution",
                                                  run.result.iterations));
    bool settled = false;
    // The two parts are searched separately because the iteration number stands between them.
    for (const auto& s : progress.statuses()) settled = settled || (s.find(": settled at iteration ") != std::string::npos &&
                                                                    s.find(" — stopping") != std::string::npos);
    EXPECT_TRUE(settled);
    for (long pid : pids(read(run.folder / "su2_log.txt"))) EXPECT_TRUE(gone(pid));
}

TEST(CFDRunner, StopBeforeAndDuringARun) {
    const CFDRow row = stator();
    {
        mode("converge");
        CaseFolder f;
        auto r = runner(f);
        // A stop that comes before the run is remembered, and the later runSU2 must refuse to
        // start.
        r->stop();
        EXPECT_EQ(runError([&] { r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row)); }, CFDRunError::Case::cancelled),
                  "Run stopped.");
        EXPECT_FALSE(fs::exists(r->rowFolder(row))); // nothing written
    }
    // During a run, from another thread; a solver ignoring SIGTERM is killed after the grace.
    for (const char* m : {"steady-long", "ignore-term"}) {
        mode(m);
        CaseFolder f;
        CFDSettings s = quickSettings();
        // With stopping at a steady state switched off, a settled history cannot end the run, so
        // its end is due to stop().
        s.stopWhenSteady = false;
        auto r = runner(f, s);
        const auto t0 = std::chrono::steady_clock::now();
        // stop() has to come from a second thread because runSU2 blocks this one until the solver
        // has ended.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            r->stop();
        });
        const std::string text =
            runError([&] { r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row)); }, CFDRunError::Case::cancelled);
        // The thread must be joined before it goes out of scope, since destroying a joinable
        // std::thread terminates the program. It also uses r by reference.
        stopper.join();
        EXPECT_EQ(text, "Run stopped.") << m;
        // The slow case needs about 0.3 s until the stop plus the 1 s grace before SIGKILL, 1.3 s
        // in all, which leaves room for a busy machine.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 3.0);
        const auto ids = pids(read(r->rowFolder(row) / "su2_log.txt"));
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_TRUE(gone(ids[0])) << m;
        // Once stopped, a runner runs nothing more.
        EXPECT_EQ(runError([&] { r->runRow(row, 0, {}, inletOf(row)); }, CFDRunError::Case::cancelled), "Run stopped.");
    }
}

// A run left by an exception of the progress receiver ends and reaps its solver.
TEST(CFDRunner, SolverEndedWhenTheRunIsLeft) {
    mode("steady-long");
    CaseFolder f;
    CFDSettings s = quickSettings();
    // Otherwise the settled history could end the solver before the exception does.
    s.stopWhenSteady = false;
    auto r = runner(f, s);
    const CFDRow row = stator();
    // The starting report has no iterations and passes. The throw comes with the first history
    // rows, when the solver is certain to have started.
    auto throwing = [](const CFDProgress& p) {
        if (!p.iterations.empty()) throw std::runtime_error("receiver gone");
    };
    // The exception of the receiver reaches the caller with its own type, not turned into a
    // CFDRunError.
    EXPECT_THROW(r->runSU2(row, 0, r->rowSettings(row), throwing, inletOf(row)), std::runtime_error);
    const auto ids = pids(read(r->rowFolder(row) / "su2_log.txt"));
    // A single process also shows that the failed run was not started again.
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(gone(ids[0]));
}

TEST(CFDRunner, RowFoldersAndRowSettings) {
    CaseFolder f;
    auto r = runner(f);
    // The folder number is the id plus one with at least two digits, so 0 gives 01 and 99 gives
    // 100. Slash, backslash, space and tab in the name each become an underscore, which keeps the
    // name a single path component.
    struct Case {
        int id;
        std::string name, folder;
    } cases[] = {{0, "S1 stator", "row01_S1_stator"}, {11, "R6 rotor", "row12_R6_rotor"},
                 {2, "a/b\\c\td", "row03_a_b_c_d"}, {99, "Nozzle ring", "row100_Nozzle_ring"}};
    for (const auto& c : cases) {
        CFDRow row = stator(c.id, c.name.c_str());
        EXPECT_EQ(r->rowFolder(row), f.path / c.folder);
    }
    CFDSettings s;
    s.cflMax = 80;
    s.rotorCflMax = 25;
    CFDRunner runner80(standIn(), f.path, s);
    // A rotor runs at the smaller of the two limits, min(80, 25) = 25, and the stator below keeps
    // 80.
    EXPECT_EQ(runner80.rowSettings(rotor()).cflMax, 25);
    EXPECT_EQ(runner80.rowSettings(stator()).cflMax, 80);
    // Radial stators (a nozzle ring, a radial-outflow stator) run at the rotor limit.
    for (TurbineKind kind : {TurbineKind::radialInflow, TurbineKind::radialOutflow}) {
        const CFDRow radialStator = CFDPlan::build(TestDesigns::designed(kind)).rows.front();
        // Guards the point of the loop: the lower limit must come from the radial layout and not
        // from the row being a rotor.
        ASSERT_FALSE(radialStator.isRotor);
        EXPECT_EQ(runner80.rowSettings(radialStator).cflMax, 25) << radialStator.name;
    }
    CFDSettings fast = s;
    fast.rotorCflMax = 100;
    CFDRunner runner100(standIn(), f.path, fast);
    // The rotor limit can only lower the CFL number: min(80, 100) = 80, so the settings come back
    // unchanged as a whole.
    EXPECT_EQ(runner100.rowSettings(rotor()), fast);
}

TEST(CFDRunner, WriteCaseWholeFiles) {
    CaseFolder f;
    auto r = runner(f);
    const CFDRow row = stator();
    // Without settings the case is written with those of rowSettings, as the comparison with
    // makeCase shows.
    const auto [mesh, dir] = r->writeCase(row, std::nullopt, inletOf(row));
    const auto expected = SU2Writer::makeCase(row, r->rowSettings(row), inletOf(row));
    EXPECT_EQ(mesh, expected.mesh);
    EXPECT_EQ(read(dir / "mesh.su2"), expected.meshText);
    EXPECT_EQ(read(dir / "config.cfg"), expected.configText);
    // Written again over the earlier files, with no temporary file left behind.
    CFDSettings euler = r->rowSettings(row);
    euler.model = CFDSolverModel::euler;
    r->writeCase(row, euler, inletOf(row));
    EXPECT_EQ(read(dir / "config.cfg"), SU2Writer::makeCase(row, euler, inletOf(row)).configText);
    // Exactly two entries, the mesh and the config. A temporary file left by either write would be
    // a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

    // A file where the row folder should be: the folder error is thrown.
    fs::create_directories(f.path);
    // The temporary stream closes at the end of the statement, so the file exists before writeCase
    // runs. Its name is the folder of id 1, with the number 1 + 1 = 02.
    std::ofstream(f.path / "row02_S2_stator") << "in the way";
    EXPECT_THROW(r->writeCase(stator(1, "S2 stator"), std::nullopt, inletOf(row)), fs::filesystem_error);
    // A read-only row folder: nothing is written and the old files stay.
    if (::geteuid() != 0) {
        // Without write permission no file can be created or renamed in the folder. Root is not
        // held back by this, hence the condition. The execute bit stays so that the folder can
        // still be entered.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(r->writeCase(row, std::nullopt, inletOf(row)), fs::filesystem_error);
        fs::permissions(dir, fs::perms::owner_all);
        // The earlier Euler case must still be there in full, although the refused write was for
        // the settings of the row.
        EXPECT_EQ(read(dir / "config.cfg"), SU2Writer::makeCase(row, euler, inletOf(row)).configText);
    }
}

// The conserved-only point files of SU2 8.2 and later are completed with the real-gas model.
TEST(CFDRunner, ConservedRestartIsCompleted) {
    mode("conserved");
    CaseFolder f;
    auto r = runner(f);
    const CFDRow row = stator();
    const CFDRowRun run = r->runSU2(row, 0, r->rowSettings(row), {}, inletOf(row));
    auto field = CFDField::parse(read(run.folder / "restart_flow.csv"), run.mesh.pointCount());
    ASSERT_TRUE(field);
    // Seven columns as read from the file, before the flow variables are derived.
    EXPECT_EQ(field->names.size(), 7u);
    // The model of the ratio the solver was given, to its five decimals.
    const double gamma = std::stod(logValue(read(run.folder / "config.cfg"), "GAMMA_VALUE= "));
    // 5e-6 is half a unit of the fifth decimal, the largest difference that rounding in the config
    // can cause.
    EXPECT_NEAR(gamma, SU2Writer::gasProperties(row.meanInletT0, row.meanExitP).gamma, 5e-6);
    CFDField::deriveFlowVariables(*field, PengRobinsonCO2(gamma));
    const auto& T = *field->column({"Temperature"});
    const auto& p = *field->column({"Pressure"});
    const auto& c = *field->column({"Velocity"});
    const double T0 = row.meanInletT0;
    const int n = run.mesh.pointCount();
    // Every 37th point is enough: 61 of the 2233, from k = 0 to 2220. At k = 1110 the expected
    // temperature is T0 − 10 − 2.49.
    for (int k = 0; k < n; k += 37) {
        // The stand-in's state: pOut, T0 − 10 − 5·k/n, 100 m/s.
        EXPECT_NEAR(T[static_cast<size_t>(k)], T0 - 10 - 5.0 * k / n, 1e-4);
        EXPECT_NEAR(p[static_cast<size_t>(k)], row.meanExitP, 1e-3 * row.meanExitP);
        EXPECT_NEAR(c[static_cast<size_t>(k)], 100, 1e-9);
    }
    // The surface file lists only the blade points.
    const auto surface = CFDField::parse(read(run.folder / "surface_flow.csv"), n);
    ASSERT_TRUE(surface);
    int listed = 0;
    for (double d : *surface->column({"Density"})) listed += std::isfinite(d) ? 1 : 0;
    // Both blade sides from leading to trailing edge, ends included. With the coarse grid's edges
    // at 14 and 54 this is 2 × 41 = 82 points.
    EXPECT_EQ(listed, 2 * (run.mesh.iTE - run.mesh.iLE + 1));
}

TEST(CFDRunner, RefusedCaseInputs) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each edit spoils one input of a case that is otherwise valid, so the message must name that
    // input. In the grid case 100000 cells across need 100001 points, times 77 along the passage:
    // 7700077.
    struct Case {
        const char* what;
        std::function<void(CFDSettings&, CFDRowBoundary&)> edit;
        std::string message;
    } cases[] = {
        {"residual target nan", [&](CFDSettings& s, CFDRowBoundary&) { s.residualTarget = nan; }, "residual target"},
        {"starting CFL inf", [&](CFDSettings& s, CFDRowBoundary&) { s.cflStart = inf; }, "starting CFL"},
        {"starting CFL 0", [](CFDSettings& s, CFDRowBoundary&) { s.cflStart = 0; }, "starting CFL"},
        {"largest CFL negative", [](CFDSettings& s, CFDRowBoundary&) { s.cflMax = -5; }, "largest CFL"},
        {"turbulence intensity nan", [&](CFDSettings& s, CFDRowBoundary&) { s.turbulenceIntensity = nan; },
         "turbulence intensity"},
        {"inlet total pressure negative", [](CFDSettings&, CFDRowBoundary& b) { b.p0 = -2e7; }, "inlet total pressure"},
        {"inlet total pressure nan", [&](CFDSettings&, CFDRowBoundary& b) { b.p0 = nan; }, "inlet total pressure"},
        {"inlet total temperature inf", [&](CFDSettings&, CFDRowBoundary& b) { b.T0 = inf; }, "inlet total temperature"},
        {"inlet angle nan", [&](CFDSettings&, CFDRowBoundary& b) { b.alphaDeg = nan; }, "inlet flow angle"},
        {"exit pressure 0", [](CFDSettings&, CFDRowBoundary& b) { b.pExit = 0; }, "exit pressure"},
        {"grid of 100000 cells across", [](CFDSettings& s, CFDRowBoundary&) { s.resolution.across = 100000; },
         "The grid would have 7700077 points; at most 100000 are written"},
    };
    const CFDRow row = stator();
    for (const auto& c : cases) {
        CaseFolder f;
        auto r = runner(f);
        CFDSettings s = r->rowSettings(row);
        // Settings and boundary are fresh copies for each case, so an edit does not carry over
        // into the next.
        CFDRowBoundary b = inletOf(row);
        c.edit(s, b);
        const std::string text = runError([&] { r->writeCase(row, s, b); }, CFDRunError::Case::failed);
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.rfind("S1 stator: ", 0), 0u) << text;
        // The inputs are checked before either file is written, so a refused case leaves no
        // half-written pair.
        EXPECT_FALSE(fs::exists(r->rowFolder(row) / "config.cfg")) << c.what;
        EXPECT_FALSE(fs::exists(r->rowFolder(row) / "mesh.su2")) << c.what;
    }
    // The largest grid still written, and an Euler case whatever its (unused) turbulence intensity.
    CaseFolder f;
    auto r = runner(f);
    CFDSettings s = r->rowSettings(row);
    // Points are cells plus one in each direction: 60 + 120 + 69 + 1 = 250 and 399 + 1 = 400. The
    // limit is inclusive, so exactly 100000 points are accepted.
    s.resolution = {60, 120, 69, 399, 50}; // 250 × 400 = 100000 points
    EXPECT_NO_THROW(r->writeCase(row, s, inletOf(row)));
    CFDSettings euler = r->rowSettings(row);
    euler.model = CFDSolverModel::euler;
    // The same value is refused for the viscous case above. An Euler case does not use it, so it
    // must neither stop the write nor reach the config text.
    euler.turbulenceIntensity = nan;
    EXPECT_NO_THROW(r->writeCase(row, euler, inletOf(row)));
    EXPECT_EQ(read(r->rowFolder(row) / "config.cfg").find("nan"), std::string::npos);
}

TEST(CFDRunner, StaleTemporaryFilesOfTheCaseRemoved) {
    CaseFolder f;
    auto r = runner(f);
    const CFDRow row = stator();
    const fs::path dir = r->rowFolder(row);
    fs::create_directories(dir);
    // A leftover is recognised by a leading dot, the name of one of the two case files, ".tmp-"
    // and exactly six characters after it.
    const std::vector<std::string> stale = {".mesh.su2.tmp-Ab3dE9", ".config.cfg.tmp-000000"};
    // Each name misses one condition: seven characters after the dash, an unknown file name, no
    // leading dot, and a file that is not part of the written case. Such files must survive.
    const std::vector<std::string> others = {".mesh.su2.tmp-toolong", ".other.tmp-Ab3dE9", "mesh.su2.tmp-Ab3dE9",
                                             ".history.csv.tmp-Ab3dE9"};
    for (const auto& name : stale) std::ofstream(dir / name) << "partial";
    for (const auto& name : others) std::ofstream(dir / name) << "keep";
    r->writeCase(row, std::nullopt, inletOf(row));
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
    // Nothing of the write itself is left beside the two files.
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++temporaries;
    // All four kept names contain ".tmp-", so the count is 4 exactly when the write left no
    // temporary of its own.
    EXPECT_EQ(temporaries, static_cast<int>(others.size()));
}
