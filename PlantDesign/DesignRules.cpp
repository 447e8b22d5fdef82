// The design-pressure and design-temperature rules shared by every list.
#include <cmath>

#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {

double designPressure(double p, const PlantOptions& options) {
    constexpr double atmosphere = 101325;
    constexpr double step = 500000; // 5 bar
    // The larger of the relative and the fixed margin wins, so low pressures still get the fixed
    // one.
    const double withMargin = std::fmax(p * (1 + options.designPressureMargin),
                                        p + options.designPressureMinMargin);
    // Takes absolute and returns gauge pressure: 276 bar with margin is 274.99 bar gauge, rounded
    // up to 275.
    return std::ceil((withMargin - atmosphere) / step) * step;
}

double designTemperature(double T, const PlantOptions& options) {
    // Rounds up in °C, not kelvin: 576 °C including margin becomes 580 °C.
    return std::ceil((T - 273.15 + options.designTemperatureMargin) / 5) * 5 + 273.15;
}

OperatingSequence numberedSteps(const std::string& name, const std::vector<std::string>& steps) {
    OperatingSequence sequence{name, {}};
    sequence.steps.reserve(steps.size());
    // Step numbers start at 1 and follow the input order.
    int id = 1;
    for (const std::string& text : steps) sequence.steps.push_back({id++, text});
    return sequence;
}

} // namespace RunParameterDesign
