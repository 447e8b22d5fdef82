#pragma once
// The shape of the files SU2 8.1 writes, for test fixtures and the stand-in
// solver, as a serial SU2_CFD 8.1.0 writes them for this project's cases:
// "history.csv" with HISTORY_OUTPUT= (ITER, RMS_RES, TURBO_PERF) of one
// turbomachinery zone, and the point files with VOLUME_OUTPUT= (COORDINATES,
// SOLUTION, PRIMITIVE) in 2-D. SU2 8.1 writes no relative exit flow angle.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace SU2Outputs {

inline std::vector<std::string> historyColumns(bool rans) {
    std::vector<std::string> c = {"Time_Iter", "Outer_Iter", "Inner_Iter", "rms[Rho]", "rms[RhoU]", "rms[RhoV]", "rms[RhoE]"};
    if (rans) {
        c.push_back("rms[k]");
        c.push_back("rms[w]");
    }
    // Spelled as the solver spells them ("TotalEntahalpyIn").
    for (const char* name :
         {"EntropyIn", "EntropyOut", "TotalEntahalpyIn", "TotalEnthalpyOut", "TotPressureIn", "TotPressureOut",
          "PressureIn", "PressureOut", "TotTemperatureIn", "TotTemperatureOut", "TemperatureIn", "TemperatureOut",
          "DensityIn", "DensityOut", "NormalVelocityIn", "NormalVelocityOut", "TangentialVelocityIn",
          "TangentialVelocityOut", "MassFlowIn", "MassFlowOut", "MachIn", "MachOut", "AbsFlowAngleIn",
          "AbsFlowAngleOut", "KELC", "TPLC"})
        c.push_back(std::string(name) + "_1");
    for (const char* name : {"EntropyGen", "EulerianWork", "TotStaticEff", "TotTotEff", "PRTS", "PRTT", "KELC_all", "TPLC_all"})
        c.push_back(name);
    return c;
}

inline bool isIterationColumn(const std::string& name) { return name.size() > 5 && name.ends_with("_Iter"); }

// The history's field widths: 11 characters for the iteration counters, 18
// for every other value, or the quoted name when it is longer.
inline size_t historyWidth(const std::string& name) {
    return std::max<size_t>(isIterationColumn(name) ? 11 : 18, name.size() + 2);
}

// The header line: each name in double quotes, the quoted name centred in its
// field with the padding outside the quotes (one blank more on the left when
// the padding is odd), fields joined by "," with no blank.
inline std::string header(const std::vector<std::string>& names) {
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out += ',';
        const std::string quoted = "\"" + names[k] + "\"";
        const size_t width = historyWidth(names[k]);
        const size_t pad = quoted.size() < width ? width - quoted.size() : 0;
        out += std::string(pad - pad / 2, ' ') + quoted + std::string(pad / 2, ' ');
    }
    return out + "\n";
}

// One data line in the order of the names, right-aligned in the header's
// widths: the iteration counters as integers, every other value with 10
// significant digits. A name missing from the values is written 0.
inline std::string row(const std::vector<std::string>& names, const std::map<std::string, double>& values) {
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out += ',';
        const auto it = values.find(names[k]);
        const double v = it == values.end() ? 0.0 : it->second;
        const size_t width = historyWidth(names[k]);
        if (!std::isfinite(v))
            out += fmt::format("{:>{}}", std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"), width);
        else if (isIterationColumn(names[k]))
            out += fmt::format("{:>{}}", static_cast<long>(v), width);
        else
            out += fmt::format("{:>{}.10g}", v, width);
    }
    return out + "\n";
}

// The point-file columns: RANS adds the turbulence variables after the
// energy and the wall and viscosity fields at the end; a moving grid adds the
// grid velocity before the pressure (23 columns RANS rotor, 15 Euler rotor,
// 13 Euler stator).
inline std::vector<std::string> pointColumns(bool rans = false, bool movingGrid = false) {
    std::vector<std::string> c = {"PointID", "x", "y", "Density", "Momentum_x", "Momentum_y", "Energy"};
    if (rans) c.insert(c.end(), {"Turb_Kin_Energy", "Omega"});
    if (movingGrid) c.insert(c.end(), {"Grid_Velocity_x", "Grid_Velocity_y"});
    c.insert(c.end(), {"Pressure", "Temperature", "Mach", "Pressure_Coefficient", "Velocity_x", "Velocity_y"});
    if (rans)
        c.insert(c.end(), {"Laminar_Viscosity", "Skin_Friction_Coefficient_x", "Skin_Friction_Coefficient_y", "Heat_Flux",
                           "Y_Plus", "Eddy_Viscosity"});
    return c;
}

// The point files' header: quoted names joined by "," with no padding.
inline std::string pointHeader(const std::vector<std::string>& names) {
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) out += (k ? ",\"" : "\"") + names[k] + "\"";
    return out + "\n";
}

// One point line: the point number, then every value with 15 decimals in
// exponent form, joined by ", ".
inline std::string pointRow(const std::vector<std::string>& names, const std::map<std::string, double>& values) {
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out += ", ";
        const auto it = values.find(names[k]);
        const double v = it == values.end() ? 0.0 : it->second;
        if (names[k] == "PointID")
            out += fmt::format("{}", static_cast<long>(v));
        else
            out += fmt::format("{:.15e}", v);
    }
    return out + "\n";
}

} // namespace SU2Outputs
