/*
 * Checks perKg, which works out the states, heats and works of a cycle per kilogram, by
 * recomputing its results from CO2 property calls and from balances between its own outputs. The
 * helper prepared() turns a layout and an effectiveness into a Prep; tests then change that Prep
 * directly (losses, volume ratio, split) and call perKg again with a high and a low pressure. An
 * empty result means the pressure pair gives no cycle, so most tests assert on the result before
 * reading it.
 */
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

using BraytonDesign::perKg;
using BraytonDesign::Prep;

// The flag sets the resolution of the property tables: the first test finds 40 points on the
// high-pressure isobar with fast and 160 on the low-pressure one with accurate.
const CO2Props fast{true};
const CO2Props accurate{false};

// Inputs other than these two keep their CycleInputs defaults, and the expected numbers in the
// tests (309.8 K, 568.7 K, efficiencies of 0.85, split 0.3) depend on those defaults.
Prep prepared(CycleLayout layout, double effectiveness = 0.9) {
    CycleInputs in;
    in.layout = layout;
    in.recuperatorEffectiveness = effectiveness;
    return BraytonDesign::prepare(in);
}

// Default inputs: compressor inlet 36.65 C, expander inlet 568.7 K.
TEST(PerKgCycle, MainStatesFollowTheEquationOfState) {
    const Prep prep = prepared(CycleLayout::simple);
    const auto r = perKg(prep, fast, 2.0e7, 8.0e6);
    ASSERT_TRUE(r);
    const CO2Thermo s1 = CO2::thermoTP(309.8, 8.0e6);
    EXPECT_NEAR(r->h1, s1.h, 1e-6);
    const double h2s = CO2::thermoPS(2.0e7, s1.s).h;
    // Compression divides the ideal enthalpy rise by the efficiency, while the expansion below
    // multiplies the ideal drop by it. An ideal 85 thus costs 100 in the compressor, and an ideal
    // 100 yields 85 in the expander.
    EXPECT_NEAR(r->h2, r->h1 + (h2s - r->h1) / 0.85, 1e-3);
    EXPECT_NEAR(r->h3, CO2::thermoTP(568.7, 2.0e7).h, 1e-6);
    const CO2Thermo s3 = CO2::thermoPH(2.0e7, r->h3);
    const CO2Thermo s4s = CO2::thermoPS(8.0e6, s3.s);
    EXPECT_NEAR(r->h4, r->h3 - 0.85 * (r->h3 - s4s.h), 1e-3);
    // The needed volume ratio uses the density at the end of the ideal expansion, s4s, not at the
    // real outlet h4, so it does not depend on the expander efficiency.
    EXPECT_NEAR(r->xinfo.volumeRatioNeeded, s3.rho / s4s.rho, 1e-9);
    EXPECT_EQ(r->xinfo.underExpansionLossPct, 0);
    EXPECT_FALSE(r->xinfo.volumeRatioBuiltIn);
    // Without a recuperator the heater starts at the compressor outlet and the cooler at the
    // expander outlet, and the full flow passes the cooler.
    EXPECT_EQ(r->hHeaterIn, r->h2);
    EXPECT_EQ(r->hCoolerIn, r->h4);
    EXPECT_EQ(r->fCool, 1);
    EXPECT_EQ(r->qRec, 0);
    EXPECT_NEAR(r->wC, r->h2 - r->h1, 1e-9);
    EXPECT_NEAR(r->wT, r->h3 - r->h4, 1e-9);
    EXPECT_EQ(r->isoHi.hs.size(), 40u);
    EXPECT_EQ(perKg(prep, accurate, 2.0e7, 8.0e6)->isoLo.hs.size(), 160u);
}

TEST(PerKgCycle, PairsWithoutACycleGiveNoResult) {
    const Prep prep = prepared(CycleLayout::recuperated);
    const double P_lo = 8.0e6;
    EXPECT_FALSE(perKg(prep, fast, 1.05 * P_lo, P_lo));
    EXPECT_TRUE(perKg(prep, fast, 1.3 * P_lo, P_lo));
    // Losses eat the expander pressure ratio: 1.02 after losses is not enough.
    Prep lossy = prep;
    // A high-pressure loss of 0.2 brings the expander inlet down to 1.25 × 0.8 = 1.0 times P_lo,
    // and the low-pressure loss can only raise the outlet, so nothing is left to expand.
    lossy.inp.pressureLossHP = 0.2;
    lossy.inp.pressureLossLP = 0.2;
    EXPECT_FALSE(perKg(lossy, fast, 1.25 * P_lo, P_lo));
}

TEST(PerKgCycle, PressureLossesAreClampedAndSplitBetweenExchangers) {
    struct Case {
        CycleLayout layout;
        double hp, lp;
        double pTin, pTout, pCoolIn;
    };
    const double Ph = 2.0e7, Pl = 8.0e6;
    // The first case shows the limits: a loss of 0.5 counts as 0.3 and one of −0.1 as 0. The
    // others show the split: a simple cycle takes the whole low-pressure loss in the cooler (8 /
    // 0.98 = 8.163 MPa at its inlet), while layouts with recuperation take half of it there (8 /
    // 0.99 = 8.081 MPa).
    const Case cases[] = {
        {CycleLayout::recuperated, 0.5, -0.1, 0.7 * Ph, Pl, Pl},
        {CycleLayout::simple, 0.0, 0.02, Ph, Pl / 0.98, Pl / 0.98},
        {CycleLayout::recuperated, 0.0, 0.02, Ph, Pl / 0.98, Pl / 0.99},
        {CycleLayout::recompression, 0.01, 0.02, 0.99 * Ph, Pl / 0.98, Pl / 0.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.layout));
        Prep prep = prepared(c.layout);
        prep.inp.pressureLossHP = c.hp;
        prep.inp.pressureLossLP = c.lp;
        const auto r = perKg(prep, fast, Ph, Pl);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->pTin, c.pTin);
        EXPECT_DOUBLE_EQ(r->pTout, c.pTout);
        EXPECT_DOUBLE_EQ(r->pCoolIn, c.pCoolIn);
    }
}

TEST(PerKgCycle, BuiltInVolumeRatioChargesUnderExpansion) {
    Prep prep = prepared(CycleLayout::simple);
    const auto free = perKg(prep, fast, 2.4e7, 7.5e6);
    ASSERT_TRUE(free);
    // The unrestricted run supplies the reference ratio, so the two limits below stay on either
    // side of it even if the property model shifts.
    const double needed = free->xinfo.volumeRatioNeeded;

    prep.Vi = needed * 1.01; // ratio suffices: no loss
    const auto enough = perKg(prep, fast, 2.4e7, 7.5e6);
    EXPECT_EQ(enough->xinfo.underExpansionLossPct, 0);
    EXPECT_NEAR(enough->h4, free->h4, 1e-6);
    EXPECT_EQ(enough->xinfo.volumeRatioBuiltIn, needed * 1.01);

    prep.Vi = 0.6 * needed; // expansion ends early, then blows down
    const auto limited = perKg(prep, fast, 2.4e7, 7.5e6);
    ASSERT_TRUE(limited);
    EXPECT_GT(limited->xinfo.underExpansionLossPct, 0.5);
    EXPECT_LT(limited->xinfo.underExpansionLossPct, 30);
    EXPECT_GT(limited->h4, free->h4);
    // The lost share of ideal work shows in the expander work.
    const double idealWork = free->wT / prep.eta_t;
    // The loss is a share of the ideal work and comes on top of the efficiency: with an ideal work
    // of 100, an efficiency of 0.85 and a 10 % loss, 76.5 remains.
    EXPECT_NEAR(limited->wT, prep.eta_t * idealWork * (1 - limited->xinfo.underExpansionLossPct / 100), 1.0);
}

TEST(PerKgCycle, RecuperatorLimitedByEffectivenessAndApproach) {
    // No effectiveness: no recuperation.
    const auto none = perKg(prepared(CycleLayout::recuperated, 0.0), fast, 2.0e7, 8.0e6);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->qRec, 0);
    // With no heat exchanged the approach is reported as 0, so a zero here does not mean that the
    // 1 K minimum was broken.
    EXPECT_EQ(none->dTRec, 0);
    EXPECT_EQ(none->hHeaterIn, none->h2);

    const auto typical = perKg(prepared(CycleLayout::recuperated, 0.9), fast, 2.0e7, 8.0e6);
    ASSERT_TRUE(typical);
    EXPECT_GT(typical->qRec, 0);
    // Both sides carry the full flow in this layout, so the heat leaves one stream and enters the
    // other one for one.
    EXPECT_NEAR(typical->hHeaterIn, typical->h2 + typical->qRec, 1e-9);
    EXPECT_NEAR(typical->hCoolerIn, typical->h4 - typical->qRec, 1e-9);
    EXPECT_GE(typical->dTRec, 1.0);

    // Effectiveness 1 is cut back to the 1 K minimum approach.
    const auto full = perKg(prepared(CycleLayout::recuperated, 1.0), fast, 2.0e7, 8.0e6);
    ASSERT_TRUE(full);
    EXPECT_GT(full->qRec, typical->qRec);
    EXPECT_GE(full->dTRec, 1.0);
    // The upper bound matters as much as the lower: cutting the duty back too far would also keep
    // 1 K, but would give heat away.
    EXPECT_LT(full->dTRec, 1.01);
}

TEST(PerKgCycle, RecompressionSplitsAndMixes) {
    Prep prep = prepared(CycleLayout::recompression);
    const auto r = perKg(prep, accurate, 2.0e7, 8.0e6);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 0.3); // default split
    EXPECT_DOUBLE_EQ(r->fCool, 0.7);
    EXPECT_DOUBLE_EQ(r->qRec, r->qHT + r->qLT);
    EXPECT_NEAR(r->hMid, r->h4 - r->qHT, 1e-9);
    EXPECT_NEAR(r->hCoolerIn, r->hMid - r->qLT, 1e-9);
    // Only the main-compressor flow passes the cold side of the low-temperature recuperator, so
    // its enthalpy rises by more than the hot side falls: a qLT of 70 lifts h2b by 70 / 0.7 = 100.
    EXPECT_NEAR(r->h2b, r->h2 + r->qLT / 0.7, 1e-6);
    EXPECT_NEAR(r->hHeaterIn, r->hMix + r->qHT, 1e-9);
    // The recompressor starts from the cooler inlet, not from the cooled state 1, so its share of
    // the flow skips the cooler.
    EXPECT_NEAR(r->wC, 0.7 * (r->h2 - r->h1) + 0.3 * (r->hRC - r->hCoolerIn), 1e-6);
    // The mixing balance is closed, so the per-kilogram energy balance closes:
    // heat in = net work + heat rejected.
    const double qIn = r->h3 - r->hHeaterIn;
    const double qOut = r->fCool * (r->hCoolerIn - r->h1);
    // Put the definitions of the heats and works into this balance and what remains is exactly the
    // mixing residual, 0.7·h2b + 0.3·hRC − hMix. The tolerance is therefore the 0.01 of the mixing
    // check plus a little for rounding.
    EXPECT_NEAR(qIn, r->wT - r->wC + qOut, 0.011);
    EXPECT_NEAR(0.7 * r->h2b + 0.3 * r->hRC, r->hMix, 0.01);
    // The recompressor takes the cooler-inlet state up to the high pressure.
    const CO2Thermo in = CO2::thermoPH(r->pCoolIn, r->hCoolerIn);
    const double hs = CO2::thermoPS(2.0e7, in.s).h;
    EXPECT_NEAR(r->hRC, r->hCoolerIn + (hs - r->hCoolerIn) / prep.eta_c, 1e-3);
    // The reported approach is the smaller of the two, but the low-temperature one counts only
    // when that recuperator transfers heat.
    const double reported = (r->qLT > 0 && r->dTLT < r->dTHT) ? r->dTLT : r->dTHT;
    EXPECT_EQ(r->dTRec, reported);
    EXPECT_GE(r->dTHT, 1.0);
    EXPECT_GE(r->dTLT, 1.0);

    prep.split = 0.15;
    EXPECT_EQ(perKg(prep, fast, 2.0e7, 8.0e6)->x, 0.15);
    // A split leaving no main-compressor flow neither fails nor loops.
    prep.split = 1.0;
    // With x = 1 the term qLT / (1 − x) in h2b would divide by zero, hence the checks for a zero
    // duty and finite values.
    const auto all = perKg(prep, fast, 2.0e7, 8.0e6);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->qLT, 0);
    EXPECT_TRUE(std::isfinite(all->h2b));
    EXPECT_TRUE(std::isfinite(all->wC));
}

// The mixing enthalpy settles over the splits the optimiser tries and the
// pressures of the example, both with the search tables and the final ones.
TEST(PerKgCycle, MixingBalanceClosesOverSplitsAndPressures) {
    CycleInputs in = CycleInputs::example();
    in.layout = CycleLayout::recompression;
    Prep prep = BraytonDesign::prepare(in);
    for (const CO2Props& props : {fast, accurate}) {
        // Adding 0.05 repeatedly gathers rounding error; the slack in the limit keeps the last
        // split, 0.5, in the loop.
        for (double x = 0.05; x <= 0.5001; x += 0.05) {
            prep.split = x;
            for (double P_lo : {6.0e6, 7.0e6, 7.5e6, 8.5e6, 10.0e6, 12.0e6}) {
                // The tightest pair, 15 over 12 MPa, still has a ratio of 1.25, and a result is
                // demanded for it as for the rest.
                for (double P_hi : {15.0e6, 20.0e6, 24.8e6}) {
                    SCOPED_TRACE(testing::Message() << "split " << x << ", " << P_hi << " / " << P_lo << " Pa");
                    const auto r = perKg(prep, props, P_hi, P_lo);
                    ASSERT_TRUE(r);
                    EXPECT_NEAR((1 - x) * r->h2b + x * r->hRC, r->hMix, 0.01);
                    const double qIn = r->h3 - r->hHeaterIn;
                    const double qOut = r->fCool * (r->hCoolerIn - r->h1);
                    EXPECT_NEAR(qIn, r->wT - r->wC + qOut, 0.011);
                }
            }
        }
    }
}

} // namespace
