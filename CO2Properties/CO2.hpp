#pragma once
// Carbon dioxide: constants, state records, phases, the error type and every
// public state constructor. All values are SI base units: K, Pa, kg/m3, J/kg,
// J/(kg K), m/s, Pa s, W/(m K).
//
// Every constructor either returns a complete record or throws CO2Error; none
// returns NaN for a failed solve. All of them may be called from any thread.
#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EngineeringUnits/UnitMessage.hpp"

// Phase of a CO2 state. The raw text is also the display text.
enum class CO2Phase {
    liquid,
    gas,
    twoPhase,
    supercritical,
    supercriticalGas,
    supercriticalLiquid,
};

// Every phase in case order.
inline constexpr std::array<CO2Phase, 6> allCO2Phases{
    CO2Phase::liquid,           CO2Phase::gas,
    CO2Phase::twoPhase,         CO2Phase::supercritical,
    CO2Phase::supercriticalGas, CO2Phase::supercriticalLiquid,
};

// "Liquid", "Gas", "Two-phase", "Supercritical", "Supercritical gas",
// "Supercritical liquid".
std::string_view rawValue(CO2Phase phase);

// The phase whose raw text is exactly `text`; any other text gives none.
std::optional<CO2Phase> phaseFromRaw(std::string_view text);

template <>
struct std::hash<CO2Phase> {
    std::size_t operator()(CO2Phase phase) const noexcept {
        return std::hash<std::string_view>{}(rawValue(phase));
    }
};

// The only error of the CO2 properties. what() is the text the user reads in
// SI units: "Out of range: <text>" or "Did not converge: <text>". The numbers
// of the text keep their quantities, so a page shows it in its own units
// (text(UnitSystem)); a value outside its allowed range also carries the
// value and the range themselves.
class CO2Error : public std::exception, public UnitMessageError {
public:
    enum class Case { outOfRange, noConvergence };

    // A value of a quantity (SI) and the range it must lie in.
    struct ValueRange {
        Quantity quantity;
        double value;
        double lowest;
        double highest;
    };

    CO2Error(Case errorCase, UnitMessage text);

    static CO2Error outOfRange(UnitMessage text) { return {Case::outOfRange, std::move(text)}; }
    static CO2Error noConvergence(UnitMessage text) { return {Case::noConvergence, std::move(text)}; }
    // "<name> <value> <condition>": `condition` holds two "{}", for the lowest
    // and the highest value ("is outside {} to {}").
    static CO2Error outOfRange(const ValueRange& range, std::string_view name, std::string_view condition);

    Case errorCase() const noexcept { return errorCase_; }
    bool isOutOfRange() const noexcept { return errorCase_ == Case::outOfRange; }
    const std::optional<ValueRange>& range() const noexcept { return range_; }
    // The carried SI text without the "Out of range: " / "Did not converge: " prefix.
    const std::string& text() const noexcept { return text_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // The description, prefix included, with its numbers typed.
    const UnitMessage& unitMessage() const noexcept override { return message_; }

private:
    Case errorCase_;
    UnitMessage message_;
    std::optional<ValueRange> range_;
    std::string text_;
    std::string description_;
};

// Full state of CO2. Single-phase states carry every optional from cp to
// jouleThomson and no quality; two-phase states carry the quality and none of
// cp ... jouleThomson. Saturated liquid and vapour are single-phase states with
// quality 0 and 1.
struct CO2State {
    double T = 0;                              // K
    double p = 0;                              // Pa
    double rho = 0;                            // kg/m3, mixture density when two-phase
    double h = 0;                              // J/kg
    double s = 0;                              // J/(kg K)
    double u = 0;                              // J/kg
    CO2Phase phase = CO2Phase::gas;
    std::optional<double> quality;             // vapour mass fraction 0...1
    std::optional<double> cp;                  // J/(kg K)
    std::optional<double> cv;                  // J/(kg K)
    std::optional<double> speedOfSound;        // m/s
    std::optional<double> viscosity;           // Pa s
    std::optional<double> conductivity;        // W/(m K)
    std::optional<double> drhodpT;             // kg/(m3 Pa), (d rho/d p) at constant T
    std::optional<double> jouleThomson;        // K/Pa

    // Compressibility factor p / (rho R T).
    double Z() const;
    // Specific volume, m3/kg.
    double v() const { return 1.0 / rho; }
    // cp / cv.
    std::optional<double> gamma() const;
    // cp viscosity / conductivity.
    std::optional<double> prandtl() const;
    // viscosity / rho, m2/s.
    std::optional<double> kinematicViscosity() const;

    bool operator==(const CO2State&) const = default;
};

// Light state for inner loops: no transport or derived properties.
struct CO2Thermo {
    double T = 0;                   // K
    double p = 0;                   // Pa
    double rho = 0;                 // kg/m3
    double h = 0;                   // J/kg
    double s = 0;                   // J/(kg K)
    std::optional<double> cp;       // J/(kg K); absent for two-phase states
    CO2Phase phase = CO2Phase::gas;
    std::optional<double> quality;  // present only for two-phase states

    bool operator==(const CO2Thermo&) const = default;
};

// One point of the saturation line. Both contained states carry `p` (the
// vapour pressure at T) in their own p field.
struct CO2Saturation {
    double T = 0;       // K
    double p = 0;       // Pa, vapour pressure at T
    CO2State liquid;    // phase liquid, quality 0
    CO2State vapor;     // phase gas, quality 1

    bool operator==(const CO2Saturation&) const = default;
};

namespace CO2 {

inline constexpr double Tc = 304.1282;        // K, critical temperature
inline constexpr double pc = 7377300.0;       // Pa, critical pressure
inline constexpr double rhoc = 467.6;         // kg/m3, critical density
inline constexpr double Ttriple = 216.592;    // K, triple-point temperature
inline constexpr double ptriple = 517950.0;   // Pa, triple-point pressure
inline constexpr double M = 0.0440098;        // kg/mol, molar mass
// J/(kg K): the molar gas constant 8.31451 J/(mol K) of the Span-Wagner
// equation divided by M.
inline constexpr double R = 188.92405782348476;
inline constexpr double Tmax = 2000.0;        // K, upper temperature limit of every solver
inline constexpr double pmax = 8e8;           // Pa, upper pressure limit of every solver

// Lower temperature limit of the range checks: the triple point less 1e-9 K,
// so that Ttriple itself always passes.
inline constexpr double Tmin = 216.59199999900002;
// Lower pressure limit of the saturation by pressure; the equation of state
// gives 517964 Pa at the triple-point temperature, so the whole range maps
// onto temperatures at or above Ttriple.
inline constexpr double psatMin = 517949.48205;

// Saturation at a temperature, Ttriple <= T < Tc. Throws CO2Error: saturation
// temperature out of range, or no convergence of the saturation.
CO2Saturation saturationAtT(double T);
// Saturation temperature at a pressure, 517949.48205 <= p < pc. Throws
// CO2Error: saturation pressure out of range, or no convergence of the
// saturation.
double saturationTemperature(double p);
// Saturation at a pressure; its p is the vapour pressure recomputed at the
// saturation temperature. Throws as saturationTemperature.
CO2Saturation saturationAtP(double p);

// States from temperature and pressure: Ttriple <= T <= 2000 K, 0 < p <= 8e8 Pa.
// The result carries the requested p. Throws CO2Error: temperature, then
// pressure out of range; no convergence of the density or of a saturation.
CO2Thermo thermoTP(double T, double p);
CO2State stateTP(double T, double p);

// States from pressure and enthalpy, 0 < p <= 8e8 Pa; two-phase below the
// critical pressure when h lies between the saturated values.
// Throws CO2Error: pressure out of range; enthalpy below or above the valid
// range at this pressure; no convergence of T, of the density or of a
// saturation.
CO2Thermo thermoPH(double p, double h);
CO2State statePH(double p, double h);

// States from pressure and entropy, as (p, h) with the property "entropy".
CO2Thermo thermoPS(double p, double s);
CO2State statePS(double p, double s);

// States from enthalpy and entropy. Throws CO2Error: the pair needs a pressure
// above 200 MPa or lies below the triple-point pressure, no convergence of p,
// and the (p, s) errors the pressure search does not absorb.
CO2Thermo thermoHS(double h, double s);
CO2State stateHS(double h, double s);

// State from temperature and density (two-phase between the saturated
// densities below Tc). Throws CO2Error: (T, rho) out of range, and below Tc
// the saturation errors.
CO2State stateTRho(double T, double rho);

// Two-phase state at a temperature / pressure with quality 0 <= x <= 1.
// Throws CO2Error: quality out of range, then the saturation temperature or
// pressure out of range, or no convergence of the saturation.
CO2State stateTX(double T, double x);
CO2State statePX(double p, double x);

// Saturation records from the triple point to 0.01 K below the critical
// temperature, at most n, rising temperature. Failed points are left out.
// n >= 0 (precondition).
std::vector<CO2Saturation> saturationDome(int n);

// States along the isobar p from T1 to T2, at most n, in temperature order.
// Failed points are left out. n >= 0 (precondition).
std::vector<CO2State> isobarStates(double p, double T1, double T2, int n);

} // namespace CO2
