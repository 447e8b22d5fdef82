// GUI-thread cost of the exchanger page's pictures, offscreen: the Sheet
// tab's picture (the display mesh and its 900 × 700 snapshot) of a design of
// each construction, the finned air cooler being the largest mesh, the
// datasheet PDF export with its picture, and the switch to the Sheet tab
// until its picture shows.
#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/HXModelBuilder.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/bench/TabSwitchTiming.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerView.hpp"
#include "Kelvara/Shell/KelvaraApp.hpp"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <time.h>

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

namespace {

// A tab switch (see TabSwitchTiming): on the air-cooled example's page
// another role is selected while the T–Q tab is open, then the Sheet tab is
// opened and the event loop runs until the sheet shows that role's picture.
// The roles take turns, so every switch shows a design whose picture is not
// stored.
void tabSwitch(benchmark::State& state)
{
    application();
    CycleModel cycle;
    cycle.setResults(HXFixtures::airCooled());
    HeatExchangerModel model;
    HeatExchangerView page(model, cycle);
    page.resize(1400, 900);
    page.show();  // takes the duties and designs every role
    auto settle = [&] {
        while (model.running() || model.iterating()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    };
    settle();
    std::vector<HXRole> roles;
    for (const auto& entry : model.designs()) roles.push_back(entry.first);
    if (roles.size() < 2) {
        state.SkipWithError("fewer than two exchanger designs");
        return;
    }
    auto pictureShown = [&] {
        auto* tab = qobject_cast<HXSheetTab*>(page.tabContent(HeatExchangerView::Tab::sheet));
        const HXDesign* d = model.selectedDesign();
        return tab && d && tab->renderedKey() == HXSheetTab::pictureKey(*d);
    };
    TabSwitchTiming timing;
    std::size_t run = 0;
    for (auto _ : state) {
        page.setTab(HeatExchangerView::Tab::tq);
        model.setSelected(roles[run++ % roles.size()]);
        settle();
        state.SetIterationTime(timing.run(
            [&] {
                page.setTab(HeatExchangerView::Tab::sheet);
                QPixmap shown = page.resultsArea()->grab();
                benchmark::DoNotOptimize(shown);
            },
            pictureShown));
    }
    timing.report(state);
    state.SetLabel("Sheet");
}
BENCHMARK(tabSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

} // namespace

BENCHMARK_MAIN();
