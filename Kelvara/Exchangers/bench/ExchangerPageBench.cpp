// GUI-thread cost of the exchanger page's pictures, offscreen: the Sheet
// tab's picture (the display mesh and its 900 × 700 snapshot) of a design of
// each construction, the finned air cooler being the largest mesh, and the
// datasheet PDF export with its picture.
#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/HXModelBuilder.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Shell/KelvaraApp.hpp"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QApplication& application()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ExchangerPageBench";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        KelvaraApp::configureApplication();
        return created;
    }();
    return *app;
}

HXDesign designOf(int which)
{
    struct Pick {
        const CycleResults& cycle;
        HXRole role;
        std::optional<HXKind> kind;
    };
    const Pick picks[] = {{HXFixtures::recuperated(), HXRole::recuperator, std::nullopt},
                          {HXFixtures::recuperated(), HXRole::recuperator, HXKind::shellTube},
                          {HXFixtures::airCooled(), HXRole::cooler, std::nullopt},
                          {HXFixtures::fired(), HXRole::heater, std::nullopt}};
    const Pick& p = picks[which];
    const HXDuty duty = HXFixtures::duty(p.cycle, p.role);
    HXSettings s = HXSettings::recommended(duty);
    if (p.kind) s.kind = *p.kind;
    return HXDesigner::design(duty, s);
}

const char* names[] = {"pche", "shell-and-tube", "finned air cooler", "fired heater"};

void BM_SheetPicture(benchmark::State& state)
{
    application();
    const HXDesign d = designOf(static_cast<int>(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    state.counters["triangles"] = HXModelBuilder::mesh(d, MeshDetail::display).triangleCount();
    for (auto _ : state) benchmark::DoNotOptimize(HXSheet::picture(d));
}
BENCHMARK(BM_SheetPicture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_DatasheetPDF(benchmark::State& state)
{
    application();
    const HXDesign d = designOf(static_cast<int>(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("sheet.pdf");
    setSaveChooser([file](QWidget*, const SaveRequest&) -> std::optional<QString> { return file; });
    for (auto _ : state) benchmark::DoNotOptimize(exportExchangerDatasheetPDF(d, UnitSystem::si, nullptr));
    setSaveChooser({});
}
BENCHMARK(BM_DatasheetPDF)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
