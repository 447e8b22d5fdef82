#include "CFD/SU2History.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CFD/PassageMesher.hpp"

void to_json(nlohmann::json& j, const CFDRowResult& r) {
    j = nlohmann::json{{"rowID", r.rowID},
                       {"name", r.name},
                       {"converged", r.converged},
                       {"iterations", r.iterations},
                       {"finalResidual", r.finalResidual},
                       {"inlet", r.inlet},
                       {"p0In", r.p0In},
                       {"T0In", r.T0In},
                       {"p0Out", r.p0Out},
                       {"T0Out", r.T0Out},
                       {"pOut", r.pOut},
                       {"TOut", r.TOut},
                       {"alphaOut", r.alphaOut},
                       {"betaOut", r.betaOut},
                       {"machOut", r.machOut},
                       {"massFlow2D", r.massFlow2D},
                       {"massFlowMachine", r.massFlowMachine},
                       {"lossCoefficient", r.lossCoefficient},
                       {"kineticLoss", r.kineticLoss},
                       {"eulerWork", r.eulerWork},
                       {"bladeExitAngle", r.bladeExitAngle},
                       {"exitAngleAchieved", r.exitAngleAchieved},
                       {"corrections", r.corrections},
                       {"warnings", r.warnings}};
}

namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<double>>;
using Candidates = std::vector<std::string_view>;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Splits at every line break: LF, VT, FF, CR (CR LF gives an empty line, which
// is dropped), NEL U+0085, LS U+2028 and PS U+2029 in UTF-8.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    auto cut = [&](size_t end, size_t next) {
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = next;
        i = next;
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            cut(i, i + 1);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            cut(i, i + 2);
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            cut(i, i + 3);
        } else {
            ++i;
        }
    }
    cut(text.size(), text.size());
    return lines;
}

// Pieces between commas, empty pieces dropped.
template <typename F>
void forEachPiece(std::string_view line, F&& f) {
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        if (end > start) f(line.substr(start, end - start));
        start = end + 1;
    }
}

std::string_view trim(std::string_view s, std::string_view chars) {
    const size_t first = s.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(chars);
    return s.substr(first, last - first + 1);
}

double number(std::string_view piece) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || ptr != piece.data() + piece.size() || piece.empty()) return notANumber;
    return value;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<size_t> columnIndex(const Names& names, const Candidates& candidates) {
    for (std::string_view candidate : candidates)
        for (size_t k = 0; k < names.size(); ++k)
            if (equalIgnoringCase(names[k], candidate)) return k;
    return std::nullopt;
}

std::vector<double> absolute(std::vector<double> v) {
    for (double& x : v) x = std::fabs(x);
    return v;
}

// Last value of a column as a record field: a missing column, no data row or a
// cell that is not a finite number gives 0.
double last(const Names& names, const Rows& rows, const Candidates& candidates) {
    const auto v = SU2History::rowValue(names, rows, candidates, SU2History::lastRow);
    return v && std::isfinite(*v) ? *v : 0.0;
}

std::vector<double> relativeAngles(const Names& names, const Rows& rows, double bladeSpeed) {
    const auto written = SU2History::column(names, rows, {"RelFlowAngleOut_1"});
    const auto vn = SU2History::column(names, rows, {"NormalVelocityOut_1"});
    const auto vt = SU2History::column(names, rows, {"TangentialVelocityOut_1"});
    const bool derivable = !vn.empty() && vn.size() == vt.size();
    if (written.empty() && !derivable) return {};
    std::vector<double> angles(rows.size(), notANumber);
    for (size_t k = 0; k < rows.size(); ++k) {
        if (!written.empty() && std::isfinite(written[k]))
            angles[k] = written[k];
        else if (derivable && vn[k] != 0.0)
            angles[k] = std::atan2(vt[k] - bladeSpeed, vn[k]) * 180.0 / std::numbers::pi;
    }
    return angles;
}

bool allFinite(const double* first, const double* last) {
    return std::all_of(first, last, [](double x) { return std::isfinite(x); });
}

} // namespace

namespace SU2History {

Table parseCSV(std::string_view text) {
    Table t;
    const auto lines = splitLines(text);
    if (lines.empty()) return t;
    forEachPiece(lines[0], [&](std::string_view piece) { t.names.emplace_back(trim(piece, "\" \t")); });
    t.rows.reserve(lines.size() - 1);
    std::vector<double> values;
    for (size_t k = 1; k < lines.size(); ++k) {
        values.clear();
        forEachPiece(lines[k], [&](std::string_view piece) { values.push_back(number(trim(piece, " \t"))); });
        if (values.size() == t.names.size()) t.rows.push_back(values);
    }
    return t;
}

std::vector<double> column(const Names& names, const Rows& rows, const Candidates& candidates) {
    const auto k = columnIndex(names, candidates);
    if (!k || rows.empty()) return {};
    std::vector<double> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(*k < row.size() ? row[*k] : notANumber);
    return out;
}

std::optional<double> rowValue(const Names& names, const Rows& rows, const Candidates& candidates,
                               std::ptrdiff_t row) {
    if (rows.empty() || candidates.empty()) return std::nullopt;
    size_t index;
    if (row == lastRow)
        index = rows.size() - 1;
    else if (row >= 0 && static_cast<size_t>(row) < rows.size())
        index = static_cast<size_t>(row);
    else
        return std::nullopt;
    const auto k = columnIndex(names, candidates);
    if (!k || *k >= rows[index].size()) return std::nullopt;
    return rows[index][*k];
}

std::vector<double> relativeExitAngles(const Table& t, double bladeSpeed) {
    return relativeAngles(t.names, t.rows, bladeSpeed);
}

double outletBladeSpeed(const CFDRow& row) {
    return row.isRotor ? std::fabs(row.omega) * PassageMesher::outletRadius(row) : 0.0;
}

bool hasSettled(const Names& names, const Rows& rows, bool isRotor, double bladeSpeed) {
    const auto iter = column(names, rows, {"Inner_Iter"});
    const auto residual = column(names, rows, {"rms[Rho]"});
    const auto massFlow = absolute(column(names, rows, {"MassFlowOut_1"}));
    const auto angle = isRotor ? relativeAngles(names, rows, bladeSpeed) : column(names, rows, {"AbsFlowAngleOut_1"});

    if (iter.empty() || !(iter.back() >= 800)) return false;
    if (residual.empty() || !(residual.back() < -3)) return false;
    if (!(massFlow.size() > 10) || angle.size() != massFlow.size()) return false;

    const double from = iter.back() - 400;
    const size_t W = static_cast<size_t>(std::count_if(iter.begin(), iter.end(), [from](double i) { return i >= from; }));
    if (W < 10) return false;
    const size_t n = std::min(W, massFlow.size());
    const double* m0 = massFlow.data() + massFlow.size() - n;
    const double* a0 = angle.data() + angle.size() - n;
    if (!allFinite(m0, m0 + n) || !allFinite(a0, a0 + n)) return false;
    const auto [mMin, mMax] = std::minmax_element(m0, m0 + n);
    const auto [aMin, aMax] = std::minmax_element(a0, a0 + n);
    if (!(*mMax > 0)) return false;
    if (!((*mMax - *mMin) / *mMax < 0.002)) return false;
    if (!(*aMax - *aMin < 0.2)) return false;
    return true;
}

bool massFlowIsSteady(const Names& names, const Rows& rows) {
    const auto massFlow = column(names, rows, {"MassFlowOut_1"});
    const size_t n = massFlow.size();
    if (n < 21) return false;
    const size_t W = n < 30 ? 5 : n / 5;
    const double* first = massFlow.data() + n - W;
    if (!allFinite(first, first + W)) return false;
    const auto [lo, hi] = std::minmax_element(first, first + W);
    return *hi != 0.0 && (*hi - *lo) / std::fabs(*hi) < 0.002;
}

CFDRowResult evaluate(const CFDRow& row, std::string_view historyText, const CFDSettings& settings,
                      const CFDRowBoundary& inlet) {
    const Table t = parseCSV(historyText);
    const Names& n = t.names;
    const Rows& r = t.rows;
    CFDRowResult out;
    out.rowID = row.id;
    out.name = row.name;
    out.inlet = inlet;

    // An iteration count that did not parse, or lies beyond int, counts as none.
    const auto iter = rowValue(t, {"Inner_Iter", "ITER"}, lastRow);
    out.iterations = iter && std::isfinite(*iter) && std::fabs(*iter) < static_cast<double>(INT_MAX)
                         ? static_cast<int>(*iter)
                         : 0;
    out.finalResidual = last(n, r, {"rms[Rho]", "rms[RHO]"});

    if (out.finalResidual <= settings.residualTarget + 0.05)
        out.converged = true;
    else if (out.iterations < 301)
        out.converged = false;
    else
        out.converged = massFlowIsSteady(n, r);

    out.p0In = last(n, r, {"TotPressureIn_1"});
    out.T0In = last(n, r, {"TotTemperatureIn_1"});
    out.p0Out = last(n, r, {"TotPressureOut_1"});
    out.T0Out = last(n, r, {"TotTemperatureOut_1"});
    out.pOut = last(n, r, {"PressureOut_1"});
    out.TOut = last(n, r, {"TemperatureOut_1"});
    out.alphaOut = last(n, r, {"AbsFlowAngleOut_1"});
    const auto beta = relativeAngles(n, r, outletBladeSpeed(row));
    out.betaOut = !beta.empty() && std::isfinite(beta.back()) ? beta.back() : 0.0;
    out.machOut = last(n, r, {"MachOut_1"});
    out.massFlow2D = std::fabs(last(n, r, {"MassFlowOut_1"}));
    out.lossCoefficient = last(n, r, {"TPLC_1"});
    out.kineticLoss = last(n, r, {"KELC_1"});
    out.eulerWork = last(n, r, {"EulerianWork"});
    out.massFlowMachine = out.massFlow2D * static_cast<double>(row.count) * row.height;
    out.bladeExitAngle = row.bladeExitAngle();
    out.exitAngleAchieved = row.isRotor ? out.betaOut : out.alphaOut;
    out.corrections = 0;

    if (!out.converged)
        out.warnings.push_back(
            fmt::format("Residual reached {:.1f} of the {:.1f} target", out.finalResidual, settings.residualTarget));
    const auto massIn = rowValue(t, {"MassFlowIn_1"}, lastRow);
    if (massIn && std::isfinite(*massIn) && *massIn != 0.0) {
        const double I = std::fabs(*massIn);
        const double D = std::fabs(I - out.massFlow2D);
        if (D > 0.01 * I) out.warnings.push_back(fmt::format("Inlet and outlet mass flow differ by {:.1f} %", D / I * 100.0));
    }
    return out;
}

} // namespace SU2History
