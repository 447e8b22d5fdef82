// A stand-in for the SU2 8.1 flow solver, for the runner tests only. It is
// started as SU2_CFD is, "SU2_CFD config.cfg" in the row folder, reads the
// case the writer made and writes the files SU2 8.1 writes, in their shape:
// "history.csv" row by row (flushed, as the solver does), then
// "restart_flow.csv" and "surface_flow.csv". It solves nothing: the flow it
// reports is a uniform real-gas state leaving at the blade's exit angle.
//
// Its behaviour is chosen by KELVARA_STANDIN_MODE:
//   converge        the residual reaches the target before iteration 800 (default)
//   diverge-once    the first run in a folder reports "has diverged", later ones converge
//   diverge-always  every run reports "has diverged"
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
// Everything it reads of the case and of its start is echoed to standard
// output, which the runner sends to "su2_log.txt".
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    if (mode == "angle-off") angle -= 4;
    if (mode == "angle-stuck") angle = 66;

    // Blade speed at the outlet, for the tangential velocity of a rotor.
    double U = 0;
    const std::string motion = keys["GRID_MOVEMENT"];
    if (motion == "STEADY_TRANSLATION") {
        std::stringstream ss(keys["TRANSLATION_RATE"]);
        double vx = 0, vy = 0;
        ss >> vx >> vy;
        U = std::fabs(vy);
    } else if (motion == "ROTATING_FRAME") {
        std::stringstream ss(keys["ROTATION_RATE"]);
        double wx = 0, wy = 0, wz = 0;
        ss >> wx >> wy >> wz;
        const size_t outlet = static_cast<size_t>(mesh.ni - 1);
        U = std::fabs(wz) * std::hypot(mesh.x[outlet], mesh.y[outlet]);
    }

    bool diverge = mode == "diverge-always";
    if (mode == "diverge-once" && access(".standin-diverged", F_OK) != 0) {
        std::ofstream(".standin-diverged") << "1\n";
        diverge = true;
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

    auto names = SU2Outputs::historyColumns(rans);
    if (mode == "rms-only") names.resize(rans ? 9 : 7);
    std::FILE* history = std::fopen("history.csv", "w");
    if (!history) return 3;
    auto writeRow = [&](int iter, double residual) {
        const std::map<std::string, double> v = {
            {"Inner_Iter", mode == "nan-iteration" ? NAN : iter},         {"rms[Rho]", residual},        {"rms[RhoU]", residual + 1},
            {"rms[RhoV]", residual + 1},  {"rms[RhoE]", residual + 2},   {"TotPressureIn_1", p0},
            {"TotPressureOut_1", 0.97 * p0}, {"PressureIn_1", 0.98 * p0}, {"PressureOut_1", pOut},
            {"TotTemperatureIn_1", T0},   {"TotTemperatureOut_1", U > 0 ? T0 - 20 : T0},
            {"TemperatureIn_1", T0 - 1},  {"TemperatureOut_1", Tout},    {"DensityOut_1", rho},
            {"NormalVelocityOut_1", Vn},  {"TangentialVelocityOut_1", Vt}, {"MassFlowIn_1", massFlow},
            {"MassFlowOut_1", -massFlow}, {"MachOut_1", speed / gas.soundSpeed(rho, Tout)},
            {"AbsFlowAngleOut_1", absAngle}, {"KELC_1", 0.04},          {"TPLC_1", 0.06},
            {"EulerianWork", U * Vt}};
        std::fputs(SU2Outputs::row(names, v).c_str(), history);
        std::fflush(history);
    };

    if (mode == "slow-start") {
        std::fflush(history);
        sleepMs(1000);
    }
    std::fputs(SU2Outputs::header(names).c_str(), history);
    std::fflush(history);

    if (diverge) {
        for (int k = 1; k <= 5; ++k) {
            writeRow(k * every, -1.0 + 0.8 * k);
            sleepMs(3);
        }
        std::printf("\n !!! Error: SU2 has diverged (NaN detected). Now exiting... !!! \n");
        std::fclose(history);
        return 0;
    }

    // Point files of the solution so far, as the solver writes them every OUTPUT_WRT_FREQ iterations.
    auto writePoints = [&] {
    const bool conserved = mode == "conserved";
    const std::vector<std::string> columns =
        conserved ? std::vector<std::string>(SU2Outputs::pointColumns().begin(), SU2Outputs::pointColumns().begin() + 7)
                  : SU2Outputs::pointColumns();
    auto header = [&] {
        std::string h;
        for (size_t k = 0; k < columns.size(); ++k) h += (k ? ",\"" : "\"") + columns[k] + "\"";
        return h + "\n";
    };
    std::string restart = header(), surface = header();
    const size_t n = mesh.x.size();
    const double cx = speed * std::cos(angle * M_PI / 180), cy = speed * std::sin(angle * M_PI / 180);
    for (size_t p = 0; p < n; ++p) {
        const double T = Tout - 5.0 * static_cast<double>(p) / static_cast<double>(n);
        const double r = gas.density(pOut, T).value_or(100);
        const double energy = r * (gas.internalEnergy(r, T) + 0.5 * speed * speed);
        std::string line = fmt::format("{},{:.15e},{:.15e},{:.15e},{:.15e},{:.15e},{:.15e}", p, mesh.x[p], mesh.y[p], r,
                                       r * cx, r * cy, energy);
        if (!conserved)
            line += fmt::format(",{:.15e},{:.15e},{:.15e},{:.15e},{:.15e},{:.15e}", gas.pressure(r, T), T,
                                speed / gas.soundSpeed(r, T), 0.0, cx, cy);
        line += "\n";
        restart += line;
        if (mesh.blade.count(static_cast<long>(p))) surface += line;
    }
    std::ofstream("restart_flow.csv") << restart;
    std::ofstream("surface_flow.csv") << surface;
    };
    // A stop request ends the solver as SIGTERM does: at once, by the signal.
    auto dieIfAsked = [&] {
        if (!terminateRequested) return;
        std::fclose(history);
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    };
    int iter = 0;
    double residual = -1;
    if (mode == "steady-long") {
        for (iter = every; iter <= std::max(iterations, 1) * 100; iter += every) {
            dieIfAsked();
            residual = std::max(-5.0, residual - 0.1);
            writeRow(iter, residual);
            if (iter % 250 == 0) writePoints();
            sleepMs(1);
        }
    } else {
        for (iter = every; iter <= iterations; iter += every) {
            dieIfAsked();
            residual = -1.0 - 0.1 * (iter / every);
            writeRow(iter, residual);
            if (residual <= target) break;
            sleepMs(2);
        }
    }
    std::fclose(history);
    writePoints();
    std::printf("StandIn: finished at iteration %d\n", iter);
    return 0;
}
