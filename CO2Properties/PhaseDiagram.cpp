// Series of states for charts: the saturation dome and states along an
// isobar. A point whose solve fails is left out, so one bad point never fails
// a chart.
#include <cassert>
#include <cmath>
#include <numbers>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"

namespace CO2 {

std::vector<CO2Saturation> saturationDome(int n) {
    assert(n >= 0);
    std::vector<CO2Saturation> dome;
    if (n > 0) dome.reserve(static_cast<std::size_t>(n));
    // Cosine spacing: dense at the triple point, widest just below the top,
    // which ends 0.01 K below the critical temperature. With n = 1 the
    // temperature is 0/0 and fails the range check like any other bad point.
    const double last = static_cast<double>(n) - 1.0;
    for (int i = 0; i < n; ++i) {
        const double T =
            216.592 + 87.52619999999999 * (1.0 - std::cos(static_cast<double>(i) / last * std::numbers::pi / 2.0));
        try {
            dome.push_back(saturationAtT(T));
        } catch (const CO2Error&) {
        }
    }
    return dome;
}

std::vector<CO2State> isobarStates(double p, double T1, double T2, int n) {
    assert(n >= 0);
    std::vector<CO2State> states;
    if (n > 0) states.reserve(static_cast<std::size_t>(n));
    const double last = static_cast<double>(n) - 1.0;
    for (int i = 0; i < n; ++i) {
        const double T = T1 + static_cast<double>(i) * (T2 - T1) / last;
        try {
            checkTemperatureAndPressure(T, p);
            const HelmholtzAtTau helmholtz(Tc / T);
            const DensityResult density = densityTP(T, p, std::nullopt, helmholtz);
            CO2State state = makeState(classifyPhase(T, p, density.liquidSide), T, density.rho, helmholtz);
            state.p = p;
            states.push_back(state);
        } catch (const CO2Error&) {
        }
    }
    return states;
}

} // namespace CO2
