// The findings of a finished operating point, each row at its boundary.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OffDesign/OffDesignSolver.hpp"

namespace {

constexpr double kP2 = 2.5e7;    // Pa, design delivery
constexpr double kT3 = 819.15;   // K, design turbine inlet (546 C)

// A point that raises no finding.
OffDesignPoint quietPoint() {
    // Each row starts from this point and changes only what it tests, so the values here must stay
    // clear of the findings in the single-shaft recuperated layout.
    OffDesignPoint p;
    p.converged = true;
    p.condition.holdCompressorInletTemperature = true;
    p.condition.compressorInletTemperature = 305.15;
    p.condition.holdTurbineInletTemperature = true;
    p.surgeMargin = 0.2;
    p.chokeMargin = 0.2;
    p.W_turbine = 300000;
    p.W_compressor = 100000;
    // Equals turbine minus compressor power, 300000 - 100000 W, so the point agrees with itself.
    p.W_net = 200000;
    p.P_hi = kP2;
    // This pressure already lies inside the critical-point band of the rows numbered 11, 7008435
    // to 8115030 Pa; only the inlet temperature keeps that finding quiet.
    p.P_lo = 8e6;
    // Equal to the held temperature, so no floating inlet is reported, and about 0.02 K above the
    // 305.1282 K limit of the critical-point finding.
    p.T1 = 305.15;
    p.T3 = kT3;
    p.compressorSpeed = 1;
    return p;
}

// One case: a change applied to the quiet point, the layout and shafts to judge it under, and the
// complete list of texts expected. An empty list means that no finding may appear.
struct Row {
    const char* name;
    CycleLayout layout;
    ShaftArrangement shafts;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(OffDesignPoint&);
    std::vector<std::string> expected;
};

constexpr auto rec = CycleLayout::recuperated;
constexpr auto rcmp = CycleLayout::recompression;
constexpr auto one = ShaftArrangement::single;
constexpr auto two = ShaftArrangement::split;

// A split-shaft point whose drive turbine exactly matches its compressors.
void balancedSpool(OffDesignPoint& p) { p.W_powerTurbine = 200000; }

// The number in a row's name groups the rows of one finding. Most groups pair a value that raises
// the finding with one at or near the limit that does not. Texts hold rounded numbers, so a value
// just inside a limit can print as the limit itself: a surge margin of 0.0999 is reported as 10 %,
// while 0.1 reports nothing.
const Row kRows[] = {
    {"quiet", rec, one, [](OffDesignPoint&) {}, {}},
    {"1 surge", rec, one, [](OffDesignPoint& p) { p.surgeMargin = -0.034; },
     {"Compressor in surge (3 % left of the surge line)"}},
    {"2 at the surge line", rec, one, [](OffDesignPoint& p) { p.surgeMargin = 0; }, {"Surge margin only 0 %"}},
    {"2 just inside", rec, one, [](OffDesignPoint& p) { p.surgeMargin = 0.0999; }, {"Surge margin only 10 %"}},
    {"2 at 10 %", rec, one, [](OffDesignPoint& p) { p.surgeMargin = 0.1; }, {}},
    {"3 recompressor surge", rcmp, one,
     [](OffDesignPoint& p) {
         // A split of 0.3 is well away from both split limits, so only the recompressor's surge
         // finding is expected.
         p.split = 0.3;
         p.rcSurgeMargin = -0.2;
     },
     {"Recompressor in surge (20 % left of the surge line)"}},
    {"4 recompressor margin", rcmp, one,
     [](OffDesignPoint& p) {
         p.split = 0.3;
         p.rcSurgeMargin = 0.05;
     },
     {"Recompressor surge margin only 5 %"}},
    {"4 at 10 %", rcmp, one,
     [](OffDesignPoint& p) {
         p.split = 0.3;
         p.rcSurgeMargin = 0.1;
     },
     {}},
    {"5 split at the low limit", rcmp, one,
     [](OffDesignPoint& p) {
         // The low limit falls between 0.0101, which is reported, and 0.0102 in the next row,
         // which is not.
         p.split = 0.0101;
         p.rcSurgeMargin = 0.3;
     },
     {"Recompression split at its limit (1 %)"}},
    {"5 split above the low limit", rcmp, one,
     [](OffDesignPoint& p) {
         p.split = 0.0102;
         p.rcSurgeMargin = 0.3;
     },
     {}},
    {"5 split at the high limit", rcmp, one,
     [](OffDesignPoint& p) {
         p.split = 0.799;
         p.rcSurgeMargin = 0.3;
     },
     {"Recompression split at its limit (80 %)"}},
    {"5 not for recuperated", rec, one, [](OffDesignPoint& p) { p.split = 0; }, {}},
    {"6 overspeed", rec, two,
     [](OffDesignPoint& p) {
         // Balancing the spool first leaves a drive turbine of 300000 - 200000 = 100000 W, equal
         // to the compressor, so the power balance finding stays out of the speed rows.
         balancedSpool(p);
         p.compressorSpeed = 1.0801;
     },
     {"Compressor spool at 108 % of design speed: overspeed"}},
    {"6 at 1.08", rec, two,
     [](OffDesignPoint& p) {
         balancedSpool(p);
         p.compressorSpeed = 1.08;
     },
     {}},
    {"6 single shaft", rec, one, [](OffDesignPoint& p) { p.compressorSpeed = 1.2; }, {}},
    {"7 slowed", rec, two,
     [](OffDesignPoint& p) {
         balancedSpool(p);
         p.compressorSpeed = 0.4999;
     },
     {"Compressor spool slowed to 50 % of design speed"}},
    {"7 at 0.5", rec, two,
     [](OffDesignPoint& p) {
         balancedSpool(p);
         p.compressorSpeed = 0.5;
     },
     {}},
    {"8 drive turbine 2 % short", rec, two, [](OffDesignPoint& p) { p.W_powerTurbine = 202000; }, {}},
    {"8 beyond 2 %", rec, two, [](OffDesignPoint& p) { p.W_powerTurbine = 202001; },
     {"Spool power balance not closed (drive turbine and compressor differ by more than 2 %)"}},
    {"8 compressor below 1 W", rec, two,
     [](OffDesignPoint& p) {
         // The drive turbine gives 0.53 W against 0.5 W, a gap of 0.03 W. That is 6 % of the
         // compressor power and still 3 % of 1 W, so the finding is due on either base.
         p.W_compressor = 0.5;
         p.W_turbine = 100000.53;
         p.W_powerTurbine = 100000;
     },
     {"Spool power balance not closed (drive turbine and compressor differ by more than 2 %)"}},
    {"9 choke", rec, one, [](OffDesignPoint& p) { p.chokeMargin = -0.01; }, {"Compressor beyond choke"}},
    {"9 at choke", rec, one, [](OffDesignPoint& p) { p.chokeMargin = 0; }, {}},
    {"10 inlet floats", rec, one, [](OffDesignPoint& p) { p.T1 = 305.66; },
     {"Cooling cannot hold the compressor inlet at 32.0 \u00b0C; it floats to 32.5 \u00b0C"}},
    {"10 within 0.5 K", rec, one, [](OffDesignPoint& p) { p.T1 = 305.64; }, {}},
    {"10 hold off", rec, one,
     [](OffDesignPoint& p) {
         // With the hold off, an inlet almost 15 K from the set value is no finding, since nothing
         // was meant to hold it.
         p.condition.holdCompressorInletTemperature = false;
         p.T1 = 320;
     },
     {}},
    {"11 near the critical point", rec, one,
     [](OffDesignPoint& p) {
         // Only 0.03 K below the held 305.15 K, so the inlet counts as held while it is still
         // under the 305.1282 K limit.
         p.T1 = 305.12;
         p.P_lo = 7.1e6;
     },
     {"Compressor inlet is at the critical point: two-phase risk"}},
    {"11 at 0.95 pc", rec, one,
     [](OffDesignPoint& p) {
         p.T1 = 305.12;
         // This is 0.95 times 7377300 Pa; the lower end of the band is itself not reported.
         p.P_lo = 7008435;
     },
     {}},
    {"11 at 1.1 pc", rec, one,
     [](OffDesignPoint& p) {
         p.T1 = 305.12;
         p.P_lo = 1.1 * 7377300;
     },
     {}},
    {"11 at Tc + 1 K", rec, one,
     [](OffDesignPoint& p) {
         p.T1 = 305.1282;
         p.P_lo = 7.1e6;
     },
     {}},
    {"12 no net power", rec, one, [](OffDesignPoint& p) { p.W_net = 0; }, {"Net power is not positive"}},
    {"13 high pressure", rec, one, [](OffDesignPoint& p) { p.P_hi = 1.06 * kP2; },
     {"High pressure 265 bar is 6 % above design: check relief set points and MAWP (inventory control can lower "
      "it)"}},
    {"13 at 5 %", rec, one, [](OffDesignPoint& p) { p.P_hi = 1.05 * kP2; }, {}},
    {"14 hot turbine inlet", rec, one,
     [](OffDesignPoint& p) {
         p.condition.holdTurbineInletTemperature = false;
         // 819.15 + 11 = 830.15 K prints as 557 °C. The hold must be off, because a held inlet is
         // not reported even at 50 K above design.
         p.T3 = kT3 + 11;
     },
     {"Turbine inlet 557 \u00b0C is above its design 546 \u00b0C"}},
    {"14 within 10 K", rec, one,
     [](OffDesignPoint& p) {
         p.condition.holdTurbineInletTemperature = false;
         p.T3 = kT3 + 9.9;
     },
     {}},
    {"14 held", rec, one, [](OffDesignPoint& p) { p.T3 = kT3 + 50; }, {}},
    {"14 temperature not computed", rec, one,
     [](OffDesignPoint& p) {
         p.condition.holdTurbineInletTemperature = false;
         // A zero temperature marks a value that was not computed and must not be compared with
         // the design.
         p.T3 = 0;
     },
     {}},
    {"order", rec, one,
     [](OffDesignPoint& p) {
         // Three findings at once fix the order of the list: surge, then choke, then net power.
         p.W_net = -5;
         p.chokeMargin = -0.2;
         p.surgeMargin = -0.5;
     },
     {"Compressor in surge (50 % left of the surge line)", "Compressor beyond choke", "Net power is not positive"}},
};

TEST(OperatingPointWarnings, EachRowAtItsBoundary) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        OffDesignPoint p = quietPoint();
        r.change(p);
        // Compares whole vectors, so a changed wording, an extra finding or a different order
        // fails the row, and the trace above names it.
        EXPECT_EQ(OffDesignSolver::pointWarnings(p, r.layout, r.shafts, kP2, kT3), r.expected);
    }
}

} // namespace
