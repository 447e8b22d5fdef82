// Designs of the duties of solved cycles (recuperated and recompression
// examples, water-, air-cooled and fired cycles), each with its recommended
// construction and as shell-and-tube, checked for the identities that tie
// the results to the segments and the geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HeatExchangers/FiredHeaterDesigner.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "HXFixtures.hpp"

namespace {

// The name serves only as the trace label printed with a failure; duty and settings go together
// into HXDesigner::design. Both are held by value, so a Case outlives the duty list it was built
// from.
struct Case {
    std::string name;
    HXDuty duty;
    HXSettings settings;
};

// Walks the duties of the five fixture cycles. Each duty gives one case with its recommended
// settings, and each duty without flue gas on its hot side gives a second one as shell-and-tube,
// so a water-cooled gas cooler is designed twice and a fired heater once.
std::vector<Case> cases() {
    std::vector<Case> out;
    const struct {
        const char* name;
        const CycleResults* cycle;
    } cycles[] = {{"recuperated", &HXFixtures::recuperated()},
                  {"recompression", &HXFixtures::recompression()},
                  {"air-cooled", &HXFixtures::airCooled()},
                  {"fired", &HXFixtures::fired()},
                  {"transcritical", &HXFixtures::transcritical()}};
    for (const auto& c : cycles) {
        for (const HXDuty& d : HXCycleLink::duties(*c.cycle)) {
            const std::string base = std::string(c.name) + " " + std::string(rawValue(d.role));
            out.push_back({base + " recommended", d, HXSettings::recommended(d)});
            // A flue duty is designed as a direct-fired heater whatever kind the settings name, so
            // a shell-and-tube variant would only repeat the case above.
            if (d.hot.fluid.isFlue()) continue;
            // Only the kind changes; the segment count and the other recommended values stay as
            // they were for this duty.
            HXSettings shell = HXSettings::recommended(d);
            shell.kind = HXKind::shellTube;
            out.push_back({base + " shell-and-tube", d, shell});
        }
    }
    return out;
}

// Returns the value of the first geometry row with exactly this name. A missing row records a
// failure without stopping the test, and the NaN it returns makes an EXPECT_NEAR built on it fail
// as well. Renaming a dimension row in the designer therefore breaks these tests.
double row(const HXDesign& d, std::string_view name) {
    for (const GeometryItem& g : d.geometry)
        if (g.name == name) return g.value;
    ADD_FAILURE() << "no row " << name;
    return std::nan("");
}

// Cross-section of a CO2 side per metre of flow length, from the dimension rows.
double co2Section(const HXDesign& d, bool hotSide) {
    const HXStream& s = hotSide ? d.duty.hot : d.duty.cold;
    // Zero here matches the zero volume that the identities test demands of a side without CO2.
    if (!s.fluid.isCO2()) return 0;
    const double pi = std::numbers::pi;
    if (isPCHE(d.settings.kind)) {
        const double dch = d.settings.channelDiameter;
        // Channels are half circles, hence π·d²/8: a 2 mm channel has 1.571 mm². The path ratio
        // stretches the section for channels longer than the core, because the caller multiplies
        // by the core length and not by the channel's own path.
        return row(d, "Channels per side") * pi * dch * dch / 8 * row(d, "Flow path / core length");
    }
    if (d.settings.kind == HXKind::shellTube) {
        const auto& sh = std::get<HXShapes::ShellTube>(d.shape);
        // The first geometry row must name the stream inside the tubes. Comparing the two booleans
        // covers both sides: for the cold side the result is true when the row does not carry the
        // hot label.
        const bool inTubes = hotSide == (d.geometry[0].text == d.duty.hot.label);
        // The shell side counts 55 % of the shell's circle, so a 1 m shell gives 0.55 × 0.785 =
        // 0.432 m². The designer has to use the same fraction, since the volumes are compared to
        // 1e-9.
        if (!inTubes) return 0.55 * pi * sh.shellD * sh.shellD / 4;
        const double di = sh.tubeOD - 2 * row(d, "Tube wall");
        return sh.tubes * pi * di * di / 4;
    }
    // What remains is the finned tube, where CO2 flows inside the tubes on either duty side. Fired
    // designs leave the caller's loop before this function is reached.
    const double di = d.settings.finTubeOD - 2 * row(d, "Tube wall");
    return row(d, "Parallel CO₂ tubes") * pi * di * di / 4;
}

// Every case is designed once and then checked against itself: totals against sums over segments,
// surfaces and volumes against the geometry rows. EXPECT failures let the remaining cases run,
// while a failed ASSERT ends the whole test.
TEST(RealDuties, DesignsHoldTheirIdentities) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        HXDesign d;
        try {
            d = HXDesigner::design(c.duty, c.settings);
        } catch (const std::exception& e) {
            // A throwing design counts as one failure for this case; moving on avoids checking the
            // default-constructed record left in d.
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(d.duty.role, c.duty.role);
        EXPECT_GT(d.effectiveness, 0);
        EXPECT_LE(d.effectiveness, 1 + 1e-9);
        EXPECT_GT(d.pinch, 0.001);
        // These comparisons are exact, so the designer must form each outlet pressure by this one
        // subtraction. Subtracting the drops segment by segment could differ in the last bits.
        EXPECT_EQ(d.hotOutletPressure, c.duty.hot.pIn - d.dpHot);
        EXPECT_EQ(d.coldOutletPressure, c.duty.cold.pIn - d.dpCold);
        EXPECT_GT(d.mass, 0);
        for (double e : d.envelope) EXPECT_GT(e, 0);
        // No text carries a failed number.
        static const std::regex bad("\\b(nan|inf)\\b", std::regex::icase);
        // Gathers the warnings, correlation notes, check texts and geometry texts into one list.
        // The word boundaries in the pattern let "information" pass but catch "-inf" and, ignoring
        // case, "NaN".
        std::vector<std::string> texts = d.warnings;
        texts.insert(texts.end(), d.correlationsUsed.begin(), d.correlationsUsed.end());
        for (const MechanicalCheck& m : d.checks) texts.insert(texts.end(), {m.name, m.value, m.limit, m.note});
        for (const GeometryItem& g : d.geometry) texts.push_back(g.text);
        for (const std::string& t : texts) EXPECT_FALSE(std::regex_search(t, bad)) << t;

        // Flue duties are compared with a direct run of the fired heater designer and then skip
        // the rest of the loop, whose checks are written for segmented two-stream exchangers.
        if (c.duty.hot.fluid.isFlue()) {
            // Passed through from the direct-fired heater unchanged.
            ASSERT_TRUE(d.fired);
            EXPECT_TRUE(std::holds_alternative<HXShapes::Fired>(d.shape));
            const HXDesign direct = FiredHeaterDesigner::design(c.duty, c.settings);
            EXPECT_EQ(d.UA, direct.UA);
            EXPECT_EQ(d.mass, direct.mass);
            EXPECT_EQ(d.warnings, direct.warnings);
            continue;
        }
        EXPECT_FALSE(d.fired);
        // The designer limits the requested count to 10 to 200: 5 would become 10 and 500 would
        // become 200, while the recommended 40 and 60 pass unchanged.
        ASSERT_EQ(d.segments.size(), std::size_t(std::clamp(c.settings.segments, 10, 200)));
        double UA = 0, area = 0, dph = 0, dpc = 0, dx = 0;
        for (const HXSegment& s : d.segments) {
            UA += s.UA;
            area += s.area;
            dph += s.dpHot;
            dpc += s.dpCold;
            dx += s.xTo - s.xFrom;
        }
        EXPECT_NEAR(UA, d.UA, 1e-9 * UA);
        EXPECT_NEAR(area, d.area, 1e-9 * area);
        // Segments hold only the losses along the flow length. Nozzle losses are added once to the
        // total, so they must not be spread over the segments too.
        EXPECT_NEAR(d.dpHot, dph + d.dpHotNozzle, 1e-6 * d.dpHot);
        EXPECT_NEAR(d.dpCold, dpc + d.dpColdNozzle, 1e-6 * d.dpCold);

        // Surfaces on each side by the ratio of their perimeters.
        const HXKind kind = d.settings.kind;
        if (isPCHE(kind)) {
            EXPECT_NEAR(d.areaHot, d.areaCold, 1e-9 * d.area);
        } else if (kind == HXKind::shellTube) {
            const auto& sh = std::get<HXShapes::ShellTube>(d.shape);
            // Tube count and length cancel between the two surfaces, leaving the diameters: a
            // 19.05 mm tube with a 2 mm wall gives 15.05 / 19.05 = 0.790.
            const double ratio = (sh.tubeOD - 2 * row(d, "Tube wall")) / sh.tubeOD; // tube inside over outside
            const bool hotInTubes = d.geometry[0].text == c.duty.hot.label;
            const double tubeArea = hotInTubes ? d.areaHot : d.areaCold;
            const double shellArea = hotInTubes ? d.areaCold : d.areaHot;
            EXPECT_NEAR(tubeArea / shellArea, ratio, 1e-9);
            // The design's area is the outside surface of the tubes, which is the shell side
            // whichever stream flows there.
            EXPECT_EQ(shellArea, d.area);
        } else {
            const double di = d.settings.finTubeOD - 2 * row(d, "Tube wall");
            const double finnedPerBare = row(d, "Outside area / bare area");
            // Gas surface over tube inside surface, per metre of tube. With 20 times the bare
            // area, a 25.4 mm tube and a 20.4 mm bore it is 20 × 25.4 / 20.4 = 24.9.
            const double gasOverTube = finnedPerBare * d.settings.finTubeOD / di;
            const bool gasHot = c.duty.hot.fluid.isGas();
            // Gas is the hot stream in a heater and the cold one in an air cooler, so the quotient
            // is turned round to stay gas over tube.
            EXPECT_NEAR((gasHot ? d.areaHot / d.areaCold : d.areaCold / d.areaHot), gasOverTube, 1e-9 * gasOverTube);
        }

        // CO2 volumes: 1.15 × the flow length × the CO2 side's cross-section.
        const double L = d.segments.back().xTo;
        // Segments that start at zero and join end to end have widths adding up to the last end
        // position. A gap shows: 0 to 0.4 and 0.5 to 1.0 add up to 0.9, not 1.0.
        EXPECT_NEAR(dx, L, 1e-9 * L);
        // The added 1e-12 keeps the tolerance above zero for a side without CO2, where the volume
        // is zero.
        EXPECT_NEAR(d.co2VolumeHot, 1.15 * L * co2Section(d, true), 1e-9 * (d.co2VolumeHot + 1e-12));
        EXPECT_NEAR(d.co2VolumeCold, 1.15 * L * co2Section(d, false), 1e-9 * (d.co2VolumeCold + 1e-12));
        if (!c.duty.hot.fluid.isCO2()) {
            EXPECT_EQ(d.co2VolumeHot, 0);
        }
        if (!c.duty.cold.fluid.isCO2()) {
            EXPECT_EQ(d.co2VolumeCold, 0);
        }
        EXPECT_GT(d.co2Volume(), 0);
        EXPECT_GT(d.co2Inventory, 0);

        // tq follows the final nodes from the hot end.
        ASSERT_EQ(d.tq.size(), d.segments.size() + 1);
        EXPECT_EQ(d.tq.front().Th, d.segments.front().ThIn);
        // In counterflow the cold stream leaves where the hot one enters. The first node therefore
        // pairs the hot inlet with the cold outlet, and the last node holds the cold inlet.
        EXPECT_EQ(d.tq.front().Tc, d.segments.front().TcOut);
        EXPECT_EQ(d.tq.back().Tc, d.segments.back().TcIn);
    }
}

// The kind is read from the finished design's settings, so the test covers both the recommendation
// and the designer keeping it.
TEST(RealDuties, RecommendedConstructions) {
    const struct {
        const CycleResults* cycle;
        HXRole role;
        HXKind kind;
    } expected[] = {
        {&HXFixtures::recuperated(), HXRole::heater, HXKind::pcheStraight},
        {&HXFixtures::recuperated(), HXRole::recuperator, HXKind::pcheZigzag},
        {&HXFixtures::recuperated(), HXRole::cooler, HXKind::pcheStraight},
        {&HXFixtures::recompression(), HXRole::htRecuperator, HXKind::pcheZigzag},
        {&HXFixtures::recompression(), HXRole::ltRecuperator, HXKind::pcheZigzag},
        {&HXFixtures::airCooled(), HXRole::cooler, HXKind::finnedTube},
        {&HXFixtures::fired(), HXRole::heater, HXKind::firedHeater},
    };
    for (const auto& e : expected) {
        const HXDuty d = HXFixtures::duty(*e.cycle, e.role);
        EXPECT_EQ(HXDesigner::design(d, HXSettings::recommended(d)).settings.kind, e.kind) << rawValue(e.role);
    }
    // Flue gas goes to the direct-fired heater whatever kind the settings name.
    const HXDuty flue = HXFixtures::duty(HXFixtures::fired(), HXRole::heater);
    HXSettings zigzag = HXSettings::recommended(flue);
    zigzag.kind = HXKind::pcheZigzag;
    const HXDesign f = HXDesigner::design(flue, zigzag);
    EXPECT_TRUE(f.fired);
    EXPECT_TRUE(std::holds_alternative<HXShapes::Fired>(f.shape));

    // Both sides of a recuperator carry CO2; a water-cooled gas cooler only its hot side.
    const HXDuty rec = HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator);
    const HXDesign r = HXDesigner::design(rec, HXSettings::recommended(rec));
    EXPECT_GT(r.co2VolumeHot, 0);
    EXPECT_GT(r.co2VolumeCold, 0);
    const HXDuty cool = HXFixtures::duty(HXFixtures::recuperated(), HXRole::cooler);
    const HXDesign g = HXDesigner::design(cool, HXSettings::recommended(cool));
    EXPECT_GT(g.co2VolumeHot, 0);
    EXPECT_EQ(g.co2VolumeCold, 0);
}

// The note on special CO2 conditions is expected as the last entry with its exact text. Adding
// another entry after it, or rewording it, breaks this test.
TEST(RealDuties, CorrelationNotes) {
    // The example's gas cooler runs near the pseudo-critical line; the
    // transcritical cycle's condenses inside the dome.
    const HXDuty near = HXFixtures::duty(HXFixtures::recuperated(), HXRole::cooler);
    const HXDesign n = HXDesigner::design(near, HXSettings::recommended(near));
    // Predicate and text are checked on the same design, so the condition and the note it stands
    // for cannot drift apart unnoticed here.
    EXPECT_TRUE(HXDesigner::nearPseudoCritical(n.segments));
    EXPECT_EQ(n.correlationsUsed.back(), "Near the pseudo-critical line: Jackson (2002) heating, Dang & Hihara (2004) cooling");
    const HXDuty cond = HXFixtures::duty(HXFixtures::transcritical(), HXRole::cooler);
    const HXDesign c = HXDesigner::design(cond, HXSettings::recommended(cond));
    EXPECT_TRUE(HXDesigner::twoPhaseUsed(c.segments));
    EXPECT_EQ(c.correlationsUsed.back(), "Two-phase CO₂: Shah (1979) condensation, homogeneous friction");
    const HXDuty rec = HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator);
    const HXDesign r = HXDesigner::design(rec, HXSettings::recommended(rec));
    // With neither special condition the list keeps two entries; a note added without its
    // condition would make it three.
    EXPECT_EQ(r.correlationsUsed.size(), 2u);
}

// Designs each duty alone first, then all of them in eight threads at once, and compares the
// results. Sharing state between designs beyond what the solvers' tolerance absorbs would show up
// here.
TEST(RealDuties, EqualResultsFromEightThreads) {
    std::vector<Case> all;
    for (const HXDuty& d : HXCycleLink::duties(HXFixtures::recompression()))
        all.push_back({std::string(rawValue(d.role)), d, HXSettings::recommended(d)});
    std::vector<HXDesign> alone;
    for (const Case& c : all) alone.push_back(HXDesigner::design(c.duty, c.settings));

    // The outer vector has its full size before a thread starts, and each thread appends only to
    // its own element, so no lock is needed.
    std::vector<std::vector<HXDesign>> perThread(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < perThread.size(); ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Each thread starts at another duty, so different duties overlap in time. With
                // four duties, thread 5 begins at 5 % 4 = 1.
                const Case& c = all[(i + t) % all.size()];
                perThread[t].push_back(HXDesigner::design(c.duty, c.settings));
            }
        });
    // Joining comes before the comparison because the threads write to perThread and hold
    // references to local variables of this test.
    for (std::thread& th : threads) th.join();
    // The CO2 state solvers start from the last solution they found (a
    // process-wide warm start), so values agree to the solvers' tolerance,
    // not to the last bit; texts and counts agree exactly.
    for (std::size_t t = 0; t < perThread.size(); ++t)
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The same rotation as in the threads finds the single-threaded design of the same
            // duty.
            const HXDesign& a = alone[(i + t) % all.size()];
            const HXDesign& b = perThread[t][i];
            SCOPED_TRACE(all[(i + t) % all.size()].name);
            EXPECT_NEAR(a.UA, b.UA, 1e-9 * a.UA);
            EXPECT_NEAR(a.area, b.area, 1e-9 * a.area);
            EXPECT_NEAR(a.dpHot, b.dpHot, 1e-9 * a.dpHot);
            EXPECT_NEAR(a.dpCold, b.dpCold, 1e-9 * a.dpCold);
            EXPECT_NEAR(a.mass, b.mass, 1e-9 * a.mass);
            EXPECT_NEAR(a.co2Inventory, b.co2Inventory, 1e-9 * a.co2Inventory);
            EXPECT_EQ(a.segments.size(), b.segments.size());
            EXPECT_EQ(a.geometry.size(), b.geometry.size());
            EXPECT_EQ(a.warnings, b.warnings);
        }
}

} // namespace
