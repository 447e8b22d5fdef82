// The run of a plan on the stand-in solver: rows chained outlet to inlet,
// selected rows, exit-angle re-runs, a failing row ending the run, and
// "summary.txt".
#include "CFD/CFDRunner.hpp"

#include <clocale>
#include <cstdio>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "CFD/CFDCase.hpp"
#include "CFD/SU2Writer.hpp"
#include "support/RunnerFixture.hpp"

using namespace RunnerFixture;

namespace {

CFDPlan twoStators() {
    CFDPlan plan;
    plan.machine = "Axial, multi-stage";
    plan.rows = {stator(0, "S1 stator"), stator(1, "S2 stator")};
    plan.rows[1].meanExitP = 0.9 * plan.rows[0].meanExitP;
    plan.inletP0 = plan.rows[0].meanInletP0;
    plan.inletT0 = plan.rows[0].meanInletT0;
    plan.exitP = plan.rows[1].meanExitP;
    plan.massFlow = 5;
    plan.meanEtaTS = 0.8;
    plan.meanEtaTT = 0.85;
    return plan;
}

// Collects what the finished callback receives, in the order of the calls. The returned function
// holds a pointer to this object, so the object must outlive the run.
struct Finished {
    std::vector<CFDRowResult> results;
    std::vector<fs::path> folders;
    CFDRowFinishedCallback callback() {
        return [this](const CFDRowResult& r, const PassageMesh& m, const fs::path& folder) {
            EXPECT_GT(m.pointCount(), 0);
            results.push_back(r);
            folders.push_back(folder);
        };
    }
};

// Lets Python's csv module read the table. The header is the fifth line, after three heading lines
// and a blank one. Rows without 11 fields are dropped, which leaves out the efficiency lines
// below. The output is the number of rows, then one line per row with fields joined by a bar.
std::string pythonCSV(const fs::path& file) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import csv,sys; lines=open(sys.argv[1]).read().split('\\n'); "
        "header=next(csv.reader([lines[4]], skipinitialspace=True)); assert len(header)==11, header; "
        "table=[r for r in csv.reader(lines[5:], skipinitialspace=True) if len(r)==11]; "
        "print(len(table)); [print('|'.join([r[0], r[1], str(int(r[2]))] + [repr(float(x)) for x in r[3:]])) for r in table]\" " +
        file.string() + " 2>&1";
    std::string out;
    // Error output is merged into the text, so a Python traceback shows up in the failing check.
    // If the pipe cannot be opened the result is empty and the caller's row count check fails.
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[1024];
        while (fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

} // namespace

TEST(CFDRowRuns, RowsChainedOutletToInlet) {
    mode("converge");
    CaseFolder f;
    auto r = runner(f);
    const CFDPlan plan = twoStators();
    Finished finished;
    // std::nullopt selects all rows, and an empty callback is allowed.
    const auto results = r->run(plan, std::nullopt, {}, finished.callback());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(finished.results, results);
    // The folder number is the row's place counted from 1 in two digits, and spaces in the name
    // become underscores.
    EXPECT_EQ(finished.folders, (std::vector<fs::path>{f.path / "row01_S1_stator", f.path / "row02_S2_stator"}));
    const CFDRowResult& first = results[0];
    const CFDRowResult& second = results[1];
    EXPECT_EQ(first.inlet, inletOf(plan.rows[0]));
    // Zero stands for a missing outlet total pressure, so this shows that the chained inlet below
    // rests on a real value.
    EXPECT_GT(first.p0Out, 0);
    // Total pressure, total temperature and angle come from the first row's outlet; the exit
    // pressure remains the second row's own meanline value.
    EXPECT_EQ(second.inlet, (CFDRowBoundary{first.p0Out, first.T0Out, first.alphaOut, plan.rows[1].meanExitP}));
    EXPECT_EQ(first.corrections, 0);

    // Only the second row: it starts from its own meanline inlet.
    CaseFolder g;
    auto r2 = runner(g);
    // The set holds row ids, so 1 picks the second stator. A row left out gets no folder.
    const auto only = r2->run(plan, std::set<int>{1}, {}, {});
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].rowID, 1);
    EXPECT_EQ(only[0].inlet, inletOf(plan.rows[1]));
    EXPECT_FALSE(fs::exists(g.path / "row01_S1_stator"));

    // A first row without an outlet total pressure: the next falls back to its meanline inlet.
    mode("rms-only");
    CaseFolder h;
    auto r3 = runner(h);
    const auto bare = r3->run(plan, std::nullopt, {}, {});
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0].p0Out, 0);
    EXPECT_EQ(bare[1].inlet, inletOf(plan.rows[1]));
    EXPECT_EQ(bare[0].corrections, 0); // no outlet total pressure: no angle re-run either
}

TEST(CFDRowRuns, ExitAngleCorrection) {
    struct Case {
        const char* mode;
        double match;
        int maxCorrections;
        int corrections;
        std::vector<std::string> statuses;
    } cases[] = {
        {"angle-off", 1.0, 2, 1, {"S1 stator: exit angle 66.0° vs 70.0° design — re-running with blade angle 73.4°"}},
        {"angle-stuck", 1.0, 2, 2,
         {"S1 stator: exit angle 66.0° vs 70.0° design — re-running with blade angle 73.4°",
          "S1 stator: exit angle 66.0° vs 70.0° design — re-running with blade angle 76.8°"}},
        {"angle-stuck", 1.0, 0, 0, {}},
        {"angle-stuck", 0.0, 2, 0, {}},
        {"angle-off", 4.5, 2, 0, {}},
        {"converge", 1.0, 2, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        mode(c.mode);
        CaseFolder f;
        CFDSettings s = quickSettings();
        s.matchExitAngle = c.match;
        s.maxAngleCorrections = c.maxCorrections;
        auto r = runner(f, s);
        Progress progress;
        CFDPlan plan = twoStators();
        plan.rows.resize(1);
        // The angles in the expected texts assume a 70° vane, so a changed fixture stops here
        // rather than in the text comparison.
        ASSERT_NEAR(plan.rows[0].metalOut, 70, 1e-9);
        const auto results = r->run(plan, std::nullopt, progress.callback(), {});
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].corrections, c.corrections);
        std::vector<std::string> reruns;
        for (const auto& st : progress.statuses())
            if (st.find("exit angle") != std::string::npos) reruns.push_back(st);
        EXPECT_EQ(reruns, c.statuses);
        if (c.corrections > 0) { // the result is the last re-run's
            EXPECT_NEAR(results[0].bladeExitAngle, 70 + 3.4 * c.corrections, 1e-9);
        }
        // The flow leaves 4° below the new blade angle, 73.4 - 4 = 69.4. That is 0.6° from the
        // design value and within the 1° tolerance, so one re-run is enough.
        if (std::string(c.mode) == "angle-off" && c.corrections == 1) {
            EXPECT_NEAR(results[0].exitAngleAchieved, 69.4, 0.01);
        }
    }
}

TEST(CFDRowRuns, FailingRowEndsTheRun) {
    mode("exit1");
    CaseFolder f;
    auto r = runner(f);
    Finished finished;
    // Caught by hand rather than with EXPECT_THROW, because both the kind and the message are
    // checked.
    try {
        r->run(twoStators(), std::nullopt, {}, finished.callback());
        ADD_FAILURE() << "no error";
    } catch (const CFDRunError& e) {
        EXPECT_EQ(e.kind(), CFDRunError::Case::failed);
        EXPECT_NE(std::string(e.what()).find("SU2 stopped on S1 stator (exit code 1)"), std::string::npos);
    }
    // A failed row is not reported as finished, and the summary is written only when the run gets
    // through all its rows.
    EXPECT_TRUE(finished.results.empty());
    EXPECT_FALSE(fs::exists(f.path / "summary.txt"));
    EXPECT_TRUE(fs::exists(f.path / "row01_S1_stator" / "config.cfg")); // what was written stays
    EXPECT_FALSE(fs::exists(f.path / "row02_S2_stator"));

    // A stop between rows ends the run before the next case is written.
    mode("converge");
    CaseFolder g;
    auto r2 = runner(g);
    Finished done;
    // Stops from inside the callback, when the first row is complete and the second has not been
    // started. The runner has to notice this before it makes the next folder.
    auto stopAfterFirst = [&](const CFDRowResult& res, const PassageMesh& m, const fs::path& p) {
        done.callback()(res, m, p);
        r2->stop();
    };
    EXPECT_THROW(r2->run(twoStators(), std::nullopt, {}, stopAfterFirst), CFDRunError);
    EXPECT_EQ(done.results.size(), 1u);
    EXPECT_FALSE(fs::exists(g.path / "row02_S2_stator"));

    // A case folder that cannot be made fails before any row.
    CaseFolder h;
    fs::create_directories(h.path.parent_path());
    // An ordinary file takes the path of the case folder, so the directory cannot be created. The
    // temporary stream closes at the end of this statement, before the run starts.
    std::ofstream(h.path) << "in the way";
    auto r3 = runner(h);
    EXPECT_THROW(r3->run(twoStators(), std::nullopt, {}, {}), fs::filesystem_error);
}

TEST(CFDRowRuns, SummaryTextExact) {
    CFDPlan plan = twoStators();
    CFDRowResult a;
    a.name = "S1 stator";
    a.converged = true;
    a.iterations = 700;
    a.finalResidual = -8.04;
    a.p0In = 2.0e7;
    a.p0Out = 1.9e7;
    a.T0Out = 650.126;
    a.pOut = 1.75e7;
    a.alphaOut = 69.987;
    a.massFlowMachine = 4.98765;
    a.lossCoefficient = 0.06;
    CFDRowResult b = a;
    // A comma and quotes in the name force quoting in the table, where the field is wrapped and
    // inner quotes are doubled. In the closing sentence the name appears as it is.
    b.name = "R1, \"odd\" name";
    b.converged = false;
    b.p0Out = 0; // no summary can be formed
    const std::string text = cfdSummaryText(plan, {a, b}, "/opt/su2/bin/SU2_CFD", CFDSolverModel::euler);
    // Pressures go from pascal to bar, so 1.9e7 reads 190.000, and 650.126 K is rounded to 650.13.
    // The machine figures become dashes because one row did not converge, while the meanline
    // figures are still printed.
    EXPECT_EQ(text, "Kelvara CFD verification — Axial, multi-stage\n"
                    "Solver: /opt/su2/bin/SU2_CFD\n"
                    "Model: Euler (inviscid, fast check)\n"
                    "\n"
                    "Row, converged, iterations, residual, p0 in (bar), p0 out (bar), T0 out (K), p out (bar), alpha out "
                    "(deg), mass flow (kg/s), TPLC\n"
                    "S1 stator, yes, 700, -8.04, 200.000, 190.000, 650.13, 175.000, 69.99, 4.9877, 0.0600\n"
                    "\"R1, \"\"odd\"\" name\", no, 700, -8.04, 200.000, 0.000, 650.13, 175.000, 69.99, 4.9877, 0.0600\n"
                    "\n"
                    "CFD total-static efficiency — (meanline 80.0 %)\n"
                    "CFD total-total efficiency — (meanline 85.0 %)\n"
                    "Mass flow — kg/s (meanline 5.000)\n"
                    "No CFD machine figures: R1, \"odd\" name did not converge; its results are not valid.\n");

    // The same bytes in a comma-decimal locale.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(cfdSummaryText(plan, {a, b}, "/opt/su2/bin/SU2_CFD", CFDSolverModel::euler), text);
        std::setlocale(LC_ALL, "C");
    }

    // With a summary (valid rows of a plan with a rotor) the efficiency block follows.
    plan.rows[0].isRotor = true;
    // The total temperature now falls from 660 to 650.126 K across the row, so there is work from
    // which an efficiency can be formed.
    a.T0In = 660;
    a.TOut = 640;
    const auto s = CFDCase::summary(plan, {a});
    ASSERT_TRUE(s);
    const std::string withBlock = cfdSummaryText(plan, {a}, "/x/SU2_CFD", CFDSolverModel::rans);
    EXPECT_NE(withBlock.find("Model: RANS (SST, wall functions)\n"), std::string::npos);
    // The percentages come from the summary itself, so this checks the layout and not the
    // efficiency formula. Mass flow has three decimals here, 4.988, against four in the table,
    // 4.9877.
    const std::string block = fmt::format("\nCFD total-static efficiency {:.1f} % (meanline 80.0 %)\nCFD total-total efficiency "
                                          "{:.1f} % (meanline 85.0 %)\nMass flow 4.988 kg/s (meanline 5.000)\n",
                                          s->etaTS * 100, s->etaTT * 100);
    ASSERT_GE(withBlock.size(), block.size());
    // Compares the end of the text, so nothing may follow the block, such as a sentence about
    // missing figures.
    EXPECT_EQ(withBlock.substr(withBlock.size() - block.size()), block);
}

TEST(CFDRowRuns, SummaryFileOfARun) {
    mode("converge");
    CaseFolder f;
    auto r = runner(f);
    const CFDPlan plan = twoStators();
    const auto results = r->run(plan, std::nullopt, {}, {});
    const fs::path file = f.path / "summary.txt";
    ASSERT_TRUE(fs::exists(file));
    const std::string text = read(file);
    // The file must hold exactly what the function gives for the returned results, including the
    // path of the solver that was run.
    EXPECT_EQ(text, cfdSummaryText(plan, results, standIn(), CFDSolverModel::rans));
    EXPECT_NE(text.find("\nCFD total-static efficiency "), std::string::npos);

    // Only some rows selected: the block is still there, from the results present.
    CaseFolder g;
    auto r2 = runner(g);
    r2->run(plan, std::set<int>{1}, {}, {});
    EXPECT_NE(read(g.path / "summary.txt").find("\nCFD total-total efficiency "), std::string::npos);

    // The table as Python's csv reads it.
    if (std::system("/usr/bin/python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    const std::string out = pythonCSV(file);
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    // The first line is the number of table rows, one for each stator. A traceback would land here
    // and be printed.
    ASSERT_EQ(line, "2") << out;
    for (const CFDRowResult& res : results) {
        std::getline(in, line);
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 11u) << line;
        EXPECT_EQ(fields[0], res.name);
        EXPECT_EQ(fields[1], res.converged ? "yes" : "no");
        EXPECT_EQ(fields[2], std::to_string(res.iterations));
        // The tolerances are half of the last printed digit: three decimals in bar give 5e-4, and
        // four decimals of mass flow give 5e-5.
        EXPECT_NEAR(std::stod(fields[4]), res.p0In / 1e5, 5e-4);
        EXPECT_NEAR(std::stod(fields[9]), res.massFlowMachine, 5e-5);
    }
}

TEST(CFDRowRuns, NothingBuiltOnADivergedRow) {
    // The first row diverges twice; every row would ask for an exit-angle
    // re-run (the stand-in leaves 4° below the blade).
    mode("angle-off");
    ::setenv("KELVARA_STANDIN_DIVERGE_IN", "row01", 1);
    CaseFolder f;
    auto r = runner(f);
    Progress progress;
    CFDPlan plan = twoStators();
    CFDRow rotorRow = rotor();
    // Keeps the id in step with the row's place in the plan.
    rotorRow.id = 1;
    plan.rows = {plan.rows[0], rotorRow};
    const auto results = r->run(plan, std::nullopt, progress.callback(), {});
    ::unsetenv("KELVARA_STANDIN_DIVERGE_IN");
    // Divergence does not end the run as a failing solver does: both rows return a result.
    ASSERT_EQ(results.size(), 2u);

    const CFDRowResult& bad = results[0];
    EXPECT_TRUE(bad.diverged);
    EXPECT_FALSE(bad.converged);
    EXPECT_FALSE(bad.valid());
    // The row was tried once, then again with a lower CFL limit of 26, and only the second
    // divergence makes the result final.
    EXPECT_EQ(bad.warnings.front(), "Diverged twice (also with CFL up to 26); results are not valid");
    // No exit-angle re-run from a diverged result.
    EXPECT_EQ(bad.corrections, 0);
    for (const auto& s : progress.statuses()) EXPECT_EQ(s.find("S1 stator: exit angle"), std::string::npos) << s;
    // The next row starts from its meanline inlet, not from the diverged outlet.
    EXPECT_GT(bad.p0Out, 0);
    EXPECT_EQ(results[1].inlet, inletOf(plan.rows[1]));
    EXPECT_TRUE(results[1].valid());
    // No machine figures: each shows as missing, with the reason.
    const std::string summary = read(f.path / "summary.txt");
    EXPECT_NE(summary.find("\nCFD total-static efficiency — (meanline 80.0 %)\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nNo CFD machine figures: S1 stator diverged; its results are not valid.\n"), std::string::npos)
        << summary;
    // One invalid row is enough to leave the machine without a summary, although the rotor's own
    // result is valid.
    EXPECT_FALSE(CFDCase::summary(plan, results));
}

TEST(CFDRowRuns, DivergedExitAngleReRunKeepsTheLastValidRun) {
    // The first run leaves 4° below the blade; every later run diverges.
    mode("angle-off-then-diverge");
    CaseFolder f;
    auto r = runner(f);
    CFDPlan plan = twoStators();
    plan.rows.resize(1);
    const auto results = r->run(plan, std::nullopt, {}, {});
    ASSERT_EQ(results.size(), 1u);
    const CFDRowResult& kept = results[0];
    EXPECT_TRUE(kept.valid());
    // The attempt is counted even though its result was dropped.
    EXPECT_EQ(kept.corrections, 1);
    EXPECT_NEAR(kept.bladeExitAngle, 70, 1e-9); // not the 73.4° of the diverged re-run
    EXPECT_NEAR(kept.exitAngleAchieved, 66, 0.01);
    EXPECT_EQ(kept.warnings.back(), "Exit-angle re-run with blade angle 73.4° diverged; kept the run with blade angle 70.0°");

    // The row folder holds the valid run's files again.
    const fs::path folder = f.path / "row01_S1_stator";
    // Evaluating the history on disk again shows that it belongs to the kept run: it converges and
    // gives 66°, as the returned result does.
    const auto history = SU2History::evaluate(plan.rows[0], read(folder / "history.csv"), quickSettings(), inletOf(plan.rows[0]));
    EXPECT_TRUE(history.converged);
    EXPECT_NEAR(history.exitAngleAchieved, 66, 0.01);
    // The plan's row still has its 70° blade, so a mesh made from it equals the file only if the
    // mesh of the re-run was replaced.
    EXPECT_EQ(read(folder / "mesh.su2"), SU2Writer::makeCase(plan.rows[0], r->rowSettings(plan.rows[0]), inletOf(plan.rows[0])).meshText);
    EXPECT_TRUE(fs::exists(folder / "restart_flow.csv"));
    // The set-aside copy must not stay in the folder once the run is over.
    EXPECT_FALSE(fs::exists(folder / ".last-valid"));

    // The log keeps all three runs, each after a line naming its try.
    const std::string log = read(folder / "su2_log.txt");
    const size_t second = log.find("\n==== Kelvara: try 2 of S1 stator: exit-angle re-run 1 with blade angle 73.4° ====\n");
    const size_t third = log.find("\n==== Kelvara: try 3 of S1 stator: exit-angle re-run 1 with blade angle 73.4°, re-run "
                                  "after divergence with CFL 2–26 ====\n");
    // Both headings must be found before their positions are used below, because substr throws
    // when the start is npos.
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(third, std::string::npos) << log;
    EXPECT_LT(second, third);
    // The text before the second heading belongs to the valid first run, so it must not mention
    // divergence. The part between the headings is the first re-run, whose divergence led to try
    // 3.
    EXPECT_EQ(log.substr(0, second).find("has diverged"), std::string::npos);
    EXPECT_NE(log.substr(second, third - second).find("has diverged"), std::string::npos);
}
