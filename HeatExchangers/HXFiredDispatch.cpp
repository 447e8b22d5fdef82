/*
 * Forwards the fired-heater design call to FiredHeaterDesigner, passing duty and settings on
 * unchanged.
 */
#include "HeatExchangers/FiredHeaterDesigner.hpp"
#include "HeatExchangers/HXConstructions.hpp"

namespace HXDesigner {

HXDesign designFired(const HXDuty& duty, const HXSettings& settings) {
    return FiredHeaterDesigner::design(duty, settings);
}

} // namespace HXDesigner
