#include "PlantDesign/PipeSizing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace PipeSizing {
namespace {

constexpr double metresPerInch = 0.0254;
constexpr double squareMetresPerSquareInch = 0.00064516;

struct PipeRow {
    std::string_view nps;
    double od;     // in
    double wall80; // in
    double wall160;
};

// Outside diameters and Schedule 80 / 160 walls, ASME B36.10M.
constexpr std::array<PipeRow, 18> pipeTable = {{
    {"1/2", 0.84, 0.147, 0.188},
    {"3/4", 1.05, 0.154, 0.219},
    {"1", 1.315, 0.179, 0.25},
    {"1-1/4", 1.66, 0.191, 0.25},
    {"1-1/2", 1.9, 0.2, 0.281},
    {"2", 2.375, 0.218, 0.344},
    {"2-1/2", 2.875, 0.276, 0.375},
    {"3", 3.5, 0.3, 0.438},
    {"4", 4.5, 0.337, 0.531},
    {"6", 6.625, 0.432, 0.719},
    {"8", 8.625, 0.5, 0.906},
    {"10", 10.75, 0.594, 1.125},
    {"12", 12.75, 0.688, 1.312},
    {"14", 14.0, 0.75, 1.406},
    {"16", 16.0, 0.844, 1.594},
    {"18", 18.0, 0.938, 1.781},
    {"20", 20.0, 1.031, 1.969},
    {"24", 24.0, 1.219, 2.344},
}};

struct Orifice {
    char letter;
    double area; // in²
};

// Effective orifice areas, API 526.
constexpr std::array<Orifice, 14> orificeTable = {{
    {'D', 0.110}, {'E', 0.196}, {'F', 0.307}, {'G', 0.503}, {'H', 0.785},
    {'J', 1.287}, {'K', 1.838}, {'L', 2.853}, {'M', 3.60},  {'N', 4.34},
    {'P', 6.38},  {'Q', 11.05}, {'R', 16.0},  {'T', 26.0},
}};

// Preliminary allowable stresses of the design basis, each over the
// temperatures it is given for: carbon steel to 343 °C, 316H to 565 °C, and a
// nickel alloy above 565 °C.
struct Grade {
    std::string_view material;
    double minCelsius; // exclusive
    double maxCelsius; // inclusive
    double stress;     // Pa

    bool allowedAt(double t) const { return t > minCelsius && t <= maxCelsius; }
};

constexpr double unbounded = std::numeric_limits<double>::infinity();
constexpr std::array<Grade, 3> grades = {{
    {"A106 Gr B carbon steel", -unbounded, 343, 137.9e6},
    {"A312 TP316H stainless", -unbounded, 565, 100e6},
    {"Alloy 617 / 740H (nickel)", 565, unbounded, 150e6},
}};

// The grade of the design temperature's band.
const Grade& gradeFor(double designTemperature) {
    const double t = designTemperature - 273.15;
    for (const Grade& g : grades)
        if (t <= g.maxCelsius) return g;
    return grades.back(); // a temperature that is not a number falls in the last band
}

// ASME B31.3 eq. 3a with E = W = 1, Y = 0.4, no corrosion allowance.
double requiredWall(double P, double od, double S) { return P * od / (2 * (S + 0.4 * P)); }

std::optional<Choice> standardPipe(double requiredID, double P, const Grade& grade) {
    for (const PipeRow& row : pipeTable) {
        const double od = row.od * metresPerInch;
        const double tReq = requiredWall(P, od, grade.stress);
        for (const auto& [schedule, wallInches] :
             {std::pair<std::string_view, double>{"80", row.wall80}, {"160", row.wall160}}) {
            const double wall = wallInches * metresPerInch;
            const double bore = od - 2 * wall;
            const double wallLessTolerance = 0.875 * wall;
            if (bore >= requiredID && wallLessTolerance >= tReq) {
                return Choice{std::string(row.nps), std::string(schedule), bore,
                              fmt::format("t req {:.1f} mm, Sch {} {:.1f} mm (\u221212.5%)", tReq * 1000, schedule,
                                          wallLessTolerance * 1000),
                              std::string(grade.material), wall};
            }
        }
    }
    return std::nullopt;
}

// The wall of eq. 3a plus the 12.5 % mill tolerance, rounded up to 0.5 mm, on
// the smallest outside diameter of the table whose bore then reaches the
// required one.
std::optional<Choice> calculatedWall(double requiredID, double P, const Grade& grade) {
    for (const PipeRow& row : pipeTable) {
        const double od = row.od * metresPerInch;
        const double tReq = requiredWall(P, od, grade.stress);
        // The small allowance keeps a wall that is already a whole half
        // millimetre from being pushed up by the rounding of the quotient.
        const double wall = std::ceil(tReq / 0.875 / 0.0005 - 1e-7) * 0.0005;
        const double bore = od - 2 * wall;
        if (bore > 0 && bore >= requiredID) {
            return Choice{std::string(row.nps), "\u2014", bore,
                          fmt::format("t req {:.1f} mm, calculated wall {:.1f} mm ({:.1f} mm \u221212.5%); heavy "
                                      "wall: confirm with the piping supplier",
                                      tReq * 1000, wall * 1000, 0.875 * wall * 1000),
                          std::string(grade.material), wall};
        }
    }
    return std::nullopt;
}

// Piecewise-linear density of liquid water at pressures above saturation.
double pressurizedWaterDensity(double t) {
    constexpr std::array<std::pair<double, double>, 8> points = {{
        {0, 1000}, {50, 988}, {100, 958}, {150, 917},
        {200, 865}, {250, 799}, {300, 712}, {340, 610},
    }};
    if (t <= points.front().first) return points.front().second;
    if (t > points.back().first) return points.back().second;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (t <= points[i].first) {
            const auto [t0, r0] = points[i - 1];
            const auto [t1, r1] = points[i];
            return r0 + (t - t0) / (t1 - t0) * (r1 - r0);
        }
    }
    return points.back().second;
}

} // namespace

std::string material(double designTemperature) { return std::string(gradeFor(designTemperature).material); }

Choice choose(double requiredID, double designPressure, double designTemperature) {
    const Grade& base = gradeFor(designTemperature);
    const double P = designPressure;
    if (auto pipe = standardPipe(requiredID, P, base)) return *pipe;

    // Stronger materials the table gives a stress for at this temperature,
    // weakest first; the strongest one carries a calculated wall.
    const double t = designTemperature - 273.15;
    std::vector<const Grade*> stronger;
    for (const Grade& g : grades)
        if (g.allowedAt(t) && g.stress > base.stress) stronger.push_back(&g);
    std::ranges::sort(stronger, {}, &Grade::stress);
    const auto steppedUp = [&](Choice pipe) {
        if (pipe.material != base.material) pipe.wallCheck += "; material stepped up from " +
                                                              std::string(base.material) + " for the wall";
        return pipe;
    };
    for (const Grade* g : stronger)
        if (auto pipe = standardPipe(requiredID, P, *g)) return steppedUp(*pipe);
    const Grade& strongest = stronger.empty() ? base : *stronger.back();
    if (auto pipe = calculatedWall(requiredID, P, strongest)) return steppedUp(*pipe);

    // Beyond the table: the line keeps the bore it needs.
    return Choice{"> 24", "\u2014", requiredID, "outside the standard table; size individually",
                  std::string(strongest.material), 0};
}

std::string sizeText(const std::string& nps, const std::string& schedule, double wall) {
    if (schedule == "80" || schedule == "160") return nps + "\" Sch " + schedule;
    if (wall > 0) return fmt::format("{}\" \u00b7 {:.1f} mm wall (calculated)", nps, wall * 1000);
    if (nps == "duct") return nps;
    return nps + "\"";
}

double fluidDensity(const std::string& name, double T) {
    const double t = T - 273.15;
    if (name == "Pressurized water") return pressurizedWaterDensity(t);
    if (name == "Steam (atmospheric, superheated)") return 101325 / (461.5 * T);
    if (name == "Air / clean flue gas (1 atm)") return 101325 / (287.05 * T);
    if (name == "Therminol 66") return 1020 - 0.73 * t;
    if (name == "Therminol VP-1 / Dowtherm A") return 1075 - 0.9 * t;
    if (name == "Dowtherm Q") return 990 - 0.83 * t;
    if (name == "Syltherm 800") return 960 - t;
    if (name == "Solar salt (60/40 nitrate)") return 2090 - 0.636 * t;
    if (name == "Ethylene glycol 30%") return 1050 - 0.45 * t;
    if (name == "Ethylene glycol 50%") return 1085 - 0.55 * t;
    if (name == "Propylene glycol 30%") return 1035 - 0.45 * t;
    return 1000;
}

std::string orifice(double area) {
    const double a = area / squareMetresPerSquareInch;
    if (!std::isfinite(a)) return "\u2014";
    for (const Orifice& o : orificeTable)
        if (o.area >= a) return fmt::format("{} ({:.3f} in\u00b2)", o.letter, o.area);
    return fmt::format("larger than T: {:.1f} in\u00b2, use multiple valves", a);
}

} // namespace PipeSizing
