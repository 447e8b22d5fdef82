#include "Kelvara/Common/SaturationDome.hpp"

const std::vector<CO2Saturation>& sharedSaturationDome()
{
    // A function-local static is initialised exactly once, and concurrent
    // first callers block until it is ready.
    static const std::vector<CO2Saturation> dome = CO2::saturationDome(90);
    return dome;
}
