// Speed of a full design report: the recompression example with the
// expander and compressor designs, every section on; and the 3-D pictures'
// share of it.
#include "Kelvara/Report/ReportWriter.hpp"

#include "Kelvara/Common/RotorScene.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "Kelvara/Cycle/CyclePath.hpp"
#include "PlantDesign/PIDLayout.hpp"
#include "PlantDesign/RunParameterDesign.hpp"
#include "TurbineDesign/RotorModelBuilder.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const ReportContent& content()
{
    static const ReportContent c = [] {
        ReportContent c;
        CycleInputs inputs = CycleInputs::example();
        inputs.layout = CycleLayout::recompression;
        c.results = BraytonDesign::design(inputs, false);
        c.path = buildPath(c.results);
        c.plant = RunParameterDesign::design(c.results, PlantOptions{});
        c.pid = PIDLayout::build(c.results, *c.plant);
        c.turbine = TurbineDesigner::design(TurbineInputs{});
        c.compressor = CompressorDesigner::design(CompressorInputs{});
        return c;
    }();
    return c;
}

void fullReport(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) pages = writeDesignReport(path, content(), ReportOptions{}, UnitSystem::si);
    state.counters["pages"] = pages;
}
BENCHMARK(fullReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void snapshots(benchmark::State& state)
{
    const RotorMesh rotor = *displayMesh(*content().turbine);
    const RotorMesh impeller = ImpellerModelBuilder::build(content().compressor->impeller, MeshDetail::display);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RotorScene::snapshot(rotor, Qt::white, 900, 700));
        benchmark::DoNotOptimize(RotorScene::snapshot(impeller, Qt::white, 900, 700));
    }
}
BENCHMARK(snapshots)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
