/*
 * Picks an exchanger construction and its segment count for a duty, judging by the stream that is
 * not CO2 and leaving the other settings at their defaults.
 */
#include "HeatExchangers/HXSettings.hpp"

#include "HeatExchangers/HXRecords.hpp"

HXSettings HXSettings::recommended(const HXDuty& duty) {
    // With CO2 on both sides this yields CO2, which the liquid test below has to exclude.
    const HXFluid& fluid = duty.hot.fluid.isCO2() ? duty.cold.fluid : duty.hot.fluid;
    HXSettings s;
    if (fluid.isFlue()) {
        s.kind = HXKind::firedHeater;
        s.segments = 40;
        return s;
    }
    if (fluid.isGas()) s.kind = HXKind::finnedTube;
    else if ((duty.role == HXRole::heater || duty.role == HXRole::cooler) && !fluid.isCO2())
        s.kind = HXKind::pcheStraight;
    else s.kind = HXKind::pcheZigzag;
    s.segments = duty.role == HXRole::cooler ? 60 : 40;
    return s;
}
