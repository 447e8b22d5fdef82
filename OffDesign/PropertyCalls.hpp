#pragma once
// The CO2 state functions as the off-design code calls them, counted per
// thread so that the benchmarks can report property calls per operating point.
// Internal to the library.
#include <cstdint>

#include "CO2Properties/CO2.hpp"

namespace OffDesignProps {

extern thread_local std::uint64_t calls;

inline CO2Thermo TP(double T, double p) {
    ++calls;
    return CO2::thermoTP(T, p);
}
inline CO2Thermo PH(double p, double h) {
    ++calls;
    return CO2::thermoPH(p, h);
}
inline CO2Thermo PS(double p, double s) {
    ++calls;
    return CO2::thermoPS(p, s);
}
inline CO2Thermo HS(double h, double s) {
    ++calls;
    return CO2::thermoHS(h, s);
}

} // namespace OffDesignProps
