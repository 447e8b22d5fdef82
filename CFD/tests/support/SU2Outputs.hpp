#pragma once
// The shape of the files SU2 8.1 writes, for test fixtures and the stand-in
// solver: "history.csv" with HISTORY_OUTPUT= (ITER, RMS_RES, TURBO_PERF) of one
// turbomachinery zone, and the point files with VOLUME_OUTPUT= (COORDINATES,
// SOLUTION, PRIMITIVE) in 2-D. Header names are quoted and padded as the
// solver pads them; SU2 8.1 writes no relative exit flow angle.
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

inline const std::vector<std::string>& pointColumns() {
    static const std::vector<std::string> c = {"PointID", "x", "y", "Density", "Momentum_x", "Momentum_y", "Energy",
                                               "Pressure", "Temperature", "Mach", "Pressure_Coefficient",
                                               "Velocity_x", "Velocity_y"};
    return c;
}

// The header line: each name in double quotes, right-aligned in a field of
// at least 14 characters like the solver's.
inline std::string header(const std::vector<std::string>& names) {
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out += ',';
        out += fmt::format("\"{:>14}\"", names[k]);
    }
    return out + "\n";
}

// One data line in the order of the names; a name missing from the values is
// written 0, an integer-valued iteration column as an integer.
inline std::string row(const std::vector<std::string>& names, const std::map<std::string, double>& values) {
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out += ',';
        const auto it = values.find(names[k]);
        const double v = it == values.end() ? 0.0 : it->second;
        if (!std::isfinite(v))
            out += fmt::format("{:>14}", "nan");
        else if (names[k].find("_Iter") != std::string::npos || names[k] == "PointID")
            out += fmt::format("{:>14}", static_cast<long>(v));
        else
            out += fmt::format("{:>14.6e}", v);
    }
    return out + "\n";
}

} // namespace SU2Outputs
