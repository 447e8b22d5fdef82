/*
 * Supplies the display texts of the off-design enumerations, reads titles back into enumerators
 * and hands out point ids. Each text is found by using the enumerator's value as an array index,
 * and reading back searches those same titles, so both directions share one table.
 */
#include "OffDesign/OffDesignRecords.hpp"

#include <atomic>

namespace {

// The order must follow the enumerators, whose values run from 0. A missing entry would still
// compile and leave an empty title at the end; an extra one would not compile.
constexpr std::array<std::string_view, 4> kStrategyTitle{"Inventory control", "Turbine bypass",
                                                         "Turbine inlet throttling", "Variable speed"};
constexpr std::array<std::string_view, 4> kStrategyExplanation{
    "CO\u2082 is moved to or from a storage tank: the whole pressure level falls at fixed temperatures and "
    "speed, so flow and power fall nearly in proportion while efficiency stays high.",
    "Part of the hot CO\u2082 goes around the turbine through a valve to the turbine exhaust; simple and fast "
    "but the bypassed flow does no work.",
    "A valve before the turbine drops its inlet pressure; the throttling loss lowers efficiency.",
    "Compressor and turbine speed are reduced (VFD or variable-speed generator); the compressor delivers less "
    "flow and pressure ratio.",
};
constexpr std::array<std::string_view, 4> kVariableTitle{"Heat-source temperature", "Heat-source flow",
                                                         "Cooling / ambient temperature",
                                                         "Compressor inlet temperature"};
constexpr std::array<std::string_view, 2> kShaftTitle{"Single shaft", "Split shaft (free compressor spool)"};

// Compares whole titles exactly, including case: "Split shaft" alone gives nullopt. Rewording a
// title therefore also changes which text is accepted.
template <typename E, std::size_t N>
std::optional<E> fromTitle(std::string_view text, const std::array<E, N>& cases) {
    for (E e : cases) {
        if (rawValue(e) == text) return e;
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(ControlStrategy strategy) { return kStrategyTitle[static_cast<std::size_t>(strategy)]; }

std::optional<ControlStrategy> controlStrategyFromRaw(std::string_view text) {
    return fromTitle(text, allControlStrategies);
}

std::string_view explanation(ControlStrategy strategy) {
    return kStrategyExplanation[static_cast<std::size_t>(strategy)];
}

std::string_view rawValue(OffDesignVariable variable) { return kVariableTitle[static_cast<std::size_t>(variable)]; }

std::optional<OffDesignVariable> offDesignVariableFromRaw(std::string_view text) {
    return fromTitle(text, allOffDesignVariables);
}

std::string_view rawValue(ShaftArrangement shafts) { return kShaftTitle[static_cast<std::size_t>(shafts)]; }

std::optional<ShaftArrangement> shaftArrangementFromRaw(std::string_view text) {
    return fromTitle(text, allShaftArrangements);
}

std::uint64_t OffDesignPoint::newId() {
    // One counter shared by all threads, starting at 1 in each run of the program. Relaxed order
    // is enough since the atomic increment alone keeps ids distinct and no other data is published
    // through it.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
