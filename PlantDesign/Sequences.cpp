// Control loops, operating sequences and design-basis notes.
#include <algorithm>

#include <fmt/format.h>

#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/DesignText.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

using text::fixed;

// Takes an absolute temperature in kelvin and returns text, so 308.15 with one decimal reads 35.0.
// A temperature difference must go straight to fixed, because the 273.15 offset would corrupt it;
// designBasis does this for the design temperature margin.
std::string celsius(double T, int decimals) { return fixed(T - 273.15, decimals); }
// Converts pascals only and leaves the reference alone: 7.5e6 Pa reads 75. Where a text says "bar
// g", the caller must already hold a gauge pressure.
std::string bar(double p, int decimals) { return fixed(p / 1e5, decimals); }

// A settle-out pressure of 0 means the standstill state could not be computed.
std::string settleOutBar(double p, int decimals) {
    // The comparison is also false for NaN, so an undefined pressure prints the dash too.
    return p > 0 ? bar(p, decimals) : std::string(text::dash);
}

} // namespace

// Fills a fixed table of six loops. Only the first four set points use the arguments; the flow and
// speed loops are stated as percentages of design and hold for every cycle.
std::vector<ControlLoop> controlLoops(const CycleResults& r, const std::vector<AlarmLimit>& alarms) {
    // Must come before the indexing below, which reads states[0] and states[3]. Without state
    // points the caller gets an empty table.
    if (!hasStatePoints(r)) return {};
    const double T1 = r.states[0].T, T3 = r.states[3].T;
    // Stays empty when no alarm carries the tag PT-102; the PIC-102 row then shows a dash instead
    // of an opening pressure.
    std::optional<double> highSideAlarm;
    // The loop does not stop at a match, so with duplicate PT-102 entries the last one decides.
    for (const AlarmLimit& a : alarms)
        if (a.tag == "PT-102") highSideAlarm = a.high;

    // Each row fills a ControlLoop by position, so a reordered or inserted field in that struct
    // shifts the meaning of every row here.
    return {
        {"TIC-101", "Compressor inlet temperature (TT-101)", fmt::format("{} °C", celsius(T1, 1)),
         "TV-101 cooling flow (or fan speed)", "Reverse (more cooling when temperature rises)", 1.0, 90,
         "Most sensitive loop near the critical point; slow integral, add feed-forward from heater duty"},
        {"TIC-102", "Expander inlet temperature (TT-103)", fmt::format("{} °C", celsius(T3, 1)),
         "TV-102 heat-source bypass", "Reverse", 0.8, 120, "Limit ramp to about 3 K/min for compact exchangers"},
        {"PIC-101", "Compressor suction pressure (PT-101)", fmt::format("{} bar", bar(r.P_lo, 1)),
         "PV-101 fill / PV-102 let-down (split range)", "Split range: 0-50 % let-down, 50-100 % fill", 0.5, 300,
         "Inventory control sets cycle pressure level and part-load power"},
        {"PIC-102", "High-side pressure (PT-102)",
         fmt::format("{} bar (opens above)", highSideAlarm ? bar(*highSideAlarm, 1) : std::string(text::dash)),
         "PV-103 turbine bypass", "Direct (opens on high pressure)", 1.0, 10,
         "Also used for start-up circulation before the expander is loaded"},
        {"FIC-101", "Compressor flow (FT-101), anti-surge", "65 % of design flow (minimum)", "FV-101 recycle",
         "Reverse (opens when flow falls)", 1.5, 3,
         "Fast-acting; set point replaced by surge line + 10 % from the compressor map (Phase 5)"},
        {"SIC-101", "Shaft speed (ST-101)", "100 % of design speed", "Generator power-electronics torque", "Direct",
         2.0, 2, "Fixed-speed operation; variable-speed part load adjusts this set point"},
    };
}

// Builds five procedures in plant order, from filling to emergency trip, and puts this design's
// figures into the step texts. HP and LP are used only for the relief settings in the trip
// sequence, and ambientDesign only for the filling step.
std::vector<OperatingSequence> sequences(const CycleResults& r,
                                         const Inventory& inventory,
                                         double HP,
                                         double LP,
                                         double ambientDesign) {
    // Guards the state indexing below. The inventory needs no such check, since a settle-out
    // pressure that could not be computed prints as a dash.
    if (!hasStatePoints(r)) return {};
    const double T1 = r.states[0].T, T3 = r.states[3].T;
    // Kept as a number because the roll-off temperature below is calculated from it, while celsius
    // returns text.
    const double t3 = T3 - 273.15;
    std::vector<OperatingSequence> list;

    // The two settle-out pressures belong to different ambients: the design value is printed
    // beside ambientDesign, the other is described as the maximum ambient. Swapping them would
    // still give plausible text.
    list.push_back(numberedSteps(
        "Fill and evacuation",
        {
            "Confirm all instrument and trip checks; PSV-101, PSV-102, PSV-103 in service; XV-101 closed; PV-103 "
            "and FV-101 open.",
            "Pressure-test the loop (hydro or pneumatic per code) and dry it; dew point below −40 °C.",
            "Evacuate the loop to below 5 mbar (removes air and moisture; non-condensables raise the compressor "
            "inlet pressure).",
            "Break vacuum with CO₂ vapour from TK-101 to about 5 bar, then fill with CO₂ through the fill pump and "
            "PV-101.",
            fmt::format("Charge about {} kg of CO₂ (estimate). Standstill settle-out pressure about {} bar at {} °C "
                        "and {} bar at the maximum ambient.",
                        fixed(inventory.totalMass, 0), settleOutBar(inventory.settleOutPressureDesign, 0),
                        celsius(ambientDesign, 0), settleOutBar(inventory.settleOutPressureMax, 0)),
            "Confirm no leaks with a CO₂ detector; area CO₂ monitors and ventilation in service.",
        }));

    // Assembled before the list so that the recompression sentence extends this step instead of
    // adding one; the step count is then the same for every layout.
    std::string circulation = "Start K-101 at minimum speed on full recycle; establish circulation (FT-101 above the "
                              "anti-surge minimum).";
    // Only the recompression layout has the second compressor. It starts after K-101 is stable, so
    // this sentence has to follow the one above.
    if (r.layout == CycleLayout::recompression)
        circulation += " Start K-102 after K-101 is stable, with its own recycle open, then load it to the design split.";
    // Expander roll temperature in °C: 60 % of the inlet temperature, at least 100, but no closer
    // than 50 K to the final value. At 550 the result is min(330, 500) = 330. At 120 it is
    // min(100, 70) = 70, so the upper cap wins over the floor. Below 150 the floor exceeds the
    // cap, which is why the nested min and max cannot become std::clamp: that requires ordered
    // limits.
    const double rollOff = std::min(std::max(100.0, 0.6 * t3), t3 - 50);
    // The step order carries the logic: cooling before circulation, circulation before heat, and
    // heat before the expander is rolled. Until XV-101 opens, PV-103 is the path around the
    // expander, so it closes only as the expander takes over the flow.
    list.push_back(numberedSteps(
        "Start-up",
        {
            "Start cooling: cooling flow at design (FT-301), TIC-101 in manual.",
            "Turbine bypass PV-103 and anti-surge FV-101 fully open; heat source bypassed (TV-102 to bypass).",
            circulation,
            fmt::format("Bring suction pressure to {} bar with PIC-101 (fill / let-down) and compressor inlet to {} °C "
                        "with TIC-101.",
                        bar(r.P_lo, 1), celsius(T1, 1)),
            "Open the heat source gradually with TIC-102; heat-up rate about 3 K/min (compact exchangers, thick "
            "flanges).",
            fmt::format("As the expander inlet passes about {} °C, open XV-101 and roll the expander on PV-103 control; "
                        "close PV-103 slowly.",
                        fixed(rollOff, 0)),
            "Synchronise / enable the generator power electronics at design speed (SIC-101 in automatic).",
            fmt::format("Raise TIC-102 to {} °C and the high-side pressure toward {} bar while closing FV-101; put all "
                        "loops in automatic.",
                        celsius(T3, 0), bar(r.P_hi, 0)),
        }));

    // Takes no figure from the cycle, so these ramp limits read the same for every design. The 3
    // K/min matches the TIC-102 note in controlLoops and the start-up step; change them together.
    list.push_back(numberedSteps(
        "Load change",
        {
            "Part load by inventory control: lower PIC-101 set point (let down to TK-101) to reduce mass flow at "
            "constant temperatures.",
            "Fast load reduction: open turbine bypass PV-103 partially, then trim inventory.",
            "Keep compressor inlet temperature constant (TIC-101) and flow above the anti-surge line (FIC-101).",
            "Ramp limits: about 2 %/min of rated power on heat input, 3 K/min on turbine inlet temperature.",
        }));

    // K-101 outlasts the expander because the heater and recuperator still hold heat that only
    // circulating flow can carry to the cooler. The loop is left charged, hence the settle-out
    // pressure at the design ambient.
    list.push_back(numberedSteps(
        "Normal shutdown",
        {
            "Reduce load to minimum by inventory and heat-source bypass (TV-102 to bypass).",
            "Open PV-103, disconnect the generator, close XV-101; let the expander coast down.",
            "Keep K-101 running on recycle (FV-101 open) with cooling on to remove residual heat from the heater and "
            "recuperator.",
            "When the expander inlet is below about 100 °C, stop K-101; keep cooling until the loop is near ambient.",
            fmt::format("Loop stays charged at the settle-out pressure (about {} bar); let down to TK-101 only for "
                        "maintenance.",
                        settleOutBar(inventory.settleOutPressureDesign, 0)),
        }));

    // HP and LP are printed as gauge set pressures. They must be the values given to reliefValves,
    // or this text and the relief valve table would disagree.
    list.push_back(numberedSteps(
        "Emergency trip",
        {
            "Triggers: overspeed (ST-101 HH), high-side pressure HH, expander inlet temperature HH, vibration or "
            "bearing temperature HH, cooling flow LL, compressor suction LL, loss of grid or emergency stop.",
            "XV-101 closes (< 0.5 s) and PV-103 opens fully; generator disconnects to a load bank or brake to limit "
            "overspeed.",
            "Heat source diverted (TV-102 to bypass / damper); heater isolated.",
            "K-101 stays on recycle with cooling to remove stored heat if power is available; otherwise PSV-101/102 "
            "protect the loop.",
            fmt::format("Relief path: PSV-101 set {} bar g (HP), PSV-102 set {} bar g (LP), vented to a safe location "
                        "outdoors.",
                        bar(HP, 0), bar(LP, 0)),
            "Do not restart until the cause is found and the trip is reset locally.",
        }));
    return list;
}

// Needs no cycle results, so unlike the two functions above it has no state check and returns the
// full list even when no cycle has been solved.
std::vector<std::string> designBasis(const PlantOptions& options, const Inventory& inventory, double HP, double LP) {
    // Only the formatted entries follow the options and inventory; a pressure margin of 0.1 prints
    // as 110 %. The rest is literal text. Kd 0.975, xT 0.70, the 0.667 limit on Y, N1 0.0865 and
    // the 70 % travel repeat constants used by the valve sizing equations, so a change there has
    // to be made here as well.
    return {
        fmt::format("Design pressure (MAWP): max(operating × {} %, operating + {} bar), rounded up to 5 bar g. HP side "
                    "{} bar g, LP side {} bar g.",
                    fixed((1 + options.designPressureMargin) * 100, 0), bar(options.designPressureMinMargin, 1),
                    bar(HP, 0), bar(LP, 0)),
        fmt::format("LP side also covers the standstill settle-out pressure at {} °C ambient ({} bar). Settle-out from "
                    "the estimated inventory below.",
                    celsius(options.ambientMax, 0), settleOutBar(inventory.settleOutPressureMax, 1)),
        fmt::format("Design temperature: maximum operating temperature + {} K, rounded up to 5 °C.",
                    fixed(options.designTemperatureMargin, 0)),
        "Line sizing: CO₂ target velocity with ρv² ≤ 20 kPa (maximum 25 m/s); liquids 2 m/s; gases 20 m/s. Pipe sizes "
        "ASME B36.10 Sch 80/160.",
        "Wall check: ASME B31.3 eq. 3a, t = PD / 2(SEW + PY), E = W = 1, Y = 0.4, 12.5 % mill tolerance, no corrosion "
        "allowance. Allowable stress is preliminary: CS 137.9 MPa to 343 °C, 316H 100 MPa to 565 °C, nickel alloy 150 "
        "MPa above.",
        "Relief: API 520 Part I critical-flow gas equation with real-gas Z and k = cp/cv from the Span-Wagner EOS, Kd "
        "= 0.975, 10 % overpressure. Dense-phase CO₂ should be confirmed with the API 520 Annex B (HDI) method.",
        "Control valves: IEC 60534-2-1 (ISA-75.01). Gas: xT = 0.70, Fk = k/1.4, Y ≥ 0.667. Liquid: N1 = 0.0865. "
        "Recommended Cv puts the design flow at about 70 % travel.",
        fmt::format("Inventory: line volumes from the selected pipe sizes and {} m per line; exchanger hold-up "
                    "estimated from UA (shell-and-tube heater 3 × 10⁻⁶ m³ per W/K tube side; PCHE 1.25 × 10⁻⁷ m³ per "
                    "W/K per side). Replaced by the exchanger geometry in Phase 6.",
                    fixed(options.pipeLengthPerLine, 0)),
        "Alarm and trip values are engineering starting points, to be confirmed in the HAZOP / SIL review and with "
        "machine suppliers.",
        "Instrument tagging ISA-5.1; equipment: K compressor, X expander, G generator, E exchanger, TK tank.",
    };
}

} // namespace RunParameterDesign
