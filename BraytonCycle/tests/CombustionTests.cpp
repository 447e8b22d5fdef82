/*
 * Checks the combustion model against hand-worked stoichiometry, tabulated enthalpies and its own
 * inverse functions. The tests build a heater specification, run Combustion::compute on it and
 * compare the flue composition, flame temperature and enthalpies with independently formed values.
 * Later tests cover the flue-gas fluid table and the JSON form, including damaged input that must
 * leave its target unchanged. The tests share only constants and one helper, so they can run in
 * any order.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/JsonCoding.hpp"

namespace {

// Pure methane keeps the chemistry workable by hand; the settings other than fuel and excess air
// stay at their defaults.
FiredHeaterSpec methaneSpec(double excessAir) {
    FiredHeaterSpec burnerSettings;
    burnerSettings.fuel = FuelGas{1, 0, 0, 0, 0, 0};
    burnerSettings.excessAir = excessAir;
    return burnerSettings;
}

// Same order as the entries of flueMoles: index 0 is carbon dioxide, 1 water, 2 nitrogen and 3
// oxygen.
constexpr FlueSpecies kSpecies[] = {FlueSpecies::carbonDioxide, FlueSpecies::water, FlueSpecies::nitrogen,
                                    FlueSpecies::oxygen};

} // namespace

TEST(Combustion, DefaultFuelAndSpec) {
    const FiredHeaterSpec burnerSettings;
    const FuelGas& f = burnerSettings.fuel;
    // The shares are decimal fractions whose sum may round, so this compares within a few units in
    // the last place, while the defaults below must match exactly.
    EXPECT_DOUBLE_EQ(f.methane + f.ethane + f.propane + f.butane + f.carbonDioxide + f.nitrogen, 1.0);
    EXPECT_EQ(burnerSettings.excessAir, 0.15);
    EXPECT_EQ(burnerSettings.airTemperature, 288.15);
    EXPECT_EQ(burnerSettings.casingLoss, 0.015);

    const Combustion c = Combustion::compute(burnerSettings);
    EXPECT_EQ(c.spec, burnerSettings);
    EXPECT_EQ(c.airAtBurner, 288.15);
    EXPECT_NEAR(c.lhvMolar, 813430.1, 1e-6);
    // Stoichiometric O2 2.0255 mol/mol; the excess 15 % of it stays in the flue.
    EXPECT_NEAR(c.flueMoles[3], 0.15 * 2.0255, 1e-12);
    EXPECT_NEAR(c.lhvPerKg(), 47.96e6, 0.01e6);
    EXPECT_NEAR(c.airPerFuel, 18.91, 0.005);
    EXPECT_NEAR(c.fluePerFuel(), 1 + c.airPerFuel, 1e-12);
    EXPECT_NEAR(c.adiabaticTemperature, 2097, 1.0);
    // Mass balance: fuel + air = flue, up to the rounding of the molar masses.
    const double flueMass = c.flueMolarMass * (c.flueMoles[0] + c.flueMoles[1] + c.flueMoles[2] + c.flueMoles[3]);
    EXPECT_NEAR(flueMass, c.fuelMolarMass * c.fluePerFuel(), 1e-5 * flueMass);
    // 0.04401 kg/mol is the molar mass of CO2.
    EXPECT_NEAR(c.co2PerKgFuel(), c.flueMoles[0] * 0.04401 / c.fuelMolarMass, 1e-12);
}

// CH4 + 2 O2 gives 1 mol CO2 and 2 mol water; the default 15 % excess on 2 mol of oxygen leaves
// 0.3 mol.
TEST(Combustion, ZeroFuelBurnsAsMethane) {
    FiredHeaterSpec burnerSettings;
    burnerSettings.fuel = FuelGas{0, 0, 0, 0, 0, 0};
    const Combustion c = Combustion::compute(burnerSettings);
    EXPECT_EQ(Combustion::normalizedFuel(burnerSettings.fuel), (FuelGas{1, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(c.flueMoles[0], 1);
    EXPECT_DOUBLE_EQ(c.flueMoles[1], 2);
    EXPECT_DOUBLE_EQ(c.flueMoles[3], 0.3);
    EXPECT_DOUBLE_EQ(c.lhvMolar, 802300);
    // The shares add up to 4, so each 2 becomes 0.5. A fuel with only a negative share has nothing
    // to scale and falls back to methane like the empty one.
    EXPECT_EQ(Combustion::normalizedFuel(FuelGas{2, 0, 0, 0, 0, 2}), (FuelGas{0.5, 0, 0, 0, 0, 0.5}));
    EXPECT_EQ(Combustion::normalizedFuel(FuelGas{-1, 0, 0, 0, 0, 0}), (FuelGas{1, 0, 0, 0, 0, 0}));
}

TEST(Combustion, FlameTemperatureIsTheBisectionOfTheHeatBalance) {
    const FiredHeaterSpec burnerSettings;
    const Combustion cold = Combustion::compute(burnerSettings);
    // The second argument sets the air temperature at the burner and overrides the one in the
    // specification, as with preheated air.
    const Combustion hot = Combustion::compute(burnerSettings, 600.0);
    EXPECT_EQ(hot.airAtBurner, 600.0);
    EXPECT_GT(hot.adiabaticTemperature, cold.adiabaticTemperature + 100);
    // The flue at the flame temperature holds the heat released, less the
    // casing loss, plus the sensible heat of the air.
    const double o2 = 1.15 * 2.0255 / 1.0; // per mol of the normalised default fuel (sum 1)
    // Air is taken as 20.95 % oxygen and 79.05 % nitrogen by moles, so the 2.329 mol of oxygen
    // bring about 8.79 mol of nitrogen.
    const double n2 = 0.7905 * o2 / 0.2095;
    // 0.985 is 1 less the default casing loss of 0.015.
    const double available = 0.985 * hot.lhvMolar + o2 * Combustion::speciesEnthalpy(FlueSpecies::oxygen, 600) +
                             n2 * Combustion::speciesEnthalpy(FlueSpecies::nitrogen, 600);
    EXPECT_NEAR(hot.flueMolarEnthalpy(hot.adiabaticTemperature), available, 1e-6 * available);
    // Heat beyond what the flue holds at 3500 K stops at the top of the bracket.
    const Combustion extreme = Combustion::compute(burnerSettings, 3400.0);
    EXPECT_NEAR(extreme.adiabaticTemperature, 3500, 1e-9);
}

TEST(Combustion, SpeciesEnthalpyContinuesLinearlyAbove1800K) {
    for (FlueSpecies s : kSpecies) {
        // 298.15 K is the zero of the enthalpy scale, which is why the fuel heat and the sensible
        // heat of the air can simply be added.
        EXPECT_DOUBLE_EQ(Combustion::speciesEnthalpy(s, 298.15), 0);
        const double cp1800 = Combustion::speciesCp(s, 1800);
        // Above 1800 K the slope is constant, so a step of 1 K gives cp itself and one of 500 K
        // gives 500 times cp.
        EXPECT_NEAR(Combustion::speciesEnthalpy(s, 1801) - Combustion::speciesEnthalpy(s, 1800), cp1800, 1e-9);
        EXPECT_NEAR(Combustion::speciesEnthalpy(s, 2500) - Combustion::speciesEnthalpy(s, 2000), 500 * cp1800, 1e-6);
        // cp = dH/dT below 1800 K.
        EXPECT_NEAR(Combustion::speciesEnthalpy(s, 1000.001) - Combustion::speciesEnthalpy(s, 999.999),
                    0.002 * Combustion::speciesCp(s, 1000), 1e-6);
    }
    // N2 at 1000 K: about 21.46 kJ/mol above 298 K (JANAF 21.463).
    EXPECT_NEAR(Combustion::speciesEnthalpy(FlueSpecies::nitrogen, 1000), 21463, 150);
}

TEST(Combustion, FlueAndAirInverses) {
    const Combustion c = Combustion::compute(FiredHeaterSpec{});
    EXPECT_DOUBLE_EQ(c.flueEnthalpy(298.15), 0);
    const double cpKg1800 = c.flueEnthalpy(1801) - c.flueEnthalpy(1800);
    EXPECT_NEAR(c.flueEnthalpy(1900) - c.flueEnthalpy(1800), 100 * cpKg1800, 1e-6);
    // The temperatures lie on both sides of 1800 K, where the enthalpy changes form. The
    // tolerances are four times the bracket width left after 55 or 50 halvings, a few 1e-13 K for
    // the flue. For air, 2400 K is replaced by 1990 K.
    for (double T : {250.0, 450.0, 1000.0, 1799.0, 2400.0}) {
        EXPECT_NEAR(c.flueTemperature(c.flueEnthalpy(T)), T, 3400.0 / std::pow(2.0, 55) * 4) << T;
        EXPECT_NEAR(Combustion::airTemperature(Combustion::airEnthalpy(T > 2000 ? 1990 : T)), T > 2000 ? 1990 : T,
                    1800.0 / std::pow(2.0, 50) * 4)
            << T;
    }
    // Air at 1000 K: 1046.04 - 298.18 kJ/kg above 298 K in the ideal-gas air
    // table (Cengel & Boles, Table A-17); the cubic fits hold it to 1 %.
    EXPECT_NEAR(Combustion::airEnthalpy(1000), 747.86e3, 7.5e3);
}

TEST(Combustion, FlueCompositionDryOxygenAndDewPoint) {
    const Combustion methane = Combustion::compute(methaneSpec(0.15));
    const auto x = methane.flueMoleFractions();
    EXPECT_NEAR(x[0] + x[1] + x[2] + x[3], 1, 1e-12);
    // Per mol of methane the flue holds 1 CO2, 2 water, 0.3 oxygen and about 8.68 nitrogen: 2 of
    // 11.98 mol is 0.167.
    EXPECT_NEAR(x[1], 0.17, 0.005);
    // Water at 0.167 atm, about 17 kPa, condenses near 330 K.
    EXPECT_NEAR(methane.waterDewPoint(), 330, 2);
    // Dry means without the 2 mol of water: 0.3 of 9.98 mol, about 3 %. Without excess air no
    // oxygen is left, so the last check expects exactly 0.
    EXPECT_NEAR(methane.dryO2Fraction(), 0.3 / (1 + 0.3 + methane.flueMoles[2]), 1e-12);
    EXPECT_EQ(Combustion::compute(methaneSpec(0)).dryO2Fraction(), 0);
}

TEST(Combustion, FlueGasFluidTable) {
    Combustion c = Combustion::compute(FiredHeaterSpec{});
    // Set by hand after compute, so that the table size does not depend on the computed flame
    // temperature.
    c.adiabaticTemperature = 2204;
    HeatFluid f = c.flueGasFluid();
    EXPECT_EQ(f.name, "Flue gas (natural gas)");
    EXPECT_EQ(f.note, "Natural gas flue, 15 % excess air");
    EXPECT_EQ(f.Tmin, 300);
    EXPECT_EQ(f.Tmax, 2500);
    const auto& t = std::get<HeatFluid::Table>(f.model);
    EXPECT_EQ(t.Tmin, 250);
    EXPECT_EQ(t.dT, 10);
    // From 250 to 2500 K in steps of 10 K there are 225 intervals and 226 points; entry 75 is 250
    // + 750 = 1000 K.
    ASSERT_EQ(t.h.size(), 226u);
    EXPECT_DOUBLE_EQ(t.h[75], c.flueEnthalpy(1000));
    EXPECT_NEAR(f.enthalpy(1234.5), c.flueEnthalpy(1234.5), 1e-4 * c.flueEnthalpy(1234.5));
    // The inverse reads the same table and so returns almost exactly, while the check before it
    // allows for interpolation between table points.
    EXPECT_NEAR(f.temperature(f.enthalpy(777)), 777, 1e-9);

    // A cool flame still gets a table up to 1800 K; below 300 K it warns,
    // although the table starts at 250 K.
    c.adiabaticTemperature = 1200;
    f = c.flueGasFluid();
    EXPECT_EQ(f.Tmax, 1800);
    // (1800 - 250) / 10 + 1 = 156 points.
    EXPECT_EQ(std::get<HeatFluid::Table>(f.model).h.size(), 156u);
    EXPECT_EQ(f.rangeWarning(290, 1000).size(), 1u);
    EXPECT_TRUE(f.rangeWarning(300, 1800).empty());
}

TEST(Combustion, JsonRoundTripAndDamage) {
    FiredHeaterSpec burnerSettings;
    burnerSettings.excessAir = 0.2;
    burnerSettings.fuel.ethane = 0.04;
    const Combustion c = Combustion::compute(burnerSettings, 500.0);
    const nlohmann::json j = c;
    // The key counts pin the stored format: a field added to or dropped from the JSON fails here
    // even if the round trip still works.
    EXPECT_EQ(j.size(), 8u);
    EXPECT_EQ(j.at("spec").size(), 7u);
    EXPECT_EQ(j.at("spec").at("fuel").size(), 6u);
    EXPECT_EQ(j.get<Combustion>(), c);
    EXPECT_EQ(nlohmann::json(burnerSettings).get<FiredHeaterSpec>(), burnerSettings);

    // Extra keys are ignored.
    nlohmann::json extra = j;
    extra["comment"] = "kept out";
    EXPECT_EQ(extra.get<Combustion>(), c);

    // The path lists the keys from the top level down to the damaged value, with an array index
    // written as text, such as "2".
    struct Damage {
        const char* what;
        nlohmann::json json;
        DecodingError::Case expected;
        std::vector<std::string> path;
    };
    // Takes the JSON by value, so the intact j stays usable for the other cases.
    auto without = [](nlohmann::json x, const std::string& key) {
        x.erase(key);
        return x;
    };
    nlohmann::json noMethane = j;
    noMethane["spec"]["fuel"].erase("methane");
    nlohmann::json textExcess = j;
    textExcess["spec"]["excessAir"] = "0.15";
    nlohmann::json threeMoles = j;
    threeMoles["flueMoles"] = {1, 2, 3};
    nlohmann::json textMole = j;
    textMole["flueMoles"][2] = "7";
    const Damage cases[] = {
        {"missing top key", without(j, "lhvMolar"), DecodingError::Case::keyNotFound, {"lhvMolar"}},
        {"missing fuel key", noMethane, DecodingError::Case::keyNotFound, {"spec", "fuel", "methane"}},
        {"text for number", textExcess, DecodingError::Case::typeMismatch, {"spec", "excessAir"}},
        {"three flue moles", threeMoles, DecodingError::Case::dataCorrupted, {"flueMoles"}},
        {"text flue mole", textMole, DecodingError::Case::typeMismatch, {"flueMoles", "2"}},
        {"not an object", nlohmann::json::array(), DecodingError::Case::typeMismatch, {}},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Starts as a valid object so that a partly written result would show: a failed decode
        // must throw before it changes the target.
        Combustion target = c;
        try {
            from_json(d.json, target);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.errorCase(), d.expected);
            EXPECT_EQ(e.codingPath(), d.path);
        }
        EXPECT_EQ(target, c); // untouched
    }

    // JSON has no NaN, and the library would by default write null for it; the encoder has to
    // throw instead.
    FiredHeaterSpec nan;
    nan.casingLoss = std::nan("");
    EXPECT_THROW(nlohmann::json(nan).dump(), EncodingError);
}
