#pragma once
// Data of the specific-speed / specific-diameter chart (Balje, "Turbomachines:
// A Guide to Design, Selection, and Theory", 1981) on which a design's Ns and
// Ds are plotted, and the efficiency such charts lead one to expect.
// Ns = ω·√Q/Δh^0.75 and Ds = D·Δh^0.25/√Q in SI units.
#include <string>
#include <vector>

#include "TurbineDesign/TurbineRecords.hpp"

namespace BaljeChart {

struct Range {
    double lower = 0;
    double upper = 0;
    bool contains(double x) const { return lower <= x && x <= upper; }
    bool operator==(const Range&) const = default;
};

// Where a turbine kind is usually found on the chart; identity = name.
struct Region {
    std::string name;
    Range nsRange;
    Range dsRange;
    bool operator==(const Region&) const = default;
};

struct Point {
    double Ns = 0;
    double Ds = 0;
    bool operator==(const Point&) const = default;
};

// Best-efficiency specific diameter over specific speed, 44 points in rising
// Ns from 10^-1.6 to 10^0.55.
const std::vector<Point>& optimumLine();

// The four regions in drawing order (they overlap).
const std::vector<Region>& regions();

} // namespace BaljeChart

namespace TurbineDesigner {

// Efficiency expected from Balje-type charts for a kind at specific speed Ns
// (fraction); never fails, a curve value that is not a number gives the floor.
double chartEfficiency(TurbineKind kind, double Ns);

} // namespace TurbineDesigner
