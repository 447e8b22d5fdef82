// The compressor at the edges: inputs refused outside their physical range,
// finite designs at the edges of each range, stage points whose loops do not
// settle left out, the surge warning of a design left of its own surge line,
// the material limit, and no "nan" or "inf" in any text a design produces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <cctype>

#include <fmt/format.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "CompressorDesign/CompressorCSV.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "TurbineDesign/DXFWriter.hpp"

namespace {

using CompressorDesigner::design;
using Change = std::function<void(CompressorInputs&)>;

// An empty result means that the design was accepted. Only CompressorError is caught; any other
// exception leaves the function and fails the test.
std::string errorOf(const CompressorInputs& in) {
    try {
        design(in);
    } catch (const CompressorError& e) {
        return e.message();
    }
    return "";
}

// The example cycle as recompression; its recompressor is a 0.23 kg/s wheel.
CompressorInputs cycleDuty(CompressorInputs::Duty duty) {
    // The layout must be set before the cycle is solved. In a layout without a split flow,
    // takeDuty treats the recompressor duty as the main one.
    CycleInputs ci = CycleInputs::example();
    ci.layout = CycleLayout::recompression;
    CompressorInputs in;
    in.takeDuty(BraytonDesign::design(ci, false), duty);
    return in;
}

// Every text of a design and of its map: the CSV report, the DXF profile, the
// impeller's STEP file, the check rows, the dimension texts and the warnings.
std::vector<std::string> textsOf(CompressorDesign d) {
    // The design is taken by value because its map is filled in here, before the report is written
    // from it. The caller's copy stays as it was.
    d.map = CompressorDesigner::map(d, {0.7, 0.8, 0.9, 1.0, 1.05}, 34);
    std::vector<std::string> texts{csvReport(d), ProfileDXF::dxf(d.profile), d.nearCritical.note,
                                   stepText(d, "impeller.step", "2026-01-01T00:00:00")};
    for (const auto& c : d.checks) texts.insert(texts.end(), {c.name, c.value, c.limit, c.note});
    for (const auto& g : d.geometryItems) texts.push_back(g.text);
    // A warning is a pattern that becomes text only for a given unit system, so each system is
    // rendered to cover the converted numbers too.
    for (const UnitMessage& w : d.warnings)
        for (UnitSystem units : allUnitSystems) texts.push_back(w.text(units));
    return texts;
}

// "nan" or "inf" as a word of its own, in any case ("inflow" is no hit).
bool holdsNonFinite(const std::string& text) {
    // Texts hold UTF-8 such as "°", whose bytes can be negative as char. Passing those to isalpha
    // without the cast is undefined behaviour.
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    // Written as i + 3 <= size() because size() − 3 would wrap around to a huge number for texts
    // shorter than three characters.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        std::string word = text.substr(i, 3);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word != "nan" && word != "inf") continue;
        // Only letters join a word. "-inf", "nan," and "1inf" are hits, while "info" is not.
        if ((i == 0 || !letter(text[i - 1])) && (i + 3 == text.size() || !letter(text[i + 3]))) return true;
    }
    return false;
}

TEST(CompressorRanges, RefusesInputsOutsideTheirRange) {
    // NaN compares false with every bound, so a plain range test such as "not above 1" could let
    // it through. It has a message of its own, about finiteness.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* field;
        Change change;
        const char* message;
    };
    // The rows include the bounds that are themselves refused: hub/tip 1, backsweep 90 and
    // diffuser ratio 1. The bounds that are allowed, such as hub/tip 0 and clearance 0, are
    // designed in the next test.
    const Case cases[] = {
        {"mass flow 0", [](auto& i) { i.massFlow = 0; }, "Mass flow must be greater than zero."},
        {"mass flow −2", [](auto& i) { i.massFlow = -2; }, "Mass flow must be greater than zero."},
        {"fixed speed 0", [](auto& i) { i.speedMode = SpeedMode::fixed; i.rpm = 0; },
         "Shaft speed (rpm) must be greater than zero."},
        {"speed limit −1", [](auto& i) { i.maxRPM = -1; }, "Shaft speed limit (rpm) must be greater than zero."},
        {"tip-speed limit 0", [](auto& i) { i.maxTipSpeed = 0; }, "Tip speed limit must be greater than zero."},
        {"safety factor 0", [](auto& i) { i.safetyFactor = 0; }, "Safety factor must be greater than zero."},
        {"loss multiplier −1", [](auto& i) { i.lossMultiplier = -1; }, "Loss multiplier must be greater than zero."},
        {"loss multiplier 0", [](auto& i) { i.lossMultiplier = 0; }, "Loss multiplier must be greater than zero."},
        {"hub/tip −0.3", [](auto& i) { i.hubTipRatio = -0.3; }, "Hub-to-tip ratio must be at least 0 and below 1."},
        {"hub/tip 1", [](auto& i) { i.hubTipRatio = 1; }, "Hub-to-tip ratio must be at least 0 and below 1."},
        {"backsweep 90", [](auto& i) { i.backsweep = 90; }, "Backsweep must be at least 0° and below 90° from radial."},
        {"backsweep −5", [](auto& i) { i.backsweep = -5; }, "Backsweep must be at least 0° and below 90° from radial."},
        {"exit flow coefficient 0", [](auto& i) { i.exitFlowCoefficient = 0; },
         "Exit flow coefficient must be above 0 and at most 1."},
        {"exit flow coefficient 1.5", [](auto& i) { i.exitFlowCoefficient = 1.5; },
         "Exit flow coefficient must be above 0 and at most 1."},
        {"tip clearance −0.5 mm", [](auto& i) { i.tipClearance = -0.0005; }, "Tip clearance must be 0 or more."},
        {"diffuser ratio 0.5", [](auto& i) { i.diffuserRadiusRatio = 0.5; }, "Diffuser radius ratio must be above 1."},
        {"diffuser ratio 1", [](auto& i) { i.diffuserRadiusRatio = 1; }, "Diffuser radius ratio must be above 1."},
        {"diffuser ratio NaN", [&](auto& i) { i.diffuserRadiusRatio = nan; },
         "Diffuser radius ratio must be a finite number."},
        {"suction-peak factor −0.1", [](auto& i) { i.localAcceleration = -0.1; },
         "Local acceleration must be 0 or more."},
        {"main blades 0", [](auto& i) { i.mainBlades = 0; }, "Main blades must be at least 1."},
    };
    for (const auto& c : cases) {
        CompressorInputs in;
        c.change(in);
        // Messages are compared in full, so a reworded text needs a change here. An input that is
        // wrongly accepted shows up as an empty text.
        EXPECT_EQ(errorOf(in), c.message) << c.field;
    }

    // Blades thicker in sum than the inducer hub is round: the message names
    // the count that fits.
    CompressorInputs crowded;
    // 300 passes the rule of at least one blade and is refused only once the hub size is known.
    crowded.mainBlades = 300;
    const std::string message = errorOf(crowded);
    // rfind with position 0 tests for a prefix. The thickness and the count that fits depend on
    // the sizing, so only the fixed words around them are checked.
    EXPECT_EQ(message.rfind("Main blades must fit the inducer hub: 300 blades of ", 0), 0u) << message;
    EXPECT_NE(message.find("; use at most "), std::string::npos) << message;
}

TEST(CompressorRanges, FiniteDesignsAtTheEdges) {
    struct Case {
        const char* edge;
        Change change;
    };
    // Values sit on an allowed bound, such as exit flow coefficient 1, just inside a refused one,
    // such as diffuser ratio 1.01, or far out in an open range. Each starts from the default
    // design and changes one thing, apart from the row that also drops the splitters.
    const Case cases[] = {
        {"hub/tip 0", [](auto& i) { i.hubTipRatio = 0; }},
        {"hub/tip 0.7", [](auto& i) { i.hubTipRatio = 0.7; }},
        {"backsweep 0", [](auto& i) { i.backsweep = 0; }},
        {"backsweep 60", [](auto& i) { i.backsweep = 60; }},
        {"tip clearance 0", [](auto& i) { i.tipClearance = 0; }},
        {"diffuser ratio 1.01", [](auto& i) { i.diffuserRadiusRatio = 1.01; }},
        {"diffuser ratio 3", [](auto& i) { i.diffuserRadiusRatio = 3; }},
        {"loss multiplier 0.01", [](auto& i) { i.lossMultiplier = 0.01; }},
        {"loss multiplier 3", [](auto& i) { i.lossMultiplier = 3; }},
        {"safety factor 0.01", [](auto& i) { i.safetyFactor = 0.01; }},
        {"exit flow coefficient 1", [](auto& i) { i.exitFlowCoefficient = 1; }},
        {"suction-peak factor 0", [](auto& i) { i.localAcceleration = 0; }},
        {"5 blades, no splitters", [](auto& i) { i.mainBlades = 5; i.splitters = false; }},
        {"24 blades", [](auto& i) { i.mainBlades = 24; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        CompressorInputs in;
        c.change(in);
        const CompressorDesign d = design(in);
        EXPECT_TRUE(std::isfinite(d.design.etaTT));
        EXPECT_GT(d.design.etaTT, 0);
        EXPECT_LT(d.design.etaTT, 1);
        // Losses are checked one by one, as a negative one could hide in a total that still looks
        // plausible.
        for (const auto& l : d.design.losses) EXPECT_GE(l.dh, 0) << l.name;
        // A hub/tip ratio of 0 gives a hub radius of 0, which is valid; the added 1 lets that row
        // pass. In every other row the radius itself must be positive.
        EXPECT_GT(d.geometry.r1h + (in.hubTipRatio == 0 ? 1 : 0), 0);
        // Catches a non-finite value in a side result that the checks on efficiency and losses do
        // not touch.
        for (const auto& t : textsOf(d)) EXPECT_FALSE(holdsNonFinite(t)) << t;
    }
}

// The recompressor duty of the example at 120 000 rpm and φ 0.16, as the
// designer's tip-radius scan meets it. Between 37.3 and 37.7 mm the exit and
// diffuser density loops find no settled state (left to run out, they ended
// with exit continuity off by 4–6 times): no point. Every point that does
// come back on the scan holds continuity at the impeller exit and at the
// diffuser exit.
TEST(CompressorRanges, UnsettledStagePointsAreAbsent) {
    CompressorInputs in = cycleDuty(CompressorInputs::Duty::recompressor);
    in.speedMode = SpeedMode::fixed;
    in.rpm = 120000;
    // Used in place of the exit flow coefficient in the inputs, whose default is 0.25.
    const double phi = 0.16;
    const CO2State st = CO2::stateTP(in.T01, in.p01);
    const StageInlet inlet{st.h, st.s, in.p01, st.rho, st.viscosity.value_or(5e-05), 0.0};
    // 120 000 rpm is about 12 566 rad/s.
    const double omega = in.rpm * std::numbers::pi / 30;

    // The inducer as the designer sizes it at this speed.
    const auto sizing = CompressorDesigner::sizeInducer(st, CompressorDesigner::domeCrossing(st.s), in, omega,
                                                        in.hubTipRatio, in.massFlow, st.h, st.s, 0.6180339887,
                                                        100000 / st.rho);
    CompressorGeometry g;
    g.r1s = sizing.r1s;
    g.r1h = in.hubTipRatio * g.r1s;
    const double A1 = std::numbers::pi * (g.r1s * g.r1s - g.r1h * g.r1h) * 0.98;
    // Inlet velocity and density depend on each other: the velocity follows from the flow through
    // the area, and the density from the enthalpy left after half its square is taken off, at
    // constant entropy. Averaging old and new density damps the steps. The loop ends when the
    // density changes by less than one part in 10^10, or after 30 passes.
    double rho = st.rho, cm1 = 0;
    for (int pass = 0; pass < 30; ++pass) {
        cm1 = in.massFlow / (A1 * rho);
        const double next = CO2::thermoHS(st.h - cm1 * cm1 / 2, st.s).rho;
        if (std::fabs(next - rho) < 1e-10 * rho) break;
        rho = (rho + next) / 2;
    }
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    // Blade angles follow the relative flow at the design point, measured from the meridional
    // direction: the tangent is blade speed over inlet velocity. They grow from hub to shroud with
    // the radius.
    g.beta1Shroud = std::atan(omega * g.r1s / cm1);
    g.beta1Rms = std::atan(omega * r1rms / cm1);
    g.beta1Hub = std::atan(omega * g.r1h / cm1);
    g.backsweep = in.backsweep * std::numbers::pi / 180;
    g.mainBlades = in.mainBlades;
    g.splitters = in.splitters;
    // Circumference at the rms radius, turned normal to the relative flow by the cosine, times the
    // blade height, less 5 %.
    g.throatArea = 0.95 * 2 * std::numbers::pi * r1rms * std::cos(g.beta1Rms) * (g.r1s - g.r1h);
    g.clearance = in.tipClearance;
    // Writes r2, and the length and diffuser radius that scale with it, into the shared g; the
    // inducer stays fixed. After a call g describes that radius, and the continuity checks below
    // read g.r2 and g.r3 on that basis.
    auto at = [&](double r2, double m) {
        g.r2 = r2;
        g.Lz = 0.6 * r2;
        g.r3 = in.diffuserRadiusRatio * r2;
        return CompressorDesigner::evaluateStage(g, inlet, in, phi, false, omega, m, 0, true);
    };

    // Nine radii from 37.3 to 37.7 mm, 0.05 mm apart, both ends included.
    for (int k = 0; k <= 8; ++k) {
        const double r2 = 0.0373 + 0.0004 * k / 8;
        EXPECT_FALSE(at(r2, in.massFlow)) << "r2 " << r2;
    }

    int returned = 0;
    for (int i = 0; i <= 48; ++i) {
        // Geometric scan from r1s / 0.78 to eight times that radius. Each of the 48 steps
        // multiplies it by 2^(1/16), about 1.044.
        const double r2 = g.r1s / 0.78 * std::pow(2.0, 3.0 * i / 48);
        for (double share : {0.8, 1.0, 1.25}) {
            const double m = share * in.massFlow;
            const auto e = at(r2, m);
            // An absent point is a valid answer here; only points that do come back must hold
            // continuity.
            if (!e) continue;
            ++returned;
            const StagePoint& p = e->point;
            // Mass flow recomputed from the returned state. The 0.95 reduces the impeller exit
            // area and must match the stage evaluation. The diffuser has no such factor and keeps
            // the width b2 out to r3.
            const double exitFlow = 2 * std::numbers::pi * g.r2 * e->b2 * p.rho2 * p.cm2 * 0.95;
            const double diffuserFlow = 2 * std::numbers::pi * g.r3 * e->b2 * p.rho3 * p.c3m;
            EXPECT_NEAR(exitFlow, m, 1e-6 * m) << "r2 " << r2 << ", m " << m;
            EXPECT_NEAR(diffuserFlow, m, 1e-6 * m) << "r2 " << r2 << ", m " << m;
        }
    }
    // If every point were absent, the loop above would check nothing and still pass.
    EXPECT_GT(returned, 0);
}

TEST(CompressorRanges, SurgeWarningWithItsMargin) {
    CompressorInputs in = cycleDuty(CompressorInputs::Duty::recompressor);
    in.maxRPM = 300000;
    const CompressorDesign d = design(in);
    // Surge is one of the 34 flows on the line, so another count of points could shift it and
    // change the figures in the expected text.
    const auto lines = CompressorDesigner::map(d, {1.0}, 34);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0].surgeFlow);
    const double surge = *lines[0].surgeFlow;
    ASSERT_GT(surge, in.massFlow); // the design point lies in surge
    // The margin is relative to the design flow and negative here: a flow of 0.20 kg/s with surge
    // at 0.25 kg/s gives −25 %.
    const std::string expected = fmt::format("Design flow {:.3f} kg/s lies left of the surge point of the design "
                                             "speed line ({:.3f} kg/s): surge margin {:.0f} %.",
                                             in.massFlow, surge, (in.massFlow - surge) / in.massFlow * 100);
    // Only the beginning is compared, so the warning may go on after the margin.
    const auto found = std::find_if(d.warnings.begin(), d.warnings.end(),
                                    [&](const UnitMessage& w) { return w.pattern().starts_with(expected); });
    EXPECT_NE(found, d.warnings.end()) << expected;

    // A design right of its surge point carries no such warning.
    const CompressorDesign main = design(CompressorInputs{});
    const auto mainLines = CompressorDesigner::map(main, {1.0}, 34);
    ASSERT_EQ(mainLines.size(), 1u);
    // Confirms that the default design really lies right of its surge point; otherwise the missing
    // warning would prove nothing.
    ASSERT_LE(*mainLines[0].surgeFlow, main.inputs.massFlow);
    for (const auto& w : main.warnings) EXPECT_FALSE(w.mentions("Design flow ")) << w.pattern();
}

TEST(CompressorRanges, MaterialTemperatureRow) {
    // The recompressor's exit is above 120 °C, the limit of the aluminium alloy.
    for (const char* material : {"Aluminium 7075-T6", "17-4 PH stainless (H1025)"}) {
        SCOPED_TRACE(material);
        CompressorInputs in = cycleDuty(CompressorInputs::Duty::recompressor);
        in.maxRPM = 300000;
        in.materialName = material;
        const CompressorDesign d = design(in);
        const RotorMaterial& m = RotorMaterial::named(material);
        // Total temperature at the third station, in K like the material limit it is compared
        // with.
        const double Texit = d.stations[2].T0;
        const bool over = Texit > m.maxTemperature;
        // Pins down that the aluminium goes over its limit and the steel does not, so both
        // outcomes are tested.
        EXPECT_EQ(over, std::string(material) == "Aluminium 7075-T6");
        const auto row = std::find_if(d.checks.begin(), d.checks.end(),
                                      [](const MechanicalCheck& c) { return c.name == "Material temperature"; });
        // The row exists only when the limit is exceeded; a material within its limit gets no
        // passing row.
        ASSERT_EQ(row != d.checks.end(), over);
        if (over) {
            // The position in the table matters, as the row is read together with the one before
            // it.
            EXPECT_EQ(row - d.checks.begin(), 2); // after the stress row it qualifies
            EXPECT_FALSE(row->ok);
            EXPECT_EQ(row->value, fmt::format("{:.0f} °C", Texit - 273.15));
            EXPECT_EQ(row->limit, "120 °C");
            EXPECT_NE(std::find(d.warnings.begin(), d.warnings.end(),
                                "Exit temperature is above the service limit of Aluminium 7075-T6."),
                      d.warnings.end());
        }
    }
}

TEST(CompressorRanges, NoNonFiniteTextOverASpreadOfInputs) {
    std::vector<CompressorInputs> spread;
    // Both duties are run in each speed mode. The recompressor gets a higher speed limit and a
    // higher fixed speed than the defaults of 120 000 and 60 000 rpm.
    for (auto duty : allCompressorDuties) {
        for (auto mode : allSpeedModes) {
            CompressorInputs in = cycleDuty(duty);
            in.speedMode = mode;
            if (duty == CompressorInputs::Duty::recompressor) {
                in.maxRPM = 300000;
                in.rpm = 250000;
            }
            spread.push_back(in);
        }
    }
    // 305 K is just above the critical temperature of CO2, about 304.1 K, where properties change
    // steeply; 360 K is well away from it.
    for (double T01 : {305.0, 320.0, 360.0}) {
        CompressorInputs in;
        in.T01 = T01;
        spread.push_back(in);
    }
    // About ten times the default flow, at a pressure ratio of 2 where the default is about 2.8.
    CompressorInputs wide;
    wide.massFlow = 40;
    wide.p03 = 2 * wide.p01;
    spread.push_back(wide);
    // Speed and tip-speed limit both well below their defaults of 60 000 rpm and 450 m/s.
    CompressorInputs slow;
    slow.speedMode = SpeedMode::fixed;
    slow.rpm = 40000;
    slow.maxTipSpeed = 200;
    spread.push_back(slow);
    for (const auto& in : spread) {
        const CompressorDesign d = design(in);
        for (const auto& t : textsOf(d)) EXPECT_FALSE(holdsNonFinite(t)) << in.name << ": " << t;
        // The surge warning stands exactly where the page's design speed line
        // puts its surge point right of the design flow.
        const auto line = CompressorDesigner::map(d, {1.0}, 34);
        // A missing line or a missing surge point counts as not in surge. The order of the
        // conditions matters, since each one guards the access in the next.
        const bool inSurge = !line.empty() && line[0].surgeFlow && *line[0].surgeFlow > in.massFlow;
        const bool warned = std::any_of(d.warnings.begin(), d.warnings.end(),
                                        [](const UnitMessage& w) { return w.pattern().starts_with("Design flow "); });
        // Equality tests both directions: a warning that is missing fails, and so does one without
        // cause.
        EXPECT_EQ(warned, inSurge) << in.name << " " << in.massFlow;
    }
}

} // namespace
