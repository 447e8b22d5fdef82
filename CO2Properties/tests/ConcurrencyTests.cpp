// The constructors called from many threads at once give the results of
// serial calls (within the solvers' tolerances: the warm starts are shared and
// last-writer-wins, so results need not be bit-identical). Build this binary
// with -fsanitize=thread to check for data races.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/InverseSolve.hpp"

namespace {

struct Result {
    double tp = 0, ph = 0, ps = 0, hs = 0, satT = 0, satP = 0, px = 0, wet = 0, isobar = 0;
};

struct Input {
    double T, p;
};

std::vector<Input> inputs() {
    std::vector<Input> list;
    for (int i = 0; i < 48; ++i) {
        const double T = 230.0 + 13.7 * i;
        const double p = 1e6 + 6.5e5 * (i % 40);
        list.push_back({T, p});
    }
    return list;
}

Result evaluate(const Input& in) {
    Result r;
    const CO2State tp = CO2::stateTP(in.T, in.p);
    r.tp = tp.rho;
    r.ph = CO2::thermoPH(in.p, tp.h).T;
    r.ps = CO2::statePS(in.p, tp.s).T;
    r.hs = CO2::thermoHS(tp.h, tp.s).p;
    const double Tsat = 220.0 + std::fmod(in.T, 80.0);
    r.satT = CO2::saturationAtT(Tsat).p;
    const double psat = 6e5 + std::fmod(in.p, 6.5e6);
    r.satP = CO2::saturationTemperature(psat);
    r.px = CO2::statePX(psat, 0.3).h;
    // A two-phase (p, h) state through the shared saturation cache.
    r.wet = CO2::statePH(psat, r.px).T;
    const std::vector<CO2State> isobar = CO2::isobarStates(in.p, 250.0, 400.0, 4);
    r.isobar = isobar.empty() ? 0.0 : isobar.back().rho;
    return r;
}

void expectClose(double a, double b, double rel) { EXPECT_NEAR(a, b, rel * std::fabs(b)); }

} // namespace

TEST(Concurrency, EightThreadsMatchSerialCalls) {
    const std::vector<Input> list = inputs();
    std::vector<Result> serial;
    for (const Input& in : list) serial.push_back(evaluate(in));

    constexpr int threads = 8;
    std::vector<std::vector<Result>> parallel(threads, std::vector<Result>(list.size()));
    {
        std::vector<std::jthread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                // Each thread walks the list from its own offset so that the
                // shared caches and warm starts see interleaved requests.
                for (std::size_t k = 0; k < list.size(); ++k) {
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 7) % list.size();
                    parallel[static_cast<std::size_t>(t)][i] = evaluate(list[i]);
                }
            });
        }
    }
    for (int t = 0; t < threads; ++t) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Result& a = parallel[static_cast<std::size_t>(t)][i];
            const Result& b = serial[i];
            SCOPED_TRACE("thread " + std::to_string(t) + ", input " + std::to_string(i));
            expectClose(a.tp, b.tp, 1e-12);
            expectClose(a.ph, b.ph, 1e-9);
            expectClose(a.ps, b.ps, 1e-9);
            expectClose(a.hs, b.hs, 1e-6);
            expectClose(a.satT, b.satT, 1e-12);
            expectClose(a.satP, b.satP, 1e-12);
            expectClose(a.px, b.px, 1e-12);
            expectClose(a.wet, b.wet, 1e-12);
            expectClose(a.isobar, b.isobar, 1e-12);
        }
    }
}
