// (T, p) and (p, s) states started from a call site's last answer: along the
// paths a plant transient takes its nodes, across the critical region, into
// and out of the dome and with starts far from the answer, they give the
// states of the ordinary solves, and the same errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/WarmStart.hpp"

namespace {

struct Point {
    double T;
    double p;
};

std::string where(const Point& pt) {
    return "T = " + std::to_string(pt.T) + " K, p = " + std::to_string(pt.p) + " Pa";
}

double relative(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

void expectSameState(const CO2Thermo& warm, const CO2Thermo& cold, const std::string& at) {
    EXPECT_NEAR(warm.T, cold.T, 1e-10 * cold.T) << at;
    EXPECT_NEAR(warm.rho, cold.rho, 1e-10 * cold.rho) << at;
    EXPECT_LE(relative(warm.h, cold.h), 1e-10) << at;
    EXPECT_LE(relative(warm.s, cold.s), 1e-10) << at;
    EXPECT_EQ(warm.p, cold.p) << at;
    EXPECT_EQ(warm.phase, cold.phase) << at;
    EXPECT_EQ(warm.quality.has_value(), cold.quality.has_value()) << at;
    if (warm.quality && cold.quality) {
        EXPECT_NEAR(*warm.quality, *cold.quality, 1e-9) << at;
    }
    ASSERT_EQ(warm.cp.has_value(), cold.cp.has_value()) << at;
    if (warm.cp) {
        EXPECT_LE(relative(*warm.cp, *cold.cp), 1e-7) << at;
    }
}

// Paths of many small steps from (T0, p0) to (T1, p1), as a node moves
// through a transient: the compressor inlet along and across the
// pseudo-critical line, a compressed liquid above pc, a hot gas below pc, the
// turbine inlet, and paths that cross the critical temperature, the
// saturation line and the critical pressure on the way.
struct Path {
    const char* name;
    Point from;
    Point to;
};
const std::vector<Path>& paths() {
    static const std::vector<Path> list{
        {"compressor inlet across the pseudo-critical line", {305.0, 7.6e6}, {312.0, 8.2e6}},
        {"near-critical isobar", {303.0, 7.45e6}, {309.0, 7.45e6}},
        {"closer to the critical point", {304.0, 7.385e6}, {304.6, 7.385e6}},
        {"compressed liquid above pc", {250.0, 2e7}, {300.0, 1.2e7}},
        {"hot gas below pc", {700.0, 3e6}, {500.0, 7e6}},
        {"turbine inlet", {520.0, 1.6e7}, {870.0, 2.5e7}},
        {"liquid below pc into the gas", {290.0, 6.5e6}, {330.0, 5e6}},
        {"gas down to the dome and back above pc", {320.0, 5e6}, {300.0, 9e6}},
    };
    return list;
}

TEST(WarmStart, FollowsPathsAsTheOrdinarySolves) {
    for (const Path& path : paths()) {
        CO2::WarmStart tp;
        CO2::WarmStart ps;
        const int steps = 400;
        for (int i = 0; i <= steps; ++i) {
            const double f = static_cast<double>(i) / steps;
            const Point pt{path.from.T + f * (path.to.T - path.from.T), path.from.p + f * (path.to.p - path.from.p)};
            const std::string at = std::string(path.name) + ": " + where(pt);
            const CO2Thermo cold = CO2::thermoTP(pt.T, pt.p);
            expectSameState(CO2::thermoTP(pt.T, pt.p, tp), cold, at);
            // An isentropic end state 40 % up in pressure, as a machine
            // outlet follows its inlet.
            const double pOut = 1.4 * pt.p;
            expectSameState(CO2::thermoPS(pOut, cold.s, ps), CO2::thermoPS(pOut, cold.s), at + " (p, s)");
        }
    }
}

// Starts far from the answer, or on the other side of the dome, and answers
// inside it: what the ordinary solves give.
TEST(WarmStart, StartsThatDoNotFitGiveTheOrdinaryAnswer) {
    const CO2Saturation sat = CO2::saturationAtT(280.0);
    const double sMid = 0.5 * (sat.liquid.s + sat.vapor.s);
    struct Case {
        const char* name;
        Point start;
        Point next;
    };
    const Case cases[] = {
        {"gas to a far liquid", {900.0, 2e6}, {230.0, 3e7}},
        {"liquid to a far gas", {230.0, 3e7}, {1800.0, 1e5}},
        {"supercritical to a subcritical liquid", {310.0, 8e6}, {280.0, 6e6}},
        {"subcritical gas to a subcritical liquid", {285.0, 3e6}, {280.0, 6e6}},
    };
    for (const Case& c : cases) {
        CO2::WarmStart warm;
        CO2::thermoTP(c.start.T, c.start.p, warm);
        expectSameState(CO2::thermoTP(c.next.T, c.next.p, warm), CO2::thermoTP(c.next.T, c.next.p), c.name);
        CO2::WarmStart warmPS;
        const CO2Thermo s0 = CO2::thermoTP(c.start.T, c.start.p);
        CO2::thermoPS(c.start.p, s0.s, warmPS);
        const double s1 = CO2::thermoTP(c.next.T, c.next.p).s;
        expectSameState(CO2::thermoPS(c.next.p, s1, warmPS), CO2::thermoPS(c.next.p, s1),
                        std::string(c.name) + " (p, s)");
    }

    // From a gas into the dome: the lever rule of the ordinary solve, and the
    // next single-phase answer again as it gives it.
    CO2::WarmStart warm;
    CO2::thermoPS(sat.p, sat.vapor.s + 50, warm);
    const CO2Thermo inside = CO2::thermoPS(sat.p, sMid, warm);
    ASSERT_TRUE(inside.quality.has_value());
    expectSameState(inside, CO2::thermoPS(sat.p, sMid), "inside the dome");
    expectSameState(CO2::thermoPS(sat.p, sat.vapor.s + 40, warm), CO2::thermoPS(sat.p, sat.vapor.s + 40),
                    "out of the dome");
}

std::string errorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const CO2Error& e) {
        return e.what();
    }
    return "no error";
}

// Out of range with a valid warm start: the errors of the ordinary solves.
TEST(WarmStart, ErrorsAsTheOrdinarySolves) {
    const double nan = std::nan("");
    const Point tpCases[] = {{100.0, 1e6}, {2500.0, 1e6}, {300.0, -1.0}, {300.0, 9e8}, {nan, 1e6}, {300.0, nan}};
    for (const Point& pt : tpCases) {
        CO2::WarmStart warm;
        CO2::thermoTP(310.0, 8e6, warm);
        const std::string cold = errorText([&] { CO2::thermoTP(pt.T, pt.p); });
        EXPECT_NE(cold, "no error") << where(pt);
        EXPECT_EQ(errorText([&] { CO2::thermoTP(pt.T, pt.p, warm); }), cold) << where(pt);
    }
    const double sHot = CO2::thermoTP(1990.0, 1e6).s;
    struct PS {
        double p;
        double s;
    };
    const PS psCases[] = {{1e6, sHot + 50}, {1e6, -5000.0}, {-1.0, 1500.0}, {9e8, 1500.0}, {1e6, nan}};
    for (const PS& c : psCases) {
        CO2::WarmStart warm;
        CO2::thermoPS(1e6, sHot - 10, warm);
        const std::string cold = errorText([&] { CO2::thermoPS(c.p, c.s); });
        EXPECT_NE(cold, "no error") << c.p << " Pa, " << c.s;
        EXPECT_EQ(errorText([&] { CO2::thermoPS(c.p, c.s, warm); }), cold) << c.p << " Pa, " << c.s;
    }
}

} // namespace
