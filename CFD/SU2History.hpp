#pragma once
// The solver's convergence history "history.csv" (one row per written
// iteration, with the turbomachinery performance of the passage): parsing,
// the early-stop test, and the result record of one blade row.
//
// Only columns that SU2 8.1 writes are relied on. SU2 8.1 writes no relative
// exit flow angle; a rotor's is derived from the outlet's normal and
// tangential velocity and the blade speed at the outlet.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CFD/CFDPlan.hpp"
#include "CFD/CFDSettings.hpp"

struct CFDRowResult {
    int rowID = 0;
    std::string name;
    bool converged = false;
    int iterations = 0;             // last "Inner_Iter"
    double finalResidual = 0;       // log10, last "rms[Rho]"
    CFDRowBoundary inlet;           // boundary values of the run
    double p0In = 0;                // Pa
    double T0In = 0;                // K
    double p0Out = 0;               // Pa
    double T0Out = 0;               // K
    double pOut = 0;                // Pa
    double TOut = 0;                // K
    double alphaOut = 0;            // degrees, absolute exit flow angle
    double betaOut = 0;             // degrees, relative exit flow angle
    double machOut = 0;
    double massFlow2D = 0;          // kg/s per metre of span, one passage
    double massFlowMachine = 0;     // kg/s
    double lossCoefficient = 0;     // total-pressure loss coefficient (relative frame for rotors)
    double kineticLoss = 0;         // kinetic-energy loss coefficient (relative frame for rotors)
    double eulerWork = 0;           // J/kg
    double bladeExitAngle = 0;      // degrees
    double exitAngleAchieved = 0;   // degrees: betaOut for rotors, alphaOut for stators
    int corrections = 0;            // exit-angle re-runs
    std::vector<std::string> warnings;
    bool diverged = false;          // the solver reported divergence on the run this result is from

    // Converged (or settled) without diverging: only such a result feeds the
    // next row, the exit-angle correction and the case summary.
    bool valid() const { return converged && !diverged; }

    int id() const { return rowID; }
    bool operator==(const CFDRowResult&) const = default;
};

void to_json(nlohmann::json& j, const CFDRowResult& r);

namespace SU2History {

struct Table {
    std::vector<std::string> names;        // header names, quotes and blanks removed
    std::vector<std::vector<double>> rows; // numeric data rows, NaN where a cell is not a number
};

// Splits a comma-separated text into header names and numeric rows; lines
// whose cell count differs from the header are skipped.
Table parseCSV(std::string_view text);

// Values of the first matching column in row order: candidates in the given
// order, each compared with the names ignoring case in column order. Empty
// when nothing matches or there are no rows.
std::vector<double> column(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows,
                           const std::vector<std::string_view>& candidates);
inline std::vector<double> column(const Table& t, const std::vector<std::string_view>& candidates) {
    return column(t.names, t.rows, candidates);
}

// Row choice of rowValue: a row index from 0, or lastRow.
inline constexpr std::ptrdiff_t lastRow = -1;

std::optional<double> rowValue(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows,
                               const std::vector<std::string_view>& candidates, std::ptrdiff_t row);
inline std::optional<double> rowValue(const Table& t, const std::vector<std::string_view>& candidates,
                                      std::ptrdiff_t row) {
    return rowValue(t.names, t.rows, candidates, row);
}

// Exit flow angles of a rotor, degrees, one per history row: the relative
// angle column where the solver wrote numbers in it, otherwise derived from
// the outlet's normal and tangential velocities and the outlet blade speed.
// Empty when neither is available.
std::vector<double> relativeExitAngles(const Table& t, double outletBladeSpeed);

// Blade speed at the outlet boundary of a row's grid (0 for stators), m/s.
double outletBladeSpeed(const CFDRow& row);

// Blade speed at the inlet boundary of a row's grid (0 for stators), m/s.
double inletBladeSpeed(const CFDRow& row);

// Loss coefficients of a row from the turbomachinery columns SU2 8.1 fills
// with numbers (its own TPLC and KELC columns are not usable): the
// total-pressure loss (p0 ideal − p0 out)/(p0 out − p out) and the
// kinetic-energy loss (h out − h out,s)/(½ c out²), for rotors with relative
// totals of the real-gas model and the ideal relative total pressure of
// constant rothalpy. Absent where the columns are missing or give no state.
struct Losses {
    std::optional<double> totalPressure;
    std::optional<double> kineticEnergy;
};
Losses lossCoefficients(const CFDRow& row, const Table& history, double gamma);

// Early-stop test: enough iterations, a low residual and a mass flow and exit
// angle that have stopped changing over the last 400 iterations. A rotor is
// judged on its relative exit angle (derived with the outlet blade speed when
// the solver writes no such column).
bool hasSettled(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows, bool isRotor,
                double outletBladeSpeed = 0);

// Whether the outlet mass flow of the last fifth of the history (at least the
// last 5 rows) varies by less than 0.2 %.
bool massFlowIsSteady(const std::vector<std::string>& names, const std::vector<std::vector<double>>& rows);

// The result of a finished history; never fails, missing data gives zeros.
CFDRowResult evaluate(const CFDRow& row, std::string_view historyText, const CFDSettings& settings,
                      const CFDRowBoundary& inlet);

} // namespace SU2History
