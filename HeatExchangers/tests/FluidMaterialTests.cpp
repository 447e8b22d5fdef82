// The fluids of the exchanger streams with their property models, and the
// wall materials.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HeatExchangers/HXFluid.hpp"
#include "HeatExchangers/HXMaterial.hpp"

namespace {

TEST(HXMaterial, TableAndLookups) {
    const auto& all = HXMaterial::all();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "Stainless 316H");
    EXPECT_EQ(all[1].name, "Alloy 617");
    EXPECT_EQ(all[2].name, "Alloy 740H");
    EXPECT_EQ(all[3].name, "Carbon steel SA-516-70");
    EXPECT_EQ(&HXMaterial::all(), &all); // built once

    EXPECT_EQ(HXMaterial::named("Alloy 740H").name, "Alloy 740H");
    // Names match exactly, and a miss raises no error: "alloy 740h" differs from the table only in
    // case, yet silently yields the first entry. A misspelt material is therefore calculated as
    // Stainless 316H.
    for (const char* other : {"alloy 740h", "", "Auto", "Stainless 316"})
        EXPECT_EQ(HXMaterial::named(other).name, "Stainless 316H") << other;

    const struct {
        double T;
        const char* name;
    } autos[] = {{599.9, "Stainless 316H"}, {600, "Alloy 617"}, {949.9, "Alloy 617"}, {950, "Alloy 740H"}};
    // Each threshold belongs to the material above it: 599.9 still selects Stainless 316H and 600
    // already Alloy 617; 949.9 stays there and 950 moves to Alloy 740H.
    for (const auto& a : autos) EXPECT_EQ(HXMaterial::automatic(a.T).name, a.name) << a.T;

    HXMaterial copy = all[1];
    copy.density = 1;
    copy.allowable.clear();
    EXPECT_EQ(copy, all[1]); // identity is the name
    EXPECT_NE(all[0], all[1]);
    // Objects that compare equal must hash equal, or unordered containers would miss them. The
    // hash therefore has to ignore density and the stress table too, which differ here between the
    // copy and its source.
    EXPECT_EQ(std::hash<HXMaterial>{}(copy), std::hash<HXMaterial>{}(all[1]));
}

TEST(HXMaterial, AllowableStressConductivityAndLimit) {
    const HXMaterial& ss = HXMaterial::named("Stainless 316H");
    const HXMaterial& cs = HXMaterial::named("Carbon steel SA-516-70");
    const struct {
        const HXMaterial* m;
        double tC;
        double MPa;
    } cases[] = {
        {&ss, 20, 138},   // below the table: the first value
        {&ss, 40, 138},
        {&ss, 425, 112},  // halfway between 400: 113 and 450: 111
        {&ss, 800, 14},   // exactly the last point
        {&ss, 800.1, 0},  // above the table: none
        {&cs, 450, 65},
        {&cs, 450.5, 0},
        {&cs, 437.5, 74},
    };
    // The cases are in °C and MPa, while the method takes kelvin and returns pascals.
    // Interpolation is linear: 425 °C lies midway between 400 and 450, so (113 + 111) / 2 = 112
    // MPa. Beyond the last point the stress drops to zero at once, which callers must treat as no
    // strength, not as a small value.
    for (const auto& c : cases)
        EXPECT_NEAR(c.m->allowableStress(c.tC + 273.15), c.MPa * 1e6, 1e-3) << c.m->name << " " << c.tC;

    EXPECT_DOUBLE_EQ(cs.conductivity(273.15), 51);
    EXPECT_DOUBLE_EQ(cs.conductivity(673.15), 39);
    // The limit coincides with the last temperature that still has an allowable stress: 800 +
    // 273.15 for the stainless steel, 450 + 273.15 for the carbon steel.
    EXPECT_DOUBLE_EQ(ss.maxTemperature(), 1073.15);
    EXPECT_DOUBLE_EQ(cs.maxTemperature(), 723.15);
}

TEST(HXFluid, QueriesAndEquality) {
    const Combustion burner = Combustion::compute(FiredHeaterSpec{});
    const HXFluid co2 = HXFluid::co2();
    const HXFluid flue = HXFluid::flue(burner);
    const HXFluid oil = HXFluid::other("Therminol 66", 2300, 588);
    const HXFluid air = HXFluid::other("air", 1005, 320);
    const HXFluid steam = HXFluid::other("Steam (atmospheric, superheated)", 2000, 700);
    const HXFluid entered = HXFluid::other("my fluid", 3000, 400);

    EXPECT_TRUE(co2.isCO2());
    // CO₂ does not count as a gas here, while flue gas, air and steam do, so code that branches on
    // isGas() has to ask isCO2() separately.
    EXPECT_FALSE(co2.isGas());
    EXPECT_TRUE(flue.isFlue() && flue.isGas());
    EXPECT_FALSE(oil.isGas());
    EXPECT_TRUE(air.isGas());
    EXPECT_TRUE(steam.isGas());
    EXPECT_EQ(co2.displayName(), "CO₂");
    EXPECT_EQ(flue.displayName(), "Flue gas (natural gas)");
    // The short name "air" resolves to the full model name, whereas an unknown name such as "my
    // fluid" becomes the constant-cp model and loses its own name on display.
    EXPECT_EQ(air.displayName(), "Air / clean flue gas (1 atm)");
    EXPECT_EQ(entered.displayName(), "Constant Cp (as entered)");
    // Only the flue gas among these fluids carries a combustion result. The fatal assertion stops
    // the test before the next line dereferences a null pointer.
    ASSERT_NE(flue.combustion(), nullptr);
    EXPECT_EQ(*flue.combustion(), burner);
    EXPECT_EQ(oil.combustion(), nullptr);
    EXPECT_FALSE(co2.heatFluid());
    EXPECT_EQ(flue.heatFluid()->name, "Flue gas (natural gas)");
    EXPECT_EQ(oil.heatFluid()->name, "Therminol 66");

    // Equality goes by value: a fluid built again from the same arguments equals the first one,
    // and two flue gases are equal when their combustion results are.
    EXPECT_EQ(HXFluid::co2(), co2);
    EXPECT_EQ(HXFluid::flue(burner), flue);
    EXPECT_EQ(HXFluid::other("Therminol 66", 2300, 588), oil);
    EXPECT_NE(HXFluid::other("Therminol 66", 2300, 589), oil); // hottest counts
    EXPECT_NE(HXFluid::other("therminol 66", 2300, 588), oil); // the name as text
    EXPECT_NE(oil, co2);
    FiredHeaterSpec richer;
    richer.excessAir = 0.3;
    EXPECT_NE(HXFluid::flue(Combustion::compute(richer)), flue);
}

TEST(HXFluid, TemperatureFromEnthalpy) {
    const Combustion burner = Combustion::compute(FiredHeaterSpec{});
    const HXFluid flue = HXFluid::flue(burner);
    // flueEnthalpy() and temperature() must be inverses. The search halves a bracket from 200 to
    // 3600 K, so reaching 1e-9 K takes about 42 halvings of its 3400 K.
    for (double T : {300.0, 650.0, 1200.0, 2100.0})
        EXPECT_NEAR(flue.temperature(burner.flueEnthalpy(T)), T, 1e-9) << T;
    // Beyond the bracket the result stays within the last halving of its ends.
    EXPECT_NEAR(flue.temperature(burner.flueEnthalpy(5000)), 3600, 1e-9);
    EXPECT_NEAR(flue.temperature(burner.flueEnthalpy(100)), 200, 1e-9);
    // Comparisons with NaN are false, so each halving keeps the same half and the search ends at
    // the upper end. A NaN enthalpy thus comes back as a plausible 3600 K, with no error.
    EXPECT_NEAR(flue.temperature(std::numeric_limits<double>::quiet_NaN()), 3600, 1e-9);

    const HXFluid oil = HXFluid::other("Therminol 66", 2300, 588);
    const HeatFluid hf = *oil.heatFluid();
    EXPECT_NEAR(oil.temperature(hf.enthalpy(450)), 450, 1e-6);
}

TEST(FluidProps, Models) {
    // Water at 20 °C (293.15 K).
    const HeatFluid water = HeatFluid::named("Pressurized water", 4186.8, 320);
    const FluidProps w = FluidProps::forHeatFluid(water, 293.15);
    // The density formula takes °C, the viscosity and conductivity formulas kelvin. At 20 °C the
    // density is 1000.6 − 2.5 = 998.1 kg/m³.
    EXPECT_NEAR(w.rho, 1000.6 - 0.0128 * std::pow(20.0, 1.76), 1e-9);
    EXPECT_NEAR(w.mu, 2.414e-5 * std::pow(10.0, 247.8 / (293.15 - 140)), 1e-12);
    EXPECT_NEAR(w.k, -0.5752 + 0.006397 * 293.15 - 8.151e-6 * 293.15 * 293.15, 1e-12);
    // The specific heat is a mean over 1 K centred on the temperature, half a kelvin to either
    // side, so comparing with a point value would not be exact.
    EXPECT_NEAR(w.cp, water.meanCp(292.65, 293.65), 1e-9);
    EXPECT_NEAR(w.Pr(), w.cp * w.mu / w.k, 1e-12);
    // Below 0 °C only the density term is held at 0 °C.
    const FluidProps cold = FluidProps::forHeatFluid(water, 263.15);
    // A negative base raised to 1.76 would be NaN. Holding −10 °C at 0 makes the term vanish and
    // leaves exactly 1000.6.
    EXPECT_DOUBLE_EQ(cold.rho, 1000.6);
    EXPECT_NEAR(cold.mu, 2.414e-5 * std::pow(10.0, 247.8 / (263.15 - 140)), 1e-12);

    // A constant-cp fluid: water's transport with its own cp.
    const HeatFluid entered = HeatFluid::named("my fluid", 3000, 400);
    const FluidProps e = FluidProps::forHeatFluid(entered, 293.15);
    EXPECT_DOUBLE_EQ(e.cp, 3000);
    EXPECT_DOUBLE_EQ(e.rho, w.rho);
    EXPECT_DOUBLE_EQ(e.k, w.k);
    // Oils give a kinematic viscosity: mu = nu rho.
    const HeatFluid oil = HeatFluid::named("Therminol 66", 2300, 588);
    const double t = 200;
    const FluidProps o = FluidProps::forHeatFluid(oil, t + 273.15);
    const double rho = 1020.62 - 0.614254 * t - 3.21e-4 * t * t;
    EXPECT_NEAR(o.rho, rho, 1e-9);
    // The exponential gives mm²/s and 1e-6 converts it to m²/s. At 200 °C that is about 0.954
    // mm²/s, times 884.9 kg/m³, or roughly 8.4e-4 Pa·s.
    EXPECT_NEAR(o.mu, 1e-6 * std::exp(586.375 / (t + 62.5) - 2.2809) * rho, 1e-12);
    // Air.
    const FluidProps a = FluidProps::forHeatFluid(HeatFluid::named("Air / clean flue gas (1 atm)", 1005, 320), 300);
    EXPECT_NEAR(a.rho, 101325 / (287.05 * 300), 1e-12);
    // Sutherland's law with the constant 110.4 K: 383.55 is 273.15 + 110.4, and 410.4 is 300 +
    // 110.4. The flue gas below scales the same law by 0.97, with 800 + 110.4 = 910.4.
    EXPECT_NEAR(a.mu, 1.716e-5 * std::pow(300 / 273.15, 1.5) * 383.55 / 410.4, 1e-15);

    // Flue gas.
    const Combustion burner = Combustion::compute(FiredHeaterSpec{});
    const FluidProps f = FluidProps::flueGas(burner, 800);
    EXPECT_NEAR(f.rho, burner.flueMolarMass * 101325 / (8.314462 * 800), 1e-12);
    // A central difference over 2 K, hence the division by 2; the cp thus stays consistent with
    // the enthalpy curve that temperature() inverts.
    EXPECT_NEAR(f.cp, (burner.flueEnthalpy(801) - burner.flueEnthalpy(799)) / 2, 1e-9);
    EXPECT_NEAR(f.mu, 0.97 * 1.716e-5 * std::pow(800 / 273.15, 1.5) * 383.55 / 910.4, 1e-15);
    EXPECT_NEAR(f.k, 1.08 * 0.0241 * std::pow(800 / 273.15, 0.81), 1e-15);
    EXPECT_EQ(HXFluid::flue(burner).props(800), f);
}

} // namespace
