// Temporary definitions until the solvers land.
#include "CO2Properties/CO2.hpp"

namespace CO2 {
namespace {
// Being noreturn, it lets the value-returning functions below consist of this one call and no
// return statement. Code that catches CO2Error handles it like a solve that failed to converge.
[[noreturn]] void pending() { throw CO2Error::noConvergence("not implemented"); }
}
CO2Saturation saturationAtT(double) { pending(); }
double saturationTemperature(double) { pending(); }
CO2Saturation saturationAtP(double) { pending(); }
CO2Thermo thermoTP(double, double) { pending(); }
CO2State stateTP(double, double) { pending(); }
CO2Thermo thermoPH(double, double) { pending(); }
CO2State statePH(double, double) { pending(); }
CO2Thermo thermoPS(double, double) { pending(); }
CO2State statePS(double, double) { pending(); }
CO2Thermo thermoHS(double, double) { pending(); }
CO2State stateHS(double, double) { pending(); }
CO2State stateTRho(double, double) { pending(); }
CO2State stateTX(double, double) { pending(); }
CO2State statePX(double, double) { pending(); }
// The two series return empty vectors and do not throw, the same result as a chart in which no
// point could be solved.
std::vector<CO2Saturation> saturationDome(int) { return {}; }
std::vector<CO2State> isobarStates(double, double, double, int) { return {}; }
}
