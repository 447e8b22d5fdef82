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
    EXPECT_TRUE(in) << "reference file missing";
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

} // namespace
