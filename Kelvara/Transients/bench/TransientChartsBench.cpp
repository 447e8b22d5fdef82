// The seven time charts of a start-up result of the example plant (about
// 1 500 samples): building their points and lines, the whole result view as
// a unit switch redraws it, and painting the charts once laid out.
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/TransientSimulator.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Transients/TransientCharts.hpp"
#include "Kelvara/Transients/TransientModel.hpp"
#include "Kelvara/Transients/TransientView.hpp"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <memory>

namespace {

// Turns the event loop until `busy` is false.
template <class Busy>
void waitWhile(Busy busy)
{
    // The condition is asked before each turn, so a wait for something already finished returns
    // without touching the events. The work waited for must end by itself or through events
    // delivered here, because nothing else leaves the loop. The pause keeps the wait from taking a
    // whole core.
    while (busy()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

// Makes the one QApplication of the process on the first call and hands back the same one
// afterwards. Each benchmark calls it before making a widget, since Qt needs the application
// object first.
QApplication& application()
{
    static QApplication* app = [] {
        // The platform is picked while QApplication is constructed, so the variable has to be set
        // before that. A platform already named in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        // Static, because the folder is deleted with its object and must outlast the settings
        // written by the unit switches. The paths act only on QSettings objects made after these
        // calls.
        static QTemporaryDir settingsFolder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        // QApplication keeps a reference to argc and uses argv for its whole life, so these cannot
        // be plain locals of the lambda.
        static int argc = 1;
        static char name[] = "TransientChartsBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct StartUp {
    CycleResults cycle;
    OffDesignBasis basis;
    TransientResult result;
};

// Runs the design and the simulation once, on the first call. The benchmarks call it ahead of
// their timed loops, so the cost of the simulation stays out of the timings, and they share the
// one constant result.
const StartUp& startUp()
{
    static const StartUp run = [] {
        StartUp s;
        s.cycle = BraytonDesign::design(CycleInputs::example(), false);
        s.basis = OffDesignBasis::make(s.cycle, std::nullopt, std::nullopt, ShaftArrangement::single);
        std::vector<TransientSimulator::LoopSection> sections;
        const RunParameters plant = RunParameterDesign::design(s.cycle, PlantOptions{});
        // Each inventory item becomes a section of volume and states, in stored order.
        for (const InventoryItem& item : plant.inventory.items) sections.emplace_back(item.volume, item.states);
        s.result = TransientSimulator::run(s.basis, sections, TransientScenario::startUp, TransientSettings{});
        return s;
    }();
    return run;
}

// Seven new charts: the points of every series and their lines, no page
// around them.
void BuildSevenStartUpCharts(benchmark::State& state)
{
    application();
    const StartUp& s = startUp();
    const auto axis = TransientCharts::timeAxis(s.result);
    const auto rules = TransientCharts::eventRules(s.result, axis.divisor);
    for (auto _ : state) {
        // Made inside the loop, so constructing and destroying the seven widgets counts towards
        // each iteration.
        std::vector<std::unique_ptr<TransientChart>> views;
        for (int i = 0; i < 7; ++i) views.push_back(std::make_unique<TransientChart>());
        const auto charts = TransientCharts::charts(UnitSystem::si, TransientCharts::designNetPowerKW(&s.basis));
        for (std::size_t i = 0; i < charts.size(); ++i) {
            std::vector<std::string> names;
            for (const auto& series : charts[i].series) names.push_back(series.name);
            // The surge margin is a flag of the chart and not an entry in its series, so its name
            // has to be added by hand to match the points that carry it.
            if (charts[i].surgeMargin) names.emplace_back(TransientCharts::surgeSeriesName);
            views[i]->setContent(names, TransientCharts::chartPoints(charts[i], s.result.samples), axis,
                                 charts[i].unit, rules);
        }
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = static_cast<double>(s.result.samples.size());
}
BENCHMARK(BuildSevenStartUpCharts)->Unit(benchmark::kMillisecond);

// The same seven charts given their content again, as a unit switch does.
void RefreshSevenStartUpCharts(benchmark::State& state)
{
    application();
    const StartUp& s = startUp();
    const auto axis = TransientCharts::timeAxis(s.result);
    const auto rules = TransientCharts::eventRules(s.result, axis.divisor);
    // Made once outside the loop, so only the new content is timed and not the widgets.
    std::vector<std::unique_ptr<TransientChart>> views;
    for (int i = 0; i < 7; ++i) views.push_back(std::make_unique<TransientChart>());
    bool us = false;
    for (auto _ : state) {
        // Flipping the units gives the charts other values and unit texts than the iteration
        // before. The axis and the rules depend on time alone and are computed once.
        us = !us;
        const auto charts = TransientCharts::charts(us ? UnitSystem::us : UnitSystem::si,
                                                    TransientCharts::designNetPowerKW(&s.basis));
        for (std::size_t i = 0; i < charts.size(); ++i) {
            std::vector<std::string> names;
            for (const auto& series : charts[i].series) names.push_back(series.name);
            if (charts[i].surgeMargin) names.emplace_back(TransientCharts::surgeSeriesName);
            views[i]->setContent(names, TransientCharts::chartPoints(charts[i], s.result.samples), axis,
                                 charts[i].unit, rules);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RefreshSevenStartUpCharts)->Unit(benchmark::kMillisecond);

// A unit switch on the shown page: the result view with its seven charts
// built anew, laid out and painted.
void UnitSwitchRedrawsTheStartUpResult(benchmark::State& state)
{
    application();
    const StartUp& s = startUp();
    CycleModel cycle;
    cycle.setResults(s.cycle);
    OffDesignModel offDesign;
    OffDesignModel::Solvers solvers;
    solvers.make = [&s](const CycleResults&, const std::optional<CompressorDesign>&,
                        const std::optional<CompressorDesign>&, ShaftArrangement) { return s.basis; };
    offDesign.setSolvers(solvers);
    TransientModel transient;
    transient.setRunner([&s](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario,
                             const TransientSettings&, const TransientModel::Ratings&) { return s.result; });
    CompressorModel compressor;
    TransientView view(transient, offDesign, cycle, compressor);
    view.resize(1400, 900);
    view.show();
    // A run is possible only once no plant-model build is going, so this wait has to come before
    // runScenario.
    waitWhile([&] { return offDesign.building(); });
    transient.selectScenario(TransientScenario::startUp);
    view.runScenario();
    waitWhile([&] { return transient.running(); });

    bool us = false;
    for (auto _ : state) {
        us = !us;
        // The page is reached only through the setting, as in a real unit switch; rendering into
        // the image then adds the painting to the time.
        AppSettings::instance().setUnitSystemRaw(us ? QStringLiteral("US customary") : QStringLiteral("SI"));
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    // The setting outlives this function, which the library may call several times. After an odd
    // number of iterations it would stay on US customary, and the first switch of the next call
    // would change nothing.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("SI"));
}
BENCHMARK(UnitSwitchRedrawsTheStartUpResult)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
