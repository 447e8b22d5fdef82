// Cost of writing the case files of a row of the normal resolution into its
// folder, and of reading a fine grid's conserved-only restart file and
// deriving its flow variables.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "CFD/CFDField.hpp"
#include "CFD/CFDRunner.hpp"
#include "CFD/SU2Writer.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

namespace fs = std::filesystem;

namespace {

// Designs a turbine from default inputs with just the kind changed. front() needs a plan with at
// least one row.
CFDRow firstRow(TurbineKind kind) {
    TurbineInputs in;
    in.kind = kind;
    return CFDPlan::build(TurbineDesigner::design(in)).rows.front();
}

} // namespace

static void WriteCaseNormalRow(benchmark::State& state) {
    const CFDRow row = firstRow(static_cast<TurbineKind>(state.range(0)));
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and a unique
    // folder keeps parallel runs apart.
    std::string pattern = (fs::temp_directory_path() / "kelvara-bench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    // The benchmark calls nothing but writeCase on the runner, so the solver path need not lead to
    // a program.
    CFDRunner runner("/nonexistent/SU2_CFD", folder, CFDSettings{});
    const CFDRowBoundary inlet{row.meanInletP0, row.meanInletT0, row.meanInletAlpha, row.meanExitP};
    // Every iteration writes into the same folder, so after the first one the cost is that of
    // replacing existing files.
    for (auto _ : state) benchmark::DoNotOptimize(runner.writeCase(row, std::nullopt, inlet));
    fs::remove_all(folder);
}
BENCHMARK(WriteCaseNormalRow)->Arg(static_cast<int>(TurbineKind::radialInflow))->Arg(static_cast<int>(TurbineKind::axial))
    ->Unit(benchmark::kMillisecond);

static void FineConservedRestart(benchmark::State& state) {
    const CFDRow row = firstRow(TurbineKind::axial);
    const PassageMesh mesh = PassageMesher::mesh(row, PassageMesher::Resolution::fine(), 1e-5);
    const PengRobinsonCO2 gas(1.21);
    std::string text = "\"PointID\",\"x\",\"y\",\"Density\",\"Momentum_x\",\"Momentum_y\",\"Energy\"\n";
    const int n = mesh.pointCount();
    for (int p = 0; p < n; ++p) {
        // The temperature falls linearly from 600 K towards 580 K, 590 K halfway, so the density
        // differs from point to point.
        const double T = 600 - 20.0 * p / n;
        // Dereferenced unchecked: the gas model must have a density at 8 MPa over this temperature
        // range.
        const double rho = *gas.density(8e6, T);
        const double u = 120, v = 60;
        // Energy per volume, internal plus kinetic. The kinetic part is 0.5 * (14400 + 3600) =
        // 9000 J/kg.
        const double e = rho * (gas.internalEnergy(rho, T) + 0.5 * (u * u + v * v));
        text += fmt::format("{},{:.15e},{:.15e},{:.15e},{:.15e},{:.15e},{:.15e}\n", p, mesh.x[static_cast<size_t>(p)],
                            mesh.y[static_cast<size_t>(p)], rho, rho * u, rho * v, e);
    }
    // Parsing inside the loop gives deriveFlowVariables a fresh field each time, so both steps are
    // timed, while building the text is not.
    for (auto _ : state) {
        auto field = CFDField::parse(text, n);
        CFDField::deriveFlowVariables(*field, gas);
        benchmark::DoNotOptimize(field);
    }
}
BENCHMARK(FineConservedRestart)->Unit(benchmark::kMillisecond);
