#include "CO2Properties/StartTable.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace CO2 {
namespace {

// Isobars from 1 kPa to 800 MPa, 72 of them (about 21 % apart).
constexpr int rowCount = 72;
constexpr double lnPLow = 6.907755278982137;    // ln 1e3
constexpr double lnPHigh = 20.500122399469106;  // ln 8e8
constexpr double lnPStep = (lnPHigh - lnPLow) / (rowCount - 1);

// Temperatures of each isobar: close around the critical temperature, where
// the enthalpy and entropy of the near-critical isobars climb steeply.
std::vector<double> temperatureGrid() {
    std::vector<double> T;
    const auto run = [&](double from, double to, double step) {
        for (double t = from; t < to - 1e-9; t += step) T.push_back(t);
    };
    run(Ttriple, 300.0, 2.0);
    run(300.0, 320.0, 0.5);
    run(320.0, 400.0, 2.0);
    run(400.0, 800.0, 10.0);
    run(800.0, Tmax, 40.0);
    T.push_back(Tmax);
    return T;
}

struct Row {
    std::once_flag built;
    std::vector<double> y[2];   // enthalpy, entropy at each grid temperature
    std::vector<double> lnRho;  // ln of the density there
};

struct Table {
    std::vector<double> T = temperatureGrid();
    std::array<Row, rowCount> rows;
};

Table& table() {
    static Table t;
    return t;
}

const Row& row(int i) {
    Table& t = table();
    Row& r = t.rows[static_cast<std::size_t>(i)];
    std::call_once(r.built, [&] {
        const double p = std::exp(lnPLow + i * lnPStep);
        r.y[0].resize(t.T.size());
        r.y[1].resize(t.T.size());
        r.lnRho.resize(t.T.size());
        for (std::size_t j = 0; j < t.T.size(); ++j) {
            try {
                const CO2Thermo state = thermoTP(t.T[j], p);
                r.y[0][j] = state.h;
                r.y[1][j] = state.s;
                r.lnRho[j] = std::log(state.rho);
            } catch (const CO2Error&) {
                // Keep the row rising: repeat the point before (or use a
                // value below any target at the first point).
                r.y[0][j] = j > 0 ? r.y[0][j - 1] : -1e300;
                r.y[1][j] = j > 0 ? r.y[1][j - 1] : -1e300;
                r.lnRho[j] = j > 0 ? r.lnRho[j - 1] : 0.0;
            }
        }
    });
    return r;
}

// The grid position at which the rising values ys reach y: interval k and
// the share w within it, held at the ends.
struct Position {
    std::size_t k;
    double w;
};
Position locate(const std::vector<double>& ys, double y) {
    if (!(y > ys.front())) return {0, 0.0};
    if (!(y < ys.back())) return {ys.size() - 2, 1.0};
    const auto above = std::upper_bound(ys.begin(), ys.end(), y);
    const std::size_t k = static_cast<std::size_t>(above - ys.begin()) - 1;
    const double span = ys[k + 1] - ys[k];
    return {k, span > 0 ? (y - ys[k]) / span : 0.0};
}

double at(const std::vector<double>& values, Position where) {
    return values[where.k] + where.w * (values[where.k + 1] - values[where.k]);
}

} // namespace

StartPoint startPoint(PropertyMode mode, double p, double y) {
    const Table& t = table();
    const double x = (std::log(p) - lnPLow) / lnPStep;
    // Written so that x below the first isobar falls to 0 without an int
    // conversion of a value out of range.
    const int i = x >= rowCount - 2 ? rowCount - 2 : (x > 0 ? static_cast<int>(x) : 0);
    const double w = std::clamp(x - i, 0.0, 1.0);
    const auto index = static_cast<std::size_t>(mode);
    const Row& below = row(i);
    const Row& above = row(i + 1);
    const Position b = locate(below.y[index], y);
    const Position a = locate(above.y[index], y);
    const double T = (1 - w) * at(t.T, b) + w * at(t.T, a);
    const double lnRho = (1 - w) * at(below.lnRho, b) + w * at(above.lnRho, a);
    return {std::clamp(T, Ttriple, Tmax), std::exp(lnRho)};
}

} // namespace CO2
