#pragma once
// Shared by the two halves of the P&ID layout (sheet, equipment and process
// lines; utilities, valves, instruments and panels). Not a public interface.
#include "PlantDesign/PIDLayout.hpp"

#include <string>

namespace PIDLayout::detail {

// What both halves read: the inputs and the layout-dependent heights.
struct Sheet {
    const CycleResults& results;
    const RunParameters& runParameters;
    double dischargeHeaderY; // compressor discharge header
    double exhaustReturnY;   // where the turbine bypass meets the low-pressure return

    // State point `number` (1 ... 8), found by its fixed position in `states`;
    // null when the results do not hold it.
    const CycleStatePoint* state(int number) const;
};

// printf "%.Nf" text, "—" for a value that is not finite.
std::string fixedText(double value, int decimals);

// "%.1f kW" of a power in W.
std::string kWText(double watts);

// Steps after the process piping: utility streams, valves, instruments, state
// boxes, summary panel and legend.
void drawUtilitiesAndPanels(Builder& b, const Sheet& sheet);

} // namespace PIDLayout::detail
