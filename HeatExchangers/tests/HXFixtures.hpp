/*
 * Supplies the tests with solved cycles and the exchanger duties taken from them. Each cycle is
 * designed on the first call of its function and kept in a local static, so later calls return a
 * reference to the same result. A duty is looked up by role in such a cycle and copied out; the
 * shortcuts at the end cache that copy, and their first call also solves the cycle behind it. If a
 * design or lookup throws, the static stays uninitialised and the next call tries again.
 */
#pragma once
// Cycles solved once per test binary by the cycle design itself, and their
// exchanger duties.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"
#include "HeatExchangers/HXCycleLink.hpp"

namespace HXFixtures {

inline const CycleResults& recuperated() {
    static const CycleResults r = BraytonDesign::design(CycleInputs::example(), false);
    return r;
}

inline const CycleResults& recompression() {
    static const CycleResults r = [] {
        CycleInputs in = CycleInputs::example();
        in.layout = CycleLayout::recompression;
        return BraytonDesign::design(in, false);
    }();
    return r;
}

inline const CycleResults& fired() {
    static const CycleResults r = [] {
        CycleInputs in = CycleInputs::example();
        in.firedHeater = FiredHeaterSpec{};
        in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
        return BraytonDesign::design(in, false);
    }();
    return r;
}

inline const CycleResults& airCooled() {
    static const CycleResults r = [] {
        CycleInputs in = CycleInputs::example();
        in.coolFluidName = "Air / clean flue gas (1 atm)";
        in.coolFluidCp = 1005;
        return BraytonDesign::design(in, false);
    }();
    return r;
}

// Condensing below the critical pressure: the gas cooler's CO2 enters the dome.
inline const CycleResults& transcritical() {
    static const CycleResults r = [] {
        CycleInputs in;
        in.cycleType = CycleType::transcritical;
        // 288.15 K is 15 °C, well below the critical temperature of CO₂ near 31 °C, which
        // condensing requires.
        in.T_cool_in = 288.15;
        return BraytonDesign::design(in, false);
    }();
    return r;
}

inline HXDuty duty(const CycleResults& cycle, HXRole role) {
    const auto all = HXCycleLink::duties(cycle);
    const auto it = std::find_if(all.begin(), all.end(), [role](const HXDuty& d) { return d.role == role; });
    // A role absent from the cycle throws here, before the end iterator could be dereferenced.
    if (it == all.end()) throw std::runtime_error("no such duty");
    // Returned by value because the list of duties is local and ends with this call.
    return *it;
}

// The duties the designer tests use most, each solved once.
inline const HXDuty& recuperator() {
    static const HXDuty d = duty(recuperated(), HXRole::recuperator);
    return d;
}
inline const HXDuty& waterCooler() {
    static const HXDuty d = duty(recuperated(), HXRole::cooler);
    return d;
}
inline const HXDuty& airCooler() {
    static const HXDuty d = duty(airCooled(), HXRole::cooler);
    return d;
}

} // namespace HXFixtures
