// The readers on what a real serial SU2_CFD 8.1.0 wrote for this library's
// cases (tests/data/su2-8.1), and the stand-in solver's files against them.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <regex>
#include <sstream>

#include "CFD/CFDField.hpp"
#include "CFD/PengRobinsonCO2.hpp"
#include "CFD/SU2History.hpp"
#include "CFD/SU2Writer.hpp"
#include "support/RunnerFixture.hpp"
#include "support/SU2Outputs.hpp"

namespace {

namespace fs = std::filesystem;
using namespace RunnerFixture;

fs::path data(const std::string& folder) { return fs::path(KELVARA_SOURCE_DIR) / "CFD/tests/data/su2-8.1" / folder; }

std::string text(const std::string& folder, const std::string& file) { return read(data(folder) / file); }

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// The value of a key of the config the solver ran.
std::string configValue(const std::string& config, const std::string& key) {
    std::istringstream in(config);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "= ", 0) == 0) return line.substr(key.size() + 2);
    return {};
}

std::vector<double> listNumbers(const std::string& value) {
    std::vector<double> out;
    std::string item;
    std::istringstream in(value.substr(value.find('(') + 1));
    while (std::getline(in, item, ',')) out.push_back(std::strtod(item.c_str(), nullptr));
    return out;
}

// The boundary values the case was written with, from its MARKER_GILES.
CFDRowBoundary boundaryOf(const std::string& config) {
    const auto giles = listNumbers(configValue(config, "MARKER_GILES"));
    const double alpha = std::atan2(giles[5], giles[4]) * 180 / std::numbers::pi;
    return {giles[2], giles[3], alpha, giles[11]};
}

// The axial rows of the example cycle's expander, as far as the evaluation
// needs them: 29 blades, the blade speed from the translation rate.
CFDRow axialRow(const std::string& config) {
    CFDRow row;
    row.layout = CFDLayout::axial;
    row.count = 29;
    row.height = 0.01;
    const auto periodic = listNumbers(configValue(config, "MARKER_PERIODIC"));
    row.rMean = periodic[9] * row.count / (2 * std::numbers::pi);
    std::istringstream rate(configValue(config, "TRANSLATION_RATE"));
    double ux = 0, uy = 0;
    rate >> ux >> uy;
    row.isRotor = uy != 0;
    row.omega = uy / row.rMean;
    row.name = row.isRotor ? "R1 rotor" : "S1 stator";
    return row;
}

double last(const SU2History::Table& t, std::string_view name) {
    return *SU2History::rowValue(t, {name}, SU2History::lastRow);
}

} // namespace

TEST(SU2RealOutput, HistoryShapeAsTheSolverWritesIt) {
    struct Case {
        const char* folder;
        bool rans;
        double firstIteration, lastIteration;
    } cases[] = {
        {"axial-stator-rans-converged", true, 0, 805},
        {"axial-rotor-rans-without-wall-functions-converged", true, 0, 2633},
        {"axial-rotor-rans-diverged", true, 0, 360},
        {"radial-inflow-nozzle-rans-diverged", true, 0, 10},
        {"axial-rotor-euler", false, 0, 813},
    };
    for (const auto& c : cases) {
        const std::string history = text(c.folder, "history.csv");
        // The stand-in's header is the solver's, byte for byte.
        EXPECT_EQ(firstLine(history) + "\n", SU2Outputs::header(SU2Outputs::historyColumns(c.rans))) << c.folder;
        const auto t = SU2History::parseCSV(history);
        EXPECT_EQ(t.names, SU2Outputs::historyColumns(c.rans)) << c.folder;
        const auto iter = SU2History::column(t, {"Inner_Iter"});
        ASSERT_FALSE(iter.empty()) << c.folder;
        EXPECT_EQ(iter.front(), c.firstIteration) << c.folder;
        EXPECT_EQ(iter.back(), c.lastIteration) << c.folder;
        // Columns SU2 8.1 fills wrongly or not at all.
        EXPECT_EQ(last(t, "TemperatureOut_1"), 0) << c.folder;
        EXPECT_EQ(last(t, "TemperatureIn_1"), 0) << c.folder;
        EXPECT_GT(last(t, "MassFlowOut_1"), 0) << c.folder;
        EXPECT_TRUE(SU2History::column(t, {"RelFlowAngleOut_1"}).empty()) << c.folder;
    }
}

TEST(SU2RealOutput, ConvergedStatorEvaluated) {
    const std::string folder = "axial-stator-rans-converged";
    const std::string config = text(folder, "config.cfg");
    const std::string history = text(folder, "history.csv");
    const CFDRow row = axialRow(config);
    ASSERT_FALSE(row.isRotor);
    const CFDRowResult r = SU2History::evaluate(row, history, CFDSettings{}, boundaryOf(config));
    const auto t = SU2History::parseCSV(history);

    // Stopped once settled: residual −6.3 with a steady mass flow.
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.iterations, 805);
    EXPECT_LT(r.finalResidual, -6.3);
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    // The loss from the row's own totals, not the solver's TPLC_1 of 178.3.
    EXPECT_NEAR(last(t, "TPLC_1"), 178.3, 0.1);
    const double p0In = last(t, "TotPressureIn_1"), p0Out = last(t, "TotPressureOut_1"), p = last(t, "PressureOut_1");
    EXPECT_DOUBLE_EQ(r.lossCoefficient, (p0In - p0Out) / (p0Out - p));
    EXPECT_NEAR(r.lossCoefficient, 0.0445, 0.0005);
    EXPECT_GT(r.kineticLoss, 0);
    EXPECT_LT(r.kineticLoss, 0.1);
    // The static outlet temperature from pressure and density, below the total
    // one by the kinetic energy of the exit flow (TemperatureOut_1 is 0).
    const PengRobinsonCO2 gas(SU2Writer::gasProperties(r.inlet.T0, r.inlet.pExit).gamma);
    EXPECT_NEAR(gas.pressure(last(t, "DensityOut_1"), r.TOut), p, 1e-6 * p);
    EXPECT_LT(r.TOut, r.T0Out - 5);
    EXPECT_GT(r.TOut, r.T0Out - 30);
    EXPECT_NEAR(r.massFlow2D, last(t, "MassFlowOut_1"), 1e-9);
    EXPECT_NEAR(r.alphaOut, 63.5, 0.1);
}

TEST(SU2RealOutput, ConvergedRotorInTheRelativeFrame) {
    const std::string folder = "axial-rotor-rans-without-wall-functions-converged";
    const std::string config = text(folder, "config.cfg");
    const std::string history = text(folder, "history.csv");
    const CFDRow row = axialRow(config);
    ASSERT_TRUE(row.isRotor);
    const auto t = SU2History::parseCSV(history);
    const CFDRowResult r = SU2History::evaluate(row, history, CFDSettings{}, boundaryOf(config));

    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.iterations, 2633);
    // The relative exit angle from the velocities and the blade speed.
    const double U = row.omega * row.rMean;
    EXPECT_NEAR(r.betaOut,
                std::atan2(last(t, "TangentialVelocityOut_1") - U, last(t, "NormalVelocityOut_1")) * 180 / std::numbers::pi,
                1e-9);
    EXPECT_EQ(r.exitAngleAchieved, r.betaOut);
    // A turbine rotor loses relative total pressure, a few per cent of its exit dynamic head.
    EXPECT_TRUE(std::isfinite(r.lossCoefficient));
    EXPECT_GT(r.lossCoefficient, 0);
    EXPECT_LT(r.lossCoefficient, 0.5);
    EXPECT_NE(r.lossCoefficient, last(t, "TPLC_1"));
    EXPECT_GT(r.kineticLoss, 0);
    EXPECT_LT(r.kineticLoss, 0.5);
}

TEST(SU2RealOutput, DivergedRunsEvaluated) {
    struct Case {
        const char* folder;
        int iterations;
        bool pointFiles;
    } cases[] = {{"axial-rotor-rans-diverged", 360, true}, {"radial-inflow-nozzle-rans-diverged", 10, false}};
    for (const auto& c : cases) {
        const std::string config = text(c.folder, "config.cfg");
        const std::string log = text(c.folder, "su2_log.tail.txt");
        EXPECT_NE(log.find("has diverged"), std::string::npos) << c.folder;
        EXPECT_NE(log.find("Error Exit"), std::string::npos) << c.folder;
        const CFDRow row = axialRow(config);
        const CFDRowResult r = SU2History::evaluate(row, text(c.folder, "history.csv"), CFDSettings{}, boundaryOf(config));
        EXPECT_EQ(r.iterations, c.iterations) << c.folder;
        EXPECT_GT(r.finalResidual, -3) << c.folder;
        EXPECT_FALSE(r.warnings.empty()) << c.folder;
        EXPECT_EQ(r.warnings.front().rfind("Residual reached", 0), 0u) << c.folder;
        // A run that diverges before iteration 250 leaves no point files.
        const std::string files = text(c.folder, "files-written.txt");
        EXPECT_EQ(files.find("restart_flow.csv") != std::string::npos, c.pointFiles) << c.folder;
        EXPECT_EQ(fs::exists(data(c.folder) / "restart_flow.head.csv"), c.pointFiles) << c.folder;
    }
}

TEST(SU2RealOutput, PointFilesReadByName) {
    struct Case {
        const char* folder;
        bool rans, moving;
        size_t columns;
    } cases[] = {{"axial-stator-rans-converged", true, false, 21},
                 {"axial-rotor-rans-without-wall-functions-converged", true, true, 23},
                 {"axial-rotor-euler", false, true, 15}};
    for (const auto& c : cases) {
        for (const char* file : {"restart_flow.head.csv", "surface_flow.head.csv"}) {
            const std::string s = text(c.folder, file);
            // The stand-in writes the same header.
            EXPECT_EQ(firstLine(s) + "\n", SU2Outputs::pointHeader(SU2Outputs::pointColumns(c.rans, c.moving)))
                << c.folder << " " << file;
            auto field = CFDField::parse(s, 5625);
            ASSERT_TRUE(field) << c.folder;
            EXPECT_EQ(field->names.size(), c.columns) << c.folder;
            const auto* p = field->column({"Pressure"});
            const auto* T = field->column({"Temperature"});
            ASSERT_TRUE(p && T) << c.folder;
            // 39 points listed, each with a real-gas state of 15 to 25 MPa and 500 to 600 K.
            int listed = 0;
            for (size_t k = 0; k < p->size(); ++k) {
                if (std::isnan((*p)[k])) continue;
                ++listed;
                EXPECT_GT((*p)[k], 1.5e7);
                EXPECT_LT((*p)[k], 2.6e7);
                EXPECT_GT((*T)[k], 500);
                EXPECT_LT((*T)[k], 600);
            }
            EXPECT_EQ(listed, 39) << c.folder << " " << file;
            // A field that already has the pressure gets nothing derived.
            const size_t before = field->names.size();
            CFDField::deriveFlowVariables(*field, PengRobinsonCO2(1.2186));
            EXPECT_EQ(field->names.size(), before);
        }
    }
}

// The stand-in's files next to the solver's: the same headers, separators,
// number shape and columns for the same kind of case.
TEST(SU2RealOutput, StandInWritesTheSolversShape) {
    struct Case {
        const char* folder;
        CFDRow row;
        CFDSolverModel model;
    } cases[] = {{"axial-stator-rans-converged", stator(), CFDSolverModel::rans},
                 {"axial-rotor-rans-without-wall-functions-converged", rotor(), CFDSolverModel::rans},
                 {"axial-rotor-euler", rotor(), CFDSolverModel::euler}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        mode("converge");
        CaseFolder f;
        CFDSettings s = quickSettings();
        s.model = c.model;
        auto r = runner(f, s);
        const CFDRowRun run = r->runSU2(c.row, 0, r->rowSettings(c.row), {}, inletOf(c.row));
        const std::string history = read(run.folder / "history.csv");
        const std::string real = text(c.folder, "history.csv");
        EXPECT_EQ(firstLine(history), firstLine(real));
        // Data lines: every field in the solver's width, the iteration counters as integers.
        auto widths = [](const std::string& line) {
            std::vector<size_t> w;
            std::istringstream in(line);
            for (std::string field; std::getline(in, field, ',');) w.push_back(field.size());
            return w;
        };
        const std::string realRow = real.substr(real.find('\n') + 1, real.find('\n', real.find('\n') + 1) - real.find('\n') - 1);
        const std::string ownRow = history.substr(history.find('\n') + 1,
                                                  history.find('\n', history.find('\n') + 1) - history.find('\n') - 1);
        EXPECT_EQ(widths(ownRow), widths(realRow));
        EXPECT_EQ(ownRow.substr(0, 36), realRow.substr(0, 36)); // "          0,           0,           0,"
        // Point lines: the point number, then 15-decimal exponent numbers joined by ", ".
        const std::regex pointLine("[0-9]+(, -?[0-9]\\.[0-9]{15}e[-+][0-9]{2,3})+");
        for (const std::string name : {"restart_flow", "surface_flow"}) {
            const std::string own = read(run.folder / (name + ".csv"));
            const std::string solver = text(c.folder, name + ".head.csv");
            EXPECT_EQ(firstLine(own), firstLine(solver)) << name;
            const std::string ownLine = firstLine(own.substr(own.find('\n') + 1));
            const std::string solverLine = firstLine(solver.substr(solver.find('\n') + 1));
            EXPECT_TRUE(std::regex_match(solverLine, pointLine)) << solverLine;
            EXPECT_TRUE(std::regex_match(ownLine, pointLine)) << ownLine;
        }
        // What the solver writes besides the requested files.
        EXPECT_TRUE(fs::exists(run.folder / "flow.vtu"));
        EXPECT_TRUE(fs::is_directory(run.folder / "TURBOMACHINERY"));
        EXPECT_NE(read(run.folder / "su2_log.txt").find("Exit Success (SU2_CFD)"), std::string::npos);
    }
}
