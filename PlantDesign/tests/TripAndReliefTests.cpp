// The run parameters of solved cycles against the plant's own rules: every
// high-high temperature trip lies within the design temperature of what it
// protects, PSV-102 relieves what the open turbine bypass passes, and the
// design basis warns when that relief is hotter than a low-pressure line.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"
#include "PlantDesign/PipeSizing.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace {

using namespace RunParameterDesign;

struct Case {
    const char* name;
    CycleResults results;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (CycleLayout layout : allCycleLayouts) {
        CycleInputs in = CycleInputs::example();
        in.layout = layout;
        out.push_back({rawValue(layout).data(), BraytonDesign::design(in, false)});
    }
    CycleInputs transcritical;
    transcritical.cycleType = CycleType::transcritical;
    transcritical.T_cool_in = 288.15; // 25 °C compressor inlet
    out.push_back({"transcritical", BraytonDesign::design(transcritical, false)});
    return out;
}

const std::vector<Case>& solved() {
    static const std::vector<Case> all = cases();
    return all;
}

TEST(TripCoverage, EveryTemperatureTripLiesWithinTheDesignTemperatureItProtects) {
    for (const Case& c : solved()) {
        SCOPED_TRACE(c.name);
        const RunParameters run = design(c.results, PlantOptions{});
        const std::vector<Stream> streamList = streams(c.results);
        const std::vector<TemperatureTrip> trips = temperatureTrips(run.alarms);
        ASSERT_FALSE(trips.empty());
        bool raised = false;
        for (const TemperatureTrip& trip : trips) {
            SCOPED_TRACE(trip.instrument);
            for (const ProcessLine& line : run.lines) {
                if (line.statePoint != trip.state) continue;
                EXPECT_GE(line.designTemperature, trip.highHigh) << line.tag;
                // The material follows the design temperature's band.
                const double t = line.designTemperature - 273.15;
                EXPECT_EQ(line.material, t <= 343 ? "A106 Gr B carbon steel"
                                                  : (t <= 565 ? "A312 TP316H stainless" : "Alloy 617 / 740H (nickel)"));
            }
            std::set<std::string> ends;
            for (const Stream& s : streamList) {
                if (s.state != trip.state) continue;
                ends.insert(s.from);
                ends.insert(s.to);
            }
            for (const EquipmentItem& item : run.equipment) {
                if (!ends.count(item.tag)) continue;
                EXPECT_GE(item.designTemperature, trip.highHigh) << item.tag;
                const bool covers = item.notes.find("covers the " + trip.instrument + " HH trip") != std::string::npos;
                raised = raised || covers;
                if (covers) {
                    EXPECT_NE(run.basis[2].find("covers the " + trip.instrument + " HH trip"), std::string::npos);
                }
            }
        }
        // The expander outlet trip (T4 + 30 K) lies above T4 + 25 K rounded up.
        EXPECT_TRUE(raised);
        EXPECT_NE(run.basis[2].find("covers the TT-104 HH trip"), std::string::npos) << run.basis[2];
    }
}

TEST(ReliefValves, LowSideValveRelievesTheOpenTurbineBypass) {
    for (const Case& c : solved()) {
        SCOPED_TRACE(c.name);
        const CycleResults& r = c.results;
        const RunParameters run = design(r, PlantOptions{});
        const ReliefValve& psv = run.reliefValves[1];
        ASSERT_EQ(psv.tag, "PSV-102");
        const auto pv = std::find_if(run.controlValves.begin(), run.controlValves.end(),
                                     [](const ControlValve& v) { return v.tag == "PV-103"; });
        ASSERT_NE(pv, run.controlValves.end());

        // PV-103 open at its rated Cv from the expander inlet to the relieving pressure.
        const CO2State inlet = CO2::stateTP(r.states[3].T, r.P_hi);
        const double open = gasValveFlow(pv->cvRecommended, r.P_hi, r.P_hi - psv.relievingPressure, inlet.rho,
                                         *inlet.gamma());
        EXPECT_GT(open, r.m_co2);
        EXPECT_NEAR(psv.requiredFlow, std::max(open, r.m_co2), 1e-9 * open);
        // The orifice is the letter of the area for that flow.
        const ReliefSizing sizing = reliefSizing(psv.relievingPressure, psv.relievingTemperature, psv.requiredFlow);
        EXPECT_NEAR(psv.requiredArea, sizing.area, 1e-12);
        EXPECT_EQ(psv.orifice, PipeSizing::orifice(sizing.area));
        EXPECT_NE(psv.notes.find("PV-103 fully open"), std::string::npos) << psv.notes;

        // The warning stands exactly when the relief is hotter than a
        // low-pressure CO2 line's design temperature.
        bool hotterThanALine = false;
        for (const ProcessLine& line : run.lines) {
            if (line.fluid == "CO₂" && line.designPressure == run.designPressureLP &&
                line.designTemperature < psv.relievingTemperature) {
                hotterThanALine = true;
                EXPECT_NE(run.basis.back().find(line.tag), std::string::npos) << line.tag;
            }
        }
        const bool warned = run.basis.back().rfind("Warning: the PSV-102 relieving temperature", 0) == 0;
        EXPECT_EQ(warned, hotterThanALine);
        EXPECT_EQ(run.basis.size(), hotterThanALine ? 11u : 10u);
    }
}

// The open flow inverts the sizing: the design flow at the sizing drop
// through the required Cv.
TEST(ControlValves, OpenFlowInvertsTheGasSizing) {
    for (const double dp : {2.0e6, 1.2e7}) { // not choked, choked
        SCOPED_TRACE(dp);
        const ValveSizing v = gasValveSizing(4.0, 2.0e7, dp, 150.0, 1.6);
        EXPECT_NEAR(gasValveFlow(v.cvRequired, 2.0e7, dp, 150.0, 1.6), 4.0, 1e-9);
        EXPECT_NEAR(gasValveFlow(v.cvRecommended, 2.0e7, dp, 150.0, 1.6), 4.0 / 0.7, 1e-9);
    }
    EXPECT_EQ(gasValveFlow(10.0, 2.0e7, 0.0, 150.0, 1.6), 0.0);
    EXPECT_EQ(gasValveFlow(0.0, 2.0e7, 1e6, 150.0, 1.6), 0.0);
}

} // namespace
