// The run parameters of cycles solved by the cycle design itself, checked for
// internal consistency rather than against fixed numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"
#include "PlantDesign/PipeSizing.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace {

// The three counts are the sizes expected of the run parameters for that cycle. Adding or removing
// a line, an equipment item or an instrument in the design means updating them.
struct Case {
    const char* name;
    CycleLayout layout;
    CycleType type;
    std::size_t lines, equipment, instruments;
};

// Later tests pick cases[0] as the unfired plant and cases[3] as the transcritical one, so new
// rows belong at the end.
const Case cases[] = {
    {"simple Brayton", CycleLayout::simple, CycleType::brayton, 8, 6, 20},
    {"recuperated Brayton", CycleLayout::recuperated, CycleType::brayton, 10, 7, 24},
    {"recompression Brayton", CycleLayout::recompression, CycleType::brayton, 16, 9, 26},
    {"recuperated transcritical", CycleLayout::recuperated, CycleType::transcritical, 10, 7, 24},
};

// Apart from layout and cycle type, the inputs are the CycleInputs defaults; the transcritical
// case also gets coolant at 288.15 K, which is 15 °C.
CycleResults solve(const Case& c) {
    CycleInputs in;
    in.layout = c.layout;
    in.cycleType = c.type;
    if (c.type == CycleType::transcritical) in.T_cool_in = 288.15; // 25 °C compressor inlet, below critical
    return BraytonDesign::design(in, false);
}

// An absent limit counts as finite, so only a limit that is present and NaN or infinite fails.
bool finite(const std::optional<double>& x) { return !x || std::isfinite(*x); }

// No number text of a failed value ("nan", "inf") as a word of its own.
void expectCleanText(const std::string& text, const std::string& where) {
    // The word boundaries let words such as "infinite" through, and icase also catches "NaN".
    // Being static, the pattern is compiled once.
    static const std::regex bad("\\b(nan|inf)\\b", std::regex::icase);
    EXPECT_FALSE(std::regex_search(text, bad)) << where << ": " << text;
}

TEST(RealCycles, RunParametersAreConsistent) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CycleResults r = solve(c);
        const PlantOptions options;
        const RunParameters run = RunParameterDesign::design(r, options);

        EXPECT_EQ(run.lines.size(), c.lines);
        EXPECT_EQ(run.equipment.size(), c.equipment);
        EXPECT_EQ(run.instruments.size(), c.instruments);
        // These totals hold for each case in the table, so they are literals here and not fields
        // of Case.
        EXPECT_EQ(run.alarms.size(), 13u);
        EXPECT_EQ(run.reliefValves.size(), 3u);
        EXPECT_EQ(run.controlValves.size(), 7u);
        EXPECT_EQ(run.loops.size(), 6u);
        // An ASSERT, because the loop below indexes five sequences and must not run on fewer.
        ASSERT_EQ(run.sequences.size(), 5u);
        const std::size_t steps[] = {6, 8, 4, 5, 6};
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(run.sequences[i].steps.size(), steps[i]);
        // Ten notes, and the relief-temperature warning when it applies.
        const bool warned = run.basis.back().rfind("Warning:", 0) == 0;
        // The warning is recognised only as the last note, by its prefix, so it has to be appended
        // after the ten regular ones.
        EXPECT_EQ(run.basis.size(), warned ? 11u : 10u);
        EXPECT_EQ(run.designPressureHP, RunParameterDesign::designPressure(r.P_hi, options));
        // Only a lower bound, unlike the high side, because the settle-out pressure may push the
        // low-side design pressure higher. Design pressures are gauge; the 101325 added in the
        // next check makes them absolute.
        EXPECT_GE(run.designPressureLP, RunParameterDesign::designPressure(r.P_lo, options));
        // The low side holds the settle-out pressure at the highest ambient.
        EXPECT_GE(run.designPressureLP + 101325, run.inventory.settleOutPressureMax);

        for (const ProcessLine& line : run.lines) {
            SCOPED_TRACE(line.tag);
            EXPECT_GE(line.designPressure, line.pressure);
            EXPECT_GE(line.designTemperature, line.temperature + options.designTemperatureMargin - 1e-9);
            for (double x : {line.pressure, line.temperature, line.massFlow, line.density, line.volumeFlow,
                             line.requiredID, line.insideDiameter, line.velocity}) {
                EXPECT_TRUE(std::isfinite(x));
            }
            // In the other branch only schedule walls are accepted: a "calculated wall" text would
            // not match the pattern, so these cases must stay within the schedules.
            if (line.nps == "> 24") {
                EXPECT_EQ(line.wallCheck, "outside the standard table; size individually");
            } else {
                // "t req A mm, Sch S B mm (−12.5%)": the wall less tolerance holds the required one.
                double tReq = 0, wall = 0;
                // Seven characters from %7s plus the terminator fill this buffer; widen both
                // together.
                char schedule[8] = {};
                // For "t req 1.2 mm, Sch 80 4.0 mm (−12.5%)" this reads 1.2, "80" and 4.0 and
                // returns 3. Fewer conversions stop the test before unset values are compared.
                ASSERT_EQ(std::sscanf(line.wallCheck.c_str(), "t req %lf mm, Sch %7s %lf mm", &tReq, schedule, &wall), 3)
                    << line.wallCheck;
                EXPECT_EQ(line.schedule, schedule);
                EXPECT_LE(tReq, wall);
                EXPECT_GE(line.insideDiameter, line.requiredID);
            }
        }

        const Inventory& inv = run.inventory;
        // Summed independently of the design so that the totals can be checked against the items.
        double V = 0, M = 0;
        for (const InventoryItem& item : inv.items) {
            EXPECT_GE(item.volume, 0) << item.section;
            EXPECT_GT(item.density, 0) << item.section;
            // The 1 + keeps an absolute tolerance for an item with zero volume, where a purely
            // relative one would shrink to nothing.
            EXPECT_NEAR(item.mass, item.volume * item.density, 1e-9 * (1 + item.mass));
            V += item.volume;
            M += item.mass;
        }
        EXPECT_NEAR(inv.totalVolume, V, 1e-12 * V);
        EXPECT_NEAR(inv.totalMass, M, 1e-9 * M);
        EXPECT_GT(inv.totalMass, 0);
        EXPECT_GT(inv.settleOutPressureMax, inv.settleOutPressureDesign);
        EXPECT_GE(inv.tankVolume, inv.tankVolumeLetDown);

        // Each limit is optional, so it is compared only when present. The outer limits may
        // coincide with the inner ones, but the normal value must lie strictly between low and
        // high.
        for (const AlarmLimit& a : run.alarms) {
            SCOPED_TRACE(a.tag);
            if (a.lowLow && a.low) { EXPECT_LE(*a.lowLow, *a.low); }
            if (a.low) { EXPECT_LT(*a.low, a.normal); }
            if (a.high) { EXPECT_GT(*a.high, a.normal); }
            if (a.high && a.highHigh) { EXPECT_LE(*a.high, *a.highHigh); }
            EXPECT_TRUE(finite(a.lowLow) && finite(a.low) && finite(a.high) && finite(a.highHigh));
        }
        // PT-102's high alarm lies below the PSV-101 set pressure.
        EXPECT_LT(*run.alarms[0].highHigh, run.designPressureHP + 101325);

        // The valves are taken by position: the first protects the high-pressure side, the second
        // the low-pressure side. Both set pressures are gauge, like the design pressures.
        EXPECT_EQ(run.reliefValves[0].setPressure, run.designPressureHP);
        EXPECT_EQ(run.reliefValves[1].setPressure, run.designPressureLP);
        for (const ReliefValve& v : run.reliefValves) {
            EXPECT_TRUE(std::isfinite(v.requiredArea) && std::isfinite(v.requiredFlow)) << v.tag;
            expectCleanText(v.orifice, v.tag);
        }
        // The other two valves only need finite values; a required area of zero would pass for
        // them.
        EXPECT_GT(run.reliefValves[0].requiredArea, 0);
        for (const ControlValve& v : run.controlValves) {
            EXPECT_TRUE(std::isfinite(v.cvRequired) && std::isfinite(v.cvRecommended)) << v.tag;
            EXPECT_GE(v.cvRequired, 0) << v.tag;
        }
        for (const EquipmentItem& e : run.equipment) expectCleanText(e.rating + e.notes, e.tag);
        for (const auto& s : run.sequences)
            for (const auto& step : s.steps) expectCleanText(step.text, s.name);
        for (const auto& note : run.basis) expectCleanText(note, "basis");
        expectCleanText(inv.tankBasis, "tank");
    }
}

// A natural-gas fired plant at 700 °C and 250 bar (about 5 MW): its
// high-pressure lines sit at 275 bar g, where the larger schedules no longer
// hold.
CycleResults hotFiredPlant(CycleLayout layout) {
    // Starts from the example inputs, not from the defaults that solve() uses.
    CycleInputs in = CycleInputs::example();
    in.layout = layout;
    in.P_max = 25e6;
    // The spec must be assigned before the next line, whose arrow access needs a value to be
    // present.
    in.firedHeater = FiredHeaterSpec{};
    in.firedHeater->turbineInletTemperature = 973.15;
    in.heatSource = HeatSourceSpec::availableHeat(12e6);
    return BraytonDesign::design(in, false);
}

// Allowable stress in Pa, looked up by the exact material text. The values are repeated here so
// that the wall check does not lean on the sizing code. An unknown name fails the test but still
// returns the nickel value, so the remaining checks run.
double designStress(const std::string& material) {
    if (material == "A106 Gr B carbon steel") return 137.9e6;
    if (material == "A312 TP316H stainless") return 100e6;
    EXPECT_EQ(material, "Alloy 617 / 740H (nickel)");
    return 150e6;
}

TEST(RealCycles, LinesAtPlantPressureUseTheBoreTheyHave) {
    for (CycleLayout layout : {CycleLayout::recompression, CycleLayout::recuperated}) {
        SCOPED_TRACE(static_cast<int>(layout));
        const CycleResults r = hotFiredPlant(layout);
        const PlantOptions options;
        const RunParameters run = RunParameterDesign::design(r, options);
        // 27.5e6 is 1.1 times the 25e6 set as P_max. An ASSERT, since the wall checks below are
        // meant for this pressure.
        ASSERT_EQ(run.designPressureHP, 27.5e6);

        // Counts the lines with a calculated wall. The check after the loop makes sure there was
        // at least one, or the heavy-wall branch could go untested unnoticed.
        int calculated = 0;
        for (const ProcessLine& line : run.lines) {
            SCOPED_TRACE(line.tag);
            // The bore reaches the required one, and the velocity lies in the
            // band one size step below the target.
            EXPECT_GE(line.insideDiameter, line.requiredID);
            EXPECT_LE(line.velocity, line.targetVelocity * (1 + 1e-12));
            // At a given flow the velocity goes with one over the bore squared, so 0.35 allows a
            // bore up to about 1.69 times the one that gives the target velocity.
            EXPECT_GE(line.velocity, 0.35 * line.targetVelocity);
            // Lines with other fluids leave the loop here, before the pipe wall checks. Those
            // tagged HS- are ducts in this plant: they have no standard sizes to step through, so
            // their velocity must hit the target itself.
            if (line.fluid != "CO₂") {
                if (line.tag.starts_with("HS-")) {
                    EXPECT_EQ(PipeSizing::sizeText(line.nps, line.schedule, line.wall), "duct");
                    EXPECT_EQ(line.wallCheck, "duct, size individually");
                    EXPECT_NEAR(line.velocity, line.targetVelocity, 1e-9 * line.targetVelocity);
                }
                continue;
            }
            ASSERT_NE(line.nps, "> 24");
            ASSERT_GT(line.wall, 0);
            // The nominal wall less mill tolerance holds eq. 3a on its own
            // outside diameter.
            const double od = line.insideDiameter + 2 * line.wall;
            const double P = line.designPressure, S = designStress(line.material);
            // Example: 27.5e6 Pa on 0.27305 m with 137.9e6 Pa allowable needs 25.2 mm, and a 29.0
            // mm wall less 12.5% leaves 25.4 mm. The factor just below 1 absorbs rounding when the
            // outside diameter is rebuilt from the bore.
            EXPECT_GE(0.875 * line.wall, P * od / (2 * (S + 0.4 * P)) * (1 - 1e-12));
            // The dash stands in place of a schedule number when the wall was calculated.
            if (line.schedule == "\u2014") {
                ++calculated;
                // Such walls are whole half millimetres; 29.0 mm is 58 steps. std::remainder
                // measures to the nearest multiple, so a value a hair below a step also gives
                // nearly zero.
                EXPECT_NEAR(std::remainder(line.wall, 0.0005), 0, 1e-12);
                EXPECT_NE(line.wallCheck.find("heavy wall: confirm with the piping supplier"), std::string::npos);
            }
        }
        EXPECT_GT(calculated, 0);

        // The heater's pressure part is its CO2 coil, not the flame.
        const auto heater = std::find_if(run.equipment.begin(), run.equipment.end(),
                                         [](const EquipmentItem& e) { return e.tag == "E-101"; });
        // Must hold before the iterator is dereferenced below.
        ASSERT_NE(heater, run.equipment.end());
        // states[3] is the expander inlet, so its temperature is that of the CO2 leaving the
        // heater.
        EXPECT_EQ(heater->designTemperature, RunParameterDesign::designTemperature(r.states[3].T, options));
        EXPECT_LT(heater->designTemperature, r.inputsUsed.T_hot_in);

        // Each line's inventory is the CO2 in its real bore.
        for (const ProcessLine& line : run.lines) {
            if (line.fluid != "CO₂") continue;
            // The tag is searched as part of the section text; the full text, size included, is
            // compared once the item is found.
            const auto item = std::find_if(run.inventory.items.begin(), run.inventory.items.end(),
                                           [&](const InventoryItem& i) { return i.section.find(line.tag) != std::string::npos; });
            ASSERT_NE(item, run.inventory.items.end()) << line.tag;
            EXPECT_EQ(item->section, "Line " + line.tag + " (" + PipeSizing::sizeText(line.nps, line.schedule, line.wall) + ")");
            // The 6 is the default pipeLengthPerLine in metres. A 0.1 m bore would hold about
            // 0.047 m³.
            EXPECT_NEAR(item->volume, std::numbers::pi * line.insideDiameter * line.insideDiameter / 4 * 6,
                        1e-12 * item->volume);
            EXPECT_NEAR(item->mass, item->volume * line.density, 1e-9 * item->mass);
        }
    }
}

// With the heater's own design the coil takes the metal temperature its tubes
// were sized for, rounded up to 5 °C; the unfired heater ignores it.
TEST(RealCycles, FiredCoilTakesTheHeaterDesignMetalTemperature) {
    const CycleResults fired = hotFiredPlant(CycleLayout::recompression);
    PlantOptions options;
    options.heaterMetalTemperature = 748.4 + 273.15;
    // Returns a copy because the callers pass temporary run parameters; a reference into them
    // would dangle. The search result is dereferenced unchecked, so E-101 has to be in the
    // equipment list.
    const auto heater = [](const RunParameters& run) {
        return *std::find_if(run.equipment.begin(), run.equipment.end(),
                             [](const EquipmentItem& e) { return e.tag == "E-101"; });
    };
    // The rounding works in °C: 748.4 goes to 750. Rounding the kelvin value 1021.55 up to a
    // multiple of 5 would give 1025 K, or 751.85 °C.
    EXPECT_NEAR(heater(RunParameterDesign::design(fired, options)).designTemperature, 750 + 273.15, 1e-9);

    const CycleResults unfired = solve(cases[0]);
    // One run gets the metal temperature and the other default options; exact equality shows that
    // it has no effect without firing.
    EXPECT_EQ(heater(RunParameterDesign::design(unfired, options)).designTemperature,
              heater(RunParameterDesign::design(unfired, PlantOptions{})).designTemperature);
}

TEST(RealCycles, TranscriticalSuctionLimitsUsePercentOfNormal) {
    const CycleResults r = solve(cases[3]);
    ASSERT_LT(r.P_lo, 7377300) << "a transcritical cycle rejects heat below the critical pressure";
    const auto run = RunParameterDesign::design(r, PlantOptions{});
    // alarms[1] is the suction pressure alarm, again taken by position. A normal pressure of 6.5e6
    // Pa would put its lowest limit at 5.85e6 Pa. The next entry is set by an offset in kelvin, as
    // its basis text says.
    EXPECT_NEAR(*run.alarms[1].lowLow, 0.9 * r.P_lo, 1e-6);
    EXPECT_EQ(run.alarms[1].basis, "Percent of normal");
    EXPECT_EQ(run.alarms[2].basis, "± K from normal");
}

} // namespace
