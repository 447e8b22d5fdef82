// GUI-thread cost of the compressor page, offscreen: a new design and then
// its map arriving and shown (key figures, the open tab, painted), per open
// tab; the switch to the Impeller and Sheet tabs until their pictures show;
// and the datasheet PDF export with its impeller picture.
#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/bench/TabSwitchTiming.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorSheet.hpp"
#include "Kelvara/Compressor/CompressorView.hpp"
#include "Kelvara/Compressor/ImpellerTab.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Shell/KelvaraApp.hpp"

#include "CompressorDesign/CompressorDesigner.hpp"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

#include <time.h>

namespace {

QApplication& application()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "CompressorPageBench";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        KelvaraApp::configureApplication();
        return created;
    }();
    return *app;
}

// Two designs at different flows, each with its map, so every run shows a
// new design (and a new impeller).
const std::array<CompressorDesign, 2>& designs()
{
    static const std::array<CompressorDesign, 2> pair = [] {
        std::array<CompressorDesign, 2> out;
        for (int i = 0; i < 2; ++i) {
            CompressorInputs in;
            in.massFlow *= 1.0 + 0.1 * i;
            out[static_cast<std::size_t>(i)] = CompressorDesigner::design(in);
            out[static_cast<std::size_t>(i)].map = CompressorDesigner::map(
                out[static_cast<std::size_t>(i)], CompressorModel::mapSpeedFractions(), CompressorModel::mapPointsPerLine);
        }
        return out;
    }();
    return pair;
}

// From a finished design reaching the GUI thread, through its map arriving,
// to the results area painted with both. The design and the map come
// ready-made from the model's hooks; waiting for the worker threads is not
// counted.
void showDesignWithMap(benchmark::State& state)
{
    application();
    const auto& pair = designs();
    CycleModel cycle;
    CompressorModel model;
    std::atomic<int> next{0};
    model.setDesigner([&](const CompressorInputs&) {
        CompressorDesign d = pair[static_cast<std::size_t>(next++ % 2)];
        d.map.clear();
        return d;
    });
    model.setMapper([&](const CompressorDesign& d) {
        return pair[d.inputs == pair[0].inputs ? 0 : 1].map;
    });
    CompressorView page(model, cycle);
    page.resize(1480, 940);
    page.show();
    while (model.running() || model.mapRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    page.setTab(static_cast<CompressorView::Tab>(state.range(0)));
    page.grab();
    for (auto _ : state) {
        model.runDesign();
        state.PauseTiming();
        while (model.running() || model.mapRunning()) {
            state.ResumeTiming();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            state.PauseTiming();
            if (model.running() || model.mapRunning()) QThread::usleep(50);
        }
        state.ResumeTiming();
        QPixmap shown = page.designedArea()->grab();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(CompressorView::title(page.tab()).toStdString());
}
BENCHMARK(showDesignWithMap)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(30);

// The datasheet PDF export with its impeller snapshot (900 × 700), the save
// dialog answered at once.
void datasheetPDF(benchmark::State& state)
{
    application();
    const CompressorDesign& d = designs()[0];
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("Kelvara-compressor-datasheet.pdf");
    setSaveChooser([&](QWidget*, const SaveRequest&) { return std::optional<QString>(path); });
    for (auto _ : state) {
        auto failure = exportCompressorDatasheetPDF(d, UnitSystem::si, nullptr);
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
    CompressorModel model;
    model.setDesigner([](const CompressorInputs&) { return designs()[0]; });
    model.setMapper([](const CompressorDesign&) { return designs()[0].map; });
    CompressorView page(model, cycle);
    page.resize(1480, 940);
    page.show();
    while (model.running() || model.mapRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    page.setTab(static_cast<CompressorView::Tab>(state.range(0)));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QPixmap shown = page.designedArea()->grab();
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(CompressorView::title(page.tab()).toStdString());
}
BENCHMARK(paintOnly)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

namespace {

// A tab switch (see TabSwitchTiming): a new design arrives while the
// Overview tab is open, then the Impeller (1) or Sheet (8) tab is opened and
// the event loop runs until that tab shows the new design's picture.
void tabSwitch(benchmark::State& state)
{
    application();
    const auto& pair = designs();
    CycleModel cycle;
    CompressorModel model;
    std::atomic<int> next{0};
    model.setDesigner([&](const CompressorInputs&) { return pair[static_cast<std::size_t>(next++ % 2)]; });
    model.setMapper([&](const CompressorDesign& d) { return d.map; });
    CompressorView page(model, cycle);
    page.resize(1480, 940);
    page.show();
    const auto target = static_cast<CompressorView::Tab>(state.range(0));
    auto settle = [&] {
        while (model.running() || model.mapRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    };
    settle();
    auto pictureShown = [&] {
        const CompressorDesign& d = *model.design();
        if (target == CompressorView::Tab::impeller) {
            auto* tab = qobject_cast<ImpellerTab*>(page.tabContent(target));
            return tab && tab->view()->loadedKey() == ImpellerTab::key(d) && tab->view()->image().has_value();
        }
        auto* tab = qobject_cast<CompressorSheetTab*>(page.tabContent(target));
        return tab && tab->renderedKey() == CompressorSheetTab::imageKey(d);
    };
    TabSwitchTiming timing;
    for (auto _ : state) {
        page.setTab(CompressorView::Tab::overview);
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
    state.SetLabel(CompressorView::title(target).toStdString());
}
BENCHMARK(tabSwitch)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
