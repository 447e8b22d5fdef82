#pragma once
// Designs shared by the compressor page tests: the default inputs designed
// once (with and without the page's map), and a small hand-made design
// whose every shown value is chosen by the test.
#include "CompressorDesign/CompressorDesigner.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"

namespace CompressorFixtures {

// The default inputs, designed, without a map.
inline const CompressorDesign& designed()
{
    static const CompressorDesign d = CompressorDesigner::design(CompressorInputs{});
    return d;
}

// The same design with the page's map of five speed lines.
inline const CompressorDesign& mapped()
{
    static const CompressorDesign d = [] {
        CompressorDesign copy = designed();
        copy.map = CompressorDesigner::map(copy, CompressorModel::mapSpeedFractions(), CompressorModel::mapPointsPerLine);
        return copy;
    }();
    return d;
}

inline MapPoint point(int id, double m, double pr, bool stable, double eta = 0.8)
{
    MapPoint p;
    p.id = id;
    p.massFlow = m;
    p.pr = pr;
    p.eta = eta;
    p.stable = stable;
    return p;
}

inline SpeedLine line(double fraction, std::vector<MapPoint> points, std::optional<double> surge,
                      std::optional<double> choke)
{
    SpeedLine l;
    l.speedFraction = fraction;
    l.rpm = 60000 * fraction;
    l.points = std::move(points);
    l.surgeFlow = surge;
    l.chokeFlow = choke;
    return l;
}

} // namespace CompressorFixtures
