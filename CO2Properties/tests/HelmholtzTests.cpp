#include <gtest/gtest.h>

#include <cmath>

#include "CO2Properties/Helmholtz.hpp"

// Fixtures of the equation of state at (T, rho): Span & Wagner (1996) with the
// IIR reference state (h = 200 kJ/kg, s = 1 kJ/(kg K), saturated liquid at 273.15 K).
TEST(Helmholtz, CoreFixtures) {
    struct Case {
        double T, rho, p, h, s;
    };
    const Case cases[] = {
        {400.0, 300.0, 16.43676e6, 502540.7, 1857.062},
        {310.0, 700.0, 10.3285e6, 294636.0, 1295.62},
    };
    for (const Case& c : cases) {
        const CO2::Core k = CO2::core(c.T, c.rho);
        EXPECT_NEAR(k.p, c.p, 1e-5 * c.p) << c.T;
        EXPECT_NEAR(k.h, c.h, 1e-5 * c.h) << c.T;
        EXPECT_NEAR(k.s, c.s, 1e-5 * c.s) << c.T;
    }
}

TEST(Helmholtz, CriticalDensityIsFinite) {
    for (double T : {CO2::Tc, 305.0, 250.0, 1000.0}) {
        const CO2::Core k = CO2::core(T, CO2::rhoc);
        EXPECT_TRUE(std::isfinite(k.p) && std::isfinite(k.h) && std::isfinite(k.s) &&
                    std::isfinite(k.cp) && std::isfinite(k.cv) && std::isfinite(k.w))
            << T;
    }
}
