#include "Kelvara/Cycle/CyclePath.hpp"

#include "CO2Properties/CO2.hpp"

#include <exception>

namespace {

class PathBuilder {
public:
    std::vector<PathPoint> points;

    void append(int segment, double T, double s)
    {
        points.push_back({static_cast<int>(points.size()), segment, T, s});
    }

    void straight(int segment, const CycleStatePoint& a, const CycleStatePoint& b)
    {
        append(segment, a.T, a.s);
        append(segment, b.T, b.s);
    }

    // Evenly spaced in enthalpy from a to b at a's pressure, so the line
    // follows the real CO₂ through the near-critical region. A sample whose
    // state cannot be formed only leaves a small gap in the line.
    void isobar(int segment, const CycleStatePoint& a, const CycleStatePoint& b)
    {
        const int intervals = pathIsobarSamples - 1;
        for (int j = 0; j <= intervals; ++j) {
            const double h = a.h + (j * (b.h - a.h)) / intervals;
            try {
                const CO2Thermo state = CO2::thermoPH(a.p, h);
                append(segment, state.T, state.s);
            } catch (const std::exception&) {
            }
        }
    }
};

} // namespace

std::vector<PathPoint> buildPath(const CycleResults& results)
{
    const std::vector<CycleStatePoint>& st = results.states;
    if (st.size() < 6) return {};

    PathBuilder path;
    path.points.reserve(4 * pathIsobarSamples + 6);
    path.straight(0, st[0], st[1]);
    path.isobar(1, st[1], st[2]);
    path.isobar(2, st[2], st[3]);
    path.straight(3, st[3], st[4]);
    path.isobar(4, st[4], st[5]);
    path.isobar(5, st[5], st[0]);
    if (st.size() >= 8 && results.layout == CycleLayout::recompression) path.straight(6, st[5], st[6]);
    return std::move(path.points);
}
