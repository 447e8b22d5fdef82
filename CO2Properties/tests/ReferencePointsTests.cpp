// Our CO2 library against 191 single-phase and 9 saturation states computed
// with a widely used public implementation of the same equations (the data
// file's header names it and how each column was made). Every property must
// agree to one part per million.
//
// One known difference: that implementation reduces density by
// 467.60000128 kg/m3 (10624.9063 mol/m3 times the molar mass) where we use
// exactly 467.6 kg/m3. At a given (T, rho) that alone moves p by up to about
// 3 ppm in cold liquid near the triple point, where the pressure is extremely
// sensitive to density. So each single-phase state is solved from its (T, p),
// the well-conditioned direction, and density is compared instead of pressure.
#include "CO2Properties/CO2.hpp"
#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/Saturation.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<double>> section(const std::string& name) {
    std::ifstream in(std::string(KELVARA_SOURCE_DIR) + "/CO2Properties/tests/data/co2-reference-points.tsv");
    EXPECT_TRUE(in) << "reference file missing";  // the row-count checks then fail too
    std::vector<std::vector<double>> rows;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        if (!inside) continue;
        std::istringstream fields(line);
        std::vector<double> row;
        for (std::string f; std::getline(fields, f, '\t');) row.push_back(std::stod(f));
        rows.push_back(row);
    }
    return rows;
}

double relative(double ours, double theirs) { return std::abs(ours - theirs) / std::abs(theirs); }

constexpr double ppm = 1e-6;

TEST(ReferencePoints, SinglePhaseStatesAgreeToOnePartPerMillion) {
    const auto rows = section("single-phase");
    ASSERT_EQ(rows.size(), 191u);
    const char* names[] = {"rho", "h", "s", "cp", "cv", "w", "viscosity", "conductivity"};
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 10u);
        const double T = r[0], rho = r[1];
        // The file's p is the pressure at its printed density; at the 800 MPa
        // limit that lands a rounding error above the range.
        const double p = std::min(r[2], 8e8);
        const CO2State s = CO2::stateTP(T, p);
        ASSERT_TRUE(s.cp && s.cv && s.speedOfSound && s.viscosity && s.conductivity);
        const double ours[8] = {s.rho, s.h, s.s, *s.cp, *s.cv, *s.speedOfSound, *s.viscosity, *s.conductivity};
        const double theirs[8] = {rho, r[3], r[4], r[5], r[6], r[7], r[8], r[9]};
        for (int k = 0; k < 8; ++k) {
            const double e = relative(ours[k], theirs[k]);
            EXPECT_LT(e, ppm) << names[k] << " at T = " << T << " K, p = " << p << " Pa: ours " << ours[k]
                              << ", reference " << theirs[k];
        }
    }
}

TEST(ReferencePoints, SaturationStatesAgreeToOnePartPerMillion) {
    const auto rows = section("saturation");
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 8u);
        const CO2Saturation sat = CO2::saturationAtT(r[0]);
        const double ours[7] = {sat.p, sat.liquid.rho, sat.vapor.rho, sat.liquid.h, sat.vapor.h, sat.liquid.s, sat.vapor.s};
        const char* names[] = {"p", "rhoL", "rhoV", "hL", "hV", "sL", "sV"};
        for (int k = 0; k < 7; ++k)
            EXPECT_LT(relative(ours[k], r[1 + k]), ppm) << names[k] << " at T = " << r[0] << " K: ours " << ours[k]
                                                          << ", reference " << r[1 + k];
    }
}

// Columns: T, rho, p, h, s, cp, cv, w, viscosity, conductivity.
TEST(ReferencePoints, EquationOfStateAtTemperatureAndDensity) {
    const auto rows = section("single-phase");
    ASSERT_EQ(rows.size(), 191u);
    for (const auto& r : rows) {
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

TEST(ReferencePoints, SaturationTemperatureAtPressure) {
    const auto rows = section("saturation");
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& r : rows) {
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
TEST(ReferencePoints, PublishedSaturationTable) {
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

} // namespace
