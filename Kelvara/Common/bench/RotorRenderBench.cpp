// Speed of the 3-D renderer on the largest display mesh of the four default
// expander designs: one-off snapshots at the export, report and datasheet
// sizes, and re-renders of a kept scene as the interactive view makes them.
#include "Kelvara/Common/RotorRenderer.hpp"
#include "Kelvara/Common/RotorScene.hpp"

#include "TurbineDesign/RotorModelBuilder.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include <benchmark/benchmark.h>

namespace {

const RotorMesh& largestMesh()
{
    static const RotorMesh mesh = [] {
        RotorMesh best;
        for (TurbineKind kind : allTurbineKinds) {
            TurbineInputs inputs;
            inputs.kind = kind;
            const auto mesh = displayMesh(TurbineDesigner::design(inputs));
            if (mesh && mesh->triangleCount() > best.triangleCount()) best = *mesh;
        }
        return best;
    }();
    return mesh;
}

void snapshot(benchmark::State& state)
{
    const RotorMesh& mesh = largestMesh();
    for (auto _ : state) {
        auto image = RotorScene::snapshot(mesh, Qt::white, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(image);
    }
    state.counters["triangles"] = mesh.triangleCount();
}
BENCHMARK(snapshot)->Args({1200, 800})->Args({1600, 1200})->Args({900, 700})->Unit(benchmark::kMillisecond)->UseRealTime();

void interactive(benchmark::State& state)
{
    const auto built = RotorScene::build(largestMesh(), QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    RotorRenderer renderer;
    SceneNode rotor = built->rotor;
    for (auto _ : state) {
        rotor.eulerAngles.y += 0.0349;
        QImage image = renderer.render(*built->scene, built->camera, built->lens, rotor,
                                       QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
                                       static_cast<int>(state.range(2)));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(interactive)->Args({1400, 920, 2})->Args({1800, 1400, 2})->Args({1400, 920, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
