/*
 * Maps plant quantities to and from their names by scanning one shared table, so both directions
 * agree.
 */
#include "PlantDesign/RunParameters.hpp"

#include <array>
#include <utility>

namespace {

// A new enumerator needs a row here and a larger array size.
constexpr std::array<std::pair<PlantQuantity, std::string_view>, 7> quantityNames = {{
    {PlantQuantity::pressure, "pressure"},
    {PlantQuantity::temperature, "temperature"},
    {PlantQuantity::massFlow, "massFlow"},
    {PlantQuantity::speed, "speed"},
    {PlantQuantity::vibration, "vibration"},
    {PlantQuantity::percent, "percent"},
    {PlantQuantity::power, "power"},
}};

} // namespace

std::string_view rawValue(PlantQuantity quantity) {
    for (const auto& [q, name] : quantityNames)
        if (q == quantity) return name;
    // A quantity without a row yields an empty view, which std::hash then hashes.
    return {};
}

std::optional<PlantQuantity> plantQuantityFromRaw(std::string_view text) {
    for (const auto& [q, name] : quantityNames)
        if (name == text) return q;
    // Matching is exact and case-sensitive: "massflow" ends here.
    return std::nullopt;
}
