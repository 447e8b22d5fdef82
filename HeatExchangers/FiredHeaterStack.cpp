/*
 * Turns a sized radiant section and convection bank into a draft and stack, then into mass, CO2
 * content, envelope and display rows. stackAndDraft has to run first: its box height, stack size
 * and fan choice are stored in FiredSizing, and massAndVolume and dimensionRows read them back
 * from there. checkRows works from the temperatures, fluxes, wall thickness and pressure drop in
 * the same FiredSizing and compares them with limits. All three take the sizing by const reference
 * and return new values, so their order among themselves is free. Calculations stay in SI units
 * with kelvin, and conversion to °C, kW or mm happens as the texts are formatted.
 */
#include "HeatExchangers/FiredHeaterStack.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

namespace FiredHeaterDesigner {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double gravity = 9.81;          // m/s²
constexpr double gasConstant = 8.314462;  // J/(mol·K)
constexpr double atmosphere = 101325;     // Pa
// Sets both the 1.5 velocity heads in the draft loss and the stack diameter, so changing it moves
// the loss with the square of the speed and the diameter with its inverse root.
constexpr double stackVelocity = 8;       // m/s
constexpr double fanEfficiency = 0.7;
// One lump for either arrangement: massAndVolume adds the same 600 kg for a single induced-draft
// fan as for a balanced pair.
constexpr double fanMass = 600;           // kg, forced- and induced-draft fans with drives
constexpr double steelDensity = 7850;     // kg/m³, casing and stack
constexpr double refractoryDensity = 160; // kg/m³, ceramic-fibre lining

double celsius(double T) { return T - 273.15; }

// Air at 1 atm: 101325 Pa × 0.02885 kg/mol.
double airDensity(double T) { return 2923.22625 / (gasConstant * T); }

// Ideal gas at 1 atm. T must be in kelvin and above zero, and the molar mass in kg/mol for the
// result to be kg/m³. Draft comes from the difference between this and airDensity, which is about
// 1.22 kg/m³ at 288.15 K.
double flueDensity(const Combustion& flue, double T) { return flue.flueMolarMass * atmosphere / (gasConstant * T); }

GeometryItem lengthRow(const char* group, const char* name, double value) {
    return {group, name, value, GeometryKind::length, ""};
}
GeometryItem countRow(const char* group, const char* name, double value) {
    return {group, name, value, GeometryKind::count, ""};
}
// The numeric field of a text row stays 0 because the text carries the content. Leaving out the
// message gives a row with the formatted text alone, as "Excess air" does, since percentages need
// no unit conversion.
GeometryItem textRow(const char* group, const char* name, std::string text, UnitMessage message = {}) {
    return {group, name, 0, GeometryKind::text, std::move(text), std::move(message)};
}

MessageValue temperature(double T) { return quantityValue(T, Quantity::temperature); }
MessageValue length(double m) { return quantityValue(m, Quantity::length); }
MessageValue flux(double q) { return quantityValue(q, Quantity::heatFlux); }

} // namespace

// Preheating is tested first, so a preheated heater gets balanced draft even if its natural stack
// would be short. The height test is strict: 30 m exactly stays natural, 30.1 m becomes induced.
Draft chooseDraft(double naturalHeight, bool preheated) {
    if (preheated) return Draft::balanced;
    return naturalHeight > maxNaturalStack ? Draft::induced : Draft::natural;
}

// Formats the text without testing the height, so the caller decides when it applies. Rounding to
// whole metres means 30.4 m reads as "30 m".
std::string naturalDraftWarning(double naturalHeight) {
    return fmt::format("Natural draft would need a {:.0f} m stack; an induced-draft fan is assumed instead.",
                       naturalHeight);
}

// Works from densities to the total loss, then to the draft the hot gas column gives for free,
// then to the stack height that would cover the rest. That height selects the draft type, which in
// turn fixes fan power and the real stack height, so the steps can't be reordered.
StackDraft stackAndDraft(const RadiantSection& radiant, const ConvectionBank& bank, const FiredSummary& burner,
                         const Combustion& flue, double m_g, double T_fo) {
    StackDraft s;
    // The outside air column sets the buoyancy, so this is the supply air temperature and not the
    // one after the preheater.
    const double T_air = flue.spec.airTemperature;
    const double rho_air = airDensity(T_air);
    const double rho_st = flueDensity(flue, burner.stackTemperature);
    // One longitudinal pitch per row plus a fixed 0.6 m: 10 rows at 0.1 m give 1.6 m. A bank
    // without rows still has a 0.6 m box.
    s.boxHeight = double(bank.rows.size()) * bank.layout.S_L + 0.6;
    // Burner and casing 25 Pa, the bank, and 1.5 velocity heads at the stack.
    s.draftLoss = 25 + bank.dpFlue + 1.5 * rho_st * stackVelocity * stackVelocity / 2;
    // Buoyancy of two columns, each gravity × density difference × height. The firebox is taken at
    // the bridgewall temperature and the box at the mean of its inlet and outlet gas. With air at
    // 1.2 and gas at 0.3 kg/m³, 10 m of firebox gives 9.81 × 0.9 × 10 ≈ 88 Pa.
    s.boxDraft = gravity * ((rho_air - flueDensity(flue, radiant.T_bw)) * radiant.L_t +
                            (rho_air - flueDensity(flue, (radiant.T_bw + T_fo) / 2)) * s.boxHeight);
    // The stack has to supply just the loss the boxes leave over, with a 20 % margin. For a 100 Pa
    // loss, 60 Pa of box draft and a density difference of 0.4 kg/m³ this is 1.2 × 40 / 3.924 ≈
    // 12.2 m. The 0.05 floor keeps the divisor positive when the stack gas is nearly as dense as
    // air, and the 6 m minimum also replaces a negative height when the box draft exceeds the
    // loss.
    s.naturalHeight = std::max(6.0, 1.2 * (s.draftLoss - s.boxDraft) / (gravity * std::max(0.05, rho_air - rho_st)));
    // A rise of 5 K or less counts as no preheater, which affects the draft choice here and the
    // "Air preheater" row later.
    s.preheated = burner.airAfterPreheater > T_air + 5;
    s.draft = chooseDraft(s.naturalHeight, s.preheated);
    // Fan power is volume flow × pressure rise / efficiency. Each case has to set both fanPower
    // and stackHeight, because the mass, the envelope and the rows read them whichever draft was
    // chosen.
    switch (s.draft) {
    case Draft::balanced:
        // The forced-draft fan moves air at supply density against 1500 Pa; the induced-draft fan
        // moves flue at stack density against 1200 Pa plus the bank. For 1 kg/s of air at 1.2
        // kg/m³ the first term is about 1.79 kW.
        s.fanPower = (burner.airFlow / rho_air) * 1500 / fanEfficiency +
                     (m_g / rho_st) * (1200 + bank.dpFlue) / fanEfficiency;
        // With fans providing the draft the stack no longer depends on buoyancy and gets a fixed 8
        // m. naturalHeight keeps its computed value beside it.
        s.stackHeight = 8;
        break;
    case Draft::induced:
        // Without a forced-draft fan the power covers the flue flow alone, at 150 Pa plus the bank
        // drop.
        s.fanPower = (m_g / rho_st) * (150 + bank.dpFlue) / fanEfficiency;
        s.stackHeight = 8;
        break;
    case Draft::natural:
        s.fanPower = 0;
        // Never above maxNaturalStack here, since chooseDraft sends taller stacks to the induced
        // case.
        s.stackHeight = s.naturalHeight;
        break;
    }
    // Continuity solved for the diameter, m_g = ρ · v · πd²/4. At 1 kg/s and 0.8 kg/m³ this gives
    // about 0.45 m.
    s.stackDiameter = std::sqrt(4 * m_g / (pi * rho_st * stackVelocity));
    return s;
}

// Builds the mass from metal volumes and plate areas, and the CO2 content from the tube bores.
// z.stack must already be filled; with its default zeros the casing of the box and the stack would
// vanish from the mass without any error.
FiredMass massAndVolume(const FiredSizing& z) {
    const RadiantSection& r = z.radiant;
    const BankLayout& b = z.bank.layout;
    const double rows = double(z.bank.rows.size());
    const double rho_m = z.material.density;

    // Ring cross-section times the total tube length times the alloy density. The outside diameter
    // comes from the sizing and the bore from the radiant section, so the two must describe the
    // same tube.
    const double radiantMetal = r.N_t * r.L_t * (pi / 4) * (z.d_o * z.d_o - r.d_i * r.d_i) * rho_m;
    const double convectionMetal = rows * b.n_r * b.L * (pi / 4) * (b.d_c * b.d_c - b.d_ic * b.d_ic) * rho_m;
    // finMass is added as a total for the bank, without multiplying by rows or tubes.
    const double tubeMetal = radiantMetal + convectionMetal + z.bank.finMass;

    const double H_c = z.stack.boxHeight;
    // The four side walls of the convection box, each 0.3 m longer than the bank's width or tube
    // length. Top and bottom aren't counted.
    const double A_cc = 2 * (b.W + 0.3 + b.L + 0.3) * H_c;
    const double shellD = z.D + 0.25;
    // Cylinder wall plus two end discs, on a shell 0.25 m wider than the inside of the firebox.
    const double A_fs = pi * shellD * r.L_t + 2 * pi * shellD * shellD / 4;
    const double casing = (A_cc + A_fs) * 0.006 * steelDensity;
    // The lining is 0.1 m thick on the firebox shell. Box walls count at half their area, which
    // equals 0.05 m over all of them.
    const double refractory = (0.5 * A_cc + A_fs) * 0.1 * refractoryDensity;
    // Treated as thin plate: circumference × height × 5 mm.
    const double stack = pi * z.stack.stackDiameter * z.stack.stackHeight * 0.005 * steelDensity;
    const double fans = z.stack.fans() ? fanMass : 0;

    FiredMass m;
    // Supports, headers and return bends: 15 % on the tube metal.
    m.mass = fans + casing + refractory + stack + 1.15 * tubeMetal;
    const double V_r = r.N_t * r.L_t * pi * r.d_i * r.d_i / 4;
    const double V_c = rows * b.n_r * b.L * pi * b.d_ic * b.d_ic / 4;
    // Each part is taken at the mean of its end densities, with the radiant inlet as the shared
    // end. With the default 100, 100 and 300 kg/m³ the radiant bores count at 100 and the
    // convection bores at 200.
    m.co2Inventory = V_r * (z.rho_out + z.rho_ri) / 2 + V_c * (z.rho_ci + z.rho_ri) / 2;
    m.co2Volume = 1.15 * (V_r + V_c);
    // The firebox and the convection box stand on top of each other, so in plan the larger one
    // governs each side, while the heights of box, radiant tubes and stack add up with 1.5 m
    // extra.
    m.envelope = {std::max(z.D + 0.4, b.L + 0.6), std::max(z.D + 0.4, b.W + 0.6),
                  H_c + r.L_t + z.stack.stackHeight + 1.5};
    return m;
}

// Most texts are written twice, once formatted in fixed units and once as a UnitMessage whose
// values fill the braces in order. A changed wording or quantity has to be changed in both.
std::vector<GeometryItem> dimensionRows(const FiredSizing& z) {
    const RadiantSection& r = z.radiant;
    const ConvectionBank& bank = z.bank;
    const BankLayout& b = bank.layout;
    const FiredSummary& f = z.burner;
    const HXSettings& s = z.settings;
    const int rows = int(bank.rows.size());

    std::string draft;
    UnitMessage draftMessage;
    const MessageValue fanPower = quantityValue(z.stack.fanPower, Quantity::power);
    // Both versions of the draft text are set together in each case. Fan drafts show the power and
    // natural draft shows the pressure the stack must provide.
    switch (z.stack.draft) {
    case Draft::balanced:
        draft = fmt::format("Balanced draft (FD + ID fans, {:.1f} kW)", z.stack.fanPower / 1000);
        draftMessage = UnitMessage("Balanced draft (FD + ID fans, {})", {fanPower});
        break;
    case Draft::induced:
        draft = fmt::format("Induced draft fan, {:.1f} kW", z.stack.fanPower / 1000);
        draftMessage = UnitMessage("Induced draft fan, {}", {fanPower});
        break;
    case Draft::natural:
        draft = fmt::format("Natural draft, {:.0f} Pa needed", z.stack.draftLoss);
        draftMessage = UnitMessage("Natural draft, {} needed",
                                   {quantityValue(z.stack.draftLoss, Quantity::pressureDifference)});
        break;
    }
    // The setting is a fraction, so 0.7 is shown as 70 %. It appears in the row only when the air
    // counts as preheated.
    const double effectiveness = z.flue.spec.airPreheaterEffectiveness * 100;
    const std::string preheater =
        z.stack.preheated
            ? fmt::format("{:.0f} % effective, air to {:.0f} °C", effectiveness, celsius(f.airAfterPreheater))
            : "none";
    const UnitMessage preheaterMessage =
        z.stack.preheated ? UnitMessage("{} % effective, air to {}",
                                        {plainValue(effectiveness, 0), temperature(f.airAfterPreheater)})
                          : UnitMessage("none");
    // J/mol divided by kg/mol gives J/kg, which the text shows in MJ/kg.
    const double lhv = z.flue.lhvMolar / z.flue.fuelMolarMass;

    return {
        textRow("Burner", "Fuel", fmt::format("Natural gas, LHV {:.2f} MJ/kg", lhv / 1e6),
                {"Natural gas, LHV {}", {quantityValue(lhv, Quantity::specificEnergy)}}),
        textRow("Burner", "Fuel input (LHV)", fmt::format("{:.1f} kW ({:.2f} kg/h)", f.fuelInput / 1000, f.fuelFlow * 3600),
                {"{} ({})", {quantityValue(f.fuelInput, Quantity::power), quantityValue(f.fuelFlow, Quantity::massFlow)}}),
        textRow("Burner", "Excess air",
                fmt::format("{:.0f} % (O₂ {:.1f} % dry)", z.flue.spec.excessAir * 100, z.flue.dryO2Fraction() * 100)),
        textRow("Burner", "Combustion air",
                fmt::format("{:.0f} kg/h at {:.0f} °C", f.airFlow * 3600, celsius(f.airAfterPreheater)),
                {"{} at {}", {quantityValue(f.airFlow, Quantity::massFlow), temperature(f.airAfterPreheater)}}),
        textRow("Burner", "Adiabatic flame temperature", fmt::format("{:.0f} °C", celsius(z.T_f)),
                {"{}", {temperature(z.T_f)}}),
        lengthRow("Radiant", "Firebox inside diameter", z.D),
        lengthRow("Radiant", "Radiant height", r.L_t),
        lengthRow("Radiant", "Tube circle diameter", z.D_c),
        countRow("Radiant", "Radiant tubes (vertical)", r.N_t),
        lengthRow("Radiant", "Tube OD", z.d_o),
        lengthRow("Radiant", "Tube wall (UG-27 / API 530 elastic)", r.t),
        countRow("Radiant", "CO₂ passes", r.n_p),
        textRow("Radiant", "Radiant area (tube outside)", fmt::format("{:.1f} m²", r.A),
                {"{}", {quantityValue(r.A, Quantity::area)}}),
        textRow("Radiant", "Radiant duty", fmt::format("{:.1f} kW ({:.0f} %)", r.Q_r / 1000, 100 * r.Q_r / z.Q),
                {"{} ({} %)", {quantityValue(r.Q_r, Quantity::heatFlow), plainValue(100 * r.Q_r / z.Q, 0)}}),
        textRow("Radiant", "Bridgewall temperature", fmt::format("{:.0f} °C", celsius(r.T_bw)),
                {"{}", {temperature(r.T_bw)}}),
        textRow("Radiant", "Average / peak flux", fmt::format("{:.1f} / {:.1f} kW/m²", z.q_t / 1000, z.q_pk / 1000),
                {"{} / {}", {flux(z.q_t), flux(z.q_pk)}}),
        textRow("Radiant", "Gas emissivity, exchange factor",
                fmt::format("{:.2f}, {:.2f} (mean beam {:.2f} m)", r.emissivity, r.exchangeFactor, r.beamLength),
                {"{}, {} (mean beam {})",
                 {plainValue(r.emissivity, 2), plainValue(r.exchangeFactor, 2), length(r.beamLength)}}),
        lengthRow("Convection", "Tube OD", b.d_c),
        lengthRow("Convection", "Tube wall", b.t_c),
        lengthRow("Convection", "Tube length", b.L),
        countRow("Convection", "Tubes per row", b.n_r),
        countRow("Convection", "Bare shield rows", bank.shieldCount),
        countRow("Convection", "Finned rows", rows - bank.shieldCount),
        textRow("Convection", "Fins",
                fmt::format("{:.0f} mm high, {:.1f} per inch, {:.1f} mm thick; {}", s.convFinHeight * 1000,
                            0.0254 / s.convFinPitch, s.convFinThickness * 1000, bank.finList),
                {"{} high, {} per inch, {} thick; " + bank.finList,
                 {length(s.convFinHeight), plainValue(0.0254 / s.convFinPitch, 1), length(s.convFinThickness)}}),
        countRow("Convection", "CO₂ streams in parallel", b.n_cs),
        textRow("Convection", "Box width × tube length", fmt::format("{:.2f} × {:.2f} m", b.W, b.L),
                {"{} × {}", {length(b.W), length(b.L)}}),
        textRow("Convection", "Convection area (outside, with fins)", fmt::format("{:.1f} m²", bank.area),
                {"{}", {quantityValue(bank.area, Quantity::area)}}),
        textRow("Convection", "Convection duty", fmt::format("{:.1f} kW", bank.duty / 1000),
                {"{}", {quantityValue(bank.duty, Quantity::heatFlow)}}),
        textRow("Stack", "Flue leaving the convection bank", fmt::format("{:.0f} °C", celsius(z.T_fo)),
                {"{}", {temperature(z.T_fo)}}),
        textRow("Stack", "Air preheater", preheater, preheaterMessage),
        textRow("Stack", "Stack temperature", fmt::format("{:.0f} °C", celsius(f.stackTemperature)),
                {"{}", {temperature(f.stackTemperature)}}),
        textRow("Stack", "Draft", draft, draftMessage),
        lengthRow("Stack", "Stack diameter", z.stack.stackDiameter),
        lengthRow("Stack", "Stack height above the convection box", z.stack.stackHeight),
    };
}

// Each row holds a name, value text, limit text, pass flag and note, followed by the unit-aware
// value, limit and note. Flags compare unrounded numbers, so a value printed equal to its limit
// can still fail. The tube wall row fails when t_min is empty, because the flag tests it before
// dereferencing.
std::vector<MechanicalCheck> checkRows(const FiredSizing& z) {
    const RadiantSection& r = z.radiant;
    const ConvectionBank& bank = z.bank;
    const FiredSummary& f = z.burner;
    const double maxMetal = z.material.maxTemperature();
    // Fuel input in MW goes under the root: 1 MW gives 2.0 m and 4 MW gives 3.5 m. The 2.0 m flame
    // passes its check from a radiant height of 3 m.
    const double flameLength = 1.5 * std::sqrt(f.fuelInput / 1e6) + 0.5; // m, rule of thumb
    // False for an empty bank as well, so one flag covers both cases where the fin tip row shows a
    // dash.
    const bool anyFinned = std::any_of(bank.rows.begin(), bank.rows.end(), [](const Row& row) { return !row.bare; });
    // The check accepts a stack temperature up to 0.5 K below this minimum.
    const double minStack = z.flue.spec.minimumStackTemperature;
    // Without a finned row, or without a row, there is no fin tip or
    // convection metal temperature to show.
    const std::string none = "—";

    using Values = std::vector<MessageValue>;
    const UnitMessage dash(none);
    // These three limits drive the pass flags and the unit-aware limits, but the plain texts
    // repeat them as literals: 30 kW/m², 1,050 °C and 0.45 m. Changing one here means changing its
    // text too.
    const double flux30 = 30000; // W/m²
    const double bridgewallLimit = 1323.15; // K
    const double clearance = 0.45; // m

    return {
        {"Radiant tube metal (peak)", fmt::format("{:.0f} °C", celsius(z.T_mpk)),
         fmt::format("≤ {:.0f} °C ({})", celsius(maxMetal), z.material.name), z.T_mpk <= maxMetal,
         fmt::format("CO₂ out {:.0f} °C + film and wall at peak flux {:.1f} kW/m²", celsius(z.T_co), z.q_pk / 1000),
         {"{}", Values{temperature(z.T_mpk)}}, {"≤ {} (" + z.material.name + ")", Values{temperature(maxMetal)}},
         {"CO₂ out {} + film and wall at peak flux {}", Values{temperature(z.T_co), flux(z.q_pk)}}},
        {"Radiant tube wall", fmt::format("{:.2f} mm", r.t * 1000),
         z.t_min ? fmt::format("≥ {:.2f} mm at {:.0f} °C", *z.t_min * 1000, celsius(z.T_mpk + 15))
                 : "no allowable stress",
         z.t_min && r.t >= *z.t_min, "elastic design; API 530 creep life to be checked by the vendor",
         {"{}", Values{length(r.t)}},
         z.t_min ? UnitMessage("≥ {} at {}", Values{length(*z.t_min), temperature(z.T_mpk + 15)})
                 : UnitMessage("no allowable stress"),
         {}},
        {"Average radiant flux", fmt::format("{:.1f} kW/m²", z.q_t / 1000), "≤ 30 kW/m² suggested for sCO₂",
         z.q_t <= flux30, "", {"{}", Values{flux(z.q_t)}}, {"≤ {} suggested for sCO₂", Values{flux(flux30)}}, {}},
        {"Bridgewall temperature", fmt::format("{:.0f} °C", celsius(r.T_bw)),
         "≤ 1,050 °C (refractory, NOx, convection tubes)", r.T_bw <= bridgewallLimit, "",
         {"{}", Values{temperature(r.T_bw)}},
         {"≤ {} (refractory, NOx, convection tubes)", Values{temperature(bridgewallLimit)}}, {}},
        {"Firebox height / diameter", fmt::format("{:.2f}", r.L_t / z.D), "≤ 2.75 (API 560, vertical cylindrical)",
         r.L_t / z.D <= 2.75, ""},
        {"Flame length (rule of thumb)", fmt::format("{:.1f} m", flameLength),
         fmt::format("≤ 2/3 of {:.1f} m height", r.L_t), flameLength <= 2 * r.L_t / 3,
         "longer flames impinge on the shield rows", {"{}", Values{length(flameLength)}},
         {"≤ 2/3 of {} height", Values{length(r.L_t)}}, {}},
        {"Burner-to-tube clearance", fmt::format("{:.2f} m", z.D_c / 2), "≥ 0.45 m (guide)", z.D_c / 2 >= clearance,
         "smaller fireboxes risk flame impingement on the tubes", {"{}", Values{length(z.D_c / 2)}},
         {"≥ {} (guide)", Values{length(clearance)}}, {}},
        {"Bare shield rows", std::to_string(bank.shieldCount), "≥ 2 (API 560 practice)", bank.shieldCount >= 2, ""},
        // Fin tip limits: carbon steel 454 °C, 11–13Cr 593 °C, 18-8 stainless 815 °C.
        {"Fin tip temperature (max)", anyFinned ? fmt::format("{:.0f} °C", celsius(bank.maxTip)) : none,
         "CS 454 / 11–13Cr 593 / 18-8 815 °C", bank.maxTip <= 1088.15, "",
         anyFinned ? UnitMessage("{}", Values{temperature(bank.maxTip)}) : dash,
         {"CS {} / 11–13Cr {} / 18-8 {}", Values{temperature(727.15), temperature(866.15), temperature(1088.15)}},
         {}},
        {"Convection tube metal (max)", bank.rows.empty() ? none : fmt::format("{:.0f} °C", celsius(bank.maxMetal)),
         fmt::format("≤ {:.0f} °C", celsius(maxMetal)), bank.maxMetal <= maxMetal, "",
         bank.rows.empty() ? dash : UnitMessage("{}", Values{temperature(bank.maxMetal)}),
         {"≤ {}", Values{temperature(maxMetal)}}, {}},
        {"Stack temperature", fmt::format("{:.0f} °C", celsius(f.stackTemperature)),
         fmt::format("≥ {:.0f} °C (dew point {:.0f} °C)", celsius(minStack), celsius(z.flue.waterDewPoint())),
         f.stackTemperature >= minStack - 0.5, "", {"{}", Values{temperature(f.stackTemperature)}},
         {"≥ {} (dew point {})", Values{temperature(minStack), temperature(z.flue.waterDewPoint())}}, {}},
        {"CO₂ pressure drop", fmt::format("{:.2f} bar ({:.2f} %)", z.dpCold / 1e5, 100 * z.dpCold / z.p),
         "≤ 1.5 % of pressure", z.dpCold <= 0.015 * z.p, "",
         {"{} ({} %)", Values{quantityValue(z.dpCold, Quantity::pressureDifference), plainValue(100 * z.dpCold / z.p, 2)}},
         {}, {}},
        {"Internal pinch", fmt::format("{:.1f} K", z.pinch), "≥ 10 K", z.pinch >= 10, "",
         {"{}", Values{quantityValue(z.pinch, Quantity::temperatureDifference)}},
         {"≥ {}", Values{quantityValue(10, Quantity::temperatureDifference)}}, {}},
    };
}

} // namespace FiredHeaterDesigner
