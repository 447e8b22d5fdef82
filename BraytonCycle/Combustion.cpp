/*
 * Burns a fuel mixture on the basis of one mole of fuel and turns the result into flue-gas
 * properties. compute() normalises the fuel, balances the atoms, and finds the flame temperature
 * at which the flue holds all the heat supplied; the member functions then read the stored moles,
 * air ratio and molar mass. Flue and air enthalpies share one reference temperature, so they can
 * be balanced against each other directly. Temperatures are recovered from enthalpies by
 * bisection, which relies on enthalpy rising with temperature. The JSON functions at the end store
 * and restore the inputs together with the derived figures.
 */
#include "BraytonCycle/Combustion.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "BraytonCycle/JsonCoding.hpp"

namespace {

// Ideal-gas heat capacities cp = a + b T + c T^2 + d T^3, J/(mol K), T in K,
// fitted over 273-1800 K (Cengel & Boles, Thermodynamics, Table A-2c).
// Order: CO2, H2O, N2, O2. Constant-initialised, so it is ready before any
// thread can ask for it.
struct CpFit {
    double a, b, c, d;
};
constexpr CpFit kCp[4] = {
    {22.26, 5.981e-2, -3.501e-5, 7.469e-9},  // CO2
    {32.24, 1.923e-3, 1.055e-5, -3.595e-9},  // H2O
    {28.9, -1.571e-3, 8.081e-6, -2.873e-9},  // N2
    {25.48, 1.52e-2, -7.155e-6, 1.312e-9},   // O2
};

// Flue species molar masses, kg/mol: CO2, H2O, N2, O2.
constexpr double kFlueMolarMass[4] = {0.04401, 0.018015, 0.028013, 0.031999};

// Fuel species, in the FuelGas field order: methane, ethane, propane, butane,
// carbon dioxide, nitrogen. Lower heating values at 25 C, J/mol.
constexpr double kLHV[6] = {802300, 1428600, 2043100, 2657300, 0, 0};
constexpr double kFuelMolarMass[6] = {0.016043, 0.030069, 0.044096, 0.058122, 0.04401, 0.028013};

// Dry air by mole.
constexpr double kAirN2 = 0.7905;
constexpr double kAirO2 = 0.2095;
constexpr double kAirMolarMass = 0.028848067; // kg/mol

constexpr double kTref = 298.15;   // K, enthalpy reference
// The N2 and H2O fits have a negative cubic term and would eventually turn downwards, so they are
// not followed past this temperature.
constexpr double kTfitTop = 1800;  // K, end of the cp fits; linear above

double cpOf(const CpFit& f, double T) { return f.a + T * (f.b + T * (f.c + T * f.d)); }

// Antiderivative of cpOf without a constant, so only differences between two temperatures have a
// meaning.
double integral(const CpFit& f, double T) {
    return T * (f.a + T * (f.b / 2 + T * (f.c / 3 + T * f.d / 4)));
}

// Enthalpy change from kTref to T in J/mol, negative below kTref. Above 1800 K the heat capacity
// stays at its 1800 K value, about 35.5 J/(mol K) for N2, so 2000 K adds some 7100 J/mol to the
// value at 1800 K. The two branches meet at 1800 K without a step.
double deltaH(int species, double T) {
    const CpFit& f = kCp[species];
    if (T <= kTfitTop) return integral(f, T) - integral(f, kTref);
    return integral(f, kTfitTop) - integral(f, kTref) + cpOf(f, kTfitTop) * (T - kTfitTop);
}

// The order must match kLHV and kFuelMolarMass, which compute() indexes alongside this array.
std::array<double, 6> fractions(const FuelGas& f) {
    return {f.methane, f.ethane, f.propane, f.butane, f.carbonDioxide, f.nitrogen};
}

// Bisection for a rising function: the middle of the final bracket after
// exactly `halvings` steps.
template <typename F>
double bisect(F&& rising, double target, double lo, double hi, int halvings) {
    // A target outside the range does not fail: the bracket shrinks onto the nearer end, which is
    // returned. The fixed count bounds the work, and 50 or more halvings of a few thousand kelvin
    // leave a negligible width.
    for (int k = 0; k < halvings; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (rising(mid) > target) hi = mid;
        else lo = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

FuelGas Combustion::normalizedFuel(const FuelGas& fuel) {
    const auto x = fractions(fuel);
    double sum = 0;
    for (double v : x) sum += v;
    // The negated test also catches a NaN sum, which would otherwise spread through every
    // fraction.
    if (!(sum > 0)) return FuelGas{1, 0, 0, 0, 0, 0};
    return FuelGas{x[0] / sum, x[1] / sum, x[2] / sum, x[3] / sum, x[4] / sum, x[5] / sum};
}

double Combustion::speciesEnthalpy(FlueSpecies species, double T) {
    return deltaH(static_cast<int>(species), T);
}

double Combustion::speciesCp(FlueSpecies species, double T) {
    const CpFit& f = kCp[static_cast<int>(species)];
    // Holding cp at its 1800 K value keeps it the slope of speciesEnthalpy, which is linear from
    // there on.
    return cpOf(f, std::min(T, kTfitTop));
}

Combustion Combustion::compute(const FiredHeaterSpec& burnerSettings, std::optional<double> airAtBurner) {
    const FuelGas fuel = normalizedFuel(burnerSettings.fuel);
    const auto x = fractions(fuel);

    Combustion c;
    c.spec = burnerSettings;
    // Mole-weighted sums over the six species; the inert CO2 and N2 add mass but no heat.
    for (int i = 0; i < 6; ++i) {
        c.lhvMolar += x[i] * kLHV[i];
        c.fuelMolarMass += x[i] * kFuelMolarMass[i];
    }

    // A hydrocarbon with n carbon and m hydrogen atoms needs n + m/4 moles of O2: 1 + 1 = 2 for
    // methane, 2 + 1.5 = 3.5 for ethane.
    const double o2Stoich = 2 * fuel.methane + 3.5 * fuel.ethane + 5 * fuel.propane + 6.5 * fuel.butane;
    const double co2Formed = fuel.methane + 2 * fuel.ethane + 3 * fuel.propane + 4 * fuel.butane + fuel.carbonDioxide;
    const double h2oFormed = (4 * fuel.methane + 6 * fuel.ethane + 8 * fuel.propane + 10 * fuel.butane) * 0.5;
    // For pure methane with 15 % excess air this is 2.3 mol of O2, which brings 2.3 * 0.7905 /
    // 0.2095 = 8.68 mol of N2 with it.
    const double o2Supplied = (1 + burnerSettings.excessAir) * o2Stoich;
    const double n2WithAir = kAirN2 * o2Supplied / kAirO2;

    // The same methane case leaves 1 mol CO2, 2 mol H2O, 8.68 mol N2 and 0.3 mol unburnt O2. These
    // must be set before the flame search, which reads them through flueMolarEnthalpy.
    c.flueMoles = {co2Formed, h2oFormed, fuel.nitrogen + n2WithAir, o2Stoich * burnerSettings.excessAir};
    double moles = 0;
    double mass = 0;
    for (int i = 0; i < 4; ++i) {
        moles += c.flueMoles[i];
        mass += c.flueMoles[i] * kFlueMolarMass[i];
    }
    c.flueMolarMass = mass / moles;

    c.airAtBurner = airAtBurner.value_or(burnerSettings.airTemperature);

    // The fuel enters at the reference temperature; the casing loss is taken
    // off the heat released before the flame temperature is found.
    const double heatAvailable = (1 - burnerSettings.casingLoss) * c.lhvMolar +
                                 o2Supplied * deltaH(3, c.airAtBurner) + n2WithAir * deltaH(2, c.airAtBurner);
    // The flame temperature is where the flue enthalpy equals the heat left after the casing loss
    // plus the sensible heat of the air, so preheated air raises it. The search range limits it to
    // 300-3500 K.
    c.adiabaticTemperature =
        bisect([&c](double T) { return c.flueMolarEnthalpy(T); }, heatAvailable, 300.0, 3500.0, 60);

    // Mass of air over mass of fuel, per mole of fuel: about 19.7 for the methane case.
    // flueEnthalpy and flueTemperature depend on this value.
    c.airPerFuel = (n2WithAir * kFlueMolarMass[2] + o2Supplied * kFlueMolarMass[3]) / c.fuelMolarMass;
    return c;
}

double Combustion::flueMolarEnthalpy(double T) const {
    return flueMoles[0] * deltaH(0, T) + flueMoles[1] * deltaH(1, T) + flueMoles[2] * deltaH(2, T) +
           flueMoles[3] * deltaH(3, T);
}

double Combustion::flueEnthalpy(double T) const {
    // The divisor is the flue mass per mole of fuel, by mass conservation fuel plus air.
    return flueMolarEnthalpy(T) / ((1 + airPerFuel) * fuelMolarMass);
}

double Combustion::flueTemperature(double h) const {
    // The range reaches past the 3500 K limit of the flame search, so a flue enthalpy taken at the
    // flame temperature can be inverted.
    return bisect([this](double T) { return flueEnthalpy(T); }, h, 200.0, 3600.0, 55);
}

double Combustion::airEnthalpy(double T) {
    return (kAirN2 * deltaH(2, T) + kAirO2 * deltaH(3, T)) / kAirMolarMass;
}

double Combustion::airTemperature(double h) {
    return bisect([](double T) { return airEnthalpy(T); }, h, 200.0, 2000.0, 50);
}

HeatFluid Combustion::flueGasFluid() const {
    // compute() confines the flame to 3500 K, so the table never needs to
    // reach beyond 3800 K; the cap keeps a damaged decoded record from
    // asking for an unbounded table.
    double top = std::max(adiabaticTemperature, 1500.0) + 300.0;
    // Written as a negated test so that a NaN temperature also falls back to the cap.
    if (!(top <= 3800.0)) top = 3800.0;
    // Number of 10 K steps, one less than the number of entries. A flame at 2204 K gives a top of
    // 2504 K, 225 steps and a last entry at 2500 K, which is also the upper limit handed to the
    // fluid.
    const int n = static_cast<int>(std::floor((top - 250.0) / 10.0));
    HeatFluidTables::Table table{250.0, 10.0, {}};
    table.h.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) table.h.push_back(flueEnthalpy(250.0 + 10.0 * i));
    return HeatFluid{"Flue gas (natural gas)", fmt::format("Natural gas flue, {:.0f} % excess air", spec.excessAir * 100),
                     300.0, 250.0 + 10.0 * n, std::move(table), std::nullopt};
}

std::array<double, 4> Combustion::flueMoleFractions() const {
    const double sum = flueMoles[0] + flueMoles[1] + flueMoles[2] + flueMoles[3];
    return {flueMoles[0] / sum, flueMoles[1] / sum, flueMoles[2] / sum, flueMoles[3] / sum};
}

// Leaves out water, index 1, as in a dried flue-gas sample: the methane case gives 0.3 / 9.98,
// about 3 %.
double Combustion::dryO2Fraction() const {
    return flueMoles[3] / (flueMoles[0] + flueMoles[2] + flueMoles[3]);
}

double Combustion::waterDewPoint() const {
    // Antoine equation for water, 1-100 C, p in mmHg.
    const double pH2O = flueMoleFractions()[1] * 101.325 * 7.50062;
    // One atmosphere is 101.325 kPa, or 760 mmHg. The methane case has a water fraction of 0.167,
    // hence 127 mmHg and about 56.6 C; the last term converts to kelvin.
    return 1730.63 / (8.07131 - std::log10(pH2O)) - 233.426 + 273.15;
}

double Combustion::co2PerKgFuel() const { return flueMoles[0] * kFlueMolarMass[0] / fuelMolarMass; }

// ---------------------------------------------------------------------------
// JSON

using JsonCoding::finite;
using JsonCoding::nested;
using JsonCoding::ObjectReader;

void to_json(nlohmann::json& j, const FuelGas& fuel) {
    j = nlohmann::json{
        {"methane", finite(fuel.methane, "methane")},
        {"ethane", finite(fuel.ethane, "ethane")},
        {"propane", finite(fuel.propane, "propane")},
        {"butane", finite(fuel.butane, "butane")},
        {"carbonDioxide", finite(fuel.carbonDioxide, "carbonDioxide")},
        {"nitrogen", finite(fuel.nitrogen, "nitrogen")},
    };
}

// Fills a local object first, so the caller's fuel is left unchanged when a key is missing or has
// the wrong type. The two readers below do the same.
void from_json(const nlohmann::json& j, FuelGas& fuel) {
    const ObjectReader r(j);
    FuelGas out;
    out.methane = r.number("methane");
    out.ethane = r.number("ethane");
    out.propane = r.number("propane");
    out.butane = r.number("butane");
    out.carbonDioxide = r.number("carbonDioxide");
    out.nitrogen = r.number("nitrogen");
    fuel = out;
}

void to_json(nlohmann::json& j, const FiredHeaterSpec& burnerSettings) {
    j = nlohmann::json{
        {"fuel", burnerSettings.fuel},
        {"excessAir", finite(burnerSettings.excessAir, "excessAir")},
        {"airTemperature", finite(burnerSettings.airTemperature, "airTemperature")},
        {"airPreheaterEffectiveness", finite(burnerSettings.airPreheaterEffectiveness, "airPreheaterEffectiveness")},
        {"casingLoss", finite(burnerSettings.casingLoss, "casingLoss")},
        {"turbineInletTemperature", finite(burnerSettings.turbineInletTemperature, "turbineInletTemperature")},
        {"minimumStackTemperature", finite(burnerSettings.minimumStackTemperature, "minimumStackTemperature")},
    };
}

void from_json(const nlohmann::json& j, FiredHeaterSpec& burnerSettings) {
    const ObjectReader r(j);
    FiredHeaterSpec out;
    const nlohmann::json& fuel = r.value("fuel");
    out.fuel = nested("fuel", [&] { return fuel.get<FuelGas>(); });
    out.excessAir = r.number("excessAir");
    out.airTemperature = r.number("airTemperature");
    out.airPreheaterEffectiveness = r.number("airPreheaterEffectiveness");
    out.casingLoss = r.number("casingLoss");
    out.turbineInletTemperature = r.number("turbineInletTemperature");
    out.minimumStackTemperature = r.number("minimumStackTemperature");
    burnerSettings = out;
}

// Writes the derived figures beside the inputs, so a stored record can be read back without
// burning the fuel again.
void to_json(nlohmann::json& j, const Combustion& c) {
    nlohmann::json moles = nlohmann::json::array();
    for (double n : c.flueMoles) moles.push_back(finite(n, "flueMoles"));
    j = nlohmann::json{
        {"spec", c.spec},
        {"airAtBurner", finite(c.airAtBurner, "airAtBurner")},
        {"lhvMolar", finite(c.lhvMolar, "lhvMolar")},
        {"fuelMolarMass", finite(c.fuelMolarMass, "fuelMolarMass")},
        {"airPerFuel", finite(c.airPerFuel, "airPerFuel")},
        {"flueMoles", std::move(moles)},
        {"flueMolarMass", finite(c.flueMolarMass, "flueMolarMass")},
        {"adiabaticTemperature", finite(c.adiabaticTemperature, "adiabaticTemperature")},
    };
}

// Takes the derived figures as stored and does not call compute(), so they are not checked against
// the spec.
void from_json(const nlohmann::json& j, Combustion& combustion) {
    const ObjectReader r(j);
    Combustion out;
    const nlohmann::json& burnerSettings = r.value("spec");
    out.spec = nested("spec", [&] { return burnerSettings.get<FiredHeaterSpec>(); });
    out.airAtBurner = r.number("airAtBurner");
    out.lhvMolar = r.number("lhvMolar");
    out.fuelMolarMass = r.number("fuelMolarMass");
    out.airPerFuel = r.number("airPerFuel");
    const nlohmann::json& moles = r.value("flueMoles");
    if (!moles.is_array()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {"flueMoles"},
                            "Expected an array of numbers for \"flueMoles\".");
    }
    // The four species CO2, H2O, N2, O2; any other count is not a combustion record.
    if (moles.size() != 4) {
        throw DecodingError(DecodingError::Case::dataCorrupted, {"flueMoles"},
                            fmt::format("Expected 4 flue-gas mole numbers but found {}.", moles.size()));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // The index goes into the error path, so the message points to the faulty entry.
        if (!moles[i].is_number()) {
            throw DecodingError(DecodingError::Case::typeMismatch, {"flueMoles", std::to_string(i)},
                                "Expected a number in \"flueMoles\".");
        }
        out.flueMoles[i] = moles[i].get<double>();
    }
    out.flueMolarMass = r.number("flueMolarMass");
    out.adiabaticTemperature = r.number("adiabaticTemperature");
    combustion = out;
}
