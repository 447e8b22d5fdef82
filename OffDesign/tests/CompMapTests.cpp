#include <atomic>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "CO2Properties/CO2.hpp"
#include "OffDesign/CompMap.hpp"
#include "OffDesign/OffDesignRecords.hpp"

// Every allocation of this test binary is counted, so that a test can prove
// that a lookup allocates nothing.
namespace {
std::atomic<long> allocations{0};
}
// The replacement pair is malloc/free by construction; GCC cannot see that
// the replaced operator new is what every new-expression calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

CompressorInputs inletAt(double T01, double p01) {
    CompressorInputs in;
    in.T01 = T01;
    in.p01 = p01;
    return in;
}

MapPoint point(double massFlow, double pr, double eta) {
    MapPoint p;
    p.massFlow = massFlow;
    p.pr = pr;
    p.eta = eta;
    return p;
}

SpeedLine line(double N, std::vector<MapPoint> points, std::optional<double> surge = std::nullopt,
               std::optional<double> choke = std::nullopt) {
    SpeedLine l;
    l.speedFraction = N;
    l.points = std::move(points);
    l.surgeFlow = surge;
    l.chokeFlow = choke;
    return l;
}

// A line whose three stored values are constant along the flow: each lookup
// then shows directly which lines it blended and with what weight.
CompMap::Line flatLine(double N, double head, double eta) {
    CompMap::Line l;
    l.N = N;
    l.Q = {0.01, 0.02, 0.03};
    l.dhs = {head, head, head};
    l.eta = {eta, eta, eta};
    l.Qsurge = 0.012;
    l.Qchoke = 0.028;
    return l;
}

TEST(CompMap, BuildsLinesInVolumeFlowAndHeadFromThePressureRatio) {
    const CompressorInputs in = inletAt(309.82, 8.769e6);
    const CO2Thermo inlet = CO2::thermoTP(in.T01, in.p01);
    const std::vector<SpeedLine> lines = {
        // Given out of flow order; the first point sits exactly at pr 1.001.
        line(1.0, {point(4.0, 1.6, 0.80), point(2.0, 2.0, 0.02), point(1.0, 1.001, 0.7), point(3.0, 1.9, 0.85),
                   point(1.5, 1.0011, 0.6)},
             1.8, 4.2),
        line(0.5, {point(1.0, 1.3, 0.7), point(1.5, 1.25, 0.75), point(2.0, 1.2, 0.7)}),
    };
    const CompMap map = CompMap::init(in, lines);
    ASSERT_EQ(map.lines.size(), 2u);
    EXPECT_EQ(map.calHead, 1.0);
    EXPECT_EQ(map.calEta, 1.0);
    EXPECT_EQ(map.lines[0].N, 0.5); // sorted by speed
    const CompMap::Line& design = map.lines[1];
    ASSERT_EQ(design.Q.size(), 4u); // pr 1.001 left out, 1.0011 kept
    const double flows[] = {1.5, 2.0, 3.0, 4.0};
    const double prs[] = {1.0011, 2.0, 1.9, 1.6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(design.Q[i], flows[i] / inlet.rho, 1e-9 * design.Q[i]);
    }
    // The rising step from pr 1.0011 to 2.0 is turned into a very slight fall.
    const double firstHead = CO2::thermoPS(prs[0] * in.p01, inlet.s).h - inlet.h;
    EXPECT_NEAR(design.dhs[0], firstHead, 1e-6);
    EXPECT_DOUBLE_EQ(design.dhs[1], design.dhs[0] - 1e-6 * std::abs(design.dhs[0]));
    EXPECT_DOUBLE_EQ(design.dhs[2], design.dhs[1] - 1e-6 * std::abs(design.dhs[1]));
    EXPECT_LT(design.dhs[3], design.dhs[2]);
    EXPECT_EQ(design.eta[1], 0.05); // 0.02 raised to the floor
    EXPECT_EQ(design.eta[2], 0.85);
    const double rho = 1.5 / design.Q[0]; // the density the map used
    EXPECT_DOUBLE_EQ(design.Qsurge, 1.8 / rho);
    EXPECT_DOUBLE_EQ(design.Qchoke, 4.2 / rho);
    // Without marked flows the line's first and last points as the line lists
    // them stand for surge and choke.
    EXPECT_DOUBLE_EQ(map.lines[0].Qsurge, 1.0 / rho);
    EXPECT_DOUBLE_EQ(map.lines[0].Qchoke, 2.0 / rho);
}

TEST(CompMap, EqualHeadsStayEqualAndTheFallbackUsesTheLinesOwnOrder) {
    const CompressorInputs in = inletAt(309.82, 8.769e6);
    const CO2Thermo inlet = CO2::thermoTP(in.T01, in.p01);
    const std::vector<SpeedLine> lines = {
        // The listed first point is skipped (pr 1.0), yet it stands for surge.
        line(1.0, {point(0.5, 1.0, 0.5), point(1.0, 1.5, 0.8), point(2.0, 1.5, 0.8), point(3.0, 1.2, 0.7)}),
        line(0.8, {point(1.0, 1.3, 0.8), point(2.0, 1.2, 0.8), point(3.0, 1.1, 0.7)}),
    };
    const CompMap map = CompMap::init(in, lines);
    const CompMap::Line& l = map.lines[1];
    ASSERT_EQ(l.Q.size(), 3u);
    // Equal pressure ratios keep (to the property solve) equal heads.
    EXPECT_NEAR(l.dhs[1], l.dhs[0], 2e-6 * l.dhs[0]);
    EXPECT_LE(l.dhs[1], l.dhs[0]);
    EXPECT_NEAR(l.Qsurge, 0.5 / inlet.rho, 1e-9 * l.Qsurge);
    EXPECT_NEAR(l.Qchoke, 3.0 / inlet.rho, 1e-9 * l.Qchoke);
}

TEST(CompMap, TooFewSpeedLines) {
    const CompressorInputs in = inletAt(309.82, 8.769e6);
    struct Case {
        const char* name;
        std::vector<SpeedLine> lines;
    };
    const Case cases[] = {
        {"no lines", {}},
        {"one line", {line(1.0, {point(1, 1.5, 0.8), point(2, 1.4, 0.8), point(3, 1.3, 0.8)})}},
        {"second line at pr 1.001 or less",
         {line(1.0, {point(1, 1.5, 0.8), point(2, 1.4, 0.8), point(3, 1.3, 0.8)}),
          line(0.5, {point(1, 1.001, 0.8), point(2, 1.0, 0.8), point(3, 0.9, 0.8)})}},
        {"second line keeps two points",
         {line(1.0, {point(1, 1.5, 0.8), point(2, 1.4, 0.8), point(3, 1.3, 0.8)}),
          line(0.5, {point(1, 1.2, 0.8), point(2, 1.1, 0.8), point(3, 1.0, 0.8)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CompMap::init(in, c.lines);
            ADD_FAILURE() << "no error";
        } catch (const OffDesignError& e) {
            EXPECT_EQ(e.message, "The compressor map has too few speed lines");
        }
    }
    // An inlet state outside the property range is passed on as it is.
    EXPECT_THROW(CompMap::init(inletAt(100, 8e6), cases[3].lines), CO2Error);
}

// The nine speed fractions of a basis map, each line with its own head and
// efficiency so that the lookup shows which lines it blended.
CompMap nineLines() {
    CompMap map;
    const double N[] = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.05, 1.1, 1.2};
    for (int i = 0; i < 9; ++i) map.lines.push_back(flatLine(N[i], 1000.0 * (i + 1), 0.5 + 0.04 * i));
    return map;
}

TEST(CompMap, LookupBlendsTheBracketingLines) {
    const CompMap map = nineLines();
    struct Case {
        double N;
        int lo;     // index of the lower line
        double w;   // blend weight towards the upper line
    };
    const Case cases[] = {
        {0.3, 0, -0.5}, // below the lowest line: the two lowest, limited to -0.5
        {0.55, 0, 0.5},
        {0.5, 0, 0.0},
        {1.0, 4, 1.0},  // the 0.9 and 1.0 lines with weight 1
        {1.05, 5, 1.0},
        {1.2, 7, 1.0},  // the 1.1 and 1.2 lines with weight 1
        {1.3, 7, 1.5},  // above the highest line, limited to 1.5
        {2.0, 7, 1.5},
    };
    const double Q = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.N);
        const CompMap::Line& a = map.lines[c.lo];
        const CompMap::Line& b = map.lines[c.lo + 1];
        const CompMap::Reading r = map.lookup(c.N, Q);
        const double ea = a.eta[0];
        const double eb = b.eta[0];
        EXPECT_NEAR(r.eta, ea + c.w * (eb - ea), 1e-12);
        // Head along the fan law: each line's head scaled by (N / N_L)^2.
        const double ha = a.dhs[0] * std::pow(c.N / a.N, 2);
        const double hb = b.dhs[0] * std::pow(c.N / b.N, 2);
        EXPECT_NEAR(r.head, ha + c.w * (hb - ha), 1e-9);
    }
    // At the speed of an inner line the line's own values come back.
    const CompMap::Reading at08 = map.lookup(0.8, Q);
    EXPECT_DOUBLE_EQ(at08.head, map.lines[3].dhs[0]);
    EXPECT_DOUBLE_EQ(at08.eta, map.lines[3].eta[0]);
}

TEST(CompMap, CalibrationAndEfficiencyLimits) {
    CompMap map;
    map.lines = {flatLine(0.9, 20000, 0.85), flatLine(1.0, 25000, 0.85)};
    map.calHead = 2;
    EXPECT_DOUBLE_EQ(map.lookup(1.0, 0.02).head, 50000);
    map.calEta = 1.2;
    EXPECT_EQ(map.lookup(1.0, 0.02).eta, 0.95); // not 1.02

    // Each line is limited to 0.05 ... 0.95 before blending, the blend only
    // from above: beyond the outer lines the result can fall below 0.05.
    CompMap low;
    low.lines = {flatLine(0.5, 1000, 0.01), flatLine(0.6, 1000, 0.5)};
    EXPECT_EQ(low.lookup(0.5, 0.02).eta, 0.05);
    EXPECT_NEAR(low.lookup(0.3, 0.02).eta, 0.05 - 0.5 * 0.45, 1e-12);
    CompMap high;
    high.lines = {flatLine(0.9, 1000, 0.99), flatLine(1.0, 1000, 0.97)};
    EXPECT_EQ(high.lookup(0.9, 0.02).eta, 0.95);
}

TEST(CompMap, MarginsAndExtrapolationAlongALine) {
    CompMap map;
    CompMap::Line a = flatLine(0.9, 0, 0.8);
    a.dhs = {30000, 28000, 20000};
    CompMap::Line b = flatLine(1.0, 0, 0.8);
    b.dhs = {36000, 34000, 25000};
    map.lines = {a, b};
    const CompMap::Reading atSurge = map.lookup(1.0, b.Qsurge);
    EXPECT_NEAR(atSurge.surgeMargin, 0, 1e-12);
    EXPECT_LT(map.lookup(1.0, 0.9 * b.Qsurge).surgeMargin, 0);
    EXPECT_GT(map.lookup(1.0, 1.1 * b.Qsurge).surgeMargin, 0);
    EXPECT_NEAR(map.lookup(1.0, b.Qchoke).chokeMargin, 0, 1e-12);
    EXPECT_LT(map.lookup(1.0, 1.1 * b.Qchoke).chokeMargin, 0);
    EXPECT_NEAR(map.lookup(1.0, 0.5 * b.Qchoke).chokeMargin, 0.5, 1e-12);
    // The last segment extends beyond the last point; head is not limited and
    // goes negative far out.
    EXPECT_DOUBLE_EQ(map.lookup(1.0, 0.04).head, 25000 - 9000);
    EXPECT_LT(map.lookup(1.0, 0.06).head, 0);
    EXPECT_DOUBLE_EQ(map.lookup(1.0, 0.0).head, 36000 + 2000);
    // On a slower line the fan law moves the flow: N = 0.9 at Q reads line
    // 0.9 at Q.
    EXPECT_DOUBLE_EQ(map.lookup(0.9, 0.025).head, 24000);
}

TEST(CompMap, LookupAllocatesNothing) {
    CompMap map = nineLines();
    for (CompMap::Line& l : map.lines) {
        l.Q.resize(26);
        l.dhs.resize(26);
        l.eta.resize(26);
        for (int i = 0; i < 26; ++i) {
            l.Q[i] = 0.001 * (i + 1);
            l.dhs[i] = 30000 - 500.0 * i;
            l.eta[i] = 0.8;
        }
    }
    double sum = 0;
    const long before = allocations.load();
    for (int i = 0; i < 1000; ++i) {
        const CompMap::Reading r = map.lookup(0.3 + 0.001 * i, 0.0005 + 0.00003 * i);
        sum += r.head + r.eta + r.surgeMargin + r.chokeMargin;
    }
    const long after = allocations.load();
    EXPECT_EQ(after - before, 0);
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace

namespace {

// The head searched along the flow at one speed is the lookup's head, bit
// for bit, in whatever order the flows come (the segment of each line is
// followed from the last call), at line speeds and between, outside the
// outer lines and beyond the ends of the lines, with duplicate flows.
TEST(CompMap, HeadAtSpeedIsTheLookupsHead) {
    CompMap map = nineLines();
    for (std::size_t k = 0; k < map.lines.size(); ++k) {
        CompMap::Line& l = map.lines[k];
        l.Q = {0.004, 0.008, 0.008, 0.011, 0.015, 0.02, 0.026, 0.03};
        l.dhs.clear();
        for (double Q : l.Q) l.dhs.push_back(30000.0 * l.N * l.N - 4e5 * Q * (1 + 0.1 * static_cast<double>(k)));
        l.eta.assign(l.Q.size(), 0.8);
    }
    map.calHead = 0.97;
    std::vector<double> flows;
    for (int i = 0; i <= 80; ++i) flows.push_back(0.0005 * i);
    flows.push_back(0.008);
    // Bisection-like order: jumps down and up, then converging.
    std::vector<double> order = flows;
    for (std::size_t i = 0; i < 80; i += 7) std::swap(order[i], order[order.size() - 1 - i]);
    for (double N : {0.3, 0.45, 0.5, 0.63, 0.8, 1.0, 1.07, 1.2, 1.4}) {
        CompMap::HeadAtSpeed head = map.headAtSpeed(N);
        for (const std::vector<double>* list : {&flows, &order}) {
            for (double Q : *list) EXPECT_EQ(head(Q), map.lookup(N, Q).head) << "N " << N << ", Q " << Q;
        }
        double lo = 0;
        double hi = 0.04;
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (lo + hi);
            EXPECT_EQ(head(mid), map.lookup(N, mid).head) << "N " << N << ", Q " << mid;
            (map.lookup(N, mid).head > 15000 * N * N ? lo : hi) = mid;
        }
    }
}

} // namespace
