// Point fields read from the solver's restart and surface files, and the
// flow variables derived from the conserved set with the real-gas model.
#include "CFD/CFDField.hpp"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/SU2Outputs.hpp"

TEST(CFDField, PointColumnIsMatchedExactly) {
    EXPECT_FALSE(CFDField::parse("\"pointid\",\"x\"\n0,1\n", 4));
    EXPECT_FALSE(CFDField::parse("x,y\n0,1\n", 4));
    EXPECT_FALSE(CFDField::parse("", 4));
    const auto f = CFDField::parse("\"PointID\",\"X\",\"density\"\n0,1,2\n", 4);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->names, (std::vector<std::string>{"PointID", "X", "density"}));
    ASSERT_TRUE(f->column({"x"}));
    EXPECT_EQ((*f->column({"x"}))[0], 1);
    EXPECT_EQ((*f->column({"DENSITY"}))[0], 2);
    EXPECT_EQ(f->column({"Pressure"}), nullptr);
}

TEST(CFDField, PointsByNumber) {
    // 5625 points of a 125 × 45 grid, written in reverse order, with rows for
    // point numbers outside the grid and a repeated point.
    std::string text = "\"PointID\",\"x\",\"Mach_Number\",\"MACH\"\n";
    for (int p = 5624; p >= 0; --p) text += fmt::format("{},{},{},{}\n", p, 0.001 * p, 0.5, 0.6);
    text += "5625,9,9,9\n-1,9,9,9\n7.9,1,2,3\nnan,9,9,9\n";
    const auto f = CFDField::parse(text, 5625);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->values.size(), 4u);
    for (const auto& v : f->values) EXPECT_EQ(v.size(), 5625u);
    const auto& x = *f->column({"x"});
    for (int p = 0; p < 5625; ++p)
        if (p != 7) {
            EXPECT_DOUBLE_EQ(x[static_cast<size_t>(p)], 0.001 * p);
        }
    EXPECT_EQ(x[7], 1); // a later row for the same point wins; 7.9 is point 7
    // The first candidate wins over column order.
    EXPECT_EQ((*f->column({"Mach", "Mach_Number"}))[0], 0.6);
    EXPECT_EQ((*f->column({"Mach_Number", "Mach"}))[0], 0.5);

    // A surface file fills only the points it lists.
    const auto s = CFDField::parse("\"PointID\",\"Pressure\"\n3,1e6\n10,2e6\n", 20);
    ASSERT_TRUE(s);
    const auto& p = *s->column({"pressure"});
    for (int k = 0; k < 20; ++k) {
        if (k == 3 || k == 10)
            EXPECT_TRUE(std::isfinite(p[static_cast<size_t>(k)]));
        else
            EXPECT_TRUE(std::isnan(p[static_cast<size_t>(k)]));
    }
}

TEST(CFDField, DerivedFromTheConservedSet) {
    const PengRobinsonCO2 gas(1.21);
    struct Point {
        double rho, T, u, v;
    } points[] = {{120, 600, 80, -30}, {60, 520, 200, 10}, {250, 420, 0, 0}, {0, 500, 1, 1}, {-5, 500, 1, 1}};
    std::string text = SU2Outputs::header({"PointID", "x", "y", "Density", "Momentum_x", "Momentum_y", "Energy"});
    for (size_t k = 0; k < std::size(points); ++k) {
        const auto& q = points[k];
        const double e = q.rho > 0 ? q.rho * (gas.internalEnergy(q.rho, q.T) + 0.5 * (q.u * q.u + q.v * q.v)) : 0;
        text += fmt::format("{},0,0,{:.17g},{:.17g},{:.17g},{:.17g}\n", k, q.rho, q.rho * q.u, q.rho * q.v, e);
    }
    auto f = CFDField::parse(text, 6);
    ASSERT_TRUE(f);
    CFDField::deriveFlowVariables(*f, gas);
    ASSERT_EQ(f->names.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(f->names.end() - 4, f->names.end()),
              (std::vector<std::string>{"Pressure", "Temperature", "Velocity", "Mach"}));
    const auto& p = *f->column({"Pressure"});
    const auto& T = *f->column({"Temperature"});
    const auto& c = *f->column({"Velocity"});
    const auto& M = *f->column({"Mach"});
    for (size_t k = 0; k < 3; ++k) {
        const auto& q = points[k];
        EXPECT_NEAR(T[k], q.T, 1e-5);
        EXPECT_NEAR(p[k], gas.pressure(q.rho, q.T), 1e-6 * p[k]);
        EXPECT_NEAR(c[k], std::hypot(q.u, q.v), 1e-9);
        EXPECT_NEAR(M[k], std::hypot(q.u, q.v) / gas.soundSpeed(q.rho, q.T), 1e-6);
    }
    // No density, a negative one, or a point the file does not list: nothing derived.
    for (size_t k = 3; k < 6; ++k) {
        EXPECT_TRUE(std::isnan(p[k])) << k;
        EXPECT_TRUE(std::isnan(M[k])) << k;
    }
}

TEST(CFDField, NothingDerivedWithAPressureOrWithoutTheConservedSet) {
    const PengRobinsonCO2 gas(1.21);
    auto withPressure = CFDField::parse("PointID,Density,Momentum_x,Momentum_y,Energy,PRESSURE\n0,1,1,1,1e5,1e5\n", 1);
    CFDField::deriveFlowVariables(*withPressure, gas);
    EXPECT_EQ(withPressure->names.size(), 6u);
    auto noEnergy = CFDField::parse("PointID,Density,Momentum_x,Momentum_y\n0,1,1,1\n", 1);
    CFDField::deriveFlowVariables(*noEnergy, gas);
    EXPECT_EQ(noEnergy->names.size(), 4u);
}
