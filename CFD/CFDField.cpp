/*
 * Reads solver point data into columns indexed by grid point and adds flow quantities where the
 * file has just conserved variables. parse places the rows by their PointID, deriveFlowVariables
 * appends four columns, and column looks names up for both callers and the derivation. Names and
 * values must stay parallel and in the same order, since a position in one is used as an index
 * into the other.
 */
#include "CFD/CFDField.hpp"

#include <cctype>
#include <cmath>
#include <limits>

#include "CFD/SU2History.hpp"

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The order of the candidates decides, not that of the columns: with columns Density, Pressure and
// candidates Pressure, Density the answer is index 1.
std::optional<size_t> matchingColumn(const std::vector<std::string>& names, const std::vector<std::string_view>& candidates) {
    for (std::string_view c : candidates)
        for (size_t k = 0; k < names.size(); ++k) {
            const std::string& n = names[k];
            if (n.size() != c.size()) continue;
            bool same = true;
            for (size_t i = 0; i < n.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(c[i]));
            if (same) return k;
        }
    return std::nullopt;
}

} // namespace

std::optional<CFDField> CFDField::parse(std::string_view text, int pointCount) {
    SU2History::Table t = SU2History::parseCSV(text);
    // The column count stands for "not found" until the loop meets the name.
    size_t id = t.names.size();
    for (size_t k = 0; k < t.names.size(); ++k)
        if (t.names[k] == "PointID") {
            id = k;
            break;
        }
    if (id == t.names.size()) return std::nullopt;
    // A zero or negative count leaves the columns empty, and the range test below then skips every
    // row.
    const size_t n = pointCount > 0 ? static_cast<size_t>(pointCount) : 0;
    CFDField f;
    f.names = std::move(t.names);
    f.values.assign(f.names.size(), std::vector<double>(n, notANumber));
    for (const auto& row : t.rows) {
        const double p = row[id];
        // The test is made on the double because converting NaN or an out-of-range value to an
        // integer is undefined. If a point appears twice, the later row wins.
        if (!std::isfinite(p) || p < 0 || p >= static_cast<double>(n)) continue;
        const size_t point = static_cast<size_t>(p); // the whole part
        for (size_t k = 0; k < row.size(); ++k) f.values[k][point] = row[k];
    }
    return f;
}

const std::vector<double>* CFDField::column(const std::vector<std::string_view>& candidates) const {
    const auto k = matchingColumn(names, candidates);
    // The pointer refers into values, so it is good only until a column is added or the field goes
    // away.
    return k ? &values[*k] : nullptr;
}

void CFDField::deriveFlowVariables(CFDField& field, const PengRobinsonCO2& model) {
    // A pressure column, from the file or from an earlier call, ends the work here, so a second
    // call adds nothing.
    if (field.column({"Pressure"})) return;
    const auto* rho = field.column({"Density"});
    const auto* mx = field.column({"Momentum_x"});
    const auto* my = field.column({"Momentum_y"});
    const auto* energy = field.column({"Energy"});
    if (!rho || !mx || !my || !energy) return;
    const size_t n = rho->size();
    std::vector<double> p(n, notANumber), T(n, notANumber), c(n, notANumber), mach(n, notANumber);
    for (size_t i = 0; i < n; ++i) {
        const double r = (*rho)[i];
        // A point whose conserved values are not all numbers has no flow state.
        if (!std::isfinite(r) || !(r > 0) || !std::isfinite((*mx)[i]) || !std::isfinite((*my)[i]) ||
            !std::isfinite((*energy)[i]))
            continue;
        // Dividing by density turns momentum into velocity: 10000 over a density of 100 gives 100
        // m/s, whose kinetic energy of 5000 J/kg is taken off the total below.
        const double u = (*mx)[i] / r, v = (*my)[i] / r;
        const double speed = std::sqrt(u * u + v * v);
        const double e = (*energy)[i] / r - 0.5 * speed * speed; // Energy is ρE, total energy per volume
        const double Ti = model.temperatureFromEnergy(r, e);
        p[i] = model.pressure(r, Ti);
        T[i] = Ti;
        c[i] = speed;
        mach[i] = speed / model.soundSpeed(r, Ti);
    }
    // Columns are appended only after the loop: growing field.values may move its vectors and
    // leave rho, mx, my and energy dangling. The pushes below must follow the order of these
    // names.
    for (const char* name : {"Pressure", "Temperature", "Velocity", "Mach"}) field.names.emplace_back(name);
    field.values.push_back(std::move(p));
    field.values.push_back(std::move(T));
    field.values.push_back(std::move(c));
    field.values.push_back(std::move(mach));
}
