// GUI-thread cost of the expander page, offscreen: a new design arriving
// and shown (key figures, the open tab, painted), per open tab; and the
// datasheet PDF export of the default design with its rotor picture; and the
// switch to the Rotor 3D and Datasheet tabs until their pictures show.
#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/bench/TabSwitchTiming.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/Datasheet.hpp"
#include "Kelvara/Expander/ExpanderView.hpp"
#include "Kelvara/Expander/RotorTab.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Shell/KelvaraApp.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <time.h>

namespace {

QApplication& application()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ExpanderPageBench";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        KelvaraApp::configureApplication();
        return created;
    }();
    return *app;
}

// Two designs of one kind at different flows, so every run is a new design.
const std::array<TurbineDesign, 2>& designs()
{
    static const std::array<TurbineDesign, 2> pair = [] {
        TurbineInputs a;
        TurbineInputs b;
        b.massFlow *= 1.1;
        return std::array<TurbineDesign, 2>{TurbineDesigner::design(a), TurbineDesigner::design(b)};
    }();
    return pair;
}

// The time from a finished design reaching the GUI thread to the results
// area painted with it (the input column does not change). The design itself comes ready-made from the designer
// hook; waiting for the worker thread is not counted.
void showNewDesign(benchmark::State& state)
{
    application();
    const auto& pair = designs();
    CycleModel cycle;
    TurbineModel model;
    std::atomic<int> next{0};
    model.setDesigner([&](const TurbineInputs&) { return pair[static_cast<std::size_t>(next++ % 2)]; });
    ExpanderView page(model, cycle);
    page.resize(1480, 900);
    page.show();
    while (model.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    page.setTab(static_cast<ExpanderView::Tab>(state.range(0)));
    page.grab();
    for (auto _ : state) {
        model.runDesign();
        // Off the clock while the worker hands the design over.
        state.PauseTiming();
        while (model.running()) {
            state.ResumeTiming();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            state.PauseTiming();
            if (model.running()) QThread::usleep(50);
        }
        state.ResumeTiming();
        QPixmap shown = page.designedArea()->grab();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(ExpanderView::title(page.tab()).toStdString());
}
BENCHMARK(showNewDesign)
    ->DenseRange(0, 8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

void datasheetPDF(benchmark::State& state)
{
    application();
    const TurbineDesign& d = designs()[0];
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("Kelvara-expander-datasheet.pdf");
    setSaveChooser([&](QWidget*, const SaveRequest&) { return std::optional<QString>(path); });
    for (auto _ : state) {
        auto failure = exportExpanderDatasheetPDF(d, UnitSystem::si, nullptr);
        benchmark::DoNotOptimize(failure);
    }
    setSaveChooser({});
}
BENCHMARK(datasheetPDF)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// Painting the results area as it stands, for comparison with a new design.
void paintOnly(benchmark::State& state)
{
    application();
    CycleModel cycle;
    TurbineModel model;
    model.setDesigner([](const TurbineInputs&) { return designs()[0]; });
    ExpanderView page(model, cycle);
    page.resize(1480, 900);
    page.show();
    while (model.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    page.setTab(static_cast<ExpanderView::Tab>(state.range(0)));
    for (auto _ : state) {
        QPixmap shown = page.designedArea()->grab();
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(paintOnly)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

namespace {

// A tab switch (see TabSwitchTiming): a new design arrives while the
// Overview tab is open, then the Rotor 3D (1) or Datasheet (8) tab is opened
// and the event loop runs until that tab shows the new design's picture.
void tabSwitch(benchmark::State& state)
{
    application();
    const auto& pair = designs();
    CycleModel cycle;
    TurbineModel model;
    std::atomic<int> next{0};
    model.setDesigner([&](const TurbineInputs&) { return pair[static_cast<std::size_t>(next++ % 2)]; });
    ExpanderView page(model, cycle);
    page.resize(1480, 900);
    page.show();
    const auto target = static_cast<ExpanderView::Tab>(state.range(0));
    auto settle = [&] {
        while (model.running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    };
    settle();
    auto pictureShown = [&] {
        const TurbineDesign& d = *model.design();
        if (target == ExpanderView::Tab::rotor) {
            auto* tab = qobject_cast<RotorTab*>(page.tabContent(target));
            return tab && tab->view()->loadedKey() == RotorTab::key(d) && tab->view()->image().has_value();
        }
        auto* tab = qobject_cast<DatasheetTab*>(page.tabContent(target));
        return tab && tab->renderedKey() == DatasheetTab::imageKey(d);
    };
    TabSwitchTiming timing;
    for (auto _ : state) {
        page.setTab(ExpanderView::Tab::overview);
        model.runDesign();
        settle();
        state.SetIterationTime(timing.run(
            [&] {
                page.setTab(target);
                QPixmap shown = page.designedArea()->grab();
                benchmark::DoNotOptimize(shown);
            },
            pictureShown));
    }
    timing.report(state);
    state.SetLabel(ExpanderView::title(target).toStdString());
}
BENCHMARK(tabSwitch)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
