#pragma once
// Small correlations shared by the radiant section and the convection bank of
// the direct-fired heater.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "HeatExchangers/HXRecords.hpp"

namespace FiredHeaterDesigner {

inline constexpr double stefanBoltzmann = 5.670374e-8; // W/(m²·K⁴)

// Darcy friction factor of a smooth tube (Petukhov / Filonenko), the Reynolds
// number held at 2300 or above.
inline double tubeFriction(double Re) {
    const double x = 0.79 * std::log(std::max(2300.0, Re)) - 1.64;
    return 1.0 / (x * x);
}

// Gnielinski (1976) Nusselt number for turbulent tube flow, with the friction
// factor above.
inline double gnielinskiNusselt(double Re, double Pr) {
    const double f = tubeFriction(Re);
    const double Rep = std::max(2300.0, Re);
    return (f / 8) * (Rep - 1000) * Pr / (1 + 12.7 * std::sqrt(f / 8) * (std::pow(Pr, 2.0 / 3.0) - 1));
}

// Tube wall for internal pressure, ASME VIII-1 (UG-27 / Appendix 1-1 on the
// outside radius, t = P·R_o/(S + 0.4·P), joint efficiency 1) with a 12.5 %
// mill tolerance, the allowable stress held at 10 MPa or above; rounded up to the
// next tenth of a millimetre and never below 3.5 mm.
inline double tubeWall(double P_d, double d_o, double S) {
    const double required = 1.125 * P_d * d_o / (2 * (std::max(S, 1e7) + 0.4 * P_d));
    // The small allowance keeps a thickness that is already a whole tenth
    // from being pushed up by the rounding of the product.
    const double tenths = std::ceil(required * 1e4 - 1e-7);
    return std::max(0.0035, tenths / 1e4);
}

// Counts beyond this are no heater geometry; the loops over them would not end.
inline constexpr double largestCount = 1e6;

// A count from a real, rounded half away from zero. A value that is not a
// number or lies beyond any real count is refused with the settings it comes
// from, before it reaches an integer.
inline int roundedCount(double x, std::string_view count, std::string_view settings) {
    if (!(std::abs(x) <= largestCount))
        throw HXError::invalid(
            fmt::format("Fired heater: the {} is out of range; check the {}.", count, settings));
    return static_cast<int>(std::round(x));
}

} // namespace FiredHeaterDesigner
