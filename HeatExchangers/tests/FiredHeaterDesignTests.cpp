// The direct-fired heater: duty and settings checks, the radiant section's
// pieces, and whole designs of the primary heater of a fired cycle solved by
// the cycle design (1 MW fuel input, no air preheater), with variants that
// put the bridgewall at each of its cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/FiredHeaterCorrelations.hpp"
#include "HeatExchangers/FiredHeaterDesigner.hpp"
#include "HeatExchangers/HXCycleLink.hpp"

namespace {

using namespace FiredHeaterDesigner;

// The cycle is solved once, on the first call, and the function-local static then serves later
// tests. It is handed out as a const reference, so a test that needs a changed duty must take a
// copy first. at(0) picks the primary heater and throws if the cycle yields no duties.
const HXDuty& firedDuty() {
    static const HXDuty duty = [] {
        CycleInputs in = CycleInputs::example();
        in.firedHeater = FiredHeaterSpec{};
        in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
        return HXCycleLink::duties(BraytonDesign::design(in, false)).at(0);
    }();
    return duty;
}

// Returns a new settings object on each call, so a test can change one field without touching what
// the next test gets. The values are matched to the unchanged firedDuty().
HXSettings defaults() { return HXSettings::recommended(firedDuty()); }

// Dereferences without a check, so the duty's hot fluid must be a flue that carries its combustion
// record. It must not be used on a duty whose hot fluid has been replaced, as some of the error
// cases do.
const Combustion& flueOf(const HXDuty& d) { return *d.hot.fluid.combustion(); }

// The same CO2 duty from a flue that enters at only 950 K, with the flow that
// gives it: the flame is too cool for the tubes to take 20 kW/m².
HXDuty coolFlame() {
    HXDuty d = firedDuty();
    const Combustion& c = flueOf(d);
    // Read before the hot stream is changed, because the duty follows from that stream: flow times
    // enthalpy drop. Read afterwards it would already reflect the 950 K inlet with the old flow.
    const double Q = d.Q();
    d.hot.TIn = 950;
    d.hot.hIn = c.flueEnthalpy(950);
    // The outlet enthalpy is kept, so the smaller drop from 950 K needs a larger flow to give the
    // same Q. The flue enthalpy at 950 K must lie above hOut, or the flow would come out infinite
    // or negative.
    d.hot.m = Q / (d.hot.hIn - d.hot.hOut);
    return d;
}

// Twice the flue flow for the same duty, while the stream still states the
// cycle's outlet temperature: the flue above the search's lower bound then
// holds the whole duty, and at a low flux the radiant section takes it all.
// (A balanced duty never can: its flue gives the duty exactly down to its
// stated outlet, which lies 30 K or more below that bound.)
HXDuty radiantOnlyDuty() {
    HXDuty d = firedDuty();
    const double Q = d.Q();
    d.hot.m *= 2;
    // Twice the flow needs half the enthalpy drop, so hOut rises to midway between hIn and its old
    // value. TOut is left as it was and no longer belongs to this enthalpy.
    d.hot.hOut = d.hot.hIn - Q / d.hot.m;
    return d;
}

// Compares whole strings, so a warning counts as present only when it matches character for
// character, including the subscripts and punctuation.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Finds a geometry row by group and name together, and returns the first match. A missing row
// throws with its name in the text instead of dereferencing the end iterator. The result refers
// into the design, so the design must outlive it.
const GeometryItem& row(const HXDesign& d, const std::string& group, const std::string& name) {
    const auto it = std::find_if(d.geometry.begin(), d.geometry.end(),
                                 [&](const GeometryItem& g) { return g.group == group && g.name == name; });
    if (it == d.geometry.end()) throw std::runtime_error("no row " + group + "/" + name);
    return *it;
}

// Works as row() does, for the mechanical checks: first match by name, an exception if there is
// none, and a reference that lives as long as the design.
const MechanicalCheck& check(const HXDesign& d, const std::string& name) {
    const auto it =
        std::find_if(d.checks.begin(), d.checks.end(), [&](const MechanicalCheck& c) { return c.name == name; });
    if (it == d.checks.end()) throw std::runtime_error("no check " + name);
    return *it;
}

// These texts are compared in full with the designer's warnings, so a change of wording there has
// to be repeated here. That matters most where a test expects a text to be absent: an outdated
// copy would let such a test pass for the wrong reason.
const std::string radiantOnlyWarning =
    "At this flux the radiant section alone carries the whole duty; there is no convection bank. Lower the flux or "
    "raise the heater approach.";
const std::string fluxHighWarning =
    "Radiant flux target cannot be reached even at the flame temperature; lower the flux.";
const std::string fluxLowWarning =
    "Radiant flux target is low for this duty; the bridgewall sits at its lower limit.";
const std::string shortfallWarning =
    "The convection bank did not reach the flue outlet temperature within 80 rows; raise the flue mass velocity or "
    "the cycle's heater approach.";
const std::string footnoteWarning =
    "Front-end direct combustion has specific risks (tube burnout on loss of CO₂ flow, high metal temperatures, "
    "emissions, burner management): see the Legend, footnote 1.";

// Turns the outcome of a design into text that can be compared. Only HXError is caught; another
// exception type leaves the function and fails the test. A design that succeeds gives "no error",
// which matches none of the expected messages.
std::string errorOf(const HXDuty& duty, const HXSettings& settings) {
    try {
        design(duty, settings);
    } catch (const HXError& e) {
        return e.message();
    }
    return "no error";
}

// Each case spoils a copy of a good duty and expects one exact message. The order of the
// designer's checks shows where a case breaks two things at once.
TEST(FiredHeaterErrors, MessagesInTheirOrder) {
    struct Case {
        const char* trigger;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(HXDuty&);
        const char* message;
    };
    const Case cases[] = {
        {"a heat-source fluid on the hot side",
         [](HXDuty& d) { d.hot.fluid = HXFluid::other("Therminol 66", 0, 700); }, "Fired heater needs a flue-gas stream"},
        {"CO2 hot and no CO2 flow: the fluid is tested first",
         [](HXDuty& d) {
             // Both the fluid and the CO2 flow are wrong here. With the two checks swapped, the
             // message would be the one about the missing heat duty.
             d.hot.fluid = HXFluid::co2();
             d.cold.m = 0;
         },
         "Fired heater needs a flue-gas stream"},
        {"a duty of exactly 1 W",
         [](HXDuty& d) {
             // 1 kg/s times (1001 - 1000) J/kg is exactly 1 W, and it is still refused. The limit
             // itself therefore counts as no duty.
             d.hot.m = 1;
             d.hot.hIn = 1001;
             d.hot.hOut = 1000;
         },
         "Primary heater: no heat duty in this cycle"},
        {"no CO2 flow", [](HXDuty& d) { d.cold.m = 0; }, "Primary heater: no heat duty in this cycle"},
        {"no flue flow", [](HXDuty& d) { d.hot.m = 0; }, "Primary heater: no heat duty in this cycle"},
        {"flue outlet at the CO2 inlet temperature", [](HXDuty& d) { d.hot.TOut = d.cold.TIn; },
         "Primary heater: flue leaves colder than the CO₂ enters"},
        {"flame only 65 K above the CO2 outlet", [](HXDuty& d) { d.hot.TIn = d.cold.TOut + 65; },
         "Fired heater: the flame is not hot enough for this turbine inlet temperature"},
        {"a CO2 pressure no state reaches", [](HXDuty& d) { d.cold.pIn = 1e9; },
         "Fired heater: CO₂ state out of range"},
        {"no burner record", [](HXDuty& d) { d.fired.reset(); }, "Fired heater: burner data missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        HXDuty d = firedDuty();
        c.change(d);
        // The settings come from the unspoiled duty, so the error can only stem from the change
        // made to d.
        EXPECT_EQ(errorOf(d, defaults()), c.message);
    }
}

// Settings that would leave a count or a size undefined are refused, naming
// the setting, before anything is formed from them.
TEST(FiredHeaterErrors, SettingsThatLeaveTheGeometryUndefined) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // A pointer to member lets one table name the setting to spoil; s.*c.field below writes
        // the value into it.
        double HXSettings::*field;
        double value;
        const char* message;
    };
    // NaN has its own case because a test of the form x <= 0 is false for it and would let it
    // through. The convection tube length is held only to being finite, since zero is a valid
    // choice there and means the firebox diameter. The last two cases leave a bore of exactly
    // zero: 12 - 2 x 6 mm and 7 - 2 x 3.5 mm.
    const Case cases[] = {
        {&HXSettings::radiantTubeOD, 0, "Fired heater: the radiant tube OD must be greater than zero."},
        {&HXSettings::radiantTubeOD, nan, "Fired heater: the radiant tube OD must be greater than zero."},
        {&HXSettings::radiantPitchRatio, -1, "Fired heater: the radiant tube pitch / OD must be greater than zero."},
        {&HXSettings::fireboxHeightToDiameter, 0,
         "Fired heater: the firebox height / diameter must be greater than zero."},
        {&HXSettings::radiantFlux, 0, "Fired heater: the average radiant flux must be greater than zero."},
        {&HXSettings::convTubeOD, 0, "Fired heater: the convection tube OD must be greater than zero."},
        {&HXSettings::convMassVelocity, 0, "Fired heater: the flue mass velocity must be greater than zero."},
        {&HXSettings::convFinPitch, -0.001, "Fired heater: the convection fin pitch must be greater than zero."},
        {&HXSettings::convTubeLength, std::numeric_limits<double>::infinity(),
         "Fired heater: the convection tube length must be a finite number."},
        // The first pass starts from a 6 mm wall; the bank's wall is at least 3.5 mm.
        {&HXSettings::radiantTubeOD, 0.012, "Fired heater: a 6.000 mm wall leaves the radiant tube OD of 12.00 mm no bore."},
        {&HXSettings::convTubeOD, 0.007, "Fired heater: a 3.500 mm wall leaves the convection tube OD of 7.000 mm no bore."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HXSettings s = defaults();
        s.*c.field = c.value;
        EXPECT_EQ(errorOf(firedDuty(), s), c.message);
    }
}

// The lengths of the bore error read in inches on a US customary page.
TEST(FiredHeaterErrors, BoreErrorInTheUnitsOfThePage) {
    HXSettings s = defaults();
    s.radiantTubeOD = 0.012;
    try {
        design(firedDuty(), s);
        // Reached only if design() returns. Without it a design that no longer throws would skip
        // both comparisons and the test would pass.
        ADD_FAILURE() << "no error";
    } catch (const HXError& e) {
        // 6 mm / 25.4 is 0.2362 in and 12 mm / 25.4 is 0.4724 in. The lengths are converted when
        // the text is asked for, so one error serves both unit systems.
        EXPECT_EQ(e.unitMessage().text(UnitSystem::us),
                  "Fired heater: a 0.2362 in wall leaves the radiant tube OD of 0.4724 in no bore.");
        EXPECT_EQ(e.unitMessage().text(UnitSystem::si), e.message());
    }
}

// With "Auto" the choice rests on the CO2 outlet temperature plus 90 K, as the figures beside the
// cases show: 510 + 90 = 600 K already belongs to the stronger alloy. Another name is looked up
// whatever the temperature. The lower-case "auto" is not the keyword and ends at Stainless 316H,
// although 865 K would have given Alloy 740H.
TEST(FiredHeaterPieces, WallMaterialByNameOrByTheCO2OutletTemperature) {
    struct Case {
        const char* name;
        double T_co;
        const char* material;
    };
    const Case cases[] = {
        {"Auto", 505, "Stainless 316H"},   // 595 K
        {"Auto", 510, "Alloy 617"},        // exactly 600 K
        {"Auto", 515, "Alloy 617"},
        {"Auto", 865, "Alloy 740H"},       // 955 K
        {"auto", 865, "Stainless 316H"},   // looked up by name
        {"Alloy 617", 300, "Alloy 617"},
        {"Carbon steel SA-516-70", 900, "Carbon steel SA-516-70"},
    };
    for (const Case& c : cases) {
        HXSettings s = defaults();
        s.materialName = c.name;
        EXPECT_EQ(wallMaterial(s, c.T_co).name, c.material) << c.name << " at " << c.T_co;
    }
    // The whole design must end with the same alloy as this choice made from the outlet
    // temperature alone.
    EXPECT_EQ(design(firedDuty(), defaults()).material.name, wallMaterial(defaults(), firedDuty().cold.TOut).name);
}

TEST(FiredHeaterPieces, InterpolationReadsBetweenPointsAndHoldsTheEnds) {
    struct Case {
        double r_p, alpha, f_pk;
    };
    const Case cases[] = {
        {1.75, 0.915, 1.95}, {0.5, 1.0, 2.1}, {1.0, 1.0, 2.1}, {2.0, 0.88, 1.8}, {3.0, 0.74, 1.5}, {4.0, 0.74, 1.5},
    };
    for (const Case& c : cases) {
        // Outside the tabulated range the end values hold instead of being extrapolated: 0.5 reads
        // as 1.0 does and 4.0 as 3.0 does. A pitch ratio of 1.75 falls between points and checks
        // the straight line between them.
        EXPECT_NEAR(interpolate(absorptionPitchRatio, absorptionFactor, c.r_p), c.alpha, 1e-12) << c.r_p;
        EXPECT_NEAR(interpolate(peakPitchRatio, peakFluxFactor, c.r_p), c.f_pk, 1e-12) << c.r_p;
    }
}

TEST(FiredHeaterPieces, WholeRadiantTubesAndWalls) {
    // Rounds to the nearest whole tube, halves upwards, and never below four: 17.49 gives 17, 17.5
    // gives 18, and 0.2 gives 4.
    for (const auto& [tubes, whole] : {std::pair{0.2, 4}, {3.2, 4}, {4.4, 4}, {4.5, 5}, {17.5, 18}, {17.49, 17}})
        EXPECT_EQ(radiantTubeCount(tubes), whole) << tubes;

    // UG-27 on the outside radius with 12.5 % mill tolerance, rounded up to
    // whole tenths of a millimetre and never below 3.5 mm; an allowable
    // stress below 10 MPa (or none) counts as 10 MPa.
    const double P = 27e6, d = 0.0603;
    // The stresses cover the three regimes. At 1 GPa the formula asks for about 0.9 mm and the 3.5
    // mm minimum rules. At 100 MPa it asks for 8.27 mm, which rounds up to 8.3 mm. At 5 MPa and at
    // zero the 10 MPa floor on the stress takes over.
    for (double S : {1e9, 100e6, 20e6, 10e6, 5e6, 0.0}) {
        const double t = tubeWall(P, d, S);
        const double required = 1.125 * P * d / (2 * (std::max(S, 1e7) + 0.4 * P));
        EXPECT_GE(t, 0.0035) << S;
        EXPECT_GE(t, required) << S;
        // Rounding up may add at most one tenth of a millimetre, so a wall that jumps a step too
        // far fails here.
        EXPECT_LE(t, std::max(0.0035, required + 1e-4)) << S;
        EXPECT_NEAR(t * 1e4, std::round(t * 1e4), 1e-9) << S;
    }
    EXPECT_EQ(tubeWall(P, d, 1e9), 0.0035);
    EXPECT_EQ(tubeWall(P, d, 5e6), tubeWall(P, d, 1e7));
    EXPECT_EQ(tubeWall(P, d, 0), tubeWall(P, d, 1e7));
    EXPECT_GT(tubeWall(P, d, 1e7), tubeWall(P, d, 2e7));
    // A wall that is already a whole tenth stays there.
    const double S = 1.125 * P * d / (2 * 0.0052) - 0.4 * P;
    // S is the wall formula solved for a wall of 5.2 mm, about 165 MPa. Rounding error can put the
    // computed wall a hair above 5.2 mm, and a bare round-up would then give 5.3 mm.
    EXPECT_NEAR(tubeWall(P, d, S), 0.0052, 1e-12);
}

TEST(FiredHeaterPieces, FireboxTubesGiveTheirArea) {
    HXSettings s = defaults();
    for (double r_p : {1.5, 2.0, 2.75}) {
        for (double A : {0.5, 23.5, 160.0}) {
            s.radiantPitchRatio = r_p;
            // The tube count is still fractional at this stage, which is why the area can be met
            // to 1e-9. Rounding to whole tubes comes later, through radiantTubeCount().
            const FireboxGeometry g = firebox(s, A);
            // N tubes of the firebox height make the area.
            EXPECT_NEAR(g.tubes * std::numbers::pi * s.radiantTubeOD * g.height, A, 1e-9 * A);
            // The height follows from the tube circle, while the diameter adds one and a half tube
            // diameters on each side of it. The two must not be confused when the proportions are
            // changed.
            EXPECT_NEAR(g.height, s.fireboxHeightToDiameter * g.tubeCircle, 1e-12);
            EXPECT_NEAR(g.diameter, g.tubeCircle + 3 * s.radiantTubeOD, 1e-12);
            EXPECT_GE(g.refractory, 0.1);
            EXPECT_GT(g.beamLength, 0);
            EXPECT_LT(g.coldPlane, std::numbers::pi * g.diameter * g.height);
        }
    }
}

TEST(FiredHeaterPieces, RadiantBalanceAtTrialTemperatures) {
    const HXDuty& d = firedDuty();
    const HXSettings s = defaults();
    const Combustion& c = flueOf(d);
    // Enthalpy of the flue at the flame temperature. The heat released in the firebox is counted
    // from here down to the trial temperature.
    const double h_f = c.flueEnthalpy(d.hot.TIn);
    const auto at = [&](double T) {
        return radiantBalance(T, d.hot.m, h_f, d.Q(), d.cold.m, d.cold.pIn, 4e-4, c, d.cold, s);
    };
    // The flue releases more than the tubes take near the lower bound, less
    // near the flame.
    EXPECT_LT(at(d.cold.TOut + 60).residual, 0);
    // The residual is the heat the tubes take minus the heat the flue releases. It has to change
    // sign between the two ends, or a root search on it would have nothing to enclose.
    EXPECT_GT(at(d.hot.TIn - 5).residual, 0);
    for (double T = 900; T < d.hot.TIn; T += 150) {
        const RadiantBalance b = at(T);
        ASSERT_FALSE(b.failed);
        // The flue's release down to T is capped at the whole duty, so at low trial temperatures
        // the radiant duty stops growing and the CO2 is not asked for more than it needs.
        EXPECT_NEAR(b.radiantDuty, std::min(d.Q(), (h_f - c.flueEnthalpy(T)) * d.hot.m), 1e-6) << T;
        // The CO2 leaves the heater from the radiant section, so its state at the radiant inlet is
        // counted back from the outlet: hOut minus the radiant duty per kilogram.
        EXPECT_NEAR(d.cold.m * (d.cold.hOut - b.hRadiantIn), b.radiantDuty, 1e-6) << T;
        EXPECT_NEAR(b.TRadiantIn, CO2::thermoPH(d.cold.pIn, b.hRadiantIn).T, 1e-6) << T;
        // The area is the one that gives the chosen average flux, but at least 0.5 m². At 20 kW/m²
        // that floor acts below 10 kW, which happens as T nears the flame temperature.
        EXPECT_EQ(b.geometry.area, std::max(0.5, b.radiantDuty / s.radiantFlux)) << T;
        EXPECT_GE(b.emissivity, 0.05);
        EXPECT_LE(b.emissivity, 0.95);
        EXPECT_GT(b.exchangeFactor, 0);
        EXPECT_LT(b.exchangeFactor, 1);
    }
    // A failed CO2 state leaves nothing but the flag.
    const RadiantBalance failed = radiantBalance(1200, d.hot.m, h_f, d.Q(), d.cold.m, 1e9, 4e-4, c, d.cold, s);
    EXPECT_TRUE(failed.failed);
    // A residual of zero is also what a closed balance gives, so a caller must read the failed
    // flag before trusting the residual.
    EXPECT_EQ(failed.residual, 0);
    EXPECT_EQ(failed.radiantDuty, 0);
    EXPECT_EQ(failed.hRadiantIn, 0);
    EXPECT_EQ(failed.geometry.area, 0);
}

TEST(FiredHeaterPieces, GasEmissivityOfTheFlue) {
    const Combustion& c = flueOf(firedDuty());
    const auto x = c.flueMoleFractions();
    // At 1300 K the absorption coefficient is 0.45 times the sum of the first two mole fractions.
    // For a sum of 0.25 and a beam of length 1 the emissivity is 1 - exp(-0.1125), about 0.11. The
    // lines below fix the trends: lower in hotter gas, higher over a longer beam, and exactly zero
    // without any path.
    EXPECT_NEAR(gasEmissivity(c, 1300, 1.0), 1 - std::exp(-0.45 * (x[0] + x[1])), 1e-15);
    EXPECT_LT(gasEmissivity(c, 1800, 1.0), gasEmissivity(c, 1300, 1.0));
    EXPECT_LT(gasEmissivity(c, 1300, 1.0), gasEmissivity(c, 1300, 3.0));
    EXPECT_EQ(gasEmissivity(c, 1300, 0), 0);
}

// Which case fixes the bridgewall, and what each leaves behind.
TEST(FiredHeaterRadiant, BridgewallCases) {
    HXSettings lowFlux = defaults();
    // A tenth of the usual flux calls for about ten times the area per watt. The tubes then take
    // more than the flue releases even at the lowest bridgewall temperature, so the search has no
    // root and stays at T_lo.
    lowFlux.radiantFlux = 2000;
    HXSettings radiantOnlyFlux = defaults();
    radiantOnlyFlux.radiantFlux = 5000;

    const RadiantSection balanced = radiantSection(firedDuty(), defaults());
    EXPECT_EQ(balanced.bridgewallCase, BridgewallCase::balanced);
    EXPECT_GT(balanced.T_bw, balanced.T_lo);
    EXPECT_LT(balanced.T_bw, balanced.T_hi);
    // The balance of the last pass closes at the bridgewall.
    const HXDuty& d = firedDuty();
    // Repeats the balance with the resistance the section settled on. With another value, such as
    // the one of an earlier pass, it would not close at this bridgewall temperature.
    const RadiantBalance closing = radiantBalance(balanced.T_bw, d.hot.m, balanced.h_f, d.Q(), d.cold.m, d.cold.pIn,
                                                  balanced.R, flueOf(d), d.cold, defaults());
    EXPECT_NEAR(closing.residual, 0, 1e-6 * d.Q());
    EXPECT_EQ(closing.radiantDuty, balanced.Q_r);

    const RadiantSection low = radiantSection(firedDuty(), lowFlux);
    EXPECT_EQ(low.bridgewallCase, BridgewallCase::fluxLow);
    // Exact equality holds because the limit itself is taken as the bridgewall temperature, not a
    // value that converges towards it. The same goes for T_hi in the case below.
    EXPECT_EQ(low.T_bw, low.T_lo);

    const RadiantSection high = radiantSection(coolFlame(), defaults());
    EXPECT_EQ(high.bridgewallCase, BridgewallCase::fluxHigh);
    EXPECT_EQ(high.T_bw, high.T_hi);

    // The reference duty must be this altered one, because Q and the flue flow have to belong
    // together when Q_r is compared.
    const HXDuty only = radiantOnlyDuty();
    const RadiantSection all = radiantSection(only, radiantOnlyFlux);
    EXPECT_EQ(all.bridgewallCase, BridgewallCase::radiantOnly);
    EXPECT_NEAR(all.Q_r, only.Q(), 1e-9 * only.Q());

    for (const RadiantSection* r : {&balanced, &low, &high, &all}) {
        // Whatever the case, the tubes must divide evenly into the CO2 passes, or some passes
        // would have a different flow area.
        EXPECT_EQ(r->N_t % r->n_p, 0);
        EXPECT_GE(r->N_t, 4);
        EXPECT_GE(r->t, 0.0035);
        EXPECT_NEAR(r->t * 1e4, std::round(r->t * 1e4), 1e-9);
        EXPECT_NEAR(r->d_i, defaults().radiantTubeOD - 2 * r->t, 1e-15);
        // The tube length makes up for the rounding of the count, so the area stays the one the
        // balance used. Going from 17.49 to 17 tubes, for example, lengthens each by about 3 %.
        EXPECT_NEAR(r->L_t * r->N_t * std::numbers::pi * defaults().radiantTubeOD, r->A, 1e-9 * r->A);
    }
}

struct Variant {
    const char* name;
    HXDuty duty;
    HXSettings settings;
    // Points at one of the warning texts above, which live as long as the program. Null means that
    // neither flux warning may appear.
    const std::string* fluxWarning; // expected first warning, if any
    bool radiantOnly;
};

// Built inside the test run instead of as a global, because it needs the solved cycle. Each
// variant owns its duty and settings.
std::vector<Variant> variants() {
    HXSettings high = defaults();
    high.radiantFlux = 80000;
    HXSettings low = defaults();
    low.radiantFlux = 2000;
    HXSettings five = defaults();
    five.radiantFlux = 5000;
    return {
        {"fired cycle", firedDuty(), defaults(), nullptr, false},
        {"flux above the 30 kW/m² suggestion", firedDuty(), high, nullptr, false},
        {"flux target low", firedDuty(), low, &fluxLowWarning, false},
        {"flux unreachable with a cool flame", coolFlame(), defaults(), &fluxHighWarning, false},
        {"radiant only", radiantOnlyDuty(), five, nullptr, true},
    };
}

// Whole designs: energy, curve and record identities.
TEST(FiredHeaterDesign, WholeDesignsHoldTogether) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        const HXDesign d = design(v.duty, v.settings);
        const double Q = v.duty.Q();
        ASSERT_TRUE(d.fired);
        const FiredHeaterInfo& f = *d.fired;
        const bool shortfall = contains(d.warnings, shortfallWarning);
        // The sums below are held to 1e-4 of the duty, which a bank that stopped short could not
        // meet.
        EXPECT_FALSE(shortfall);

        EXPECT_EQ(d.settings.kind, HXKind::firedHeater);
        EXPECT_EQ(d.Q, Q);
        // Radiant plus convection duty is the duty.
        EXPECT_NEAR(f.radiantDuty + f.convectionDuty, Q, 1e-4 * Q);
        // The CO2 takes the radiant duty between the radiant inlet and the outlet.
        const HXSegment& radiant = d.segments.front();
        // The enthalpy is recovered from the reported temperature, so this compares the published
        // segment with the energy balance. That detour is why the tolerance is wider than for a
        // plain sum.
        const double h_ri = CO2::thermoTP(radiant.TcIn, v.duty.cold.pIn).h;
        EXPECT_NEAR(v.duty.cold.m * (v.duty.cold.hOut - h_ri), f.radiantDuty, 1e-5 * Q);
        EXPECT_EQ(radiant.qTo, f.radiantDuty);
        EXPECT_EQ(radiant.ThIn, v.duty.hot.TIn);
        EXPECT_EQ(radiant.ThOut, f.bridgewallTemperature);
        EXPECT_EQ(radiant.TcOut, v.duty.cold.TOut);

        // Slices follow one another and their heats sum to the duty.
        double heat = 0, dpHot = 0, dpCold = 0, UA = 0;
        for (std::size_t k = 0; k < d.segments.size(); ++k) {
            const HXSegment& s = d.segments[k];
            EXPECT_EQ(s.id, int(k));
            if (k > 0) {
                // The segments run with the flue, starting at the firebox, so heat, position and
                // flue temperature carry on from one to the next. The CO2 flows the other way: its
                // outlet from a slice is its inlet to the slice before.
                EXPECT_EQ(s.qFrom, d.segments[k - 1].qTo);
                EXPECT_EQ(s.xFrom, d.segments[k - 1].xTo);
                EXPECT_EQ(s.ThIn, d.segments[k - 1].ThOut);
                EXPECT_NEAR(s.TcOut, d.segments[k - 1].TcIn, 1e-6);
                EXPECT_EQ(s.noteCold, "Gnielinski");
            }
            // Both pressures stay at their inlet values along the whole heater. The pressure drops
            // are summed separately and taken off only for the two outlet pressures.
            EXPECT_EQ(s.ph, 101300);
            EXPECT_EQ(s.pc, v.duty.cold.pIn);
            heat += s.qTo - s.qFrom;
            dpHot += s.dpHot;
            dpCold += s.dpCold;
            UA += s.UA;
        }
        EXPECT_NEAR(heat, Q, 1e-4 * Q);
        EXPECT_NEAR(d.UA, UA, 1e-9 * UA);
        // The added 1 keeps the tolerance above zero when there is hardly any flue pressure drop,
        // as when the bank has no full row.
        EXPECT_NEAR(d.dpHot, dpHot, 1e-9 * (1 + dpHot));
        EXPECT_GE(d.dpCold, dpCold); // the return bends come on top of the rows
        EXPECT_EQ(d.hotOutletPressure, 101300 - d.dpHot);
        EXPECT_EQ(d.coldOutletPressure, v.duty.cold.pIn - d.dpCold);

        // The curve starts at the flame and the CO2 outlet and ends at the duty.
        ASSERT_EQ(d.tq.size(), d.segments.size() + 1);
        // The curve has one point per slice boundary, hence one more than there are slices. The
        // heat axis counts from the hot end, so Q = 0 is the flame end and not the CO2 inlet.
        EXPECT_EQ(d.tq.front().Q, 0);
        EXPECT_EQ(d.tq.front().Th, v.duty.hot.TIn);
        EXPECT_EQ(d.tq.front().Tc, v.duty.cold.TOut);
        EXPECT_NEAR(d.tq.back().Q, Q, 1e-4 * Q);
        double pinch = std::numeric_limits<double>::infinity();
        for (const TQPoint& p : d.tq) pinch = std::min(pinch, p.Th - p.Tc);
        // The pinch is the smallest gap among the curve's own points. It is compared exactly
        // because the same subtraction is repeated here.
        EXPECT_EQ(d.pinch, pinch);
        EXPECT_GE(d.pinchAt, 0);
        EXPECT_LE(d.pinchAt, 1 + 1e-9);

        EXPECT_GT(d.co2VolumeCold, 0);
        // The hot side holds flue, so the CO2 inventory sits on the cold side alone.
        EXPECT_EQ(d.co2VolumeHot, 0);
        EXPECT_GT(d.co2Inventory, 0);
        EXPECT_GT(d.mass, 0);
        EXPECT_GT(d.effectiveness, 0);
        EXPECT_LT(d.effectiveness, 1);
        EXPECT_NEAR(d.area, f.radiantArea + f.convectionArea, 1e-9 * d.area);
        EXPECT_EQ(d.areaHot, d.area);

        // These counts fix the size of the report. A row, check or correlation added to the
        // designer has to be counted here too.
        EXPECT_EQ(d.geometry.size(), 34u);
        EXPECT_EQ(d.checks.size(), 13u);
        EXPECT_EQ(d.correlationsUsed.size(), 6u);
        ASSERT_FALSE(d.warnings.empty());
        EXPECT_EQ(d.warnings.back(), footnoteWarning);
        if (v.fluxWarning) {
            // The flux warning leads the list and the footnote closes it, so texts added in
            // between must keep both places.
            EXPECT_EQ(d.warnings.front(), *v.fluxWarning);
        }
        const auto fluxTexts = std::count_if(d.warnings.begin(), d.warnings.end(), [](const std::string& w) {
            return w == fluxLowWarning || w == fluxHighWarning;
        });
        // Counts both flux texts together, so a design that reports the wrong one, or both, fails
        // as well.
        EXPECT_EQ(fluxTexts, v.fluxWarning ? 1 : 0);
        EXPECT_EQ(contains(d.warnings, radiantOnlyWarning), v.radiantOnly);

        // Whole tubes, passes dividing them, walls in tenths of a millimetre.
        const auto& shape = std::get<HXShapes::Fired>(d.shape);
        EXPECT_EQ(row(d, "Radiant", "Radiant tubes (vertical)").value, shape.tubes);
        EXPECT_EQ(shape.tubes % int(row(d, "Radiant", "CO₂ passes").value), 0);
        const double wall = row(d, "Radiant", "Tube wall (UG-27 / API 530 elastic)").value;
        EXPECT_NEAR(wall * 1e4, std::round(wall * 1e4), 1e-9);
        EXPECT_GE(wall, 0.0035);
        // The first segment is the firebox; each of the others is one convection row.
        EXPECT_EQ(shape.rows, int(d.segments.size()) - 1);
        EXPECT_EQ(shape.height, radiant.xTo);
        double hottestMetal = 0;
        for (const HXSegment& s : d.segments) hottestMetal = std::max(hottestMetal, s.TwallHot);
        // The reported metal temperature covers the firebox and the rows, so the maximum must not
        // be taken over the radiant tubes alone.
        EXPECT_EQ(f.maxTubeMetal, hottestMetal);
    }
}

TEST(FiredHeaterDesign, RadiantOnlyDesignHasAtMostASmallPartOfARow) {
    HXSettings s = defaults();
    s.radiantFlux = 5000;
    const HXDesign d = design(radiantOnlyDuty(), s);
    const int rows = std::get<HXShapes::Fired>(d.shape).rows;
    // The radiant section meets the duty only to within rounding, so a remainder far below one
    // row's heat may be left for the bank. Either no row or one sliver of a row is therefore
    // accepted.
    EXPECT_LE(rows, 1);
    if (rows == 1) {
        EXPECT_LT(d.fired->convectionDuty, 1e-6 * d.Q);
        EXPECT_LT(d.segments.back().xTo - d.segments.back().xFrom, 1e-6);
    }
    EXPECT_FALSE(check(d, "Bare shield rows").ok);
}

TEST(FiredHeaterDesign, FiredCycleHeater) {
    const HXDesign d = design(firedDuty(), defaults());
    const FiredSummary& burner = *firedDuty().fired;
    const FiredHeaterInfo& f = *d.fired;
    // The burner's figures pass through.
    EXPECT_EQ(f.fuelInput, burner.fuelInput);
    EXPECT_EQ(f.fuelFlow, burner.fuelFlow);
    EXPECT_EQ(f.stackTemperature, burner.stackTemperature);
    EXPECT_EQ(f.co2Emission, burner.co2Emission);
    EXPECT_EQ(f.flameTemperature, firedDuty().hot.TIn);
    EXPECT_EQ(f.averageFlux, 20000);
    // 1.8 is the peak factor at a pitch ratio of 2 and 1.15 a further allowance: 1.8 x 20000 x
    // 1.15 = 41400 W/m².
    EXPECT_NEAR(f.peakFlux, 1.8 * 20000 * 1.15, 1e-9);
    EXPECT_EQ(f.oxygenDry, flueOf(firedDuty()).dryO2Fraction());
    EXPECT_FALSE(f.forcedDraft);
    EXPECT_EQ(d.fanPower, 0);
    // Shield rows and then fins, carbon steel in the cooler rows.
    EXPECT_EQ(row(d, "Convection", "Fins").text,
              "19 mm high, 6.0 per inch, 1.3 mm thick; 11–13 Cr + Carbon steel");
    // Segment 0 is the firebox, so index 1 is the first row of the bank, where the flue is
    // hottest.
    EXPECT_EQ(d.segments.at(1).noteHot, "Bare shield row (Zukauskas + gas radiation)");
    EXPECT_EQ(d.segments.back().noteHot, "Finned, Carbon steel fins (Briggs & Young)");
    // rfind with position 0 tests only the start of the text, which leaves the emissivity figure
    // after it free to change.
    EXPECT_EQ(d.segments.front().noteHot.rfind("Radiant firebox, ε gas ", 0), 0u);
    // Without a preheater the hot stack costs a warning.
    EXPECT_GT(burner.stackTemperature, 573.15);
    // Exactly two warnings: the stack temperature first and the standing footnote last.
    EXPECT_EQ(d.warnings.size(), 2u);
    EXPECT_EQ(d.warnings.front().rfind("Stack at ", 0), 0u);
    for (const MechanicalCheck& c : d.checks) EXPECT_TRUE(c.ok) << c.name << " " << c.value << " " << c.limit;
}

TEST(FiredHeaterDesign, HighFluxNeedsAnInducedDraftFan) {
    HXSettings s = defaults();
    s.radiantFlux = 80000;
    const HXDesign d = design(firedDuty(), s);
    // The flag marks that a fan is needed. The fan it reports is the induced draft one, as the
    // Draft row below says, and the stack height is then 8 instead of what natural draft would ask
    // for.
    EXPECT_TRUE(d.fired->forcedDraft);
    EXPECT_EQ(d.fired->stackHeight, 8);
    EXPECT_GT(d.fanPower, 0);
    EXPECT_TRUE(std::any_of(d.warnings.begin(), d.warnings.end(), [](const std::string& w) {
        return w.rfind("Natural draft would need a ", 0) == 0;
    }));
    EXPECT_FALSE(check(d, "Average radiant flux").ok);
    EXPECT_EQ(row(d, "Stack", "Draft").text.rfind("Induced draft fan, ", 0), 0u);
}

} // namespace

namespace {

// The primary heater of a 700 °C, 250 bar fired cycle of about 5 MW, solved by
// the cycle design.
HXDuty hotCycleDuty(CycleLayout layout) {
    CycleInputs in = CycleInputs::example();
    in.layout = layout;
    in.P_max = 25e6;
    in.firedHeater = FiredHeaterSpec{};
    // Must follow the assignment above, since the burner record has to exist before a field of it
    // can be set. 973.15 K is 700 °C.
    in.firedHeater->turbineInletTemperature = 973.15;
    in.heatSource = HeatSourceSpec::availableHeat(12e6);
    return HXCycleLink::duties(BraytonDesign::design(in, false)).at(0);
}

TEST(FiredHeaterRadiant, WallAndFilmSettleAtEveryFluxOfTheHotCycle) {
    for (CycleLayout layout : {CycleLayout::recompression, CycleLayout::recuperated}) {
        const HXDuty duty = hotCycleDuty(layout);
        // Stops the test if the solved cycle misses the requested turbine inlet temperature,
        // because the later comparisons would then say nothing about a hot heater.
        ASSERT_NEAR(duty.cold.TOut, 973.15, 1.0);
        // Steps of 1000 are exact in a double, so 20000 is included: eleven fluxes for each of the
        // two layouts.
        for (double flux = 10000; flux <= 20000; flux += 1000) {
            SCOPED_TRACE(std::to_string(static_cast<int>(layout)) + " at " + std::to_string(flux) + " W/m²");
            HXSettings s = HXSettings::recommended(duty);
            s.radiantFlux = flux;
            HXDesign d;
            ASSERT_NO_THROW(d = design(duty, s));
            // The section is solved again on its own because the comparisons need its wall, film
            // coefficient and resistance.
            const RadiantSection r = radiantSection(duty, s);
            // The wall is the one its own design metal temperature asks for,
            // inside the alloy's stress table, and the film coefficient the
            // resistance was balanced with is the one of that wall.
            const double T_d = duty.cold.TOut + 15 + r.f_pk * flux * 1.15 * r.R;
            // With a peak factor of 1.8, 20000 W/m² and a resistance of 4e-4 m²K/W, the metal
            // would lie 15 + 41400 x 4e-4, about 31.6 K, above the CO2 outlet. Past the end of the
            // stress table there would be no stress to size the wall with.
            EXPECT_LE(T_d, r.material.maxTemperature());
            // The wall sets the resistance, the resistance sets the metal temperature, and that
            // sets the stress and so the wall again. Exact equality is possible because walls come
            // in whole tenths of a millimetre, so small leftovers in the temperature do not show.
            EXPECT_EQ(r.t, tubeWall(r.P_d, s.radiantTubeOD, r.material.allowableStress(T_d)));
            EXPECT_NEAR(r.T_d, T_d, 1e-9 * T_d);
            EXPECT_NEAR(d.fired->designMetalTemperature, r.T_d, 1e-9 * r.T_d);
            const double d_o = s.radiantTubeOD;
            // The resistance refers to the outside surface: conduction through the wall plus the
            // inside film, enlarged by d_o / d_i because the bore has less area.
            EXPECT_NEAR(r.R, d_o * std::log(d_o / r.d_i) / (2 * r.k_w) + d_o / (r.d_i * r.h_i), 1e-6 * r.R);
            EXPECT_GT(d.fired->maxTubeMetal, duty.cold.TOut);
            // Real Reynolds numbers where a flow has one; the firebox has none.
            EXPECT_GT(d.segments.front().ReCold, 2300);
            // NaN marks a number that does not apply. It must be tested with isnan, since NaN
            // compares unequal even to itself.
            EXPECT_TRUE(std::isnan(d.segments.front().ReHot));
            for (std::size_t i = 1; i < d.segments.size(); ++i) {
                EXPECT_GT(d.segments[i].ReHot, 0) << i;
                EXPECT_GT(d.segments[i].ReCold, 2300) << i;
            }
        }
    }
}

TEST(FiredHeaterRadiant, NoAlloyHoldsSaysWhatToChange) {
    // At a very high flux the metal runs past every table: the message names
    // the temperature reached and what to change.
    const HXDuty duty = hotCycleDuty(CycleLayout::recompression);
    HXSettings s = HXSettings::recommended(duty);
    // Ten times the usual flux. The metal's rise above the CO2 grows with it, to well over 100 K
    // for a resistance near 4e-4 m²K/W.
    s.radiantFlux = 200000;
    const std::string automatic = errorOf(duty, s);
    EXPECT_EQ(automatic.rfind("Fired heater: no tube alloy holds the radiant tubes (", 0), 0u) << automatic;
    EXPECT_NE(automatic.find("°C"), std::string::npos) << automatic;
    EXPECT_NE(automatic.find("lower the average radiant flux or change the radiant tube OD."), std::string::npos);
    // With a named alloy the designer may not change to another, so the message names that alloy
    // and advises a stronger one.
    s.materialName = "Stainless 316H";
    const std::string named = errorOf(duty, s);
    EXPECT_EQ(named.rfind("Fired heater: the radiant tubes do not hold (", 0), 0u) << named;
    EXPECT_NE(named.find("Stainless 316H"), std::string::npos) << named;
    EXPECT_NE(named.find("choose a stronger alloy."), std::string::npos) << named;
}

TEST(FiredHeaterErrors, SettingsThatMakeACountBeyondAnyHeater) {
    struct Case {
        double HXSettings::*field;
        const char* message;
    };
    // Kept as a named string because the table stores its c_str() pointers, which stay valid only
    // while this string lives.
    const std::string radiant = "Fired heater: the radiant tube count is out of range; check the average radiant flux, "
                                "radiant tube pitch / OD and firebox height / diameter.";
    const Case cases[] = {
        {&HXSettings::radiantFlux, radiant.c_str()},
        {&HXSettings::radiantPitchRatio, radiant.c_str()},
        {&HXSettings::fireboxHeightToDiameter, radiant.c_str()},
        {&HXSettings::convMassVelocity,
         "Fired heater: the number of convection tubes per row is out of range; check the flue mass velocity, "
         "convection tube OD and convection tube length."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HXSettings s = defaults();
        // 1e-300 is positive and passes the greater-than-zero check, but dividing by it gives a
        // count far beyond an int. Converting such a double to int is undefined in C++, so the
        // range has to be tested before the conversion.
        s.*c.field = 1e-300;
        EXPECT_EQ(errorOf(firedDuty(), s), c.message);
    }
}

} // namespace
