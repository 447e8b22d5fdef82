#include "HeatExchangers/HXConstructions.hpp"

namespace HXDesigner {

HXDesign designFired(const HXDuty& duty, const HXSettings&) {
    throw HXError::invalid(std::string(rawValue(duty.role)) + ": the direct-fired heater design is not available");
}

} // namespace HXDesigner
