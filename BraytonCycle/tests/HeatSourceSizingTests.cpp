#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"

namespace {

using BraytonDesign::evaluate;
using BraytonDesign::Prep;
using BraytonDesign::Sized;

const CO2Props fast{true};
const CO2Props accurate{false};

Prep prepared(const CycleInputs& in) { return BraytonDesign::prepare(in); }

double hotTemperatureOut(const Prep& p, const Sized& s) {
    return p.hot.temperature(p.hot.enthalpy(p.inp.T_hot_in) - s.Q_htr / p.m_hot);
}

TEST(HeatSourceSizing, PowersAndDutiesScaleThePerKilogramCycle) {
    CycleInputs in;
    in.layout = CycleLayout::recompression;
    in.recompressionSplit = 0.3;
    const Prep p = prepared(in);
    const auto s = evaluate(p, accurate, true, 2.0e7, 8.0e6);
    ASSERT_TRUE(s);
    const auto& r = s->r;
    EXPECT_DOUBLE_EQ(s->W_t, r.wT * s->m);
    EXPECT_DOUBLE_EQ(s->W_c, r.wC * s->m);
    EXPECT_DOUBLE_EQ(s->Q_htr, (r.h3 - r.hHeaterIn) * s->m);
    EXPECT_DOUBLE_EQ(s->Q_rec, r.qRec * s->m);
    // The gas cooler carries only the main-compressor share of the flow.
    EXPECT_DOUBLE_EQ(s->Q_clr, 0.7 * s->m * (r.hCoolerIn - r.h1));
    EXPECT_DOUBLE_EQ(s->UA_rec, s->UA_HT + s->UA_LT);
    EXPECT_GT(s->UA_HT, 0);
    EXPECT_GT(s->UA_LT, 0);

    // The search mode fills only what the score needs.
    const auto quick = evaluate(p, fast, false, 2.0e7, 8.0e6);
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->mCool, 0);
    EXPECT_EQ(quick->UA_htr, 0);
    EXPECT_EQ(quick->dT_clr, 0);
    EXPECT_NEAR(quick->W_t - quick->W_c, s->W_t - s->W_c, 1e-3 * (s->W_t - s->W_c));
}

TEST(HeatSourceSizing, HeaterApproachLimitsTheCO2Flow) {
    struct Case {
        const char* what;
        double approach;
        std::optional<double> returnT; // available heat 500 kW when set
    };
    const Case cases[] = {{"flow, 20 K", 20, std::nullopt},
                          {"flow, 10 K", 10, std::nullopt},
                          {"available heat, high return", 20, 480.0},
                          {"available heat, low return", 20, 350.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycleInputs in;
        in.approachHeater = c.approach;
        if (c.returnT) {
            in.heatSource = HeatSourceSpec::availableHeat(5e5);
            in.T_hot_return = c.returnT;
        }
        const Prep p = prepared(in);
        const auto s = evaluate(p, accurate, true, 2.0e7, 8.0e6);
        ASSERT_TRUE(s);
        const double A = 0.98 * c.approach - 0.05;
        EXPECT_GE(s->dT_htr, A);
        // The source returns no colder than the entered limit or the CO2
        // heater inlet plus the approach, whichever is warmer.
        const double co2Limit = s->r.isoHi.temperature(s->r.hHeaterIn) + c.approach;
        const double limit = std::max(c.returnT.value_or(0), co2Limit);
        const double Tout = hotTemperatureOut(p, *s);
        EXPECT_GE(Tout, limit - 1e-6);
        // Either the source is used down to the limit or the flow was cut
        // until the heater just holds A.
        const bool cut = std::abs(Tout - limit) > 1e-6;
        if (cut) {
            EXPECT_NEAR(s->dT_htr, A, 1e-6);
        }
        if (c.returnT && *c.returnT > co2Limit) {
            EXPECT_NEAR(Tout, *c.returnT, 1e-6);
        }
    }
}

// The heater's CO2 leaves at the expander inlet temperature on the expander
// inlet pressure; a high-side loss must not make the heater look pinched.
TEST(HeatSourceSizing, HighSideLossKeepsTheHeaterWorkable) {
    for (const double loss : {0.0, 0.02, 0.05}) {
        SCOPED_TRACE(loss);
        CycleInputs in;
        in.pressureLossHP = loss;
        const Prep p = prepared(in);
        const auto s = evaluate(p, accurate, true, 2.0e7, 8.0e6);
        ASSERT_TRUE(s);
        EXPECT_TRUE(evaluate(p, fast, false, 2.0e7, 8.0e6));
        EXPECT_GE(s->dT_htr, 0.98 * in.approachHeater - 0.05);
        EXPECT_LE(s->dT_htr, in.approachHeater + 1e-6);
    }
}

TEST(HeatSourceSizing, CoolerCheckInSearchMode) {
    CycleInputs in;
    in.m_cool = 0.01; // far too small for the approach
    const Prep p = prepared(in);
    EXPECT_FALSE(evaluate(p, fast, false, 2.0e7, 8.0e6));
    Prep unchecked = p;
    unchecked.checkCooler = false;
    EXPECT_TRUE(evaluate(unchecked, fast, false, 2.0e7, 8.0e6));
    // The detailed evaluation never rejects a pair for the cooler.
    const auto s = evaluate(p, accurate, true, 2.0e7, 8.0e6);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mCool, 0.01); // the planned flow, short or not
    EXPECT_GT(s->mCoolRequired, 0.01);
}

TEST(HeatSourceSizing, CoolingFlowIsSizedToHoldTheApproach) {
    struct Case {
        const char* what;
        double rise, approach, P_lo;
        double planned;
        bool short_;
    };
    const Case cases[] = {
        {"rise small enough", 10, 10, 8.0e6, 0, false},
        {"rise too large", 40, 10, 8.0e6, 0, false},
        {"near the critical point", 30, 2, 7.6e6, 0, false},
        {"no practical flow", 200, 5, 7.5e6, 0, true},
        {"planned flow", 10, 10, 8.0e6, 12.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycleInputs in;
        in.coolFluidName = "Constant Cp (as entered)";
        in.coolRise = c.rise;
        in.approachCooler = c.approach;
        in.m_cool = c.planned;
        const Prep p = prepared(in);
        const auto s = evaluate(p, accurate, true, 2.0e7, c.P_lo);
        ASSERT_TRUE(s);
        const double m0 = s->Q_clr / (in.coolFluidCp * c.rise);
        const double B = 0.9 * c.approach;
        EXPECT_EQ(s->coolerShort, c.short_);
        if (c.planned > 0) {
            EXPECT_EQ(s->mCool, c.planned);
        } else if (c.short_) {
            EXPECT_EQ(s->mCoolRequired, 0);
            EXPECT_DOUBLE_EQ(s->mCool, m0);
            EXPECT_LT(s->dT_clr, B);
        } else {
            EXPECT_GT(s->mCoolRequired, 0);
            EXPECT_DOUBLE_EQ(s->mCool, std::max(s->mCoolRequired, m0));
            EXPECT_GE(s->dT_clr, B - 1e-6);
            if (s->mCoolRequired > m0) {
                // Just enough flow (the sizing pinches on 25 points, the
                // reported approach is the smallest of the 13 UA points).
                EXPECT_NEAR(s->dT_clr, B, 0.1);
            }
        }
    }
}

TEST(HeatSourceSizing, ConductancesPerLayout) {
    for (CycleLayout layout : allCycleLayouts) {
        SCOPED_TRACE(rawValue(layout));
        CycleInputs in;
        in.layout = layout;
        const auto s = evaluate(prepared(in), accurate, true, 2.0e7, 8.0e6);
        ASSERT_TRUE(s);
        EXPECT_GT(s->UA_htr, 0);
        EXPECT_GT(s->UA_clr, 0);
        EXPECT_TRUE(std::isfinite(s->UA_htr));
        // Conductance at least duty / largest difference, at most duty / smallest.
        EXPECT_GE(s->UA_htr, s->Q_htr / (in.T_hot_in - s->r.isoHi.temperature(s->r.hHeaterIn)));
        EXPECT_LE(s->UA_htr, s->Q_htr / s->dT_htr * (1 + 1e-9));
        if (layout == CycleLayout::simple) {
            EXPECT_EQ(s->UA_rec, 0);
        } else {
            EXPECT_GT(s->UA_rec, 0);
        }
        if (layout != CycleLayout::recompression) {
            EXPECT_EQ(s->UA_HT, 0);
            EXPECT_EQ(s->UA_LT, 0);
        }
    }
}

TEST(HeatSourceSizing, TouchingProfilesHaveAnUnboundedConductance) {
    // With no heater approach the matching lets the profiles meet.
    CycleInputs in;
    in.approachHeater = 0;
    const auto s = evaluate(prepared(in), accurate, true, 2.0e7, 8.0e6);
    ASSERT_TRUE(s);
    EXPECT_LE(s->dT_htr, 1e-6);
    EXPECT_EQ(s->UA_htr, std::numeric_limits<double>::infinity());
}

} // namespace
