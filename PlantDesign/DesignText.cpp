/*
 * Turns numbers and phases into display text: non-finite values become a dash instead of "nan" or
 * "inf", and lower-casing touches only ASCII letters, so the bytes of UTF-8 characters pass
 * through unchanged.
 */
#include "PlantDesign/DesignText.hpp"

#include <cmath>

#include "EngineeringUnits/NumberText.hpp"

namespace RunParameterDesign::text {

std::string fixed(double x, int decimals) {
    if (!std::isfinite(x)) return std::string(dash);
    return NumberText::fixed(x, decimals);
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string phaseText(CO2Phase phase) { return lowerCase(rawValue(phase)); }

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace RunParameterDesign::text
