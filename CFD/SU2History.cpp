/*
 * Turns the solver's CSV history into the result record of one blade row and judges whether a run
 * has stopped changing. The text is parsed into a table, the last row supplies the reported
 * values, and the real-gas model rebuilds static temperature and the losses from pressure, density
 * and velocity. A column lookup gives either nothing or one value per row, so columns can be
 * matched by row index. Cells that did not parse travel as NaN, and the code reading them decides
 * whether that means 0, a missing value or a failed test.
 */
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
#include "CFD/PengRobinsonCO2.hpp"
#include "CFD/SU2Writer.hpp"

void to_json(nlohmann::json& j, const CFDRowResult& r) {
    // Keys repeat the field names, so a field added to the record has to be added here as well. A
    // NaN loss coefficient is written as null when the JSON is dumped.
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
                       {"warnings", r.warnings},
                       {"diverged", r.diverged}};
}

namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<double>>;
using Candidates = std::vector<std::string_view>;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Splits at every line break: LF, VT, FF, CR (CR LF gives an empty line, which
// is dropped), NEL U+0085, LS U+2028 and PS U+2029 in UTF-8.
std::vector<std::string_view> splitLines(std::string_view text) {
    // The pieces are views into the text, which must outlive them.
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    auto cut = [&](size_t end, size_t next) {
        // Drops empty lines, so blank lines never count as data and the header is the first line
        // with content.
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
    // Takes the last line when the text does not end in a line break.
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
        // Dropping empty pieces shortens the row: "1,,3" gives two cells and fails the cell count
        // in parseCSV, while "1, ,3" keeps three cells with NaN in the middle.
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
    // The whole piece must be consumed, so "1.5x" is NaN rather than 1.5, and a value beyond
    // double's range is NaN as well. The texts "inf" and "nan" do parse, which is why readers
    // still test for finite values.
    if (ec != std::errc() || ptr != piece.data() + piece.size() || piece.empty()) return notANumber;
    return value;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative char values other than EOF, which
    // UTF-8 bytes can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<size_t> columnIndex(const Names& names, const Candidates& candidates) {
    // The outer loop runs over the candidates, so an earlier candidate wins even if a later one
    // stands further left in the header.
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
    // Both velocity columns must be present; each then has one value per row, which makes the
    // indexing below valid.
    const bool derivable = !vn.empty() && vn.size() == vt.size();
    if (written.empty() && !derivable) return {};
    // Rows start as NaN and stay so when the angle is neither written nor derivable, for example
    // at zero normal velocity. Otherwise the blade speed is taken off the tangential velocity: vn
    // = 100, vt = 50 and U = 150 m/s give atan2(−100, 100) = −45°.
    std::vector<double> angles(rows.size(), notANumber);
    for (size_t k = 0; k < rows.size(); ++k) {
        if (!written.empty() && std::isfinite(written[k]))
            angles[k] = written[k];
        else if (derivable && vn[k] != 0.0)
            angles[k] = std::atan2(vt[k] - bladeSpeed, vn[k]) * 180.0 / std::numbers::pi;
    }
    return angles;
}

// Static temperature of the real gas at (p, ρ), K; the pressure rises with the
// temperature at fixed density, so a bisection on 100…3000 K finds it.
std::optional<double> temperatureAt(const PengRobinsonCO2& gas, double p, double rho) {
    if (!std::isfinite(p) || !std::isfinite(rho) || !(p > 0) || !(rho > 0)) return std::nullopt;
    double lo = 100, hi = 3000;
    // The bisection needs the pressure inside the range spanned by the two end temperatures;
    // outside it there is no temperature to report.
    if (!(gas.pressure(rho, lo) <= p) || !(gas.pressure(rho, hi) >= p)) return std::nullopt;
    for (int k = 0; k < 200 && hi - lo > 1e-10 * hi; ++k) {
        const double mid = 0.5 * (lo + hi);
        (gas.pressure(rho, mid) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The pressure at which the isentrope through s reaches the enthalpy h (a
// stagnation state when h is a total enthalpy), searched from p outwards by
// factors of 1.5 and then bisected on log p.
std::optional<double> pressureAtEnthalpy(const PengRobinsonCO2& gas, double h, double s, double p, double Tguess) {
    if (!std::isfinite(h) || !std::isfinite(s) || !(p > 0)) return std::nullopt;
    // Tells whether the isentrope at pressure q is still below the wanted enthalpy. Since dh =
    // v·dp at constant entropy, the answer changes from true to false once as q rises. The one
    // Tguess serves each pressure tried, so the temperature sought must lie within the range
    // temperaturePS builds around it.
    auto below = [&](double q) -> std::optional<bool> {
        const auto hq = gas.enthalpyPS(q, s, Tguess);
        if (!hq || !std::isfinite(*hq)) return std::nullopt;
        return *hq < h;
    };
    double lo = p, hi = p;
    const auto start = below(p);
    if (!start) return std::nullopt;
    for (int k = 0; k < 60; ++k) {
        // The first answer fixes the direction for the whole search: upwards if p is too low,
        // downwards otherwise.
        const double next = *start ? hi * 1.5 : lo / 1.5;
        const auto b = below(next);
        if (!b) return std::nullopt;
        // The ends move before the sign test, so on leaving the loop they enclose the root.
        // Starting at 1 bar with the root at 2 bar, the trials are 1.5 and 2.25 bar and the
        // bracket becomes 1.5…2.25 bar.
        if (*start) {
            lo = hi;
            hi = next;
        } else {
            hi = lo;
            lo = next;
        }
        if (*b != *start) break;
        // Sixty factors of 1.5, about 3.7e10 in all, without a change of sign count as no
        // solution.
        if (k == 59) return std::nullopt;
    }
    for (int k = 0; k < 100 && hi - lo > 1e-11 * hi; ++k) {
        // The geometric mean halves the interval in log p, so the relative accuracy is the same at
        // low and high pressure.
        const double mid = std::sqrt(lo * hi);
        const auto b = below(mid);
        if (!b) return std::nullopt;
        (*b ? lo : hi) = mid;
    }
    return std::sqrt(lo * hi);
}

// The real-gas state of one side of the passage from the history's last row:
// static pressure and density, and the speed relative to a blade moving at U.
struct SideState {
    double p = 0, T = 0, h = 0, s = 0;
    double w2 = 0; // squared speed in the blade's frame, m²/s²
};

std::optional<SideState> sideState(const PengRobinsonCO2& gas, const SU2History::Table& t, std::string_view side,
                                   double U) {
    auto value = [&](std::string_view name) -> std::optional<double> {
        // Builds names such as "PressureIn_1" from the quantity and the side.
        const std::string column = std::string(name) + std::string(side) + "_1";
        const auto v = SU2History::rowValue(t, {column}, SU2History::lastRow);
        if (v && std::isfinite(*v)) return v;
        return std::nullopt;
    };
    const auto p = value("Pressure"), rho = value("Density"), vn = value("NormalVelocity"),
               vt = value("TangentialVelocity");
    if (!p || !rho || !vn || !vt) return std::nullopt;
    const auto T = temperatureAt(gas, *p, *rho);
    if (!T) return std::nullopt;
    SideState out;
    out.p = *p;
    out.T = *T;
    out.h = gas.enthalpy(*rho, *T);
    out.s = gas.entropy(*rho, *T);
    // Only the tangential part changes with the frame: vn = 100, vt = 250 and U = 200 m/s give
    // 10000 + 2500 = 12500 m²/s². With U = 0, as for a stator, this is the absolute speed squared.
    out.w2 = *vn * *vn + (*vt - U) * (*vt - U);
    return out;
}

// Must run before std::minmax_element, whose ordering is not valid with NaN in the range.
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
        // Keeps the table rectangular, so a column index found in the header is valid in each row.
        // A line cut short in the middle of writing is dropped when it has fewer cells.
        if (values.size() == t.names.size()) t.rows.push_back(values);
    }
    return t;
}

std::vector<double> column(const Names& names, const Rows& rows, const Candidates& candidates) {
    const auto k = columnIndex(names, candidates);
    if (!k || rows.empty()) return {};
    std::vector<double> out;
    out.reserve(rows.size());
    // A short row gives NaN instead of being left out, which keeps the result aligned with the
    // rows.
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
    // The value may still be NaN or infinite: an empty optional means that no such cell exists,
    // not that its content is unusable.
    return rows[index][*k];
}

std::vector<double> relativeExitAngles(const Table& t, double bladeSpeed) {
    return relativeAngles(t.names, t.rows, bladeSpeed);
}

double outletBladeSpeed(const CFDRow& row) {
    // The magnitude of omega is used, so blade motion counts as the positive tangential direction
    // whichever way the rotor turns. The radius is that of the grid's outlet boundary, not of the
    // trailing edge: 1000 rad/s at 0.05 m gives 50 m/s.
    return row.isRotor ? std::fabs(row.omega) * PassageMesher::outletRadius(row) : 0.0;
}

double inletBladeSpeed(const CFDRow& row) {
    return row.isRotor ? std::fabs(row.omega) * PassageMesher::inletRadius(row) : 0.0;
}

Losses lossCoefficients(const CFDRow& row, const Table& t, double gamma) {
    Losses out;
    const PengRobinsonCO2 gas(gamma);
    // The two speeds differ when the inlet and outlet radii do, and each side's relative velocity
    // needs its own.
    const double Uin = inletBladeSpeed(row), Uout = outletBladeSpeed(row);
    const auto in = sideState(gas, t, "In", Uin);
    const auto exit = sideState(gas, t, "Out", Uout);

    if (!row.isRotor) {
        // A stator's totals are the solver's own mixed-out values.
        const auto p0In = rowValue(t, {"TotPressureIn_1"}, lastRow);
        const auto p0Out = rowValue(t, {"TotPressureOut_1"}, lastRow);
        const auto pOut = rowValue(t, {"PressureOut_1"}, lastRow);
        // The last two tests keep the denominator positive and also fail on NaN. With totals of
        // 10.0 and 9.8 bar and 7.8 bar static at the outlet, the coefficient is 0.2/2.0 = 0.1.
        if (p0In && p0Out && pOut && std::isfinite(*p0In) && std::isfinite(*p0Out) && *pOut > 0 && *p0Out > *pOut)
            out.totalPressure = (*p0In - *p0Out) / (*p0Out - *pOut);
    } else if (in && exit) {
        // Relative totals; rothalpy h + w²/2 − U²/2 is kept along an ideal
        // passage, so the ideal outlet relative total lies on the inlet isentrope.
        const double h0rIdeal = in->h + 0.5 * in->w2 + 0.5 * (Uout * Uout - Uin * Uin);
        // With Uin = 100 and Uout = 200 m/s, the ideal enthalpy above gains 15000 J/kg from the
        // change in radius. Both searches start from the outlet's static state, but the ideal one
        // follows the inlet entropy and the real one the outlet entropy; their difference is the
        // loss.
        const auto p0rIdeal = pressureAtEnthalpy(gas, h0rIdeal, in->s, exit->p, exit->T);
        const auto p0rOut = pressureAtEnthalpy(gas, exit->h + 0.5 * exit->w2, exit->s, exit->p, exit->T);
        if (p0rIdeal && p0rOut && *p0rOut > exit->p) out.totalPressure = (*p0rIdeal - *p0rOut) / (*p0rOut - exit->p);
    }
    // Applies to stators and rotors alike. The ideal enthalpy is taken at the outlet pressure with
    // the inlet entropy: an excess of 500 J/kg at w² = 40000 m²/s² gives 500/20000 = 0.025.
    if (in && exit && exit->w2 > 0) {
        const auto h2s = gas.enthalpyPS(exit->p, in->s, exit->T);
        if (h2s && std::isfinite(*h2s)) out.kineticEnergy = (exit->h - *h2s) / (0.5 * exit->w2);
    }
    return out;
}

bool hasSettled(const Names& names, const Rows& rows, bool isRotor, double bladeSpeed) {
    const auto iter = column(names, rows, {"Inner_Iter"});
    const auto residual = column(names, rows, {"rms[Rho]"});
    // Magnitudes are used so that the sign convention of the outlet flow does not affect the test.
    const auto massFlow = absolute(column(names, rows, {"MassFlowOut_1"}));
    const auto angle = isRotor ? relativeAngles(names, rows, bladeSpeed) : column(names, rows, {"AbsFlowAngleOut_1"});

    // The tests here are negated comparisons, so a NaN in the last row means not settled.
    if (iter.empty() || !(iter.back() >= 800)) return false;
    if (residual.empty() || !(residual.back() < -3)) return false;
    if (!(massFlow.size() > 10) || angle.size() != massFlow.size()) return false;

    const double from = iter.back() - 400;
    // The window is set in iterations but counted in rows, as the history need not hold each
    // iteration. Ending at 1000 with a row every 10 gives 41 rows from 600 on; a row every 50
    // gives 9, too few to judge. The count is used as a tail length, so iteration numbers must not
    // fall along the history.
    const size_t W = static_cast<size_t>(std::count_if(iter.begin(), iter.end(), [from](double i) { return i >= from; }));
    if (W < 10) return false;
    const size_t n = std::min(W, massFlow.size());
    const double* m0 = massFlow.data() + massFlow.size() - n;
    const double* a0 = angle.data() + angle.size() - n;
    if (!allFinite(m0, m0 + n) || !allFinite(a0, a0 + n)) return false;
    const auto [mMin, mMax] = std::minmax_element(m0, m0 + n);
    const auto [aMin, aMax] = std::minmax_element(a0, a0 + n);
    // Guards the division below and rejects a passage without flow.
    if (!(*mMax > 0)) return false;
    if (!((*mMax - *mMin) / *mMax < 0.002)) return false;
    // The angle spread is absolute, in degrees, whereas the mass flow spread is relative to its
    // maximum.
    if (!(*aMax - *aMin < 0.2)) return false;
    return true;
}

bool massFlowIsSteady(const Names& names, const Rows& rows) {
    const auto massFlow = column(names, rows, {"MassFlowOut_1"});
    const size_t n = massFlow.size();
    if (n < 21) return false;
    // The window is counted in rows: 25 rows use the last 5, 100 rows the last 20.
    const size_t W = n < 30 ? 5 : n / 5;
    const double* first = massFlow.data() + n - W;
    if (!allFinite(first, first + W)) return false;
    const auto [lo, hi] = std::minmax_element(first, first + W);
    // The signed flow is kept here, hence the magnitude in the denominator: −1.000…−0.999 gives
    // about 0.001 and passes.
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

    // A target of −6 accepts −5.95. A missing residual reads as 0 and so cannot meet a negative
    // target; from 301 iterations on, a steady mass flow can still count as converged.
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
    // SU2 8.1 leaves TemperatureOut_N at 0: the static temperature comes from
    // the outlet's pressure and density with the solver's real-gas model.
    const PengRobinsonCO2 gas(SU2Writer::gasProperties(inlet.T0, inlet.pExit).gamma);
    {
        // A missing pressure was read as 0, which temperatureAt refuses, so missing or unusable
        // input ends as a temperature of 0.
        const auto rhoOut = rowValue(t, {"DensityOut_1"}, lastRow);
        const auto T = rhoOut ? temperatureAt(gas, out.pOut, *rhoOut) : std::nullopt;
        out.TOut = T.value_or(0.0);
    }
    out.alphaOut = last(n, r, {"AbsFlowAngleOut_1"});
    // Computed for stators as well; their blade speed is 0, so a derived angle is then the
    // absolute one.
    const auto beta = relativeAngles(n, r, outletBladeSpeed(row));
    out.betaOut = !beta.empty() && std::isfinite(beta.back()) ? beta.back() : 0.0;
    out.machOut = last(n, r, {"MachOut_1"});
    out.massFlow2D = std::fabs(last(n, r, {"MassFlowOut_1"}));
    // SU2 8.1's TPLC_N and KELC_N carry no meaning; derived here instead. A
    // history without the columns gives 0 as any missing column does, one
    // whose columns give no real-gas state gives NaN (shown as missing).
    {
        const Losses losses = lossCoefficients(row, t, gas.gamma);
        // Tests whether the cells exist, not whether they are finite: NaN in an existing column
        // still leads to a NaN loss rather than 0.
        const bool columns = rowValue(t, {"TotPressureOut_1"}, lastRow) && rowValue(t, {"PressureOut_1"}, lastRow);
        const double none = columns ? notANumber : 0.0;
        out.lossCoefficient = losses.totalPressure.value_or(none);
        out.kineticLoss = losses.kineticEnergy.value_or(none);
    }
    out.eulerWork = last(n, r, {"EulerianWork"});
    // Scales one passage per metre of span to the whole row: 2 kg/s per metre, 30 blades and a
    // height of 0.02 m give 1.2 kg/s.
    out.massFlowMachine = out.massFlow2D * static_cast<double>(row.count) * row.height;
    out.bladeExitAngle = row.bladeExitAngle();
    out.exitAngleAchieved = row.isRotor ? out.betaOut : out.alphaOut;
    out.corrections = 0;

    if (!out.converged)
        out.warnings.push_back(
            fmt::format("Residual reached {:.1f} of the {:.1f} target", out.finalResidual, settings.residualTarget));
    // Without a usable inlet flow there is nothing to compare with, and zero would be divided by.
    // Inlet 2.00 and outlet 1.95 differ by 0.05, above the 0.02 allowed, and are reported as 2.5
    // %. A missing outlet flow counts as 0 and is reported as 100 %.
    const auto massIn = rowValue(t, {"MassFlowIn_1"}, lastRow);
    if (massIn && std::isfinite(*massIn) && *massIn != 0.0) {
        const double I = std::fabs(*massIn);
        const double D = std::fabs(I - out.massFlow2D);
        if (D > 0.01 * I) out.warnings.push_back(fmt::format("Inlet and outlet mass flow differ by {:.1f} %", D / I * 100.0));
    }
    return out;
}

} // namespace SU2History
