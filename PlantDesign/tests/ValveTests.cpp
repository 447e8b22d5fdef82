/*
 * Checks the relief valves and control valves that the plant design derives from a solved cycle.
 * Relief valves are obtained directly from reliefValves() with a small hand-made inventory,
 * control valves from a full design() run, because their flows also depend on the estimated charge
 * and the options. Expected numbers are recomputed from the fluid properties and the sizing
 * functions, so these tests prove that the right inputs reach the right formula. Index 3 of the
 * cycle states is the expander inlet, and several tests overwrite it to force a failure. A valve
 * that cannot be sized has to show zero and a dash, never infinity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PlantDesign/PipeSizing.hpp"
#include "PlantDesign/RunParameterDesign.hpp"
#include "PlantFixtures.hpp"

namespace {

using namespace RunParameterDesign;

// Finds a row by tag, so that a test does not depend on the order of the list. It returns a
// reference into the vector, which the caller must keep alive in a named variable. With duplicate
// tags the first one wins.
template <class Row>
const Row& row(const std::vector<Row>& rows, const std::string& tag) {
    for (const auto& r : rows)
        if (r.tag == tag) return r;
    // A missing tag throws, which GoogleTest reports as a failure of the running test; there is no
    // row that could be returned by reference.
    throw std::runtime_error("no row " + tag);
}

// Reduces a list to its tags, so that one comparison covers count, order and names, and a failure
// prints both lists.
template <class Row>
std::vector<std::string> tags(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.tag);
    return out;
}

// The tank volume drives the fire case of PSV-103. The remaining fields keep their
// value-initialised defaults.
Inventory inventoryWithTank(double tankVolume, double totalMass = 500) {
    Inventory inv{};
    inv.tankVolume = tankVolume;
    inv.totalMass = totalMass;
    return inv;
}

// The simple layout has no recuperator, so its two texts must not mention one; the other two
// layouts share the same wording.
TEST(ReliefValves, ProtectsTextsAndPressures) {
    struct Case { CycleLayout layout; const char* hp; const char* lp; };
    const Case cases[] = {
        {CycleLayout::simple, "High-pressure side: compressor discharge, heater, expander inlet",
         "Low-pressure side: expander outlet, cooler, compressor suction"},
        {CycleLayout::recuperated, "High-pressure side: compressor discharge, recuperator HP side, heater, expander inlet",
         "Low-pressure side: expander outlet, recuperator LP side, cooler, compressor suction"},
        {CycleLayout::recompression,
         "High-pressure side: compressor discharge, recuperator HP side, heater, expander inlet",
         "Low-pressure side: expander outlet, recuperator LP side, cooler, compressor suction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        const auto r = PlantFixtures::cycle(c.layout);
        const auto valves = reliefValves(r, inventoryWithTank(2), 27500000, 8500000);
        ASSERT_EQ(tags(valves), (std::vector<std::string>{"PSV-101", "PSV-102", "PSV-103"}));
        const auto& psv101 = valves[0];
        EXPECT_EQ(psv101.protects, c.hp);
        EXPECT_EQ(psv101.setPressure, 27500000);
        // The set pressure is gauge and the relieving pressure absolute: 27500000 · 1.10 + 101325
        // = 30351325 Pa. PSV-102 follows the same rule, 8500000 · 1.10 + 101325 = 9451325 Pa.
        EXPECT_NEAR(psv101.relievingPressure, 30351325, 1e-6);
        EXPECT_EQ(psv101.relievingTemperature, r.states[3].T);
        EXPECT_EQ(psv101.requiredFlow, r.m_co2);
        EXPECT_EQ(psv101.reliefCase, "Blocked outlet: XV-101 closed with the compressor running and the heat source on");
        EXPECT_EQ(psv101.notes,
                  "Set at MAWP (ASME VIII UG-125/126), 10 % accumulation. Dense CO₂: confirm with API 520 Annex B (HDI)");

        const auto& psv102 = valves[1];
        EXPECT_EQ(psv102.protects, c.lp);
        EXPECT_EQ(psv102.setPressure, 8500000);
        EXPECT_NEAR(psv102.relievingPressure, 9451325, 1e-6);
        // Throttling keeps the enthalpy, so the temperature is found from the relieving pressure
        // and the enthalpy of state 3, not from the temperature of state 3 itself.
        EXPECT_NEAR(psv102.relievingTemperature, CO2::thermoPH(9451325, r.states[3].h).T, 1e-9);
        EXPECT_EQ(psv102.reliefCase, "Turbine bypass PV-103 fully open (HP → LP), cooler duty lost");
        // The relieving flow of the open bypass follows the fixed text.
        EXPECT_EQ(psv102.notes.rfind("Relieving temperature from isenthalpic throttling of state 3; LP MAWP also "
                                     "covers the standstill settle-out pressure. Relieving flow ",
                                     0),
                  0u)
            << psv102.notes;
    }
}

TEST(ReliefValves, CriticalFlowSizingOnRealGasProperties) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    // The element is copied on purpose: the vector is a temporary that dies at the end of this
    // statement, so a reference to its first element would dangle.
    const auto psv101 = reliefValves(r, inventoryWithTank(2), 27500000, 8500000)[0];
    const CO2State s = CO2::stateTP(r.states[3].T, 30351325);
    const double k = *s.cp / *s.cv;
    // Z is the real-gas factor p / (ρRT). It is dimensionless only if CO2::R is the specific gas
    // constant per kilogram, since rho is a mass density.
    const double Z = s.p / (s.rho * CO2::R * s.T);
    const double area = criticalFlowArea(r.m_co2, 30351325, r.states[3].T, k, Z);
    EXPECT_GT(area, 0);
    EXPECT_NEAR(psv101.requiredArea, area, 1e-15);
    EXPECT_EQ(psv101.orifice, PipeSizing::orifice(area));
    // The orifice text is one letter followed by an opening bracket, so the second and third
    // characters are a space and "(".
    EXPECT_EQ(psv101.orifice.substr(1, 2), " (");
}

TEST(ReliefValves, FailedStatesGiveNoAreaAndADash) {
    auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    // An expander-inlet enthalpy no state reaches: the throttled state of
    // PSV-102 fails, and PSV-102 is not sized at a guessed temperature.
    r.states[3].h = -5e6;
    const auto valves = reliefValves(r, inventoryWithTank(2), 27500000, 8500000);
    EXPECT_EQ(valves[1].requiredArea, 0);
    EXPECT_EQ(valves[1].orifice, "\u2014");
    EXPECT_EQ(valves[1].relievingTemperature, 0);
    // A relieving temperature outside the equation of state.
    r.states[3].T = 5000;
    // State 3 still has the bad enthalpy from above, but PSV-101 relieves at the temperature of
    // state 3, so the 5000 K is what makes it fail.
    EXPECT_EQ(reliefValves(r, inventoryWithTank(2), 27500000, 8500000)[0].orifice, "\u2014");
    EXPECT_EQ(reliefSizing(1e6, 5000, 1), (ReliefSizing{0, "\u2014"}));
}

TEST(ReliefValves, TankFireCase) {
    const auto r = PlantFixtures::cycle(CycleLayout::simple);
    // 3π/4 m³: a cylinder of D = 1 m, three diameters long.
    const double V = 3 * std::numbers::pi / 4;
    const auto psv103 = reliefValves(r, inventoryWithTank(V), 27500000, 8500000)[2];
    // With D = 1 m, π/4 is the area of one end disc and 1.8π is 0.6 of the side wall π · 1 · 3.
    // The long literal is what 0.6 * 3 gives in double arithmetic, and the next line confirms the
    // sum of 2.05π.
    const double A = std::numbers::pi / 4 + 1.7999999999999998 * std::numbers::pi; // ≈ 2.05π = 6.44 m²
    EXPECT_NEAR(A, 2.05 * std::numbers::pi, 1e-12);
    const double Q = 43200 * std::pow(A, 0.82);
    EXPECT_EQ(psv103.protects, "TK-101 inventory tank");
    EXPECT_EQ(psv103.setPressure, 2500000);
    // The fire case allows 21 % above the set pressure instead of 10 %: 2500000 · 1.21 + 101325 =
    // 3126325 Pa.
    EXPECT_EQ(psv103.relievingPressure, 3126325);
    EXPECT_EQ(psv103.reliefCase,
              fmt::format("External fire, API 521: Q = 43 200·A^0.82 = {:.0f} kW (wetted area 6.4 m²)", Q / 1000));
    const CO2Saturation sat = CO2::saturationAtP(3126325);
    EXPECT_NEAR(psv103.relievingTemperature, sat.T, 1e-9);
    // The heat input, about 199 kW here, boils off liquid at the relieving pressure, so the flow
    // is Q divided by the latent heat. No orifice is sized from it: the area stays 0 and the text
    // refers to the vendor.
    EXPECT_NEAR(psv103.requiredFlow, Q / (sat.vapor.h - sat.liquid.h), 1e-9);
    EXPECT_EQ(psv103.requiredArea, 0);
    EXPECT_EQ(psv103.orifice, "per vendor");
    EXPECT_EQ(psv103.notes,
              "Also provide a second PSV/burst disc for loss of refrigeration; vent outdoors (CO₂ asphyxiation hazard)");
    // An empty tank still gets the 0.1 m² minimum heat input.
    const auto empty = reliefValves(r, inventoryWithTank(0), 27500000, 8500000)[2];
    // 0.1^0.82 is about 0.151, which gives 6.5 kW and prints as 7.
    EXPECT_NE(empty.reliefCase.find("= 7 kW"), std::string::npos) << empty.reliefCase; // 43 200 · 0.1^0.82
}

TEST(ControlValves, OrderTextsAndSizingForms) {
    const auto r = PlantFixtures::cycle(CycleLayout::recompression);
    const auto run = design(r, PlantOptions{});
    const auto& valves = run.controlValves;
    ASSERT_EQ(tags(valves),
              (std::vector<std::string>{"PV-103", "FV-101", "PV-102", "PV-101", "TV-101", "TV-102", "XV-101"}));

    const auto& pv103 = valves[0];
    EXPECT_EQ(pv103.service, "Turbine bypass (start-up, trip, overpressure)");
    EXPECT_EQ(pv103.fluid, "CO₂");
    EXPECT_EQ(pv103.inletPressure, 25e6);
    EXPECT_EQ(pv103.pressureDrop, 25e6 - 7.8e6);
    const CO2State in3 = CO2::stateTP(r.states[3].T, 25e6);
    EXPECT_NEAR(pv103.inletDensity, in3.rho, 1e-9);
    // The drop is the full difference between the high and low side, 25 − 7.8 = 17.2 MPa, and the
    // flow is the whole CO₂ flow of the cycle.
    const auto expected = gasValveSizing(r.m_co2, 25e6, 17.2e6, in3.rho, *in3.cp / *in3.cv);
    EXPECT_NEAR(pv103.cvRequired, expected.cvRequired, 1e-12);
    EXPECT_EQ(pv103.choked, expected.choked);
    EXPECT_EQ(pv103.notes, "Fast-opening on trip; hot service at expander inlet temperature; low-noise trim");

    const auto& fv101 = valves[1];
    EXPECT_EQ(fv101.service, "Compressor anti-surge recycle (discharge → cooler inlet)");
    // The design flow is 70 % of the compressor flow, and the recommended Cv puts the design flow
    // at about 70 % travel. Fully open, the valve therefore passes about 0.7 / 0.7 = 100 %, which
    // is what its note promises.
    EXPECT_NEAR(fv101.massFlow, 0.7 * r.m_co2, 1e-12);
    EXPECT_EQ(fv101.notes, "Sized for 100 % compressor flow (full recycle at start-up); fast-opening");

    // The default fill time is 1800 s, the 30 min of the note, and the whole charge moves in that
    // time. Let-down and fill use the same flow.
    const double L = run.inventory.totalMass / 1800;
    const auto& pv102 = valves[2];
    EXPECT_EQ(pv102.service, "Inventory let-down (compressor suction → TK-101)");
    EXPECT_NEAR(pv102.massFlow, L, 1e-12);
    EXPECT_EQ(pv102.inletPressure, 7.8e6);
    // The let-down valve discharges to the tank at 20 bar: 7.8e6 − 2.0e6 = 5.8e6 Pa.
    EXPECT_EQ(pv102.pressureDrop, 5.8e6);
    EXPECT_GT(pv102.cvRequired, 0);
    EXPECT_EQ(pv102.notes, "Removes the full charge in 30 min; flashes to two-phase, route through a let-down cooler");

    const auto& pv101 = valves[3];
    EXPECT_EQ(pv101.service, "Inventory fill (fill pump / booster → compressor suction)");
    EXPECT_EQ(pv101.fluid, "CO₂ (liquid from TK-101)");
    // The fill valve works towards the loop, so its inlet is the suction pressure plus its own
    // drop: 7.8e6 + 1e6 = 8.8e6 Pa.
    EXPECT_EQ(pv101.inletPressure, 8.8e6);
    EXPECT_EQ(pv101.pressureDrop, 1e6);
    EXPECT_EQ(pv101.inletDensity, 1032);
    EXPECT_NEAR(pv101.cvRequired, liquidValveSizing(L, 1032, 1e6).cvRequired, 1e-12);
    EXPECT_FALSE(pv101.choked);
    EXPECT_EQ(pv101.notes, "The tank (20 bar) is below the loop pressure: a CO₂ fill pump or booster feeds this valve");

    const auto& xv101 = valves[6];
    EXPECT_EQ(xv101.service, "Expander trip (emergency shut-off) valve");
    EXPECT_EQ(xv101.pressureDrop, 0);
    EXPECT_EQ(xv101.cvRequired, 0);
    EXPECT_EQ(xv101.cvRecommended, 0);
    EXPECT_FALSE(xv101.choked);
    // The density comes from the pressure and enthalpy of state 3, unlike PV-103, which uses its
    // temperature. FailedGasInletStatesAreLeftOut depends on this difference.
    EXPECT_NEAR(xv101.inletDensity, CO2::thermoPH(r.states[3].p, r.states[3].h).rho, 1e-9);
    EXPECT_EQ(xv101.notes, "Line-size, closes in < 0.5 s; fail-closed; tight shut-off at turbine inlet temperature");
}

// A liquid utility gets a real valve with a pressure drop, while a gas one is controlled by a fan
// or a damper at atmospheric pressure. The texts, inlet pressures and the cooling valve's drop all
// switch with the medium.
TEST(ControlValves, UtilityValvesByMedium) {
    struct Case {
        const char* hot; const char* cool;
        const char* tv101Service; const char* tv101Notes; double tv101Inlet; double tv101DP;
        const char* tv102Service; const char* tv102Notes; double tv102Inlet;
    };
    const Case cases[] = {
        {"Therminol 66", "Ethylene glycol 30%", "Cooling flow control (compressor inlet temperature)",
         "Equal-percentage trim", 400000, 100000, "Heat-source 3-way bypass (turbine inlet temperature)",
         "Fails to bypass (heater isolated) on trip", 600000},
        {"Air / clean flue gas (1 atm)", "Air / clean flue gas (1 atm)", "Cooling control (air cooler fan speed)",
         "Air cooling: TIC-101 drives the fan VFD instead of a valve", 101325, 0,
         "Heat-source bypass (exhaust diverter damper)", "Gas heat source: a diverter damper bypasses the heater on trip",
         101325},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cool);
        PlantFixtures::Conditions cond;
        cond.hotFluid = c.hot;
        cond.coolFluid = c.cool;
        cond.T_hot_in = 600;
        cond.T_hot_out = 450;
        const auto r = PlantFixtures::cycle(cond);
        const auto valves = design(r, PlantOptions{}).controlValves;
        const auto& tv101 = row(valves, "TV-101");
        EXPECT_EQ(tv101.fluid, c.cool);
        EXPECT_EQ(tv101.service, c.tv101Service);
        EXPECT_EQ(tv101.notes, c.tv101Notes);
        EXPECT_EQ(tv101.inletPressure, c.tv101Inlet);
        EXPECT_EQ(tv101.pressureDrop, c.tv101DP);
        EXPECT_EQ(tv101.massFlow, r.m_cool);
        const double rhoCool = PipeSizing::fluidDensity(c.cool, 298.15);
        EXPECT_DOUBLE_EQ(tv101.inletDensity, rhoCool);
        // With air cooling the drop is 0 and there is no valve to size, so the Cv must be 0 and
        // the sizing function is not called here with a zero drop.
        EXPECT_NEAR(tv101.cvRequired, c.tv101DP > 0 ? liquidValveSizing(r.m_cool, rhoCool, c.tv101DP).cvRequired : 0,
                    1e-9);
        const auto& tv102 = row(valves, "TV-102");
        EXPECT_EQ(tv102.fluid, c.hot);
        EXPECT_EQ(tv102.service, c.tv102Service);
        EXPECT_EQ(tv102.notes, c.tv102Notes);
        EXPECT_EQ(tv102.inletPressure, c.tv102Inlet);
        EXPECT_DOUBLE_EQ(tv102.inletDensity, PipeSizing::fluidDensity(c.hot, 600));
    }
}

TEST(ControlValves, UnsizableValvesShowADashNotInfinity) {
    PlantFixtures::Conditions cond;
    cond.cycleType = CycleType::transcritical;
    cond.P_lo = 1.8e6; // a cold suction below the 20 bar tank: no let-down drop
    cond.T1 = 253.15;
    PlantOptions options;
    options.utilityValveDP = 0;
    const auto valves = design(PlantFixtures::cycle(cond), options).controlValves;
    const auto& pv102 = row(valves, "PV-102");
    // 1.8e6 − 2.0e6 = −200000 Pa. The negative drop is reported as it is, and only the Cv values
    // are set to 0, with the reason added after the fixed note.
    EXPECT_EQ(pv102.pressureDrop, -200000);
    EXPECT_EQ(pv102.cvRequired, 0);
    EXPECT_EQ(pv102.cvRecommended, 0);
    EXPECT_EQ(pv102.notes,
              "Removes the full charge in 30 min; flashes to two-phase, route through a let-down cooler; Cv \u2014 "
              "(pressure drop not positive)");
    const auto& tv101 = row(valves, "TV-101");
    EXPECT_EQ(tv101.cvRequired, 0);
    EXPECT_EQ(tv101.notes, "Equal-percentage trim; Cv \u2014 (pressure drop not positive)");
    for (const auto& v : valves) {
        EXPECT_TRUE(std::isfinite(v.cvRequired)) << v.tag;
        EXPECT_TRUE(std::isfinite(v.cvRecommended)) << v.tag;
    }

    // A fill time of zero gives no flow rather than an infinite one.
    PlantOptions instant;
    // The flow is the charge divided by this time, so zero would give infinity without a check.
    // Both inventory valves must then show no flow, and the note names the flow, not the Cv, as
    // the missing value.
    instant.fillTime = 0;
    const auto noFlow = design(PlantFixtures::cycle(CycleLayout::simple), instant).controlValves;
    EXPECT_EQ(row(noFlow, "PV-102").massFlow, 0);
    EXPECT_EQ(row(noFlow, "PV-101").massFlow, 0);
    EXPECT_EQ(row(noFlow, "PV-101").cvRequired, 0);
    EXPECT_EQ(row(noFlow, "PV-102").notes,
              "Removes the full charge in 0 min; flashes to two-phase, route through a let-down cooler; flow \u2014 "
              "(fill time not positive)");
}

TEST(ControlValves, FailedGasInletStatesAreLeftOut) {
    auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    r.states[3].T = 5000; // PV-103's inlet lies outside the equation of state
    const auto valves = design(r, PlantOptions{}).controlValves;
    // PV-103 disappears from the list instead of staying with zeros, and the others keep their
    // order. XV-101 remains although it sits at the same state, because pressure and enthalpy
    // there were not changed.
    EXPECT_EQ(tags(valves), (std::vector<std::string>{"FV-101", "PV-102", "PV-101", "TV-101", "TV-102", "XV-101"}));
}

} // namespace
