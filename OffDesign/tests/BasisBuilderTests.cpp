// The builder with the compressor designer: designs and maps the compressors
// of a cycle, retries a recompressor with wider limits, uses handed-in
// designs unchanged.
#include <string>

#include <gtest/gtest.h>

#include "CompressorDesign/CompressorDesigner.hpp"
#include "EngineeringUnits/ParallelFor.hpp"
#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(BasisBuilder, DesignsAndMapsTheCompressors) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    EXPECT_EQ(B.compressor.inputs.massFlow, B.design.m_co2);
    EXPECT_FALSE(B.recompressor.has_value());
    EXPECT_FALSE(B.rcMap.has_value());
    ASSERT_EQ(B.mapLines.size(), 9u);
    const double fractions[] = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.05, 1.1, 1.2};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(B.mapLines[i].speedFraction, fractions[i]);
        EXPECT_LE(B.mapLines[i].points.size(), 26u);
    }
    EXPECT_GE(B.map.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(B.mapInletDensity, CO2::thermoTP(B.compressor.inputs.T01, B.compressor.inputs.p01).rho);
    EXPECT_EQ(B.designPoint.label, "Design");
    EXPECT_TRUE(B.designPoint.converged);
}

TEST(BasisBuilder, HandedInDesignsAreUsedUnchanged) {
    const OffDesignBasis& first = basis(Plant::recompression);
    ASSERT_TRUE(first.recompressor.has_value());
    CompressorDesign main = first.compressor;
    main.warnings.push_back("marked"); // recognisable, and not what the designer would give
    const OffDesignBasis B = OffDesignBasis::make(first.design, main, first.recompressor, ShaftArrangement::single);
    EXPECT_EQ(B.compressor, main);
    EXPECT_EQ(B.recompressor, first.recompressor);
    // Mapped again from the same design: the same map to the property solves.
    ASSERT_EQ(B.map.lines.size(), first.map.lines.size());
    EXPECT_NEAR(B.calibration.head, first.calibration.head, 1e-6);
    EXPECT_NEAR(B.calibration.eta, first.calibration.eta, 1e-6);
}

TEST(BasisBuilder, RecompressorRetriedWithWiderLimits) {
    // The example recompression cycle's recompressor takes only a few per cent
    // of the flow: too small a wheel for the default speed limit.
    const OffDesignBasis& B = basis(Plant::recompression);
    CompressorInputs defaults;
    defaults.takeDuty(B.design, CompressorInputs::Duty::recompressor);
    ASSERT_ANY_THROW(CompressorDesigner::design(defaults));
    ASSERT_TRUE(B.recompressor.has_value());
    EXPECT_EQ(B.recompressor->inputs.maxRPM, 400000);
    EXPECT_EQ(B.recompressor->inputs.maxTipSpeed, 560);
    EXPECT_EQ(B.recompressor->inputs.massFlow, defaults.massFlow);

    // A smaller plant at a 5 % split fails at the wider limits too.
    CycleInputs small = CycleInputs::example();
    small.layout = CycleLayout::recompression;
    small.heatSource = HeatSourceSpec::flow(0.5);
    small.recompressionSplit = 0.05;
    const CycleResults R = BraytonDesign::design(small, false);
    const std::string message =
        messageOf([&] { OffDesignBasis::make(R, std::nullopt, std::nullopt, ShaftArrangement::single); });
    EXPECT_EQ(message.rfind("Recompressor could not be designed for the cycle duty: One stage at 400000 rpm", 0), 0u)
        << message;
}

// With no pool thread to spare the wider attempt runs only after the default
// one failed; with one it runs beside it. Either way the same recompressor,
// maps and design point come out.
TEST(BasisBuilder, RetryBesideOrAfterTheDefaultAttemptGivesTheSameBasis) {
    const OffDesignBasis& beside = basis(Plant::recompression);
    std::optional<OffDesignBasis> after;
    {
        const Parallel::SpareThreads everyIdleThread(Parallel::coreCount());
        after = OffDesignBasis::make(beside.design, std::nullopt, std::nullopt, ShaftArrangement::single);
    }
    ASSERT_TRUE(after->recompressor.has_value());
    EXPECT_EQ(after->recompressor->inputs, beside.recompressor->inputs);
    EXPECT_NEAR(after->recompressor->rpm, beside.recompressor->rpm, 1e-6 * beside.recompressor->rpm);
    EXPECT_NEAR(after->recompressor->geometry.r2, beside.recompressor->geometry.r2, 1e-9);
    ASSERT_TRUE(after->rcMap.has_value());
    EXPECT_EQ(after->rcMap->lines.size(), beside.rcMap->lines.size());
    EXPECT_NEAR(after->rcMap->calHead, beside.rcMap->calHead, 1e-6);
    EXPECT_NEAR(after->rcMap->calEta, beside.rcMap->calEta, 1e-6);
    EXPECT_NEAR(after->designPoint.W_net, beside.designPoint.W_net, 1e-6 * std::abs(beside.designPoint.W_net));
}

TEST(BasisBuilder, ErrorsInTheOrderOfTheSteps) {
    const CycleResults& R = cycle(Plant::recuperated);
    // An impossible main-compressor duty: the designer's own error, but only
    // after the states were found.
    CycleResults noLift = R;
    noLift.P_hi = 0.9 * state(R, "1 ").p;
    std::string direct;
    try {
        CompressorInputs in;
        in.takeDuty(noLift, CompressorInputs::Duty::main);
        CompressorDesigner::design(in);
    } catch (const std::exception& e) {
        direct = e.what();
    }
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(messageOf([&] { OffDesignBasis::make(noLift, std::nullopt, std::nullopt, ShaftArrangement::single); }),
              direct);
    CycleResults noSix = noLift;
    std::erase_if(noSix.states, [](const CycleStatePoint& s) { return s.name.rfind("6 ", 0) == 0; });
    EXPECT_EQ(messageOf([&] { OffDesignBasis::make(noSix, std::nullopt, std::nullopt, ShaftArrangement::single); }),
              "Cycle state 6  missing");
}

} // namespace
