#pragma once
// Point fields the solver leaves in a row folder ("restart_flow.csv" for every
// grid point, "surface_flow.csv" for the blade points), indexed by the grid's
// point number. Where a file holds the conserved variables without pressure,
// pressure, temperature, speed and Mach number are derived with the solver's
// Peng–Robinson model.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CFD/PengRobinsonCO2.hpp"

struct CFDField {
    std::vector<std::string> names;          // file columns, then derived ones
    std::vector<std::vector<double>> values; // one per name, point-count long, NaN where unknown

    // None when the header has no column named exactly "PointID".
    static std::optional<CFDField> parse(std::string_view text, int pointCount);

    // Adds "Pressure", "Temperature", "Velocity" and "Mach" from the conserved
    // variables when the field has no pressure column.
    static void deriveFlowVariables(CFDField& field, const PengRobinsonCO2& model);

    // The values of the first candidate that matches a column, ignoring case.
    const std::vector<double>* column(const std::vector<std::string_view>& candidates) const;
};
