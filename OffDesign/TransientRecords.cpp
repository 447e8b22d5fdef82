/*
 * Maps the scenario and power-controller enums to their titles and texts and back, and hands out
 * event ids. The tables are indexed by an enumerator's numeric value, so their order has to follow
 * the enum declarations. The reverse lookup goes through the same titles, which makes a title the
 * key in both directions. Ids come from one counter shared by the whole process.
 */
#include "OffDesign/TransientRecords.hpp"

#include <atomic>

namespace {

// Entry 3, for example, belongs to generatorTrip. The size is fixed at 6, so a forgotten title
// would compile and read as an empty view.
constexpr std::array<std::string_view, 6> kScenarioTitle{
    "Start-up (heat-up and loading)",  "Load reduction 100 \u2192 60 %", "Load increase 60 \u2192 100 %",
    "Generator trip (load rejection)", "Loss of cooling",              "Loss of heat source"};

constexpr std::array<std::string_view, 6> kScenarioExplanation{
    "From warm circulation: compressor at 50 % speed on full recycle, turbine trip valve closed, bypass open, loop "
    "at the compressor inlet temperature. Heat is raised at the heat-up rate; the turbine is rolled when its inlet "
    "passes the roll temperature, the bypass closes, speed goes to 100 % and the generator takes load.",
    "Steady at full load; at 10 s the demand drops to 60 %. The power controller lowers the low-side pressure set "
    "point (inventory to the tank) and, with the combined strategy, opens the turbine bypass for the fast part.",
    "Steady at 60 % (inventory control); at 10 s the demand rises to 100 %. Inventory is pumped back from the tank "
    "at the fill-pump rate.",
    "Full load; at 10 s the generator breaker opens (load rejection). The bypass opens at once; overspeed above the "
    "trip setting closes the turbine trip valve and cuts the heat.",
    "Full load; at 10 s the cooling flow fails. The compressor inlet warms, its density falls and the plant trips "
    "on compressor inlet temperature.",
    "Full load; at 10 s the heat source is lost (fuel trip or hot-fluid flow stops). The heat stored in the heater "
    "metal carries the plant while the turbine inlet falls; below 5 % net power the reverse-power protection trips "
    "the unit.",
};

constexpr std::array<std::string_view, 3> kLoadFollowingTitle{"Inventory", "Turbine bypass", "Bypass, then inventory"};

// Tries the enumerators in order and returns the first whose title equals the text exactly, case
// and arrows included; two equal titles would hide the later one.
template <typename E, std::size_t N>
std::optional<E> fromTitle(std::string_view text, const std::array<E, N>& cases) {
    for (E e : cases) {
        if (rawValue(e) == text) return e;
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(TransientScenario scenario) { return kScenarioTitle[static_cast<std::size_t>(scenario)]; }

std::optional<TransientScenario> transientScenarioFromRaw(std::string_view text) {
    return fromTitle(text, allTransientScenarios);
}

std::string_view explanation(TransientScenario scenario) {
    return kScenarioExplanation[static_cast<std::size_t>(scenario)];
}

std::string_view rawValue(LoadFollowing mode) { return kLoadFollowingTitle[static_cast<std::size_t>(mode)]; }

std::optional<LoadFollowing> loadFollowingFromRaw(std::string_view text) { return fromTitle(text, allLoadFollowings); }

// Returns the value before the increment, so ids start at 1. Relaxed order is enough because only
// uniqueness matters, not the order seen between threads.
std::uint64_t TransientEvent::newId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
