// A stand-in for the SU2 8.1 flow solver, for the runner tests only. It is
// started as SU2_CFD is, "SU2_CFD config.cfg" in the row folder, reads the
// case the writer made and writes the files a serial SU2_CFD 8.1.0 writes, in
// their shape: "history.csv" from iteration 0 row by row (flushed, as the
// solver does) with its last row at the stop iteration, "restart_flow.csv"
// and "surface_flow.csv" every OUTPUT_WRT_FREQ iterations and at a normal
// end, "flow.vtu" and a "TURBOMACHINERY/" folder. It fills the columns as 8.1
// does: TemperatureIn_1 and TemperatureOut_1 are 0, TPLC_1 and KELC_1 carry
// no meaning, MassFlowOut_1 is positive. It solves nothing: the flow it
// reports is a uniform real-gas state leaving at the blade's exit angle.
// A normal end prints "Exit Success (SU2_CFD)" and exits with 0; a divergence
// prints "SU2 has diverged (NaN detected)." and "Error Exit" and exits with 1.
//
// Its behaviour is chosen by KELVARA_STANDIN_MODE:
//   converge        the residual reaches the target before iteration 800 (default)
//   diverge-once    the first run in a folder diverges, later ones converge
//   diverge-always  every run diverges
//   angle-off-then-diverge  the first run in a folder converges with an exit
//                   angle 4° below the blade angle, every later run diverges
//   no-history      never writes a history; ends on SIGTERM
//   ignore-term     never writes a history and keeps running 2 s after SIGTERM
//   slow-start      an empty history at once, rows only after 1 s
//   exit1           prints a message and exits with status 1, no history
//   steady-long     mass flow and angle steady, residual stuck at −5, runs until stopped
//   angle-off       converges with an exit angle 4° below the blade angle
//   angle-stuck     converges with an exit angle of 66° whatever the blade
//   conserved       converges; point files hold only the conserved variables
//   rms-only        converges; the history has no turbomachinery columns
//   nan-iteration   converges; the iteration column holds "nan"
// With KELVARA_STANDIN_DIVERGE_IN set, every run whose row folder name
// contains that text diverges whatever the mode.
// Everything it reads of the case and of its start is echoed to standard
// output, which the runner sends to "su2_log.txt".
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "../support/SU2Outputs.hpp"
#include "CFD/PengRobinsonCO2.hpp"

namespace {

std::atomic<bool> terminateRequested{false};

void onTerminate(int) { terminateRequested = true; }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// "( a, b, c )" → the numbers a, b, c (words give NaN).
std::vector<std::string> listItems(const std::string& value) {
    std::vector<std::string> out;
    std::string inner = value;
    if (const auto open = inner.find('('); open != std::string::npos) inner = inner.substr(open + 1);
    if (const auto close = inner.rfind(')'); close != std::string::npos) inner = inner.substr(0, close);
    std::stringstream ss(inner);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(trim(item));
    return out;
}

double number(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end && end != s.c_str() ? v : NAN;
}

struct Mesh {
    std::vector<double> x, y;
    std::set<long> blade;
    long ni = 0; // points along the lower boundary line before it turns (from the inflow marker)
};

Mesh readMesh(const std::string& path) {
    Mesh m;
    std::ifstream in(path);
    std::string line, marker;
    long npoin = -1, elements = 0;
    while (std::getline(in, line)) {
        if (line.rfind("NELEM=", 0) == 0) {
            elements = std::stol(line.substr(6));
            for (long k = 0; k < elements && std::getline(in, line); ++k) {
            }
        } else if (line.rfind("NPOIN=", 0) == 0) {
            npoin = std::stol(line.substr(6));
            for (long k = 0; k < npoin && std::getline(in, line); ++k) {
                std::stringstream ss(line);
                double x = 0, y = 0;
                ss >> x >> y;
                m.x.push_back(x);
                m.y.push_back(y);
            }
        } else if (line.rfind("MARKER_TAG=", 0) == 0) {
            marker = trim(line.substr(11));
        } else if (line.rfind("MARKER_ELEMS=", 0) == 0) {
            const long n = std::stol(line.substr(13));
            for (long k = 0; k < n && std::getline(in, line); ++k) {
                std::stringstream ss(line);
                long type = 0, a = 0, b = 0;
                ss >> type >> a >> b;
                if (marker == "blade") {
                    m.blade.insert(a);
                    m.blade.insert(b);
                }
                if (marker == "inflow" && k == 0) m.ni = b; // the first inflow edge joins 0 and ni
            }
        }
    }
    return m;
}

// The exit angle of the blade, degrees, from the slope of the lower boundary
// behind the trailing edge in conformal coordinates.
double bladeExitAngle(const Mesh& m, const std::string& kind, double rMean) {
    const size_t b = static_cast<size_t>(m.ni - 1), a = b - 1;
    auto conformal = [&](size_t p) {
        const double r = std::hypot(m.x[p], m.y[p]);
        if (kind == "AXIAL") return std::pair{m.x[p] / rMean, m.y[p] / rMean};
        if (kind == "CENTRIFUGAL") return std::pair{std::log(r), std::atan2(m.y[p], m.x[p])};
        return std::pair{-std::log(r), std::atan2(-m.y[p], m.x[p])};
    };
    const auto [m0, t0] = conformal(a);
    const auto [m1, t1] = conformal(b);
    return std::atan2(t1 - t0, m1 - m0) * 180 / M_PI;
}

} // namespace

int main(int argc, char** argv) {
    const char* modeText = std::getenv("KELVARA_STANDIN_MODE");
    const std::string mode = modeText && *modeText ? modeText : "converge";
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("StandIn: mode %s\n", mode.c_str());
    std::printf("StandIn: pid %ld\n", static_cast<long>(getpid()));
    for (int k = 0; k < argc; ++k) std::printf("StandIn: argv[%d] %s\n", k, argv[k]);
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd)) std::printf("StandIn: cwd %s\n", cwd);
    for (const char* name : {"OMP_NUM_THREADS", "OMPI_MCA_ess_singleton_isolated", "TMPDIR", "PMIX_MCA_gds"}) {
        const char* v = std::getenv(name);
        std::printf("StandIn: env %s=%s\n", name, v ? v : "(unset)");
    }
    if (const char* tmp = std::getenv("TMPDIR")) {
        struct stat st {};
        if (::stat(tmp, &st) == 0) std::printf("StandIn: TMPDIR mode %o\n", static_cast<unsigned>(st.st_mode & 0777));
    }
    int stdinByte = std::getchar();
    std::printf("StandIn: stdin %s\n", stdinByte == EOF ? "empty" : "not empty");

    if (argc != 2) {
        std::printf("Error: usage SU2_CFD config.cfg\n");
        return 2;
    }
    std::ifstream cfg(argv[1]);
    if (!cfg) {
        std::printf("Error: cannot open %s\n", argv[1]);
        return 2;
    }
    std::map<std::string, std::string> keys;
    for (std::string line; std::getline(cfg, line);) {
        std::printf("config: %s\n", line.c_str());
        if (line.empty() || line[0] == '%') continue;
        const auto eq = line.find('=');
        if (eq != std::string::npos) keys[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }

    if (mode == "exit1") {
        std::printf("Error in \"void CConfig::SetPostprocessing\": stand-in stops as asked.\n");
        std::printf("------------------------------ Error Exit -------------------------------\n");
        return 1;
    }
    std::signal(SIGTERM, onTerminate);
    if (mode == "no-history" || mode == "ignore-term") {
        // Stands for an MPI start-up that never gets going.
        for (int k = 0; k < 60000; ++k) {
            if (terminateRequested) {
                if (mode == "no-history") {
                    std::signal(SIGTERM, SIG_DFL);
                    std::raise(SIGTERM);
                }
                sleepMs(2000);
                return 0;
            }
            sleepMs(10);
        }
        return 0;
    }

    const bool rans = keys["SOLVER"] == "RANS";
    const int iterations = std::atoi(keys["ITER"].c_str());
    const double target = number(keys["CONV_RESIDUAL_MINVAL"]);
    const int every = std::max(1, std::atoi(keys["HISTORY_WRT_FREQ_INNER"].c_str()));
    const int pointsEvery = keys.count("OUTPUT_WRT_FREQ") ? std::max(1, std::atoi(keys["OUTPUT_WRT_FREQ"].c_str())) : 250;
    const double gamma = number(keys["GAMMA_VALUE"]);
    const auto giles = listItems(keys["MARKER_GILES"]);
    const double p0 = number(giles.at(2)), T0 = number(giles.at(3)), pOut = number(giles.at(11));
    const std::string kind = keys["TURBOMACHINERY_KIND"];
    const Mesh mesh = readMesh(keys["MESH_FILENAME"]);
    double rMean = 1;
    if (kind == "AXIAL") {
        // The pitch over the blade count is 2π rMean / count; the periodic shift is that pitch.
        const auto periodic = listItems(keys["MARKER_PERIODIC"]);
        const double pitch = number(periodic.at(9));
        std::ifstream again(argv[1]);
        std::string first;
        std::getline(again, first);
        const auto comma = first.rfind(", ");
        const int count = std::atoi(first.substr(comma + 2).c_str());
        rMean = pitch * count / (2 * M_PI);
    }
    double angle = bladeExitAngle(mesh, kind, rMean);
    if (mode == "angle-off" || mode == "angle-off-then-diverge") angle -= 4;
    if (mode == "angle-stuck") angle = 66;

    // Blade speed at the outlet, for the tangential velocity of a rotor.
    double U = 0;
    const std::string motion = keys["GRID_MOVEMENT"];
    const bool moving = motion == "STEADY_TRANSLATION" || motion == "ROTATING_FRAME";
    double gridVx = 0, gridVy = 0;
    if (motion == "STEADY_TRANSLATION") {
        std::stringstream ss(keys["TRANSLATION_RATE"]);
        ss >> gridVx >> gridVy;
        U = std::fabs(gridVy);
    } else if (motion == "ROTATING_FRAME") {
        std::stringstream ss(keys["ROTATION_RATE"]);
        double wx = 0, wy = 0, wz = 0;
        ss >> wx >> wy >> wz;
        const size_t outlet = static_cast<size_t>(mesh.ni - 1);
        U = std::fabs(wz) * std::hypot(mesh.x[outlet], mesh.y[outlet]);
    }

    // Runs in this folder so far (a marker file the stand-in keeps beside the case).
    int runsBefore = 0;
    {
        std::ifstream marker(".standin-runs");
        marker >> runsBefore;
    }
    std::ofstream(".standin-runs") << runsBefore + 1 << "\n";
    bool diverge = mode == "diverge-always" || (mode == "diverge-once" && runsBefore == 0) ||
                   (mode == "angle-off-then-diverge" && runsBefore > 0);
    if (const char* where = std::getenv("KELVARA_STANDIN_DIVERGE_IN"); where && *where) {
        const std::string folder = std::filesystem::current_path().filename().string();
        if (folder.find(where) != std::string::npos) diverge = true;
    }

    const PengRobinsonCO2 gas(gamma);
    const double Tout = T0 - 10;
    const double rho = gas.density(pOut, Tout).value_or(100);
    const double speed = 100;
    const double Vn = speed * std::cos(angle * M_PI / 180);
    // The angle is relative to the blade: a rotor's absolute tangential velocity adds the blade speed.
    const double Vt = speed * std::sin(angle * M_PI / 180) + U;
    const double absAngle = std::atan2(Vt, Vn) * 180 / M_PI;
    const double massFlow = rho * Vn * 0.01;
    // The inlet: a slow axial or radial approach at 2 % below the total pressure.
    const double pIn = 0.98 * p0, TIn = T0 - 1;
    const double rhoIn = gas.density(pIn, TIn).value_or(100);
    const double VnIn = massFlow / (rhoIn * 0.01);
    const double hIn = gas.enthalpy(rhoIn, TIn), sIn = gas.entropy(rhoIn, TIn);
    const double hOut = gas.enthalpy(rho, Tout), sOut = gas.entropy(rho, Tout);
    const double h0In = hIn + 0.5 * VnIn * VnIn, h0Out = hOut + 0.5 * (Vn * Vn + Vt * Vt);
    const double h2s = gas.enthalpyPS(pOut, sIn, Tout).value_or(hOut);
    const double p0Out = 0.97 * p0;

    auto names = SU2Outputs::historyColumns(rans);
    if (mode == "rms-only") names.resize(rans ? 9 : 7);
    std::FILE* history = std::fopen("history.csv", "w");
    if (!history) return 3;
    auto writeRow = [&](int iter, double residual) {
        const std::map<std::string, double> v = {
            {"Inner_Iter", mode == "nan-iteration" ? NAN : iter}, {"rms[Rho]", residual},   {"rms[RhoU]", residual + 1},
            {"rms[RhoV]", residual + 1},       {"rms[RhoE]", residual + 2},                {"rms[k]", residual - 0.5},
            {"rms[w]", residual + 3},          {"EntropyIn_1", sIn},                        {"EntropyOut_1", sOut},
            {"TotalEntahalpyIn_1", h0In},      {"TotalEnthalpyOut_1", h0Out},               {"TotPressureIn_1", p0},
            {"TotPressureOut_1", p0Out},       {"PressureIn_1", pIn},                       {"PressureOut_1", pOut},
            {"TotTemperatureIn_1", T0},        {"TotTemperatureOut_1", U > 0 ? T0 - 20 : T0},
            // SU2 8.1 never sets these two.
            {"TemperatureIn_1", 0.0},          {"TemperatureOut_1", 0.0},
            {"DensityIn_1", rhoIn},            {"DensityOut_1", rho},                       {"NormalVelocityIn_1", VnIn},
            {"NormalVelocityOut_1", Vn},       {"TangentialVelocityIn_1", 0.0},             {"TangentialVelocityOut_1", Vt},
            {"MassFlowIn_1", massFlow},        {"MassFlowOut_1", massFlow},
            {"MachIn_1", VnIn / gas.soundSpeed(rhoIn, TIn)}, {"MachOut_1", speed / gas.soundSpeed(rho, Tout)},
            {"AbsFlowAngleIn_1", 0.0},         {"AbsFlowAngleOut_1", absAngle},
            // Without meaning in 8.1 (the relative speed is squared wrongly).
            {"KELC_1", 0.9941680715},          {"TPLC_1", 178.3091747},
            {"EntropyGen", (sOut - sIn) / sIn}, {"EulerianWork", U * Vt},
            {"TotStaticEff", (h0In - h0Out) / std::max(1.0, h0In - h2s)},
            {"TotTotEff", (h0In - h0Out) / std::max(1.0, h0In - h2s - 0.5 * Vn * Vn)},
            {"PRTS", p0 / pOut},               {"PRTT", p0 / p0Out},
            {"KELC_all", 0.9941680715},        {"TPLC_all", 178.3091747}};
        std::fputs(SU2Outputs::row(names, v).c_str(), history);
        std::fflush(history);
    };

    if (mode == "slow-start") {
        std::fflush(history);
        sleepMs(1000);
    }
    std::fputs(SU2Outputs::header(names).c_str(), history);
    std::fflush(history);

    // What the solver writes besides the requested files.
    std::filesystem::create_directories("TURBOMACHINERY");
    for (const char* name : {"inflow_spanwise_kinematic_values.dat.dat", "inflow_spanwise_thermodynamic_values.dat.dat",
                             "outflow_spanwise_kinematic_values.dat", "outflow_spanwise_thermodynamic_values.dat.dat",
                             "spanwise_division_inflow.dat", "spanwise_division_outflow.dat"})
        std::ofstream(std::string("TURBOMACHINERY/") + name) << "TITLE = \"stand-in\"\nVARIABLES =\n";

    auto finishDiverged = [&] {
        std::fclose(history);
        std::printf("\n\nError in \"void CSolver::SetResidual_RMS(const CGeometry*, const CConfig*)\": \n");
        std::printf("-------------------------------------------------------------------------\n");
        std::printf("SU2 has diverged (NaN detected).\n");
        std::printf("------------------------------ Error Exit -------------------------------\n\n\n");
        return 1;
    };

    // Point files of the solution so far, as the solver writes them every OUTPUT_WRT_FREQ iterations.
    auto writePoints = [&] {
        const bool conserved = mode == "conserved";
        const std::vector<std::string> columns =
            conserved ? std::vector<std::string>{"PointID", "x", "y", "Density", "Momentum_x", "Momentum_y", "Energy"}
                      : SU2Outputs::pointColumns(rans, moving);
        std::string restart = SU2Outputs::pointHeader(columns), surface = restart;
        const size_t n = mesh.x.size();
        const double cx = speed * std::cos(angle * M_PI / 180), cy = speed * std::sin(angle * M_PI / 180);
        for (size_t p = 0; p < n; ++p) {
            const double T = Tout - 5.0 * static_cast<double>(p) / static_cast<double>(n);
            const double r = gas.density(pOut, T).value_or(100);
            const double energy = r * (gas.internalEnergy(r, T) + 0.5 * speed * speed);
            const bool wall = mesh.blade.count(static_cast<long>(p)) > 0;
            const std::map<std::string, double> v = {
                {"PointID", static_cast<double>(p)}, {"x", mesh.x[p]}, {"y", mesh.y[p]}, {"Density", r},
                {"Momentum_x", r * cx}, {"Momentum_y", r * cy}, {"Energy", energy}, {"Turb_Kin_Energy", 15.0},
                {"Omega", 1.7e6}, {"Grid_Velocity_x", gridVx}, {"Grid_Velocity_y", motion == "STEADY_TRANSLATION" ? gridVy : 0.0},
                {"Pressure", gas.pressure(r, T)}, {"Temperature", T}, {"Mach", speed / gas.soundSpeed(r, T)},
                {"Pressure_Coefficient", 0.98}, {"Velocity_x", cx}, {"Velocity_y", cy}, {"Laminar_Viscosity", 3.0e-5},
                {"Skin_Friction_Coefficient_x", wall ? -1.3e-4 : 0.0}, {"Y_Plus", wall ? 35.0 : 0.0},
                {"Eddy_Viscosity", 2.0e-3}};
            const std::string line = SU2Outputs::pointRow(columns, v);
            restart += line;
            if (wall) surface += line;
        }
        std::ofstream("restart_flow.csv") << restart;
        std::ofstream("surface_flow.csv") << surface;
        std::ofstream("flow.vtu") << "<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"1.0\">\n"
                                     "<UnstructuredGrid/>\n</VTKFile>\n";
    };
    // A stop request ends the solver as SIGTERM does: at once, by the signal.
    auto dieIfAsked = [&] {
        if (!terminateRequested) return;
        std::fclose(history);
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    };

    // Rows from iteration 0 at the history frequency; the last row at the
    // iteration the run stops (converged, diverged or at ITER − 1).
    const int last = std::max(iterations, 1) - 1;
    int iter = 0;
    double residual = -1;
    if (diverge) {
        // Grows for a few rows and stops before the first point files.
        for (iter = 0; iter <= 5 * every; iter += every) {
            residual = -1.0 + 0.8 * (iter / every);
            writeRow(iter, residual);
            sleepMs(3);
        }
        return finishDiverged();
    }
    const bool steadyLong = mode == "steady-long";
    for (iter = 0; !steadyLong; iter += every) {
        dieIfAsked();
        const int at = std::min(iter, last);
        residual = -1.0 - 0.1 * (at / every);
        writeRow(at, residual);
        if (residual <= target || at == last) {
            iter = at;
            break;
        }
        if (at > 0 && at % pointsEvery == 0) writePoints();
        sleepMs(2);
    }
    // Steady but never reaching the target: runs until it is stopped (or far
    // beyond its iteration count).
    for (iter = 0; steadyLong && iter <= std::max(iterations, 1) * 100; iter += every) {
        dieIfAsked();
        residual = std::max(-5.0, -1.0 - 0.1 * (iter / every));
        writeRow(iter, residual);
        if (iter > 0 && iter % pointsEvery == 0) writePoints();
        sleepMs(1);
    }
    std::fclose(history);
    writePoints();
    std::printf("StandIn: finished at iteration %d\n", iter);
    std::printf("\n------------------------- Exit Success (SU2_CFD) ------------------------\n\n");
    return 0;
}
