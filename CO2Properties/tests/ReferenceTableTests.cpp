// The equation of state, the density solve and the saturation against
// independent reference values.
//
// shared/data/co2-reference-points.tsv: CoolProp 8.0.1dev (HEOS backend) on
// the same Span & Wagner (1996) equation, Laesecke & Muzny (2017) viscosity and
// Huber et al. (2016) conductivity, IIR reference state. 191 single-phase
// (T, rho) points from the triple point to 1100 K and 800 MPa, and 9
// saturation points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/Saturation.hpp"

namespace {

struct Tables {
    std::vector<std::vector<double>> singlePhase;
    std::vector<std::vector<double>> saturation;
};

Tables readReferenceTables() {
    Tables tables;
    std::ifstream in(std::string(KELVARA_SHARED_DIR) + "/data/co2-reference-points.tsv");
    std::string line;
    std::vector<std::vector<double>>* section = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "[single-phase]") {
            section = &tables.singlePhase;
            continue;
        }
        if (line == "[saturation]") {
            section = &tables.saturation;
            continue;
        }
        if (!section) continue;
        std::istringstream fields(line);
        std::vector<double> row;
        std::string field;
        while (std::getline(fields, field, '\t')) row.push_back(std::stod(field));
        section->push_back(row);
    }
    return tables;
}

const Tables& referenceTables() {
    static const Tables tables = readReferenceTables();
    return tables;
}

double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

} // namespace

TEST(ReferenceTable, FileIsComplete) {
    EXPECT_EQ(referenceTables().singlePhase.size(), 191u);
    EXPECT_EQ(referenceTables().saturation.size(), 9u);
}

// Columns: T, rho, p, h, s, cp, cv, w, viscosity, conductivity.
TEST(ReferenceTable, CoreAtTemperatureAndDensity) {
    for (const auto& r : referenceTables().singlePhase) {
        const CO2::Core c = CO2::core(r[0], r[1]);
        SCOPED_TRACE("T = " + std::to_string(r[0]) + " K, rho = " + std::to_string(r[1]));
        // The reference reduces by 467.60000128 kg/m3 instead of 467.6: a
        // density shift of 2.7e-9 relative, which moves the pressure by
        // rho (dp/drho) times that (about 1e-6 relative in cold liquid).
        EXPECT_LT(std::fabs(c.p - r[2]), 2e-8 * r[2] + 3e-9 * r[1] * c.dpdrho);
        EXPECT_NEAR(c.h, r[3], 1e-2);
        EXPECT_NEAR(c.s, r[4], 1e-5);
        EXPECT_LT(relative(c.cp, r[5]), 1e-6);
        EXPECT_LT(relative(c.cv, r[6]), 1e-8);
        EXPECT_LT(relative(c.w, r[7]), 1e-7);
    }
}

TEST(ReferenceTable, FullStateFromTemperatureAndPressure) {
    for (const auto& r : referenceTables().singlePhase) {
        // The printed pressures of the 800 MPa rows lie a few ulps above 8e8.
        const double p = std::min(r[2], CO2::pmax);
        SCOPED_TRACE("T = " + std::to_string(r[0]) + " K, p = " + std::to_string(p));
        const CO2State state = CO2::stateTP(r[0], p);
        EXPECT_LT(relative(state.rho, r[1]), 1e-7);
        EXPECT_NEAR(state.h, r[3], 1e-2);
        EXPECT_NEAR(state.s, r[4], 3e-5);
        EXPECT_LT(relative(*state.cp, r[5]), 2e-6);
        EXPECT_LT(relative(*state.speedOfSound, r[7]), 1e-6);
        EXPECT_LT(relative(*state.viscosity, r[8]), 1e-6);
        EXPECT_LT(relative(*state.conductivity, r[9]), 1e-5);
    }
}

// Columns: T, p, rhoL, rhoV, hL, hV, sL, sV.
TEST(ReferenceTable, SaturationAtTemperature) {
    for (const auto& r : referenceTables().saturation) {
        SCOPED_TRACE("T = " + std::to_string(r[0]));
        const CO2Saturation sat = CO2::saturationAtT(r[0]);
        // The point at 304 K lies 0.13 K below the critical temperature, where
        // the coexisting densities are very sensitive to the reducing density.
        const double tol = r[0] > 303.0 ? 1e-6 : 1e-8;
        EXPECT_LT(relative(sat.p, r[1]), tol);
        EXPECT_LT(relative(sat.liquid.rho, r[2]), tol);
        EXPECT_LT(relative(sat.vapor.rho, r[3]), tol);
        EXPECT_LT(relative(sat.liquid.h, r[4]), tol);
        EXPECT_LT(relative(sat.vapor.h, r[5]), tol);
        EXPECT_LT(relative(sat.liquid.s, r[6]), tol);
        EXPECT_LT(relative(sat.vapor.s, r[7]), tol);
    }
}

TEST(ReferenceTable, SaturationTemperatureAtPressure) {
    for (const auto& r : referenceTables().saturation) {
        if (r[1] < CO2::psatMin) continue;
        // 3e-9 relative in the vapour pressure (the reducing density again) is
        // about 1e-7 K in temperature.
        EXPECT_NEAR(CO2::saturationTemperature(r[1]), r[0], r[0] > 303.0 ? 1e-5 : 3e-7) << r[1];
    }
}

// A published R744 saturation table on the Span-Wagner equation and the IIR
// reference: "R744 - Carbon Dioxide Saturation Properties - Temperature Table",
// Ohio University (people.ohio.edu/trembly/mechanical/thermo/property_tables/
// CO2/CO2_TempSat1.html). Printed to 5 significant digits: t in deg C, p in
// MPa, vf and vg in m3/kg, hf and hg in kJ/kg, sf and sg in kJ/(kg K).
TEST(ReferenceTable, PublishedSaturationTable) {
    struct Row {
        double t, p, vf, vg, hf, hg, sf, sg;
    };
    const Row rows[] = {
        {-20, 1.9696, 0.000969, 0.019343, 154.45, 436.89, 0.8328, 1.9485},
        {-15, 2.2908, 0.000992, 0.016467, 165.34, 436.27, 0.8742, 1.9237},
        {-10, 2.6487, 0.001017, 0.014048, 176.52, 435.14, 0.9157, 1.8985},
        {-5, 3.0459, 0.001046, 0.011996, 188.05, 433.38, 0.9576, 1.8725},
        {0, 3.4851, 0.001078, 0.010241, 200.00, 430.89, 1.0000, 1.8453},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("t = " + std::to_string(r.t) + " C");
        const CO2Saturation sat = CO2::saturationAtT(r.t + 273.15);
        EXPECT_NEAR(sat.p / 1e6, r.p, 0.00006);
        EXPECT_NEAR(1.0 / sat.liquid.rho, r.vf, 0.0000006);
        EXPECT_NEAR(1.0 / sat.vapor.rho, r.vg, 0.0000006);
        EXPECT_NEAR(sat.liquid.h / 1e3, r.hf, 0.006);
        EXPECT_NEAR(sat.vapor.h / 1e3, r.hg, 0.006);
        EXPECT_NEAR(sat.liquid.s / 1e3, r.sf, 0.00006);
        EXPECT_NEAR(sat.vapor.s / 1e3, r.sg, 0.00006);
    }
}
