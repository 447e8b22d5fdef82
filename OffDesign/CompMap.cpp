#include "OffDesign/CompMap.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "OffDesign/OffDesignRecords.hpp"
#include "OffDesign/PropertyCalls.hpp"

namespace {

// The segment (j, j + 1) of ascending xs (at least two points) that a
// piecewise-linear interpolation at x uses; the first and last segments
// extend beyond the ends.
std::size_t segment(const std::vector<double>& xs, double x) {
    const std::size_t n = xs.size();
    if (x <= xs.front()) return 0;
    if (x >= xs[n - 1]) return n - 2;
    std::size_t j = 0;
    while (j + 2 < n && x > xs[j + 1]) ++j;
    return j;
}

// The same segment found from the one of a nearby flow (a NaN flow, too,
// gets the first).
std::size_t segmentFrom(const std::vector<double>& xs, double x, std::size_t j) {
    const std::size_t n = xs.size();
    if (!(x > xs.front())) return 0;
    if (x >= xs[n - 1]) return n - 2;
    j = std::min(j, n - 2);
    while (j > 0 && x <= xs[j]) --j;
    while (j + 2 < n && x > xs[j + 1]) ++j;
    return j;
}

double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, std::size_t j, double x) {
    const double dx = xs[j + 1] - xs[j];
    if (dx == 0) return ys[j];
    return ys[j] + (x - xs[j]) * (ys[j + 1] - ys[j]) / dx;
}

struct LineReading {
    double head;
    double eta;
    double surge;
    double choke;
};

double lineHead(const CompMap::Line& line, double N, double QL, std::size_t j) {
    const double speedRatio = N / line.N;
    return interpolate(line.Q, line.dhs, j, QL) * speedRatio * speedRatio;
}

LineReading readLine(const CompMap::Line& line, double N, double Q) {
    const double QL = Q * line.N / N;
    const std::size_t j = segment(line.Q, QL); // head and efficiency share the flow segment
    LineReading r{};
    r.head = lineHead(line, N, QL, j);
    const double eta = interpolate(line.Q, line.eta, j, QL);
    r.eta = eta <= 0.05 ? 0.05 : std::min(eta, 0.95);
    r.surge = QL / line.Qsurge - 1.0;
    r.choke = 1.0 - QL / line.Qchoke;
    return r;
}

} // namespace

CompMap::HeadAtSpeed CompMap::headAtSpeed(double N) const {
    const std::size_t n = lines.size();
    std::size_t hi = n - 1;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (N <= lines[i].N) {
            hi = i;
            break;
        }
    }
    const Line& lo = lines[hi - 1];
    const Line& up = lines[hi];
    const double span = up.N - lo.N;
    const double w = span != 0 ? (N - lo.N) / span : 0.0;
    return {&lo, &up, N, std::clamp(w, -0.5, 1.5), calHead};
}

double CompMap::HeadAtSpeed::operator()(double Q) {
    const double QLlo = Q * lo->N / N;
    const double QLup = Q * up->N / N;
    jlo = segmentFrom(lo->Q, QLlo, jlo);
    jup = segmentFrom(up->Q, QLup, jup);
    const double a = lineHead(*lo, N, QLlo, jlo);
    const double b = lineHead(*up, N, QLup, jup);
    return calHead * (a + w * (b - a));
}

CompMap::Reading CompMap::lookup(double N, double Q) const {
    const HeadAtSpeed at = headAtSpeed(N);
    const double w = at.w;
    const LineReading a = readLine(*at.lo, N, Q);
    const LineReading b = readLine(*at.up, N, Q);
    Reading out;
    out.head = calHead * (a.head + w * (b.head - a.head));
    out.eta = std::min(0.95, calEta * (a.eta + w * (b.eta - a.eta)));
    out.surgeMargin = a.surge + w * (b.surge - a.surge);
    out.chokeMargin = a.choke + w * (b.choke - a.choke);
    return out;
}

CompMap CompMap::init(const CompressorInputs& inputs, const std::vector<SpeedLine>& speedLines) {
    const CO2Thermo inlet = OffDesignProps::TP(inputs.T01, inputs.p01);
    const double rho01 = inlet.rho;

    CompMap map;
    for (const SpeedLine& speedLine : speedLines) {
        std::vector<MapPoint> points = speedLine.points;
        std::stable_sort(points.begin(), points.end(),
                         [](const MapPoint& a, const MapPoint& b) { return a.massFlow < b.massFlow; });
        Line line;
        for (const MapPoint& point : points) {
            if (!(point.pr > 1.001)) continue;
            double hIs = 0;
            try {
                hIs = OffDesignProps::PS(point.pr * inputs.p01, inlet.s).h;
            } catch (const CO2Error&) {
                continue;
            }
            line.Q.push_back(point.massFlow / rho01);
            line.dhs.push_back(hIs - inlet.h);
            line.eta.push_back(std::max(0.05, point.eta));
        }
        if (line.Q.size() <= 2) continue;
        // Head never rises with flow: a rising step becomes a very slightly
        // falling one, so that the operating point on a line is unique.
        for (std::size_t i = 0; i + 1 < line.dhs.size(); ++i) {
            if (line.dhs[i + 1] > line.dhs[i]) line.dhs[i + 1] = line.dhs[i] - 1e-6 * std::abs(line.dhs[i]);
        }
        // Without a marked surge or choke flow the line's own first and last
        // points (as the line lists them) stand for them.
        const double surgeFlow = speedLine.surgeFlow.value_or(speedLine.points.front().massFlow);
        const double chokeFlow = speedLine.chokeFlow.value_or(speedLine.points.back().massFlow);
        line.Qsurge = surgeFlow / rho01;
        line.Qchoke = chokeFlow / rho01;
        line.N = speedLine.speedFraction;
        map.lines.push_back(std::move(line));
    }
    if (map.lines.size() < 2) throw OffDesignError("The compressor map has too few speed lines");
    std::stable_sort(map.lines.begin(), map.lines.end(), [](const Line& a, const Line& b) { return a.N < b.N; });
    map.calHead = 1;
    map.calEta = 1;
    return map;
}
