// Exchanger settings and stream states at the edges: values outside their
// range refused with the role and the field named, finite designs at the
// edges of each range, and no "nan" or "inf" in any text a design produces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>

#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/HXReport.hpp"
#include "HXFixtures.hpp"

namespace {

using HXFixtures::airCooler;
using HXFixtures::recuperator;
using HXFixtures::waterCooler;

// Only HXError is caught. Any other exception leaves this helper and fails the test that called
// it, so a refusal has to be of the designer's own type.
std::string message(const HXDuty& d, const HXSettings& s) {
    try {
        HXDesigner::design(d, s);
    } catch (const HXError& e) {
        return e.message();
    }
    return "";
}

// The words count only when no letter touches them, so "-inf", "NaN" and "nan(ind)" are found,
// while "reinforced" and "nano" are not. Digits and signs do not shield a word. The pattern is
// static because compiling it for each text would be slow.
bool holdsNonFinite(const std::string& text) {
    static const std::regex word(R"((^|[^A-Za-z])[-+]?(nan|inf)([^A-Za-z]|$))", std::regex::icase);
    return std::regex_search(text, word);
}

// Gathers the report, all four strings of each check, the geometry lines, the warnings and the
// correlation names. A new text field of a design is covered by the tests below only once it is
// added here.
std::vector<std::string> textsOf(const HXDesign& d) {
    std::vector<std::string> texts{csvReport(d)};
    for (const auto& c : d.checks) texts.insert(texts.end(), {c.name, c.value, c.limit, c.note});
    for (const auto& g : d.geometry) texts.push_back(g.text);
    texts.insert(texts.end(), d.warnings.begin(), d.warnings.end());
    texts.insert(texts.end(), d.correlationsUsed.begin(), d.correlationsUsed.end());
    return texts;
}

TEST(SettingsRanges, RefusedWithTheRoleAndTheField) {
    // A comparison with NaN is false, so a check written as "refuse if below 1" would let it pass.
    // These rows hold the range checks to a form that accepts only values proven to be inside.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string factor = "Design pressure factor must be at least 1 × inlet";
    const std::string co2 = "CO₂ pressure-drop allowance must be above 0 and below 100 % of the inlet pressure";
    const std::string liquid = "Liquid pressure-drop allowance must be above 0";
    const std::string fan = "Fan efficiency must be above 0 and at most 1";
    // The fixture is a function returning a shared const duty, and the edit works on a copy of it.
    // The edits are std::function because the rows using nan and inf capture them, which a plain
    // function pointer cannot do. The expected message leaves out the role, which the loop puts in
    // front.
    struct Case {
        const char* what;
        const HXDuty& (*duty)();
        std::function<void(HXDuty&, HXSettings&)> edit;
        std::string message;
    };
    // Several rows sit exactly on a limit that is itself excluded: a plate of 1 mm equals half of
    // a 2 mm channel, and a fan efficiency of 0 is refused as well. An infinite liquid allowance
    // is refused although the message names only a lower bound.
    const Case cases[] = {
        {"design factor 0", recuperator, [](auto&, auto& s) { s.designPressureFactor = 0; }, factor},
        {"design factor −1", recuperator, [](auto&, auto& s) { s.designPressureFactor = -1; }, factor},
        {"design factor 0.9", recuperator, [](auto&, auto& s) { s.designPressureFactor = 0.9; }, factor},
        {"design factor NaN", recuperator, [&](auto&, auto& s) { s.designPressureFactor = nan; }, factor},
        {"CO₂ allowance −0.01", recuperator, [](auto&, auto& s) { s.co2DPFraction = -0.01; }, co2},
        {"CO₂ allowance NaN", recuperator, [&](auto&, auto& s) { s.co2DPFraction = nan; }, co2},
        {"CO₂ allowance inf", recuperator, [&](auto&, auto& s) { s.co2DPFraction = inf; }, co2},
        {"liquid allowance NaN", waterCooler, [&](auto&, auto& s) { s.liquidDP = nan; }, liquid},
        {"liquid allowance inf", waterCooler, [&](auto&, auto& s) { s.liquidDP = inf; }, liquid},
        {"plate 0.5 mm on 2 mm channels", recuperator, [](auto&, auto& s) { s.plateThickness = 0.0005; },
         "Plate thickness must be above half the channel diameter (the channel depth)"},
        {"plate of the channel depth", recuperator, [](auto&, auto& s) { s.plateThickness = 0.001; },
         "Plate thickness must be above half the channel diameter (the channel depth)"},
        {"pitch below the diameter", recuperator, [](auto&, auto& s) { s.channelPitch = 0.0019; },
         "Channel pitch must be above the channel diameter"},
        {"fan efficiency 0", airCooler, [](auto&, auto& s) { s.fanEfficiency = 0; }, fan},
        {"fan efficiency −0.5", airCooler, [](auto&, auto& s) { s.fanEfficiency = -0.5; }, fan},
        {"fan efficiency 1.2", airCooler, [](auto&, auto& s) { s.fanEfficiency = 1.2; }, fan},
        {"NaN cold outlet", recuperator, [&](auto& d, auto&) { d.cold.TOut = nan; },
         "cold stream outlet temperature must be a finite number"},
        {"NaN hot inlet", recuperator, [&](auto& d, auto&) { d.hot.TIn = nan; },
         "hot stream inlet temperature must be a finite number"},
        {"infinite hot flow", recuperator, [&](auto& d, auto&) { d.hot.m = inf; },
         "hot stream mass flow must be a finite number"},
    };
    for (const auto& c : cases) {
        HXDuty duty = c.duty();
        // The settings are taken from the intact duty before the edit. A NaN or infinite stream
        // value therefore first meets the checks of the design call, not the code that recommends
        // settings.
        HXSettings s = HXSettings::recommended(duty);
        c.edit(duty, s);
        const std::string role(rawValue(duty.role));
        // The whole text is compared, role prefix included, so any change of wording in the
        // messages has to be repeated in this table.
        EXPECT_EQ(message(duty, s), role + ": " + c.message) << c.what;
    }
}

TEST(SettingsRanges, FiniteDesignsAtTheEdges) {
    struct Case {
        const char* edge;
        const HXDuty& (*duty)();
        std::function<void(HXSettings&)> edit;
    };
    // These are the accepted neighbours of the refused values: a 1.05 mm plate where 1 mm fails,
    // and a 2.1 mm pitch where 1.9 mm fails. A design factor of 1 and a fan efficiency of 1 lie on
    // limits that belong to the range. The CO₂ allowance is a fraction of the inlet pressure, so
    // 0.0005 means 0.05 %.
    const Case cases[] = {
        {"design factor 1", recuperator, [](auto& s) { s.designPressureFactor = 1; }},
        {"plate just above the channel depth", recuperator, [](auto& s) { s.plateThickness = 0.00105; }},
        {"pitch just above the diameter", recuperator, [](auto& s) { s.channelPitch = 0.0021; }},
        {"CO₂ allowance 0.05 %", recuperator, [](auto& s) { s.co2DPFraction = 0.0005; }},
        {"CO₂ allowance 5 %", recuperator, [](auto& s) { s.co2DPFraction = 0.05; }},
        {"liquid allowance 0.1 bar", waterCooler, [](auto& s) { s.liquidDP = 10000; }},
        {"fan efficiency 1", airCooler, [](auto& s) { s.fanEfficiency = 1; }},
        {"fan efficiency 0.05", airCooler, [](auto& s) { s.fanEfficiency = 0.05; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        HXSettings s = HXSettings::recommended(c.duty());
        c.edit(s);
        // Nothing is caught here: an HXError at one of these edges is a failure, not an acceptable
        // outcome.
        const HXDesign d = HXDesigner::design(c.duty(), s);
        EXPECT_TRUE(std::isfinite(d.UA));
        EXPECT_GT(d.UA, 0);
        EXPECT_TRUE(std::isfinite(d.LMTD));
        EXPECT_GT(d.mass, 0);
        // Zero is allowed because not every exchanger has a fan.
        EXPECT_GE(d.fanPower, 0);
        EXPECT_TRUE(std::isfinite(d.fanPower));
        for (const auto& t : textsOf(d)) EXPECT_FALSE(holdsNonFinite(t)) << t;
    }
}

TEST(SettingsRanges, NoNonFiniteTextOverASpreadOfDuties) {
    std::vector<HXDuty> duties;
    for (const CycleResults* cycle : {&HXFixtures::recuperated(), &HXFixtures::recompression(),
                                      &HXFixtures::airCooled()}) {
        for (const HXDuty& d : HXCycleLink::duties(*cycle))
            if (!d.hot.fluid.isFlue()) duties.push_back(d);
    }
    // Without this check an empty list would let the loops below pass without testing anything.
    ASSERT_FALSE(duties.empty());
    for (const HXDuty& duty : duties) {
        // Each duty is tried with all four constructions, including those its recommended settings
        // would not pick, to reach unusual combinations.
        for (HXKind kind : {HXKind::pcheZigzag, HXKind::pcheStraight, HXKind::shellTube, HXKind::finnedTube}) {
            HXSettings s = HXSettings::recommended(duty);
            s.kind = kind;
            // Declared outside the try block so that the texts can be read after it.
            HXDesign d;
            try {
                d = HXDesigner::design(duty, s);
            } catch (const HXError& e) {
                // A refused combination is a valid outcome, but its message is held to the same
                // rule as a finished design. The loop then moves on, as there is no design to
                // inspect.
                EXPECT_FALSE(holdsNonFinite(e.message())) << e.message();
                continue;
            }
            for (const auto& t : textsOf(d))
                EXPECT_FALSE(holdsNonFinite(t)) << rawValue(duty.role) << ", " << shortLabel(kind) << ": " << t;
        }
    }
}

} // namespace
