#pragma once
// Number and phase text shared by the lists of the run-parameter design.
// Internal to PlantDesign.
#include <string>
#include <string_view>

#include "CO2Properties/CO2.hpp"

namespace RunParameterDesign::text {

inline constexpr std::string_view dash = "\u2014";

// printf "%.Nf" with a point; "—" for a value that could not be computed.
std::string fixed(double x, int decimals);

// ASCII lower case ("Supercritical gas" → "supercritical gas").
std::string lowerCase(std::string_view text);

// The display text of a phase in lower case.
std::string phaseText(CO2Phase phase);

bool startsWith(std::string_view text, std::string_view prefix);

// Gas utility media (steam, air or flue gas at one atmosphere).
inline bool isGasMedium(std::string_view fluidName) {
    return startsWith(fluidName, "Steam") || startsWith(fluidName, "Air");
}

} // namespace RunParameterDesign::text
