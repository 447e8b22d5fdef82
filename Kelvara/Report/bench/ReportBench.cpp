// Speed of a full design report: the recompression example with the
// expander and compressor designs, every section on, without and with the
// cycle's heat-exchanger designs; and the 3-D pictures' share of it. The
// reports' processor time is the whole process's, as the pictures render on
// worker threads.
#include "Kelvara/Report/ReportWriter.hpp"

#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "HeatExchangers/HXCycleLink.hpp"
#include "HeatExchangers/HXDesigner.hpp"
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

// The same with a design of every exchanger duty of the cycle, `copies`
// times over: 1 gives 17 pages with 4 exchanger sheets, 4 gives 29 pages with
// 16 (a plant with many exchangers).
ReportContent contentWithExchangers(int copies)
{
    static const std::vector<HXDesign> designs = [] {
        std::vector<HXDesign> out;
        for (const HXDuty& duty : HXCycleLink::duties(content().results))
            out.push_back(HXDesigner::design(duty, HXSettings::recommended(duty)));
        return out;
    }();
    ReportContent c = content();
    for (int k = 0; k < copies; ++k) c.exchangers.insert(c.exchangers.end(), designs.begin(), designs.end());
    return c;
}

void writeReport(benchmark::State& state, const ReportContent& c)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) pages = writeDesignReport(path, c, ReportOptions{}, UnitSystem::si);
    state.counters["pages"] = pages;
    state.counters["exchangers"] = static_cast<double>(c.exchangers.size());
}

void fullReport(benchmark::State& state) { writeReport(state, content()); }
BENCHMARK(fullReport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void fullReportWithExchangers(benchmark::State& state)
{
    writeReport(state, contentWithExchangers(static_cast<int>(state.range(0))));
}
BENCHMARK(fullReportWithExchangers)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The two machine pictures one after the other, meshes made beforehand.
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

// Every exchanger picture of the report one after the other, meshes included.
void exchangerPictures(benchmark::State& state)
{
    const std::vector<HXDesign> designs = contentWithExchangers(1).exchangers;
    for (auto _ : state)
        for (const HXDesign& design : designs) benchmark::DoNotOptimize(HXSheet::picture(design));
    state.counters["pictures"] = static_cast<double>(designs.size());
}
BENCHMARK(exchangerPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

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
