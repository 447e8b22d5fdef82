// Reading the solver's history: the CSV splitting, column matching, the
// early-stop and steady mass-flow tests and the evaluation of a finished row.
#include "CFD/SU2History.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

#include "CFD/PassageMesher.hpp"
#include "CFD/PengRobinsonCO2.hpp"
#include "CFD/SU2Writer.hpp"
#include "support/Designs.hpp"
#include "support/SU2Outputs.hpp"

using SU2History::Table;

namespace {

constexpr double pi = std::numbers::pi;

// A history of n rows, every 10 iterations, in the solver's own shape; the
// function gives the values of row k.
std::string history(int n, const std::function<std::map<std::string, double>(int)>& values, bool rans = true) {
    const auto names = SU2Outputs::historyColumns(rans);
    std::string text = SU2Outputs::header(names);
    for (int k = 0; k < n; ++k) {
        auto v = values(k);
        if (!v.count("Inner_Iter")) v["Inner_Iter"] = 10.0 * (k + 1);
        text += SU2Outputs::row(names, v);
    }
    return text;
}

// The two mass flows have equal size and opposite sign, so they raise no mismatch. The exit
// velocities agree with the exit angle: 50·tan 70° ≈ 137.37. Only the residual changes from row to
// row, by 0.01.
std::map<std::string, double> steadyRow(int k) {
    return {{"rms[Rho]", -2.0 - 0.01 * k},  {"MassFlowIn_1", 1.0},       {"MassFlowOut_1", -1.0},
            {"AbsFlowAngleOut_1", 70.0},    {"NormalVelocityOut_1", 50}, {"TangentialVelocityOut_1", 137.37},
            {"TotPressureIn_1", 20e6},      {"TotPressureOut_1", 19e6},  {"TotTemperatureIn_1", 650},
            {"TotTemperatureOut_1", 649},   {"PressureOut_1", 17e6},     {"TemperatureOut_1", 630},
            {"MachOut_1", 0.6},             {"TPLC_1", 0.05},            {"KELC_1", 0.04},
            {"EulerianWork", 0}};
}

Table table(const std::string& text) { return SU2History::parseCSV(text); }

// The plan places the stator of the first stage at rows[0] and its rotor at rows[1]; the tests
// depend on this order.
CFDRow stator() { return CFDPlan::build(TestDesigns::multiStage(TurbineKind::axial, 3)).rows[0]; }
CFDRow rotor() { return CFDPlan::build(TestDesigns::multiStage(TurbineKind::axial, 3)).rows[1]; }

} // namespace

TEST(SU2History, ParseCSV) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<std::vector<double>> rows;
    } cases[] = {
        {"quoted header with blanks", "\"Inner_Iter\",  \"    rms[Rho]\"\t,\"a b\"\n1, -2.5,3\n", {"Inner_Iter", "rms[Rho]", "a b"},
         {{1, -2.5, 3}}},
        {"short line and empty field skipped", "a,b,c\n1,2\n1,,3\n4,5,6\n", {"a", "b", "c"}, {{4, 5, 6}}},
        {"line too long skipped", "a,b\n1,2,3\n7,8\n", {"a", "b"}, {{7, 8}}},
        {"not a number kept as NaN", "a,b\n1,x\n2, 3.5e2 \n4,1.5abc\n", {"a", "b"}, {{1, nan}, {2, 350}, {4, nan}}},
        {"CR LF and blank lines", "a,b\r\n\r\n1,2\r\n\n3,4\r\n", {"a", "b"}, {{1, 2}, {3, 4}}},
        {"line separators", "a,b\u20281,2\u20293,4\v5,6\f7,8\u00859,10\r11,12", {"a", "b"},
         {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}}},
        {"no line", "\n\r\n", {}, {}},
        {"header only", "\"Inner_Iter\"\n", {"Inner_Iter"}, {}},
    };
    for (const auto& c : cases) {
        const Table t = table(c.text);
        EXPECT_EQ(t.names, c.names) << c.what;
        // The sizes are asserted, not just expected, because the loops below index both tables
        // with the same subscripts.
        ASSERT_EQ(t.rows.size(), c.rows.size()) << c.what;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            ASSERT_EQ(t.rows[r].size(), c.rows[r].size());
            for (size_t k = 0; k < t.rows[r].size(); ++k) {
                // NaN compares unequal to itself, so an expected NaN needs its own test.
                if (std::isnan(c.rows[r][k]))
                    EXPECT_TRUE(std::isnan(t.rows[r][k])) << c.what;
                else
                    EXPECT_EQ(t.rows[r][k], c.rows[r][k]) << c.what;
            }
        }
    }
    // The solver's own padded header.
    const Table t = table(history(2, steadyRow));
    // The header written by the helper comes back as the plain column names, without padding or
    // quotes.
    EXPECT_EQ(t.names, SU2Outputs::historyColumns(true));
    EXPECT_EQ(t.rows.size(), 2u);
}

TEST(SU2History, ColumnsByCandidateOrder) {
    const Table t = table("ITER,inner_iter,MACH_NUMBER,MACH\n1,10,0.5,0.6\n2,20,0.7,0.8\n");
    // ITER stands first in the file, yet Inner_Iter is the first candidate and wins, matched
    // without regard to case.
    EXPECT_EQ(SU2History::column(t, {"Inner_Iter", "ITER"}), (std::vector<double>{10, 20}));
    // A candidate without a column is passed over and the next one is tried.
    EXPECT_EQ(SU2History::column(t, {"Iterations", "ITER"}), (std::vector<double>{1, 2}));
    // The first candidate wins over column order.
    EXPECT_EQ(SU2History::column(t, {"Mach", "Mach_Number"}), (std::vector<double>{0.6, 0.8}));
    // An unknown name and a table without rows both give an empty vector, so callers must check
    // before they take the last element.
    EXPECT_TRUE(SU2History::column(t, {"rms[Rho]"}).empty());
    EXPECT_TRUE(SU2History::column(table("a,b\n"), {"a"}).empty());

    EXPECT_EQ(SU2History::rowValue(t, {"MACH"}, SU2History::lastRow), 0.8);
    EXPECT_EQ(SU2History::rowValue(t, {"MACH"}, 0), 0.6);
    // The table has rows 0 and 1, so 2 is just past the end. Below, −2 shows that negative indices
    // do not count back from the end; lastRow is the one way to ask for the final row.
    EXPECT_EQ(SU2History::rowValue(t, {"MACH"}, 2), std::nullopt);
    EXPECT_EQ(SU2History::rowValue(t, {"MACH"}, -2), std::nullopt);
    EXPECT_EQ(SU2History::rowValue(t, {}, SU2History::lastRow), std::nullopt);
    EXPECT_EQ(SU2History::rowValue(t, {"nothing"}, SU2History::lastRow), std::nullopt);
    EXPECT_EQ(SU2History::rowValue(table("ITER\n"), {"ITER"}, SU2History::lastRow), std::nullopt);
}

TEST(SU2History, MassFlowSteadyWindow) {
    // n rows of a constant mass flow with one row changed by 1 %, `back` rows from the end.
    auto steady = [](int n, int back) {
        // The changed row is k = n − back, so back = 1 would be the last row and back = n the
        // first.
        const std::string text = history(n, [&](int k) {
            auto v = steadyRow(k);
            v["MassFlowOut_1"] = k == n - back ? 1.01 : 1.0;
            return v;
        });
        const Table t = table(text);
        return SU2History::massFlowIsSteady(t.names, t.rows);
    };
    // The pairs fix the window at the last fifth of the rows, rounded down: 5 of 25 or 29 rows, 6
    // of 30, 20 of 100. A change inside it is unsteady, one row earlier it is ignored. The last
    // two pairs fix the minimum length: 20 rows are too few, while 21 pass although their first
    // row differs.
    struct Case {
        int n, back;
        bool steady;
    } cases[] = {{25, 5, false}, {25, 6, true}, {100, 20, false}, {100, 21, true}, {29, 6, true},
                 {30, 6, false}, {20, 20, false}, {21, 21, true}};
    for (const auto& c : cases) EXPECT_EQ(steady(c.n, c.back), c.steady) << c.n << " " << c.back;

    // Signed values as stored; zero flow is never steady.
    const Table zero = table(history(40, [](int k) { auto v = steadyRow(k); v["MassFlowOut_1"] = 0; return v; }));
    EXPECT_FALSE(SU2History::massFlowIsSteady(zero.names, zero.rows));
    const Table negative = table(history(40, steadyRow));
    EXPECT_TRUE(SU2History::massFlowIsSteady(negative.names, negative.rows));
}

TEST(SU2History, EarlyStopTest) {
    // 100 rows, iterations 10…1000, residual −4, flow and angle constant.
    auto settledRow = [](int k) {
        // Left alone, steadyRow would reach only −2 − 0.99 = −2.99 in 100 rows, which is above the
        // −3 that a case below already rejects. The fixed −4 lets each case fail for its own
        // reason.
        auto v = steadyRow(k);
        v["rms[Rho]"] = -4;
        return v;
    };
    // Each case changes one condition of a settled history. With 10 iterations per row, 79 rows
    // end at 790 and 80 rows at 800. The ten- and eleven-row cases start at iteration 800, so
    // there only the number of rows decides.
    struct Case {
        const char* what;
        int rows;
        std::function<void(int, std::map<std::string, double>&)> change;
        bool rotor;
        bool settled;
    } cases[] = {
        {"settled", 100, [](int, auto&) {}, false, true},
        {"before iteration 800", 79, [](int, auto&) {}, false, false},
        {"at iteration 800", 80, [](int, auto&) {}, false, true},
        {"residual at −3", 100, [](int, auto& v) { v["rms[Rho]"] = -3; }, false, false},
        {"ten rows", 10, [](int k, auto& v) { v["Inner_Iter"] = 800 + k; }, false, false},
        {"eleven rows", 11, [](int k, auto& v) { v["Inner_Iter"] = 800 + k; }, false, true},
        {"mass flow 0.3 % apart", 100, [](int k, auto& v) { if (k == 90) v["MassFlowOut_1"] = -1.003; }, false, false},
        {"mass flow change before the window", 100, [](int k, auto& v) { if (k == 50) v["MassFlowOut_1"] = -1.5; }, false, true},
        {"angle 0.25° apart", 100, [](int k, auto& v) { if (k == 95) v["AbsFlowAngleOut_1"] = 70.25; }, false, false},
        {"angle not a number", 100, [](int k, auto& v) { if (k == 99) v["AbsFlowAngleOut_1"] = NAN; }, false, false},
        {"rotor judged on its relative angle", 100,
         [](int k, auto& v) { if (k == 95) v["AbsFlowAngleOut_1"] = 71; }, true, true},
        {"rotor with a moving relative angle", 100,
         [](int k, auto& v) { if (k == 95) v["TangentialVelocityOut_1"] = 150; }, true, false},
    };
    for (const auto& c : cases) {
        // The case's change runs after settledRow and so overrides it. An Inner_Iter it sets is
        // kept, because history fills that column only when it is absent.
        const Table t = table(history(c.rows, [&](int k) {
            auto v = settledRow(k);
            c.change(k, v);
            return v;
        }));
        // The last argument is the blade speed used for the relative angle. In the moving rotor
        // case the angle goes from atan2(137.37 − 100, 50) ≈ 36.8° to atan2(150 − 100, 50) = 45°,
        // while the absolute angle column stays at 70°.
        EXPECT_EQ(SU2History::hasSettled(t.names, t.rows, c.rotor, 100.0), c.settled) << c.what;
    }
    // A rotor without any exit-angle column never settles.
    const Table bare = table("Inner_Iter,rms[Rho],MassFlowOut_1\n" + [] {
        // Iterations up to 1000, a residual of −4 and a constant flow meet the other conditions,
        // so the missing angle alone must give the refusal.
        std::string s;
        for (int k = 0; k < 100; ++k) s += fmt::format("{},-4,1\n", 10 * (k + 1));
        return s;
    }());
    EXPECT_FALSE(SU2History::hasSettled(bare.names, bare.rows, true, 100.0));
}

TEST(SU2History, RelativeExitAngle) {
    // Written where the solver writes it; derived otherwise.
    const Table written = table("RelFlowAngleOut_1,NormalVelocityOut_1,TangentialVelocityOut_1\n-55,50,100\nnan,50,100\n");
    // The choice is made row by row. The first row keeps its written −55°, although its velocities
    // would give −45°; the second has NaN there and falls back to atan2(100 − 150, 50) = −45°.
    const auto angles = SU2History::relativeExitAngles(written, 150);
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles[0], -55);
    EXPECT_NEAR(angles[1], std::atan2(100.0 - 150.0, 50.0) * 180 / pi, 1e-12);
    // With neither the angle nor the velocities the result is empty, not a list of zeros that
    // could pass for a constant angle.
    EXPECT_TRUE(SU2History::relativeExitAngles(table("MachOut_1\n0.5\n"), 150).empty());

    const CFDRow r = rotor();
    EXPECT_NEAR(SU2History::outletBladeSpeed(r), r.omega * r.rMean, 1e-12);
    EXPECT_EQ(SU2History::outletBladeSpeed(stator()), 0.0);
    // In a radial row the radius changes along the flow, so the blade speed at the exit is taken
    // at the outlet radius and not at rMean.
    const CFDRow radial = CFDPlan::build(TestDesigns::designed(TurbineKind::radialOutflow)).rows[1];
    EXPECT_NEAR(SU2History::outletBladeSpeed(radial), radial.omega * PassageMesher::outletRadius(radial), 1e-9);
}

TEST(SU2History, ConvergenceVerdict) {
    CFDSettings s; // target −8
    // Either of two ways leads to convergence. The residual may miss the target by a small margin:
    // −7.96 passes for −8 and −7.94 does not. Otherwise a steady mass flow is enough, even at −5,
    // but only with more than 30 rows.
    struct Case {
        int rows;
        double residual;
        bool steady;
        bool converged;
    } cases[] = {{10, -7.96, false, true}, {10, -7.94, true, false}, {30, -7.94, true, false},
                 {31, -7.94, true, true}, {31, -7.94, false, false}, {40, -5, true, true}};
    for (const auto& c : cases) {
        const std::string text = history(c.rows, [&](int k) {
            auto v = steadyRow(k);
            v["rms[Rho]"] = c.residual;
            // The unsteady flow grows by 0.01 per row. Over the last fifth of 31 rows it still
            // moves from about 1.25 to 1.30, far more than the 1 % that already counts as
            // unsteady.
            v["MassFlowOut_1"] = c.steady ? 1.0 : 1.0 + 0.01 * k;
            return v;
        });
        const CFDRowResult r = SU2History::evaluate(stator(), text, s, {});
        EXPECT_EQ(r.iterations, 10 * c.rows);
        EXPECT_EQ(r.converged, c.converged) << c.rows << " " << c.residual;
        // This asks whether the first warning starts with the text. Looking only for a non-empty
        // list would be wrong, since the growing outflow also raises the mass-flow mismatch
        // warning in rows that converged.
        const bool warned = !r.warnings.empty() && r.warnings.front().rfind("Residual reached", 0) == 0;
        EXPECT_EQ(warned, !c.converged);
    }
    const std::string text = history(3, [](int k) { auto v = steadyRow(k); v["rms[Rho]"] = -6.04; return v; });
    EXPECT_EQ(SU2History::evaluate(stator(), text, s, {}).warnings.at(0), "Residual reached -6.0 of the -8.0 target");
}

TEST(SU2History, EvaluateFinishedRow) {
    CFDRow row = stator();
    row.metalOut = 80;
    row.exitCorrection = 5;
    row.count = 24;
    row.height = 0.01;
    // The order is p0, T0, alphaDeg, pExit.
    const CFDRowBoundary inlet{20e6, 650, 0, 17e6};
    // Static states on both sides in the solver's real-gas model; the outlet
    // at 636 K although the history's TemperatureOut_1 (never set by SU2 8.1)
    // says 630 K.
    const PengRobinsonCO2 gas(SU2Writer::gasProperties(inlet.T0, inlet.pExit).gamma);
    // The densities are computed from chosen temperatures, so the answer is known beforehand:
    // evaluate must get back 636 K from 17 MPa and rhoOut. The gas must use the same gamma as the
    // evaluation, or the temperatures and enthalpies below would not match.
    const double rhoIn = *gas.density(19.5e6, 648), rhoOut = *gas.density(17e6, 636);
    const std::string text = history(40, [&](int k) {
        auto v = steadyRow(k);
        v["rms[Rho]"] = -8.1;
        v["MassFlowOut_1"] = -0.98;
        v["EulerianWork"] = 12345;
        v["PressureIn_1"] = 19.5e6;
        v["DensityIn_1"] = rhoIn;
        v["NormalVelocityIn_1"] = 40;
        v["DensityOut_1"] = rhoOut;
        return v;
    });
    const CFDRowResult r = SU2History::evaluate(row, text, CFDSettings{}, inlet);
    EXPECT_EQ(r.rowID, row.id);
    EXPECT_EQ(r.name, "S1 stator");
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.iterations, 400);
    EXPECT_DOUBLE_EQ(r.finalResidual, -8.1);
    EXPECT_EQ(r.inlet, inlet);
    EXPECT_DOUBLE_EQ(r.p0In, 20e6);
    EXPECT_DOUBLE_EQ(r.T0In, 650);
    EXPECT_DOUBLE_EQ(r.p0Out, 19e6);
    EXPECT_DOUBLE_EQ(r.T0Out, 649);
    EXPECT_DOUBLE_EQ(r.pOut, 17e6);
    EXPECT_NEAR(r.TOut, 636, 1e-6);
    EXPECT_DOUBLE_EQ(r.alphaOut, 70);
    EXPECT_NEAR(r.betaOut, std::atan2(137.37, 50.0) * 180 / pi, 1e-5); // a stator's relative angle is its absolute one
    EXPECT_DOUBLE_EQ(r.machOut, 0.6);
    // The history holds −0.98; the result is its magnitude.
    EXPECT_DOUBLE_EQ(r.massFlow2D, 0.98);
    // The flow of one passage per unit height is multiplied by the blade count and the height:
    // 0.98 · 24 · 0.01 = 0.2352.
    EXPECT_DOUBLE_EQ(r.massFlowMachine, 0.98 * 24 * 0.01);
    // Not the history's TPLC_1 and KELC_1: (p0 in − p0 out)/(p0 out − p out)
    // and the enthalpy lost against the isentropic outlet over ½ c².
    EXPECT_DOUBLE_EQ(r.lossCoefficient, (20e6 - 19e6) / (19e6 - 17e6));
    // The ideal outlet has the entropy of the static inlet state at the outlet pressure. The 630
    // is only the starting temperature of the iteration, not a result.
    const double h2s = *gas.enthalpyPS(17e6, gas.entropy(rhoIn, 648), 630);
    EXPECT_NEAR(r.kineticLoss, (gas.enthalpy(rhoOut, 636) - h2s) / (0.5 * (50 * 50 + 137.37 * 137.37)), 1e-6);
    EXPECT_GT(r.kineticLoss, 0);
    EXPECT_LT(r.kineticLoss, 1);
    EXPECT_DOUBLE_EQ(r.eulerWork, 12345);
    // metalOut plus exitCorrection would be 80 + 5 = 85; the expected 82 shows that the correction
    // does not reach the blade angle in full.
    EXPECT_DOUBLE_EQ(r.bladeExitAngle, 82);
    EXPECT_DOUBLE_EQ(r.exitAngleAchieved, r.alphaOut);
    EXPECT_EQ(r.corrections, 0);
    // The list is compared whole: −8.1 is below the target, so no residual warning may stand
    // beside the mismatch of 1.0 against 0.98.
    EXPECT_EQ(r.warnings, (std::vector<std::string>{"Inlet and outlet mass flow differ by 2.0 %"}));

    // A rotor is judged on its relative exit angle, from the velocities and the blade speed.
    const CFDRow rot = rotor();
    const CFDRowResult rr = SU2History::evaluate(rot, text, CFDSettings{}, inlet);
    const double U = rot.omega * rot.rMean;
    EXPECT_NEAR(rr.betaOut, std::atan2(137.37 - U, 50.0) * 180 / pi, 1e-5);
    EXPECT_EQ(rr.exitAngleAchieved, rr.betaOut);
}

TEST(SU2History, MassFlowMismatchWarning) {
    // A difference of 2 % warns and 0.5 % does not. Signs are ignored, so −1.0 against 1.02 is 2 %
    // and not 202 %. An inflow of zero or none at all offers no base for a percentage and gives no
    // warning.
    struct Case {
        std::optional<double> in;
        double out;
        bool warned;
    } cases[] = {{1.0, 0.98, true}, {1.0, 0.995, false}, {-1.0, 1.02, true}, {0.0, 0.5, false}, {std::nullopt, 0.5, false}};
    for (const auto& c : cases) {
        // The residual of −9 meets the target even in a single row, so any warning here can come
        // only from the mass flow.
        std::string text = c.in ? fmt::format("Inner_Iter,rms[Rho],MassFlowIn_1,MassFlowOut_1\n10,-9,{},{}\n", *c.in, c.out)
                                : fmt::format("Inner_Iter,rms[Rho],MassFlowOut_1\n10,-9,{}\n", c.out);
        const auto r = SU2History::evaluate(stator(), text, CFDSettings{}, {});
        EXPECT_EQ(!r.warnings.empty(), c.warned) << c.out;
    }
}

TEST(SU2History, MissingDataGivesZeros) {
    const CFDRowResult empty = SU2History::evaluate(stator(), "", CFDSettings{}, {});
    EXPECT_EQ(empty.iterations, 0);
    EXPECT_EQ(empty.finalResidual, 0);
    EXPECT_FALSE(empty.converged);
    EXPECT_EQ(empty.warnings, (std::vector<std::string>{"Residual reached 0.0 of the -8.0 target"}));

    // ITER stands in for the absent Inner_Iter, and rms[RHO] is found despite its case.
    const CFDRowResult bare = SU2History::evaluate(stator(), "ITER,rms[RHO]\n1200,-5.5\n", CFDSettings{}, {});
    EXPECT_EQ(bare.iterations, 1200);
    EXPECT_DOUBLE_EQ(bare.finalResidual, -5.5);
    // Absent columns give 0 and not NaN. That includes the loss coefficient, whose pressure
    // differences are both zero here and would otherwise divide 0 by 0.
    for (double v : {bare.p0In, bare.T0In, bare.p0Out, bare.T0Out, bare.pOut, bare.TOut, bare.alphaOut, bare.betaOut,
                     bare.machOut, bare.massFlow2D, bare.massFlowMachine, bare.lossCoefficient, bare.kineticLoss,
                     bare.eulerWork})
        EXPECT_EQ(v, 0.0);

    // An iteration value that did not parse, or lies beyond int, counts as none.
    for (const char* last : {"nan", "x", "1e12", "-1e12"}) {
        // The earlier row's valid 10 is not used in place of the bad last value. Values such as
        // 1e12 must be caught before the conversion, since converting a double outside int's range
        // is undefined.
        const auto r = SU2History::evaluate(stator(), fmt::format("Inner_Iter,rms[Rho]\n10,-5\n{},-5\n", last), CFDSettings{}, {});
        EXPECT_EQ(r.iterations, 0) << last;
    }
}

TEST(SU2History, ResultEncodesEveryFieldByName) {
    CFDRowResult r;
    r.warnings = {"w"};
    const nlohmann::json j = r;
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    // Both lists are sorted, so only the set of names matters. A field added to or renamed in the
    // result must be changed here too, or the comparison fails.
    std::vector<std::string> expected = {"rowID", "name", "converged", "iterations", "finalResidual", "inlet", "p0In",
                                         "T0In", "p0Out", "T0Out", "pOut", "TOut", "alphaOut", "betaOut", "machOut",
                                         "massFlow2D", "massFlowMachine", "lossCoefficient", "kineticLoss", "eulerWork",
                                         "bladeExitAngle", "exitAngleAchieved", "corrections", "warnings", "diverged"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    // Four different values make a swap of two fields visible, in the round trip as well as in the
    // text.
    const CFDRowBoundary b{1, 2, 3, 4};
    EXPECT_EQ(nlohmann::json(b).get<CFDRowBoundary>(), b);
    // The library's default object sorts keys by byte value, which puts the capital T0 first, and
    // it writes whole doubles with ".0".
    EXPECT_EQ(nlohmann::json(b).dump(), R"({"T0":2.0,"alphaDeg":3.0,"p0":1.0,"pExit":4.0})");
}
