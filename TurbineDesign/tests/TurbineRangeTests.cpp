// The expander designers at the edges: inputs refused outside their range
// with their own messages, finite designs at the edges of each range, the
// material limit on every kind, no "nan" or "inf" in any text a design
// produces, and the radial-inflow turbine at a speed limit.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>

#include <fmt/format.h>

#include "TurbineDesign/DXFWriter.hpp"
#include "TurbineDesign/RadialInflowDesigner.hpp"
#include "TurbineDesign/TurbineCSV.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

namespace {

using Change = std::function<void(TurbineInputs&)>;

// Gives the message of a refused design, or an empty string when the design succeeds. Only
// TurbineError is caught; another exception type escapes and fails the calling test.
std::string errorOf(const TurbineInputs& in) {
    try {
        TurbineDesigner::design(in);
    } catch (const TurbineError& e) {
        return e.message();
    }
    return "";
}

// Finds nan or inf in either case, with or without a sign, but only where no letter touches it.
// "-inf," and "NaN" match, while "inflow" doesn't, because the l after inf is a letter. Without
// that rule the name of the radial-inflow kind would trip the check.
bool holdsNonFinite(const std::string& text) {
    static const std::regex word(R"((^|[^A-Za-z])[-+]?(nan|inf)([^A-Za-z]|$))", std::regex::icase);
    return std::regex_search(text, word);
}

// Gathers the texts a design gives its reader: the CSV report, the DXF profile, the four strings
// of each mechanical check, the geometry notes and the warnings. A new text field on the design
// has to be added here to be covered by the non-finite checks.
std::vector<std::string> textsOf(const TurbineDesign& d) {
    std::vector<std::string> texts{csvReport(d), profileDXF(d)};
    for (const auto& c : d.checks) texts.insert(texts.end(), {c.name, c.value, c.limit, c.note});
    for (const auto& g : d.geometry) texts.push_back(g.text);
    texts.insert(texts.end(), d.warnings.begin(), d.warnings.end());
    return texts;
}

// Leaves the other fields at their defaults, so a test that then changes one field knows that
// field caused the result.
TurbineInputs ofKind(TurbineKind kind) {
    TurbineInputs in;
    in.kind = kind;
    return in;
}

TEST(TurbineRanges, RefusesInputsOutsideTheirRange) {
    // NaN compares false with any bound, so a range test written as "too low or too high" would
    // let it through. It is expected to get a message of its own, not the range message.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string flow = "Mass flow must be above 0 and at most 100000 kg/s.";
    struct Case {
        const char* field;
        Change change;
        std::string message;
    };
    // Inputs every kind reads.
    const Case common[] = {
        {"negative flow", [](auto& i) { i.massFlow = -1; }, flow},
        {"zero flow", [](auto& i) { i.massFlow = 0; }, flow},
        {"flow 1e300", [](auto& i) { i.massFlow = 1e300; }, flow},
        {"NaN flow", [&](auto& i) { i.massFlow = nan; }, "Mass flow must be a finite number."},
        {"negative clearance", [](auto& i) { i.tipClearance = -1e-4; }, "Tip clearance must be 0 or more."},
        {"negative loss multiplier", [](auto& i) { i.lossMultiplier = -1; }, "Loss multiplier must be 0 or more."},
        {"zero safety factor", [](auto& i) { i.safetyFactor = 0; }, "Safety factor must be greater than zero."},
        {"zero speed limit", [](auto& i) { i.maxRPM = 0; }, "Shaft speed limit (rpm) must be greater than zero."},
    };
    // Each row starts from fresh defaults, so changes don't add up: 4 kinds times 8 rows give 32
    // separate refusals. The whole message is compared, which means a reworded message has to be
    // changed here too.
    for (TurbineKind kind : allTurbineKinds) {
        for (const auto& c : common) {
            TurbineInputs in = ofKind(kind);
            c.change(in);
            EXPECT_EQ(errorOf(in), c.message) << rawValue(kind) << ": " << c.field;
        }
    }
    // Inputs of one family of kinds.
    const std::string stages = "Stages must be between 1 and 12.";
    // Stage counts just outside the range (0 and 13) and far outside it (INT_MAX) must end in the
    // same message. The 1e-300 rows are positive, so a plain "greater than zero" test would accept
    // them; the lower bounds of 0.05 and 0.1 are what refuse them.
    const Case multiStage[] = {
        {"stages 0", [](auto& i) { i.stages = 0; }, stages},
        {"stages −1", [](auto& i) { i.stages = -1; }, stages},
        {"stages 13", [](auto& i) { i.stages = 13; }, stages},
        {"stages 1 000 000", [](auto& i) { i.stages = 1000000; }, stages},
        {"stages INT_MAX", [](auto& i) { i.stages = INT_MAX; }, stages},
        {"flow coefficient 1e-300", [](auto& i) { i.flowCoefficient = 1e-300; },
         "Flow coefficient cm/U must be between 0.05 and 2."},
        {"flow coefficient 3", [](auto& i) { i.flowCoefficient = 3; },
         "Flow coefficient cm/U must be between 0.05 and 2."},
        {"aspect ratio 1e-300", [](auto& i) { i.aspectRatio = 1e-300; }, "Aspect ratio h/c must be between 0.1 and 10."},
        {"Zweifel 0", [](auto& i) { i.zweifel = 0; }, "Zweifel coefficient must be between 0.2 and 2."},
    };
    // Only these two kinds are tried, since the stage count, flow coefficient, aspect ratio and
    // Zweifel coefficient are inputs of the multi-stage layouts.
    for (TurbineKind kind : {TurbineKind::axial, TurbineKind::radialOutflow}) {
        for (const auto& c : multiStage) {
            TurbineInputs in = ofKind(kind);
            c.change(in);
            EXPECT_EQ(errorOf(in), c.message) << rawValue(kind) << ": " << c.field;
        }
    }
    const Case radial[] = {
        {"negative back-face gap", [](auto& i) { i.backfaceGapRatio = -0.01; }, "Back-face gap ratio must be 0 or more."},
        {"zero velocity ratio", [](auto& i) { i.velocityRatio = 0; }, "Velocity ratio U2/c0s must be greater than zero."},
    };
    for (const auto& c : radial) {
        TurbineInputs in = ofKind(TurbineKind::radialInflow);
        c.change(in);
        EXPECT_EQ(errorOf(in), c.message) << c.field;
    }
    TurbineInputs bucket = ofKind(TurbineKind::bucket);
    // The upper bound itself is allowed: FiniteDesignsAtTheEdges designs a bucket wheel with a
    // coefficient of exactly 1.
    bucket.bucketVelocityCoeff = 1.2;
    EXPECT_EQ(errorOf(bucket), "Bucket velocity coefficient must be above 0 and at most 1.");
}

TEST(TurbineRanges, FiniteDesignsAtTheEdges) {
    struct Case {
        const char* edge;
        TurbineKind kind;
        Change change;
    };
    // Values on the accepted side of the rules above, such as 1 and 12 stages, or a clearance and
    // a loss multiplier of 0. These are where a division by zero or an empty loss sum would show
    // up as a non-finite number.
    const Case cases[] = {
        {"radial, no clearance", TurbineKind::radialInflow, [](auto& i) { i.tipClearance = 0; }},
        {"radial, no losses", TurbineKind::radialInflow, [](auto& i) { i.lossMultiplier = 0; }},
        {"radial, 100 t/s", TurbineKind::radialInflow, [](auto& i) { i.massFlow = 100; }},
        {"axial, 1 stage", TurbineKind::axial, [](auto& i) { i.stages = 1; }},
        {"axial, 12 stages", TurbineKind::axial, [](auto& i) { i.stages = 12; }},
        {"axial, flow coefficient 0.3", TurbineKind::axial, [](auto& i) { i.flowCoefficient = 0.3; }},
        {"axial, flow coefficient 1", TurbineKind::axial, [](auto& i) { i.flowCoefficient = 1; }},
        {"axial, aspect ratio 0.5", TurbineKind::axial, [](auto& i) { i.aspectRatio = 0.5; }},
        {"axial, aspect ratio 5", TurbineKind::axial, [](auto& i) { i.aspectRatio = 5; }},
        {"radial outflow, 1 stage", TurbineKind::radialOutflow, [](auto& i) { i.stages = 1; }},
        {"radial outflow, Zweifel 1.2", TurbineKind::radialOutflow, [](auto& i) { i.zweifel = 1.2; }},
        {"bucket, no clearance", TurbineKind::bucket, [](auto& i) { i.tipClearance = 0; }},
        {"bucket, velocity coefficient 1", TurbineKind::bucket, [](auto& i) { i.bucketVelocityCoeff = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        TurbineInputs in = ofKind(c.kind);
        c.change(in);
        const TurbineDesign d = TurbineDesigner::design(in);
        // Needed beside the next check, because positive infinity is also greater than 0. The
        // efficiency needs no such line: NaN fails both of its comparisons and infinity fails the
        // upper one.
        EXPECT_TRUE(std::isfinite(d.shaftPower));
        EXPECT_GT(d.shaftPower, 0);
        EXPECT_GT(d.etaTS, 0);
        // Equality is allowed, unlike in a normal design, because one case switches the loss model
        // off with a multiplier of 0.
        EXPECT_LE(d.etaTS, 1);
        for (const auto& t : textsOf(d)) EXPECT_FALSE(holdsNonFinite(t)) << t;
    }
}

// 700 °C is above the 650 °C service limit of Inconel 718: every kind says so
// in a failed row of its checks.
TEST(TurbineRanges, MaterialRowOnEveryKind) {
    TurbineInputs in;
    // 973.15 K less 273.15 is 700 °C, the value expected in the row below.
    in.T01 = 973.15;
    in.materialName = "Inconel 718";
    for (const auto& outcome : TurbineDesigner::designAllKinds(in)) {
        SCOPED_TRACE(rawValue(outcome.kind));
        ASSERT_TRUE(outcome.succeeded()) << outcome.error;
        const auto& checks = outcome.design->checks;
        const auto row = std::find_if(checks.begin(), checks.end(),
                                      [](const MechanicalCheck& c) { return c.name == "Material temperature"; });
        // Stops the test when the row is absent, since the end iterator must not be dereferenced.
        ASSERT_NE(row, checks.end());
        EXPECT_FALSE(row->ok);
        EXPECT_EQ(row->value, "700 °C");
        EXPECT_EQ(row->limit, "650 °C");
    }
    // 600 °C. The row appears only when the limit is exceeded, so its absence is the passing
    // state.
    in.T01 = 873.15; // below the limit: no row
    for (const auto& outcome : TurbineDesigner::designAllKinds(in)) {
        ASSERT_TRUE(outcome.succeeded()) << outcome.error;
        for (const auto& c : outcome.design->checks) EXPECT_NE(c.name, "Material temperature");
    }
}

TEST(TurbineRanges, NoNonFiniteTextOverASpreadOfInputs) {
    // The first entry changes nothing and covers the defaults. The rest move to other duties,
    // among them a small and a large flow, a fixed speed and an exit at 20 MPa that leaves little
    // expansion. With four kinds each, the 7 entries give 28 outcomes.
    std::vector<Change> spread{
        [](auto&) {},
        [](auto& i) { i.T01 = 823.15; i.p01 = 25e6; },
        [](auto& i) { i.massFlow = 0.5; },
        [](auto& i) { i.massFlow = 400; i.maxRPM = 30000; },
        [](auto& i) { i.speedMode = SpeedMode::fixed; i.rpm = 30000; },
        [](auto& i) { i.pExit = 20e6; },
        [](auto& i) { i.T01 = 973.15; i.materialName = "Inconel 718"; },
    };
    for (const auto& change : spread) {
        TurbineInputs in;
        change(in);
        for (const auto& outcome : TurbineDesigner::designAllKinds(in)) {
            // A kind may fail on some of these duties, and that is accepted. Its error text must
            // still be free of non-finite numbers, and there is no design to read, so the loop
            // moves on.
            if (!outcome.succeeded()) {
                EXPECT_FALSE(holdsNonFinite(outcome.error)) << outcome.error;
                continue;
            }
            for (const auto& t : textsOf(*outcome.design))
                EXPECT_FALSE(holdsNonFinite(t)) << rawValue(outcome.kind) << ": " << t;
        }
    }
}

// The 100 kW radial-inflow duty (973.15 K and 25 MPa to 8.5 MPa, 0.70 kg/s,
// 600 m/s tip-speed limit) at speed limits from none down to 60 000 rpm. At
// a limit the velocity ratio is chosen for the best efficiency there, so the
// efficiency falls smoothly with the limit and stays within 15 % of the
// design without one (a published meanline study loses at most that much);
// the design without a limit is the one the entered ratio gives.
TEST(TurbineRanges, RadialInflowAtTheSpeedLimit) {
    TurbineInputs duty;
    duty.T01 = 973.15;
    duty.p01 = 25e6;
    duty.pExit = 8.5e6;
    duty.massFlow = 0.70;
    duty.maxTipSpeed = 600;
    // High enough never to bind, which makes this the reference design without a speed limit.
    duty.maxRPM = 1e7;
    const TurbineDesign free = TurbineDesigner::design(duty);
    // A regression value held to 1e-12: a change to the loss model or the gas properties that
    // moves this efficiency at all will fail here.
    EXPECT_NEAR(free.etaTS, 0.74300333629476278, 1e-12); // as before speed limits chose the ratio
    EXPECT_EQ(free.velocityRatio, 0.7);
    for (const auto& w : free.warnings) EXPECT_FALSE(w.starts_with("Velocity ratio lowered")) << w;

    double previous = 1;
    // The order matters: each efficiency must be below the one before it, so the limits have to
    // run downwards. Starting previous at 1 lets the first limit pass with any efficiency under 1.
    for (double limit : {300000.0, 250000.0, 200000.0, 150000.0, 120000.0}) {
        SCOPED_TRACE(limit);
        TurbineInputs in = duty;
        in.maxRPM = limit;
        const TurbineDesign d = TurbineDesigner::design(in);
        EXPECT_NEAR(d.rpm, limit, 1e-6);
        // With the reference near 0.743, the floor is about 0.6316.
        EXPECT_GE(d.etaTS, 0.85 * free.etaTS);
        EXPECT_LT(d.etaTS, previous);
        previous = d.etaTS;
        EXPECT_LT(d.velocityRatio, 0.7);
        // The search may go down to half of the entered 0.7.
        EXPECT_GE(d.velocityRatio, 0.35);
        // Built from the design's own ratio and compared as a whole string, so the wording, the
        // two decimals and the limit without decimals must all agree.
        const std::string lowered = fmt::format("Velocity ratio lowered from 0.70 to {:.2f} for the best efficiency "
                                                "at the {:.0f} rpm limit (smaller wheel).",
                                                d.velocityRatio, limit);
        EXPECT_NE(std::find(d.warnings.begin(), d.warnings.end(), lowered), d.warnings.end()) << lowered;
        // No lower ratio does better at this speed.
        TurbineInputs lower = in;
        // Enters a ratio 0.03 below the chosen one at the same speed limit. If that gave a better
        // efficiency, the chosen ratio wouldn't be the optimum; the 1e-9 only absorbs rounding.
        lower.velocityRatio = d.velocityRatio - 0.03;
        EXPECT_LE(TurbineDesigner::design(lower).etaTS, d.etaTS + 1e-9);
    }

    // Too slow for any wheel: the message names what to change, never the
    // optimum-speed mode already chosen.
    TurbineInputs slow = duty;
    // Half the lowest limit of the loop above, where the losses use up all the work and the design
    // is refused.
    slow.maxRPM = 60000;
    const std::string message = errorOf(slow);
    // The prefix stops at "the ", leaving open which loss the message goes on to name.
    EXPECT_EQ(message.rfind("Losses exceed the available work at 60000 rpm: the ", 0), 0u) << message;
    EXPECT_NE(message.find("Raise the speed limit, or choose another turbine kind (axial stages or a bucket wheel)."),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("optimum-speed mode"), std::string::npos) << message;
}

} // namespace
