#include "Kelvara/Cycle/CycleLinkKey.hpp"

#include <fmt/format.h>

std::string cycleLinkKey(const CycleResults& results)
{
    // fmt's "g" follows printf's "%g", always with a point.
    return fmt::format("{:.6g}|{:.6g}|{:.6g}|{:.6g}|{:.6g}|{}", results.W_net, results.Q_heater,
                       results.Q_recuperator, results.P_hi, results.P_lo, rawValue(results.layout));
}
