/*
 * Evaluates the stage over a grid of speeds and flows and turns each row of that grid into a speed
 * line with its surge and choke flow. The inlet state is formed once and shared by all points; if
 * it fails, the map is empty. Relative choke fluxes come first because the parallel point loop
 * reads them. A serial pass then cuts the flat result vector into rows for speedLine(), whose
 * point ids run on through one counter.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "CompressorDesign/CompressorDesigner.hpp"
#include "EngineeringUnits/ParallelFor.hpp"

namespace CompressorDesigner {

std::optional<SpeedLine> speedLine(const std::vector<std::optional<StagePoint>>& evaluated, int id,
                                   double fraction, double rpm, int& nextId) {
    constexpr double stallAngle = 78 * std::numbers::pi / 180;
    std::vector<const StagePoint*> line;
    for (const auto& p : evaluated) {
        if (p) line.push_back(&*p);
        else if (!line.empty()) break; // choke ends the line
    }
    if (line.empty()) return std::nullopt;
    std::size_t best = 0;
    // The strict comparison keeps the lowest flow when two points share the largest pressure
    // ratio.
    for (std::size_t i = 1; i < line.size(); ++i)
        if (line[i]->pr > line[best]->pr) best = i;
    std::size_t surge = best;
    // With the peak at index 2 and a steep angle at index 4, surge becomes 4 and points 0 to 3 are
    // marked unstable.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i]->alpha2 > stallAngle) surge = std::max(surge, i);
    SpeedLine sl;
    sl.id = id;
    sl.speedFraction = fraction;
    sl.rpm = rpm;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const StagePoint& p = *line[i];
        sl.points.push_back({nextId++, fraction, p.massFlow, p.pr, p.etaTT, p.massFlow * (p.eulerWork + p.parasitic),
                             i >= surge});
    }
    sl.surgeFlow = line[surge]->massFlow;
    sl.chokeFlow = line.back()->massFlow;
    return sl;
}

std::vector<SpeedLine> map(const CompressorDesign& design, const std::vector<double>& fractions, int n) {
    // The flow spacing divides by n - 1, so a single point would give 0/0.
    if (n < 2) return {};
    const CompressorInputs& in = design.inputs;
    const CompressorGeometry& g = design.geometry;
    CO2State st;
    try {
        st = CO2::stateTP(in.T01, in.p01);
    } catch (const CO2Error&) {
        return {};
    }
    const StageInlet inlet{st.h, st.s, in.p01, st.rho, st.viscosity.value_or(5e-05), chokedMassFlux(st.h, st.s)};
    const double omegaDesign = std::numbers::pi * design.rpm / 30;
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    const std::size_t lines = fractions.size();
    const std::size_t perLine = static_cast<std::size_t>(n);

    // Every point is independent: the relative choke flux of each line first,
    // then all points in parallel; the line rules below run in order.
    std::vector<double> relativeChoke(lines);
    Parallel::forEachIndex(lines, [&](std::size_t k) {
        const double U = r1rms * omegaDesign * fractions[k];
        // In the rotating frame the total enthalpy rises by U²/2 at unchanged entropy, so the
        // choke flux differs for each speed.
        relativeChoke[k] = chokedMassFlux(st.h + U * U / 2, st.s);
    });
    std::vector<std::optional<StagePoint>> points(lines * perLine);
    // Each task writes just its own slot, so the tasks need no lock and their order does not
    // matter.
    Parallel::forEachIndex(points.size(), [&](std::size_t index) {
        const std::size_t k = index / perLine, i = index % perLine;
        const double f = fractions[k];
        // For n = 28 the factor runs from 0.25 at i = 0 to 1.6 at i = 27.
        const double m = (0.25 + 1.35 * double(i) / double(n - 1)) * in.massFlow * f;
        if (auto e = evaluateStage(g, inlet, in, std::nullopt, true, omegaDesign * f, m, relativeChoke[k], false))
            points[index] = std::move(e->point);
    });

    std::vector<SpeedLine> result;
    int nextId = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        const std::vector<std::optional<StagePoint>> evaluated(points.begin() + k * perLine,
                                                               points.begin() + (k + 1) * perLine);
        if (auto line = speedLine(evaluated, static_cast<int>(k), fractions[k], design.rpm * fractions[k], nextId))
            result.push_back(std::move(*line));
    }
    return result;
}

} // namespace CompressorDesigner
