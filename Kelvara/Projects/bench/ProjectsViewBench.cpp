// Speed of the projects page with 200 projects of 10 revisions each: building
// the page on its Projects tab with a project selected, and the Compare
// tab's labels and rows for six ticked revisions (found among all 2000).
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Projects/CompareTab.hpp"
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/ProjectCoding.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsTab.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One variant with ten revisions, so 200 of these projects give the 2000 revisions that the
// Compare benchmarks search.
Project benchProject(int n)
{
    Project p;
    p.id = QUuid::createUuid();
    p.name = QStringLiteral("Heat recovery unit %1").arg(n);
    p.customer = QStringLiteral("Customer %1").arg(n % 17);
    p.created = QDateTime::currentDateTimeUtc().addDays(-n);
    p.modified = p.created.addSecs(3600);
    p.formatVersion = 1;
    ProjectVariant variant;
    variant.id = QUuid::createUuid();
    variant.name = QStringLiteral("Base case");
    for (int r = 1; r <= 10; ++r) {
        ProjectRevision rev;
        rev.id = QUuid::createUuid();
        rev.number = r;
        rev.date = p.created.addSecs(60 * r);
        rev.note = QStringLiteral("Updated");
        rev.inputs = CycleInputs::example();
        rev.summary = RevisionSummary{};
        rev.summary->layout = QStringLiteral("Recuperated");
        // The revision number is added to the power, so the ten summaries of a project are not
        // identical.
        rev.summary->W_electricNet = 5.6e5 + r;
        rev.summary->T_turbineIn = 823.15;
        variant.revisions.push_back(rev);
    }
    p.variants = {variant};
    return p;
}

// Holds what a page needs. The stores are pointers because they can be made only after the
// constructor has written the project files. Members are destroyed in reverse order, so the stores
// go before the models and the temporary folder goes last.
struct Fixture {
    Fixture()
    {
        for (int n = 0; n < 200; ++n) {
            const Project p = benchProject(n);
            QFile file(folder.filePath(p.fileName()));
            if (file.open(QIODevice::WriteOnly)) file.write(projectEncoder().encode(p));
        }
        store = std::make_unique<ProjectStore>(folder.path());
        library = std::make_unique<ComponentLibraryStore>(folder.path());
    }
    QTemporaryDir folder;
    CycleModel cycle;
    TurbineModel turbine;
    CompressorModel compressor;
    HeatExchangerModel hx;
    OffDesignModel offDesign;
    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<ComponentLibraryStore> library;
};

// Built on first use and then shared, so the 200 files are written once per run. Selections and
// ticks that one benchmark sets in the store are still there for the next.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ProjectsTabBuilt(benchmark::State& state)
{
    Fixture& f = fixture();
    // The selection is made before the page exists, so each page is built with a project and
    // variant already chosen. Project 100 lies in the middle of the list.
    f.store->setSelectedProjectID(f.store->projects()[100].id);
    f.store->setSelectedVariantID(f.store->projects()[100].variants[0].id);
    for (auto _ : state) {
        // The page is also destroyed at the end of each round, so the time covers both building
        // and tearing down.
        ProjectsView view({*f.store, *f.library, f.cycle, f.turbine, f.compressor, f.hx, f.offDesign}, [] {});
        benchmark::DoNotOptimize(view.projectsTab()->projectList());
    }
}
BENCHMARK(BM_ProjectsTabBuilt)->Unit(benchmark::kMillisecond);

void BM_CompareLabelsAndRows(benchmark::State& state)
{
    Fixture& f = fixture();
    QSet<QUuid> ticked;
    // Takes projects 0, 33, 66, 99, 132 and 165 with revisions 0 to 5, so the ticked ones lie
    // spread over the list and a search cannot stop early.
    for (int i = 0; i < 6; ++i) ticked.insert(f.store->projects()[i * 33].variants[0].revisions[i].id);
    f.store->setCompareSelection(ticked);
    for (auto _ : state) {
        const std::vector<Compare::Entry> entries = Compare::tickedEntries(*f.store);
        const QStringList labels = Compare::labels(entries);
        const QList<QStringList> rows = Compare::rows(entries, UnitSystem::si);
        benchmark::DoNotOptimize(labels.size() + rows.size());
    }
}
BENCHMARK(BM_CompareLabelsAndRows)->Unit(benchmark::kMillisecond);

void BM_CompareTabBuilt(benchmark::State& state)
{
    Fixture& f = fixture();
    // One page serves all rounds, so only the tab is timed. In a full run the six ticks of the
    // benchmark above are still set in the shared store; a run filtered to this benchmark does not
    // have them.
    ProjectsView view({*f.store, *f.library, f.cycle, f.turbine, f.compressor, f.hx, f.offDesign}, [] {});
    for (auto _ : state) {
        CompareTab tab(view);
        benchmark::DoNotOptimize(tab.checkList());
    }
}
BENCHMARK(BM_CompareTabBuilt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform when it is made. The offscreen
    // platform lets the widgets be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
