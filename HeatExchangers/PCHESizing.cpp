// Printed-circuit blocks: whole channels, plates and blocks from the real
// channel count, and the rows, checks, notes, mass and shape of the core.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "HeatExchangers/HXConstructions.hpp"

namespace HXDesigner {

// The range is tested before the cast because converting a double that does not fit an int is
// undefined. The cast truncates, so callers apply floor or ceil first to choose the rounding.
int wholeCount(double x, const HXDuty& duty, std::string_view what) {
    if (!std::isfinite(x) || std::abs(x) > 1e9)
        throw HXError::invalid(fmt::format("{}: these settings give no finite number of {}", rawValue(duty.role), what));
    return static_cast<int>(x);
}

// Rounds the real channel count N up to full plates, so the layout never has fewer channels than
// the search asked for.
PCHELayout pcheLayout(double N, const HXSettings& s, const HXDuty& duty) {
    PCHELayout l;
    const double p = s.channelPitch, t = s.plateThickness;
    // 24 mm of the width is kept for the edges: 0.576 / 0.0026 gives 221 channels at the defaults.
    l.across = std::max(1, wholeCount(std::floor((s.blockMaxWidth - 0.024) / p), duty, "channels across a block"));
    // Solves for a square stack: width n × p equals height 2 × (N / n) × t, the 2 counting a hot
    // and a cold plate. N = 10000 gives 111 per plate, then 91 plates and 10101 channels.
    l.squareCount = wholeCount(std::ceil(std::sqrt(2 * N * t / p)), duty, "channels per plate");
    l.perPlate = l.squareCount < 5 ? std::min(l.across, 4) : std::min(l.across, l.squareCount);
    l.platesPerSide = wholeCount(std::ceil(N / l.perPlate), duty, "plates");
    l.channelsPerSide = wholeCount(static_cast<double>(l.perPlate) * l.platesPerSide, duty, "channels");
    return l;
}

PCHEBlocks pcheBlocks(double L, const PCHELayout& layout, const HXSettings& s, const HXDuty& duty) {
    PCHEBlocks b;
    const double t = s.plateThickness;
    b.platesPerBlockHeight =
        std::max(1, wholeCount(std::floor((s.blockMaxHeight - 0.024) / (2 * t)), duty, "plates per block"));
    // Plates are spread evenly once the block count is known: 400 plates at no more than 150 per
    // block need 3 blocks of 134, not two full ones and a remainder.
    b.parallel = wholeCount(std::ceil(static_cast<double>(layout.platesPerSide) / b.platesPerBlockHeight), duty, "blocks");
    b.platesPerBlock = wholeCount(std::ceil(static_cast<double>(layout.platesPerSide) / b.parallel), duty, "plates");
    // A core of 3.2 m becomes 3 blocks in series, each 1.07 m long plus 0.12 m for its own
    // headers.
    b.series = std::max(1, wholeCount(std::ceil(L / 1.5), duty, "blocks in series"));
    b.length = L / b.series + 0.12;
    b.width = s.channelPitch * layout.perPlate + 0.024;
    b.height = 2 * b.platesPerBlock * t + 0.024;
    return b;
}

// The search worked with a real channel count, so the rounded layout is evaluated again on the
// solved nodes. Length, blocks and mass all come from this second run, not from solved.run.
KindResult finishPCHE(const Preparation& prep, const HXDuty& duty, const SizingResult& solved) {
    const HXSettings& s = prep.settings;
    const HXKind kind = s.kind;
    const double d = s.channelDiameter, p = s.channelPitch, t = s.plateThickness;
    const PCHELayout layout = pcheLayout(solved.m, s, duty);

    KindResult r;
    r.sides = sideModels(prep.search.construction, layout.channelsPerSide, s, prep.kWall);
    auto run = evaluate(r.sides, duty, solved.hot, solved.cold, true);
    if (!run) throw crossedError(duty);
    r.run = std::move(*run);
    r.hot = solved.hot;
    r.cold = solved.cold;
    const double L = r.run.length;
    const PCHEBlocks b = pcheBlocks(L, layout, s, duty);

    const double A = std::numbers::pi * d * d / 8, P = std::numbers::pi * d / 2 + d;
    // Has to match the path factor in pcheSides, which goes by the construction's kind; otherwise
    // the rows would disagree with the solved core.
    const double pathFactor = kind == HXKind::pcheZigzag ? 1 / std::cos(s.zigzagAngle * std::numbers::pi / 180) : 1.0;
    // Surface of one side over a cell of two plates, hot and cold. The default zigzag gives about
    // 733 m²/m³.
    const double areaDensity = P * pathFactor / (2 * p * t);
    // Share of a plate left after the channels are cut: 1 - 1.571 / 4.16 = 0.62 at the defaults.
    const double metalFraction = 1 - A / (t * p);
    using K = GeometryKind;
    r.geometry = {
        {"Channels", "Channel diameter (semicircular)", d, K::length, ""},
        {"Channels", "Hydraulic diameter", 4 * A / P, K::length, ""},
        {"Channels", "Channel pitch", p, K::length, ""},
        {"Channels", "Plate thickness", t, K::length, ""},
        {"Channels", "Channels per side", static_cast<double>(layout.channelsPerSide), K::count, ""},
        {"Channels", "Channels per plate", static_cast<double>(layout.perPlate), K::count, ""},
        {"Channels", "Plates per side", static_cast<double>(layout.platesPerSide), K::count, ""},
        {"Channels", "Flow path / core length", pathFactor, K::ratio, ""},
        {"Core", "Heat-transfer core length", L, K::length, ""},
        {"Core", "Blocks in parallel", static_cast<double>(b.parallel), K::count, ""},
        {"Core", "Blocks in series", static_cast<double>(b.series), K::count, ""},
        {"Core", "Block length (with headers)", b.length, K::length, ""},
        {"Core", "Block width", b.width, K::length, ""},
        {"Core", "Block height", b.height, K::length, ""},
        {"Core", "Area density", areaDensity, K::ratio, fmt::format("{:.0f} m²/m³ per side", areaDensity)},
    };
    // Both sides run through the same block, so the higher design pressure governs the checks.
    r.checks = HXMechanical::pcheChecks(std::max(prep.designHot, prep.designCold), s, prep.S);
    // Uses the same 1.5 m limit as pcheBlocks; change both together or the warning will not fit
    // the split.
    if (L > 1.5)
        r.warnings.push_back(fmt::format("Core length {:.2f} m is longer than a 1.5 m plate; split into {} blocks in series.",
                                         L, b.series));
    r.notes.push_back(kind == HXKind::pcheZigzag   ? "Ngo et al. (2007) zigzag channels"
                      : kind == HXKind::pcheSFin ? "Ngo et al. (2007) S-shaped fins"
                                                   : "Gnielinski (1976) with Petukhov friction");
    r.notes.push_back("Laminar semicircular duct: Nu 4.09, f·Re 63.1");
    // Adds 18 % to the block metal, and counts the header length at the same metal fraction as the
    // core.
    r.mass = 1.18 * prep.material.density * metalFraction * b.width * b.height * b.length * b.parallel * b.series;
    // Series blocks line up along the length and parallel ones along the width with 0.1 m gaps;
    // each dimension then gets 0.3 m extra.
    r.envelope = {b.series * b.length + 0.3, b.parallel * b.width + 0.1 * (b.parallel - 1) + 0.3, b.height + 0.3};
    r.shape = HXShapes::PCHE{b.length, b.width, b.height, b.parallel, b.series, prep.hotNozzle.bore, prep.coldNozzle.bore};
    return r;
}

} // namespace HXDesigner
