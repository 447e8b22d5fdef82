/*
 * Turns one blade row with its settings and boundary values into the grid text and the
 * configuration text for the flow solver. makeCase drives the work: an estimated exit state gives
 * the first wall cell height, the mesher builds the grid from it, and the grid then supplies the
 * outlet pressure and the pitch for the configuration. The marker names written by meshText are
 * the ones configText refers to, so a rename must be made in both. makeCase does not call
 * inputProblem, so a caller that wants bad numbers or oversized grids refused has to run it first.
 */
#include "CFD/SU2Writer.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CFD/PengRobinsonCO2.hpp"
#include "CO2Properties/CO2.hpp"

std::string_view rawValue(CFDSolverModel model) {
    switch (model) {
    case CFDSolverModel::rans: return "RANS (SST, wall functions)";
    case CFDSolverModel::euler: return "Euler (inviscid, fast check)";
    }
    return "RANS (SST, wall functions)";
}

// Needs an exact match with a text from rawValue, so changing one of those texts makes strings
// stored with the old one come back as none.
std::optional<CFDSolverModel> cfdSolverModelFromRaw(std::string_view text) {
    for (auto m : allCFDSolverModels)
        if (rawValue(m) == text) return m;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const CFDRowBoundary& b) {
    j = nlohmann::json{{"p0", b.p0}, {"T0", b.T0}, {"alphaDeg", b.alphaDeg}, {"pExit", b.pExit}};
}

// at() throws when a key is missing, and the fields read before it have then already been
// overwritten in b.
void from_json(const nlohmann::json& j, CFDRowBoundary& b) {
    j.at("p0").get_to(b.p0);
    j.at("T0").get_to(b.T0);
    j.at("alphaDeg").get_to(b.alphaDeg);
    j.at("pExit").get_to(b.pExit);
}

namespace {

constexpr double pi = std::numbers::pi;

struct ExitEstimate {
    SU2Writer::GasProperties gas;
    double speedOfSound = 300; // m/s
};

// Takes the exit as 15 K below the inlet total temperature at pExit. With T0 = 650 K the state is
// looked up at 635 K, and gamma is taken at the mean, 642.5 K. A property the lookup leaves empty
// gets a fixed value, and an exception replaces all four looked-up values, so a partly filled
// state is not kept.
ExitEstimate exitEstimate(double T0, double pExit) {
    ExitEstimate e;
    const double Tx = T0 - 15.0;
    try {
        const CO2State state = CO2::stateTP(Tx, pExit);
        e.gas.viscosity = state.viscosity.value_or(3e-5);
        e.gas.conductivity = state.conductivity.value_or(0.05);
        e.gas.density = state.rho;
        e.speedOfSound = state.speedOfSound.value_or(300.0);
    } catch (const std::exception&) {
        e.gas.viscosity = 3e-5;
        e.gas.conductivity = 0.05;
        e.gas.density = 100;
        e.speedOfSound = 300;
    }
    e.gas.gamma = PengRobinsonCO2::idealGamma(0.5 * (T0 + Tx));
    e.gas.temperature = Tx;
    return e;
}

// fmt ignores the locale unless a format asks for it, which keeps the decimal point in the files.
// The format string is checked against the arguments at compile time.
template <typename... Args>
void line(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
    out += '\n';
}

} // namespace

namespace SU2Writer {

GasProperties gasProperties(double T0, double pExit) { return exitEstimate(T0, pExit).gas; }

// Reports the first failed check in table order, so a user with several bad values sees them one
// at a time.
std::string inputProblem(const CFDSettings& s, const CFDRowBoundary& b) {
    auto finite = [](double v) { return std::isfinite(v); };
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    struct Check {
        bool ok;
        const char* text;
    };
    // The turbulence intensity is tested for RANS alone, because configText leaves it out of an
    // Euler case.
    const bool rans = s.model == CFDSolverModel::rans;
    const Check checks[] = {
        {finite(s.residualTarget), "The residual target must be a number (log10 of the density residual, e.g. -8)."},
        {positive(s.cflStart), "The starting CFL number must be a number above 0."},
        {positive(s.cflMax), "The largest CFL number must be a number above 0."},
        {positive(s.rotorCflMax), "The largest rotor CFL number must be a number above 0."},
        {!rans || positive(s.turbulenceIntensity), "The turbulence intensity must be a number above 0."},
        {positive(s.resolution.targetYPlus), "The wall y+ target must be a number above 0."},
        {positive(b.p0), "The inlet total pressure must be a number above 0 Pa."},
        {positive(b.T0), "The inlet total temperature must be a number above 0 K."},
        {finite(b.alphaDeg), "The inlet flow angle must be a number of degrees."},
        {positive(b.pExit), "The exit pressure must be a number above 0 Pa."},
    };
    for (const Check& c : checks)
        if (!c.ok) return c.text;
    // Cell counts below 1 are taken as 1 by the mesher.
    auto cells = [](int n) { return static_cast<long long>(std::max(n, 1)); };
    const auto& r = s.resolution;
    // A direction with n cells has n + 1 points. With 30, 60 and 30 cells along and 40 across this
    // gives 121 * 41 = 4961 points.
    const long long points = (cells(r.upstream) + cells(r.blade) + cells(r.downstream) + 1) * (cells(r.across) + 1);
    if (points > maxGridPoints)
        return fmt::format("The grid would have {} points; at most {} are written (fewer cells along or across the "
                           "passage).",
                           points, maxGridPoints);
    return {};
}

// Treats the speed as falling with 1/r, so the pressure changes by the difference in dynamic
// pressure. With 100 kg/m³, 100 m/s and a radius ratio of 0.8 it adds 500000 * 0.36 = 180000 Pa;
// an outlet inside the trailing edge has a ratio above 1 and lowers the pressure. A density or
// outlet radius that is not positive leaves pExit unchanged and avoids the division.
double outletPressure(const CFDRow& row, const PassageMesh& mesh, double pExit) {
    if (row.layout != CFDLayout::axial && row.meanExitRho > 0 && mesh.outletRadius > 0) {
        const double ratio = mesh.trailingRadius / mesh.outletRadius;
        return pExit + 0.5 * row.meanExitRho * row.meanExitSpeed * row.meanExitSpeed * (1.0 - ratio * ratio);
    }
    return pExit;
}

Case makeCase(const CFDRow& row, const CFDSettings& settings, const CFDRowBoundary& boundary) {
    const ExitEstimate exit = exitEstimate(boundary.T0, boundary.pExit);
    const GasProperties& gas = exit.gas;
    // Reference length for the Reynolds number. A radial row uses 1.6 times its radial extent,
    // with fabs because the trailing edge may lie inside the leading edge.
    const double L = row.layout == CFDLayout::axial ? row.axialChord : 1.6 * std::fabs(row.rTE - row.rLE);

    // First cell from the wanted y+ with a flat-plate skin friction,
    // Cf = 0.0576 Re^−0.2 (Schlichting, Boundary-Layer Theory). The Euler
    // model runs on the same grid: on a grid with a first cell of 1 % of the
    // chord SU2 8.1 diverges at once on some rotors (radial-outflow R3 of the
    // example cycle) where it runs on this one.
    const double M = row.isRotor ? row.meanExitMachRel : row.meanExitMach;
    // The floor of 30 m/s keeps a row with little or no exit Mach number from giving a zero
    // friction velocity and a huge first cell.
    const double U = std::max(30.0, exit.speedOfSound * M);
    const double Re = gas.density * U * L / gas.viscosity;
    // Below Re = 1e4 the friction coefficient stays at its value there, about 0.0091, as the power
    // law would grow without bound towards zero.
    const double Cf = 0.0576 * std::pow(std::max(Re, 1e4), -0.2);
    const double uTau = U * std::sqrt(Cf / 2.0);
    // Solves y+ = rho * uTau * y / mu for y. With 100 kg/m³, 3e-5 Pa·s, 100 m/s and L = 0.03 m, Re
    // is 1e7, Cf about 0.00229 and uTau about 3.39 m/s, so y+ = 1 needs a cell of about 8.9e-8 m.
    const double y1 = settings.resolution.targetYPlus * gas.viscosity / (gas.density * std::max(uTau, 0.001));

    Case c;
    // The mesh has to exist before the values below are filled in, since outletPressure reads its
    // radii.
    c.mesh = PassageMesher::mesh(row, settings.resolution, y1);
    ConfigValues v;
    v.p0 = boundary.p0;
    v.T0 = boundary.T0;
    v.alphaDeg = boundary.alphaDeg;
    v.pOut = outletPressure(row, c.mesh, boundary.pExit);
    v.gamma = gas.gamma;
    v.viscosity = gas.viscosity;
    v.conductivity = gas.conductivity;
    // The solver starts from a uniform state between inlet and exit: 2e7 and 1.4e7 Pa give 1.7e7
    // Pa, and the temperature comes to T0 - 10 K.
    v.pInit = 0.5 * (boundary.p0 + boundary.pExit);
    v.TInit = gas.temperature + 5.0;
    c.meshText = meshText(c.mesh);
    c.configText = configText(row, c.mesh, settings, v);
    return c;
}

// Points are numbered i + j * ni, with i along the passage and j across it. Elements and markers
// refer to these numbers, so the points must be written in the same order.
std::string meshText(const PassageMesh& m) {
    const int ni = m.ni, nj = m.nj;
    std::string out;
    out.reserve(static_cast<size_t>(m.pointCount()) * 48 + static_cast<size_t>(m.cellCount()) * 32 + 4096);
    out += "% Kelvara passage mesh (structured H-type)\n";
    out += "NDIME= 2\n";
    line(out, "NELEM= {}", m.cellCount());
    // Shoelace formula: the result is positive when the four corners run anticlockwise.
    auto signedArea = [&m](int a, int b, int c, int d) {
        const int p[4] = {a, b, c, d};
        double s = 0;
        for (int k = 0; k < 4; ++k) {
            const size_t u = static_cast<size_t>(p[k]), w = static_cast<size_t>(p[(k + 1) % 4]);
            s += m.x[u] * m.y[w] - m.x[w] * m.y[u];
        }
        return 0.5 * s;
    };
    for (int j = 0; j < nj - 1; ++j) {
        for (int i = 0; i < ni - 1; ++i) {
            // With ni = 5, the cell i = 1, j = 2 has corners 11, 12, 17 and 16 and element number
            // 9.
            const int a = i + j * ni, b = i + 1 + j * ni, c = i + 1 + (j + 1) * ni, d = i + (j + 1) * ni;
            const int e = j * (ni - 1) + i;
            // A grid that runs the other way round would give clockwise cells, so their corners
            // are written in reverse. Each cell is tested by itself. The leading 9 is the VTK code
            // for a quadrilateral, as 3 is for a line below.
            if (signedArea(a, b, c, d) < 0)
                line(out, "9\t{}\t{}\t{}\t{}\t{}", d, c, b, a, e);
            else
                line(out, "9\t{}\t{}\t{}\t{}\t{}", a, b, c, d, e);
        }
    }
    line(out, "NPOIN= {}", m.pointCount());
    for (int p = 0; p < m.pointCount(); ++p)
        line(out, "{:.12e}\t{:.12e}\t{}", m.x[static_cast<size_t>(p)], m.y[static_cast<size_t>(p)], p);
    out += "NMARK= 5\n";

    // Number of the first point on the last j line. Adding it to a point of the j = 0 line gives
    // the point opposite.
    const int top = (nj - 1) * ni;
    // Tests the edge from i - 1 to i, not the point i. With iLE = 2 and iTE = 5 it holds for i =
    // 3, 4 and 5, which are the three edges between points 2 and 5.
    auto onBlade = [&m](int i) { return m.iLE <= i - 1 && i - 1 < m.iTE; };
    // Counted beforehand because each marker states its number of edges ahead of the list. The ni
    // - 1 edges of a side split into blade and periodic ones.
    int bladeEdges = 0;
    for (int i = 1; i < ni; ++i)
        if (onBlade(i)) ++bladeEdges;

    out += "MARKER_TAG= inflow\n";
    line(out, "MARKER_ELEMS= {}", nj - 1);
    for (int j = 1; j < nj; ++j) line(out, "3\t{}\t{}", (j - 1) * ni, j * ni);
    out += "MARKER_TAG= outflow\n";
    line(out, "MARKER_ELEMS= {}", nj - 1);
    for (int j = 1; j < nj; ++j) line(out, "3\t{}\t{}", (j - 1) * ni + ni - 1, j * ni + ni - 1);
    out += "MARKER_TAG= blade\n";
    line(out, "MARKER_ELEMS= {}", 2 * bladeEdges);
    // The passage lies between two blades, so both its sides carry a blade surface and the count
    // above is doubled.
    for (int i = 1; i < ni; ++i) {
        if (!onBlade(i)) continue;
        line(out, "3\t{}\t{}", i - 1, i);
        line(out, "3\t{}\t{}", i - 1 + top, i + top);
    }
    // The two periodic markers list the same i range in the same order, so each edge has its
    // partner at the offset top.
    out += "MARKER_TAG= periodic1\n";
    line(out, "MARKER_ELEMS= {}", ni - 1 - bladeEdges);
    for (int i = 1; i < ni; ++i)
        if (!onBlade(i)) line(out, "3\t{}\t{}", i - 1, i);
    out += "MARKER_TAG= periodic2\n";
    line(out, "MARKER_ELEMS= {}", ni - 1 - bladeEdges);
    for (int i = 1; i < ni; ++i)
        if (!onBlade(i)) line(out, "3\t{}\t{}", i - 1 + top, i + top);
    return out;
}

// Expects finite values, as they are formatted unchecked. The mesh is used for its pitch, and the
// grid itself is named by file, so both texts must come from the same mesh.
std::string configText(const CFDRow& row, const PassageMesh& mesh, const CFDSettings& s, const ConfigValues& v) {
    const bool rans = s.model == CFDSolverModel::rans;
    const bool axial = row.layout == CFDLayout::axial;
    const double alpha = v.alphaDeg * pi / 180.0;
    std::string out;
    out.reserve(4096);
    line(out, "% Kelvara — CFD verification, {} ({}, {} blades)", row.name, rawValue(row.layout), row.count);
    out += "% Generated by the Brenmoor Kelvara app. SU2 v8.\n";
    line(out, "SOLVER= {}", rans ? "RANS" : "EULER");
    out += rans ? "KIND_TURB_MODEL= SST\n" : "\n";
    out += "MATH_PROBLEM= DIRECT\nRESTART_SOL= NO\nSYSTEM_MEASUREMENTS= SI\nREF_DIMENSIONALIZATION= DIMENSIONAL\n";
    out += "% ---- fluid: real-gas CO2, Peng-Robinson\nFLUID_MODEL= PR_GAS\n";
    line(out, "GAMMA_VALUE= {:.5f}", v.gamma);
    out += "GAS_CONSTANT= 188.9241\nCRITICAL_TEMPERATURE= 304.1282\nCRITICAL_PRESSURE= 7377300.0\n"
           "ACENTRIC_FACTOR= 0.22394\n";
    if (rans) {
        out += "VISCOSITY_MODEL= CONSTANT_VISCOSITY\n";
        line(out, "MU_CONSTANT= {:.6e}", v.viscosity);
        out += "CONDUCTIVITY_MODEL= CONSTANT_CONDUCTIVITY\n";
        line(out, "THERMAL_CONDUCTIVITY_CONSTANT= {:.6e}", v.conductivity);
        line(out, "FREESTREAM_TURBULENCEINTENSITY= {:.3f}", s.turbulenceIntensity);
        out += "FREESTREAM_TURB2LAMVISCRATIO= 50.0\n";
    }
    out += "% ---- initial state\nINIT_OPTION= TD_CONDITIONS\nFREESTREAM_OPTION= TEMPERATURE_FS\n";
    // A start from rest (Mach 0.05) makes SU2 8.1 diverge within the first
    // iterations on radial stator passages with SST; from Mach 0.3 they converge.
    out += "MACH_NUMBER= 0.300\n";
    // A radial row has no single flow direction in x and y, so it writes 0 here and passes its
    // inlet angle through the inflow boundary below.
    line(out, "AOA= {:.3f}", axial ? v.alphaDeg : 0.0);
    line(out, "FREESTREAM_PRESSURE= {:.6e}", v.pInit);
    line(out, "FREESTREAM_TEMPERATURE= {:.4f}", v.TInit);
    out += "REF_ORIGIN_MOMENT_X= 0.0\nREF_ORIGIN_MOMENT_Y= 0.0\nREF_ORIGIN_MOMENT_Z= 0.0\nREF_LENGTH= 1.0\n"
           "REF_AREA= 1.0\n";

    // An axial row is a flat cascade, so its rotor moves along y at blade speed: 1000 rad/s at
    // 0.05 m gives 50 m/s. A radial rotor turns about z, with the sign depending on the layout.
    if (!row.isRotor) {
        out += "GRID_MOVEMENT= NONE\n";
    } else if (axial) {
        out += "GRID_MOVEMENT= STEADY_TRANSLATION\nMACH_MOTION= 0.3\n";
        line(out, "TRANSLATION_RATE= 0.0 {:.6f} 0.0", row.omega * row.rMean);
    } else {
        out += "GRID_MOVEMENT= ROTATING_FRAME\nMACH_MOTION= 0.3\nMOTION_ORIGIN= 0.0 0.0 0.0\n";
        line(out, "ROTATION_RATE= 0.0 0.0 {:.6f}",
             row.layout == CFDLayout::centrifugal ? row.omega : -row.omega);
    }

    out += "% ---- boundaries\n";
    // No wall functions: on these grids SU2 8.1's standard wall function fails
    // on rotor blades (the y+ iteration does not converge, T_Wall < 0, NaN),
    // while SST resolves the wall of every row without it.
    if (rans)
        out += "MARKER_HEATFLUX= ( blade, 0.0 )\n";
    else
        out += "MARKER_EULER= ( blade )\n";
    // pitchAngle serves two purposes. For an axial row it is written as the shift along y, so it
    // is a length; for a radial row it is an angle in radians, turned into degrees about z, for
    // example 0.314159 into 18. The sign follows the layout and must lead from periodic1 to
    // periodic2.
    if (axial) {
        line(out, "MARKER_PERIODIC= ( periodic1, periodic2, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, {:.10e}, 0.0 )",
             mesh.pitchAngle);
    } else {
        const double angle = mesh.pitchAngle * 180.0 / pi;
        line(out, "MARKER_PERIODIC= ( periodic1, periodic2, 0.0, 0.0, 0.0, 0.0, 0.0, {:.10f}, 0.0, 0.0, 0.0 )",
             row.layout == CFDLayout::centrifugal ? angle : -angle);
    }
    out += "MARKER_TURBOMACHINERY= ( inflow, outflow )\nMARKER_ANALYZE= ( inflow, outflow )\n"
           "MARKER_ANALYZE_AVERAGE= MASSFLUX\n";
    // The inflow direction is given as components: 60 degrees becomes 0.5 and 0.866. The outflow
    // gets pOut, which for a radial row may differ from the pressure at the trailing edge.
    line(out,
         "MARKER_GILES= ( inflow, TOTAL_CONDITIONS_PT, {:.6e}, {:.4f}, {:.8f}, {:.8f}, 0.0, 1.0, 1.0, outflow, "
         "STATIC_PRESSURE, {:.6e}, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0 )",
         v.p0, v.T0, std::cos(alpha), std::sin(alpha), v.pOut);
    out += "SPATIAL_FOURIER= NO\n";
    line(out, "TURBOMACHINERY_KIND= {}", turbomachineryKind(row.layout));
    out += "TURBO_PERF_KIND= TURBINE\nAVERAGE_PROCESS_KIND= MIXEDOUT\nPERFORMANCE_AVERAGE_PROCESS_KIND= MIXEDOUT\n"
           "MIXEDOUT_COEFF= ( 1.0, 1.0E-05, 15 )\nAVERAGE_MACH_LIMIT= 0.03\nMARKER_PLOTTING= ( blade )\n"
           "MARKER_MONITORING= ( blade )\n";
    out += "% ---- numerics\nNUM_METHOD_GRAD= WEIGHTED_LEAST_SQUARES\n";
    line(out, "CFL_NUMBER= {:.1f}", s.cflStart);
    out += "CFL_ADAPT= YES\n";
    // The CFL number is multiplied by 0.5 or 1.2 as the solution behaves badly or well. The
    // starting value is also the lower limit.
    line(out, "CFL_ADAPT_PARAM= ( 0.5, 1.2, {:.1f}, {:.1f} )", s.cflStart, s.cflMax);
    out += "LINEAR_SOLVER= FGMRES\nLINEAR_SOLVER_PREC= ILU\nLINEAR_SOLVER_ERROR= 1E-4\nLINEAR_SOLVER_ITER= 10\n";
    out += "CONV_NUM_METHOD_FLOW= ROE\nENTROPY_FIX_COEFF= 0.05\nMUSCL_FLOW= YES\nSLOPE_LIMITER_FLOW= VAN_ALBADA_EDGE\n"
           "TIME_DISCRE_FLOW= EULER_IMPLICIT\n";
    if (rans)
        out += "CONV_NUM_METHOD_TURB= SCALAR_UPWIND\nMUSCL_TURB= NO\nTIME_DISCRE_TURB= EULER_IMPLICIT\n"
               "CFL_REDUCTION_TURB= 1.0\n";
    out += "% ---- convergence and output\n";
    line(out, "ITER= {}", s.iterations);
    out += "CONV_FIELD= RMS_DENSITY\n";
    // Written with one decimal, so a target of -7.26 becomes -7.3.
    line(out, "CONV_RESIDUAL_MINVAL= {:.1f}", s.residualTarget);
    out += "CONV_STARTITER= 50\n";
    out += "MESH_FILENAME= mesh.su2\nMESH_FORMAT= SU2\nTABULAR_FORMAT= CSV\nCONV_FILENAME= history\n"
           "RESTART_FILENAME= restart_flow.dat\nVOLUME_FILENAME= flow\nSURFACE_FILENAME= surface_flow\n";
    out += "OUTPUT_FILES= ( RESTART_ASCII, SURFACE_CSV, PARAVIEW )\nVOLUME_OUTPUT= ( COORDINATES, SOLUTION, PRIMITIVE )\n"
           "OUTPUT_WRT_FREQ= 250\n";
    out += "HISTORY_OUTPUT= ( ITER, RMS_RES, TURBO_PERF )\n"
           "SCREEN_OUTPUT= ( INNER_ITER, RMS_DENSITY, RMS_ENERGY, MassFlowIn_1, MassFlowOut_1 )\n"
           "SCREEN_WRT_FREQ_INNER= 50\nHISTORY_WRT_FREQ_INNER= 10\n";
    return out;
}

} // namespace SU2Writer
