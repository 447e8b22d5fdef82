#pragma once
// Shared set-up of the projects page tests: the page over a private projects
// folder with its own Trash, scripted store panels, the other page models,
// a solved example cycle and small project records.
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
#include <memory>

namespace ProjectsViewTests {

// Answers the store's panels from a script and records what it was asked.
struct ScriptedPanels final : ProjectPanels {
    struct Log {
        std::deque<QStringList> importAnswers;
        QStringList suggestedNames;
        QStringList revealed;
        int backups = 0;
    };
    explicit ScriptedPanels(Log& log) : log(log) {}

    QStringList chooseImportFiles() override
    {
        if (log.importAnswers.empty()) return {};
        QStringList answer = log.importAnswers.front();
        log.importAnswers.pop_front();
        return answer;
    }
    std::optional<QString> chooseBackupFolder() override
    {
        ++log.backups;
        return std::nullopt;
    }
    std::optional<QString> chooseExportFile(const QString& suggestedName) override
    {
        log.suggestedNames << suggestedName;
        return std::nullopt;
    }
    void reveal(const QString& path) override { log.revealed << path; }

    Log& log;
};

// The example cycle, solved once per test binary.
inline const CycleResults& exampleResults()
{
    static const CycleResults results = BraytonDesign::design(CycleInputs::example(), false);
    return results;
}

inline void settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waits up to `ms` for `done`, handling events meanwhile.
template <class Done>
bool waitFor(Done done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline ProjectRevision revision(std::int64_t number, const QString& note, bool withSummary)
{
    ProjectRevision r = ProjectTests::sampleRevision(number, "2025-03-14T09:26:53Z",
                                                     withSummary ? std::optional(ProjectTests::sampleSummary(false))
                                                                 : std::nullopt);
    r.note = note;
    return r;
}

inline ProjectVariant variant(const QString& name, int revisions)
{
    ProjectVariant v;
    v.id = QUuid::createUuid();
    v.name = name;
    for (int i = 1; i <= revisions; ++i) v.revisions.push_back(revision(i, QStringLiteral("Note %1").arg(i), true));
    return v;
}

inline Project project(const QString& name, const QString& customer, QList<ProjectVariant> variants)
{
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.customer = customer;
    p.created = ProjectTests::utc("2025-01-01T00:00:00Z");
    p.modified = p.created;
    p.variants = std::move(variants);
    p.formatVersion = 1;
    return p;
}

// The page over a private projects folder.
class PageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Files moved to the Trash go to the test home's data folder; without
        // it the desktop's Trash is looked for beside the working folder.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        ProjectsView::setConfirmation({});
        setSaveChooser({});
    }

    void TearDown() override
    {
        page.reset();
        ProjectsView::setConfirmation({});
        setSaveChooser({});
        AppTest::TearDown();
    }

    // Files for the store to read when the page is made.
    void putProject(const Project& p)
    {
        ProjectTests::writeFile(folder.file(p.fileName()), projectEncoder().encode(p));
    }

    // The page over new stores of the folder (or over the stores there are).
    ProjectsView& makePage(bool newStores = true)
    {
        page.reset();
        if (newStores || !store) {
            store = std::make_unique<ProjectStore>(folder.path());
            store->setPanels(std::make_unique<ScriptedPanels>(panels));
            library = std::make_unique<ComponentLibraryStore>(folder.path());
        }
        page = std::make_unique<ProjectsView>(
            ProjectsView::Models{*store, *library, cycle, turbine, compressor, hx, offDesign},
            [this] { ++cyclePageRequests; });
        page->resize(1240, 860);
        return *page;
    }

    void solve() { cycle.setResults(exampleResults()); }

    ProjectTests::ProjectsFolder folder;
    ScriptedPanels::Log panels;
    CycleModel cycle;
    TurbineModel turbine;
    CompressorModel compressor;
    HeatExchangerModel hx;
    OffDesignModel offDesign;
    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<ComponentLibraryStore> library;
    std::unique_ptr<ProjectsView> page;
    int cyclePageRequests = 0;
};

} // namespace ProjectsViewTests
