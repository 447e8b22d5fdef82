#pragma once
// Shroud radius of the impeller eye for one speed and flow: the least
// relative velocity at the shroud, enlarged near the critical point until the
// suction peak keeps the required enthalpy margin to the two-phase dome, or
// the least local pressure drop when no eye size can. Pure; never throws.
#include <optional>
#include <string>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/CompressorInputs.hpp"
#include "CompressorDesign/NearCritical.hpp"

struct InducerSizing {
    double r1s = 0;          // m
    std::string rule;        // which rule decided the size
    bool marginMet = true;   // false only when no eye reaches the margin

    bool operator==(const InducerSizing&) const = default;
};

namespace CompressorDesigner {

// inlet: the inlet total state (its density starts the iteration); dome: the
// crossing of the inlet isentrope, if any; nu: hub-to-tip ratio; g: the
// golden-section factor; dhRequired: the margin as an enthalpy (J/kg).
InducerSizing sizeInducer(const CO2State& inlet, const std::optional<DomeCrossing>& dome,
                          const CompressorInputs& inputs, double omega, double nu, double massFlow,
                          double h01, double s01, double g, double dhRequired);

} // namespace CompressorDesigner
