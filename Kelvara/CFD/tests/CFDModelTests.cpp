// The CFD page model: plans keyed by the expander design, meshes by the chosen
// resolution, case folders, case files written without a solver, and real
// runs on the stand-in solver with their results, fields, stop and shutdown.
#include "Kelvara/CFD/CFDModel.hpp"

#include "CFD/tests/support/Designs.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so a log
// that does not exist yet simply holds no matches.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gone entirely: neither running nor left as a zombie.
bool gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

std::vector<long> standInPids(const fs::path& caseFolder)
{
    std::vector<long> pids;
    std::error_code ec;
    if (!fs::exists(caseFolder, ec)) return pids;
    const std::regex re("StandIn: pid (\\d+)");
    // The error code form reports a folder that cannot be opened through ec instead of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(caseFolder, ec)) {
        if (entry.path().filename() != "su2_log.txt") continue;
        const std::string log = readFile(entry.path());
        // The iterator refers to both the text and the expression, so both are named variables
        // that outlive the loop; a temporary string here would leave it dangling.
        for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
            pids.push_back(std::stol((*it)[1]));
    }
    return pids;
}

class CFDModelTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        // No solver anywhere the locator looks, except where a test puts one.
        m_oldHome = qgetenv("HOME");
        // HOME is redirected before a test creates its model, so a search or a path based on it
        // lands in the temporary folder.
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("SU2_RUN");
        ::setenv("KELVARA_STANDIN_MODE", "converge", 1);
    }

    void TearDown() override
    {
        // The old home is back before m_home is destroyed, because the fixture's members outlive
        // TearDown. Nothing later in the process is left pointing at a deleted folder.
        qputenv("HOME", m_oldHome);
        AppTest::TearDown();
    }

    // A model that writes under the private folder, with quick runner timings.
    std::unique_ptr<CFDModel> makeModel()
    {
        auto model = std::make_unique<CFDModel>();
        model->setDocumentsFolder(m_home.filePath(QStringLiteral("Documents")));
        model->setHelpersFolder(m_home.filePath(QStringLiteral("Helpers")));
        // A fixed clock makes the time part of the folder names predictable: 20260304-050607.
        model->setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        // The short poll interval and stop grace keep the run tests quick, while the start timeout
        // stays long enough for a slow machine.
        model->setRunnerSetup([](CFDRunner& runner) {
            runner.pollInterval = 0.02;
            runner.startTimeout = 20;
            runner.stopGrace = 0.5;
        });
        // Coarse cells make the meshes cheap. Only the settings change; the resolution name stays
        // Normal, which EqualStoresAreSilent relies on. Calling applyResolution on this model
        // therefore replaces the coarse cells with the normal ones.
        CFDSettings settings = model->settings();
        settings.resolution = PassageMesher::Resolution::coarse();
        model->setSettings(settings);
        return model;
    }

    static QString standIn() { return QStringLiteral(KELVARA_SU2_STANDIN); }

    // Waits with qWait rather than a sleep because the event loop must run for the model to
    // receive its runner's reports. On a timeout the assertion ends only this helper; the calling
    // test goes on with a failure recorded.
    static void waitIdle(const CFDModel& model, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (model.running() && clock.elapsed() < timeoutMs) QTest::qWait(10);
        ASSERT_FALSE(model.running()) << model.status().toStdString();
    }

    // Waits until the stand-in of the run has started and says so in its log.
    static std::vector<long> waitForChild(const CFDModel& model)
    {
        // Up to 2000 rounds of 10 ms give the child at least 20 seconds. An empty list means it
        // never reported, so callers assert on the result before using it.
        for (int i = 0; i < 2000; ++i) {
            QTest::qWait(10);
            if (!model.runFolder()) continue;
            auto pids = standInPids(model.runFolder()->toStdString());
            if (!pids.empty()) return pids;
        }
        return {};
    }

    // Removed with its contents when the fixture is destroyed, so case folders do not carry over
    // from one test to the next.
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

TEST_F(CFDModelTest, StartsEmpty)
{
    // Constructed directly rather than with makeModel, which would change the settings whose
    // defaults are checked here.
    CFDModel model;
    EXPECT_FALSE(model.plan());
    EXPECT_FALSE(model.planError());
    EXPECT_EQ(model.planKey(), QString());
    EXPECT_EQ(model.settings(), CFDSettings{});
    EXPECT_EQ(model.resolutionName(), QStringLiteral("Normal"));
    EXPECT_FALSE(model.running());
    EXPECT_EQ(model.status(), QString());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.progress());
    EXPECT_TRUE(model.results().empty());
    EXPECT_TRUE(model.meshes().empty());
    EXPECT_FALSE(model.runFolder());
    EXPECT_EQ(model.selectedRow(), 0);
    EXPECT_EQ(model.runner(), nullptr);
    EXPECT_FALSE(model.summary());
}

// The key is compared as text, so its number format decides when a design counts as changed. Here
// 0.812345678 is written as 0.81235 and 5.25 as 5.2500, which means a smaller change in efficiency
// than the fifth decimal shows does not alter the key.
TEST_F(CFDModelTest, DesignKeyIsLocaleFreeText)
{
    TurbineDesign design = TestDesigns::radialInflow();
    design.etaTS = 0.812345678;
    design.inputs.massFlow = 5.25;
    const QString expected = QStringLiteral("Radial inflow (RIT)|50000|0.81235|5.2500|3");
    EXPECT_EQ(CFDModel::designKey(design), expected);

    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    // The C locale and Qt's default are separate, and German uses a decimal comma in both.
    // Changing both catches a key formatted through either one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = CFDModel::designKey(design);
    // Both locales are put back before the comparison, so a failing check cannot leave the process
    // in German.
    std::setlocale(LC_ALL, old.c_str());
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(german, expected);
}

TEST_F(CFDModelTest, PlanFollowsTheDesignKey)
{
    auto model = makeModel();
    TurbineDesign design = TestDesigns::designed(TurbineKind::radialInflow);
    // Attached before the first updatePlan, so the counts below include the very first plan.
    QSignalSpy planChanged(model.get(), &CFDModel::planChanged);

    model->updatePlan(design);
    ASSERT_TRUE(model->plan());
    EXPECT_EQ(model->planKey(), CFDModel::designKey(design));
    EXPECT_EQ(model->meshes().size(), model->plan()->rows.size());
    EXPECT_EQ(planChanged.size(), 1);

    // Results of a run of this design.
    model->writeCaseFilesOnly(QString());
    ASSERT_FALSE(model->folders().empty());
    // A row other than the default 0, so that both keeping and resetting the selection can be seen
    // below.
    model->setSelectedRow(1);

    // Same design: nothing changes.
    model->updatePlan(design);
    EXPECT_EQ(planChanged.size(), 1);
    EXPECT_FALSE(model->folders().empty());
    EXPECT_TRUE(model->runFolder());
    EXPECT_EQ(model->selectedRow(), 1);

    // rpm + 1 is another design: results cleared, plan and meshes new, row 0.
    TurbineDesign faster = design;
    // The speed is part of the key, so this small step is enough to make a new one.
    faster.rpm += 1;
    model->updatePlan(faster);
    EXPECT_EQ(planChanged.size(), 2);
    EXPECT_EQ(model->planKey(), CFDModel::designKey(faster));
    EXPECT_TRUE(model->folders().empty());
    EXPECT_FALSE(model->runFolder());
    EXPECT_EQ(model->status(), QString());
    EXPECT_EQ(model->selectedRow(), 0);
    EXPECT_FALSE(model->meshes().empty());

    // No design: plan and key go, what was written stays.
    model->writeCaseFilesOnly(QString());
    // A real copy, not a reference into the model; otherwise the later comparison would compare
    // the map with itself.
    const auto folders = model->folders();
    model->updatePlan(std::nullopt);
    EXPECT_FALSE(model->plan());
    EXPECT_FALSE(model->planError());
    EXPECT_EQ(model->planKey(), QString());
    EXPECT_EQ(model->folders(), folders);
    EXPECT_TRUE(model->runFolder());
    // Dropping the plan counts as a third change, while dropping it again when there is none stays
    // silent.
    EXPECT_EQ(planChanged.size(), 3);
    model->updatePlan(std::nullopt);
    EXPECT_EQ(planChanged.size(), 3);

    // The same design again after none builds the plan afresh.
    model->updatePlan(faster);
    EXPECT_TRUE(model->plan());
    // Passing through no design clears the stored key, so even the same design counts as new and
    // the written folders are forgotten.
    EXPECT_TRUE(model->folders().empty());
}

// A bucket design cannot be planned. The model then holds an error text in place of the plan and
// no meshes, yet still records the design's key. A later design that can be planned clears the
// error.
TEST_F(CFDModelTest, DesignWithoutRowsGivesThePlanError)
{
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::bucket));
    EXPECT_FALSE(model->plan());
    ASSERT_TRUE(model->planError());
    EXPECT_FALSE(model->planError()->isEmpty());
    EXPECT_TRUE(model->meshes().empty());
    EXPECT_FALSE(model->planKey().isEmpty());

    model->updatePlan(TestDesigns::designed(TurbineKind::axial));
    EXPECT_TRUE(model->plan());
    EXPECT_FALSE(model->planError());
}

TEST_F(CFDModelTest, ResolutionNamesAndMeshes)
{
    struct Case {
        QString name;
        PassageMesher::Resolution cells;
    };
    // The last two entries show that names are matched exactly: lower-case "fine" and the empty
    // name both give the normal cells.
    const Case cases[] = {
        {QStringLiteral("Coarse"), {14, 40, 22, 28, 50}},
        {QStringLiteral("Normal"), {24, 64, 36, 44, 50}},
        {QStringLiteral("Fine"), {32, 96, 48, 64, 50}},
        {QStringLiteral("fine"), {24, 64, 36, 44, 50}},
        {QStringLiteral(""), {24, 64, 36, 44, 50}},
    };
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::axial));
    ASSERT_TRUE(model->plan());
    // Meshes are looked up by the row's id, not by its position in the plan.
    const int firstRow = model->plan()->rows.front().id;
    for (const Case& c : cases) {
        CFDSettings odd = model->settings();
        // The value 3 appears in none of the expected resolutions, so the comparison fails if
        // applyResolution leaves any old target in place.
        odd.resolution.targetYPlus = 3;
        model->setSettings(odd);
        model->setResolutionName(c.name);
        model->applyResolution();
        EXPECT_EQ(model->settings().resolution, c.cells) << c.name.toStdString();
        const PassageMesh& mesh = model->meshes().at(firstRow);
        // A line of n cells has n + 1 nodes, hence the one added in each direction.
        EXPECT_EQ(mesh.ni, c.cells.upstream + c.cells.blade + c.cells.downstream + 1) << c.name.toStdString();
        EXPECT_EQ(mesh.nj, c.cells.across + 1) << c.name.toStdString();
    }
}

// Storing a value that is already there must not emit a signal. Without a plan, rebuilding the
// meshes is silent too, and so is a reset with nothing to clear.
TEST_F(CFDModelTest, EqualStoresAreSilent)
{
    auto model = makeModel();
    QSignalSpy settings(model.get(), &CFDModel::settingsChanged);
    QSignalSpy resolution(model.get(), &CFDModel::resolutionNameChanged);
    QSignalSpy selected(model.get(), &CFDModel::selectedRowChanged);
    QSignalSpy rows(model.get(), &CFDModel::rowsChanged);
    model->setSettings(model->settings());
    model->setResolutionName(QStringLiteral("Normal"));
    model->setSelectedRow(0);
    model->rebuildMeshes();
    model->reset();
    EXPECT_EQ(settings.size(), 0);
    EXPECT_EQ(resolution.size(), 0);
    EXPECT_EQ(selected.size(), 0);
    EXPECT_EQ(rows.size(), 0);

    // The row is accepted although there is no plan, so the selection is not checked against a row
    // count here. The second, equal store adds no signal.
    model->setSelectedRow(2);
    model->setSelectedRow(2);
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(CFDModelTest, ResetClearsInOrderAndKeepsThePlan)
{
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::radialInflow));
    model->writeCaseFilesOnly(QString());
    // The failed run adds an error but leaves the folders, run folder and status of the written
    // case files, so reset has all of them to clear at once.
    model->run(QString());  // no solver: an error message
    ASSERT_TRUE(model->errorMessage());
    ASSERT_TRUE(model->runFolder());
    ASSERT_FALSE(model->status().isEmpty());
    model->setSelectedRow(1);

    // The handlers run directly inside each emit, so the list records the true order. Plan,
    // selection and progress are connected as well, to show that reset leaves the first two alone
    // and is silent about progress that was never set.
    QStringList order;
    QObject::connect(model.get(), &CFDModel::rowsChanged, [&] { order << "rows"; });
    QObject::connect(model.get(), &CFDModel::progressChanged, [&] { order << "progress"; });
    QObject::connect(model.get(), &CFDModel::statusChanged, [&] { order << "status"; });
    QObject::connect(model.get(), &CFDModel::errorMessageChanged, [&] { order << "error"; });
    QObject::connect(model.get(), &CFDModel::runFolderChanged, [&] { order << "runFolder"; });
    QObject::connect(model.get(), &CFDModel::planChanged, [&] { order << "plan"; });
    QObject::connect(model.get(), &CFDModel::selectedRowChanged, [&] { order << "selected"; });
    // A copy taken before the reset, to prove that the meshes survive it along with the plan.
    const auto meshes = model->meshes();
    model->reset();
    EXPECT_EQ(order, (QStringList{"rows", "status", "error", "runFolder"}));
    EXPECT_TRUE(model->folders().empty());
    EXPECT_EQ(model->meshes(), meshes);
    EXPECT_TRUE(model->plan());
    EXPECT_EQ(model->selectedRow(), 1);
}

TEST_F(CFDModelTest, CaseFolderNames)
{
    struct Case {
        std::optional<std::string> machine;  // none: no plan
        QString name;
    };
    // Spaces and punctuation between words become single hyphens, and those at the ends disappear.
    // The fourth name keeps "X-101-expander" and drops "hot/dry"; no name here keeps more than
    // three parts. Letters outside ASCII are preserved.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("turbine-20260304-050607")},
        {"Radial inflow (RIT)", QStringLiteral("Radial-inflow-RIT-20260304-050607")},
        {"Axial, multi-stage", QStringLiteral("Axial-multi-stage-20260304-050607")},
        {"  ../X-101 expander: hot/dry  ", QStringLiteral("X-101-expander-20260304-050607")},
        {"Ünïcode Läufer 2", QStringLiteral("Ünïcode-Läufer-2-20260304-050607")},
    };
    // The same moment as the fixture's clock, so the direct calls and makeCaseFolder below end in
    // the same digits.
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (const Case& c : cases)
        EXPECT_EQ(CFDModel::caseFolderName(c.machine, time), c.name) << c.name.toStdString();

    // The folder under Documents, named after the plan's machine; not made.
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::axial));
    const QString folder = model->makeCaseFolder();
    EXPECT_EQ(QFileInfo(folder).fileName(), QStringLiteral("Axial-multi-stage-20260304-050607"));
    EXPECT_EQ(QFileInfo(folder).dir().path(), m_home.filePath(QStringLiteral("Documents/Kelvara CFD")));
    // Asking for the name only computes a path; creating the folder is left to the steps that
    // write into it.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The real clock gives the yyyyMMdd-HHmmss pattern.
    CFDModel plain;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^turbine-\\d{8}-\\d{6}$"))
                    .match(QFileInfo(plain.makeCaseFolder()).fileName())
                    .hasMatch());
}

TEST_F(CFDModelTest, CaseFilesWithoutASolver)
{
    auto model = makeModel();
    model->writeCaseFilesOnly(QString());  // no plan: nothing
    EXPECT_FALSE(model->runFolder());
    EXPECT_TRUE(openedUrls().empty());

    model->updatePlan(TestDesigns::designed(TurbineKind::axial));
    // A copy, so the expected rows do not depend on what the model does with its own plan
    // afterwards.
    const CFDPlan plan = *model->plan();
    model->writeCaseFilesOnly(QString());
    ASSERT_TRUE(model->runFolder());
    EXPECT_EQ(model->status(), QStringLiteral("Case files written to ") + *model->runFolder());
    EXPECT_FALSE(model->errorMessage());
    EXPECT_EQ(model->runner(), nullptr);
    EXPECT_FALSE(model->running());
    ASSERT_EQ(model->folders().size(), plan.rows.size());
    for (const CFDRow& row : plan.rows) {
        const fs::path folder = model->folders().at(row.id).toStdString();
        // Each row has its own folder directly below the run folder, and the map from row id to
        // folder is how a caller finds it.
        EXPECT_EQ(folder.parent_path(), fs::path(model->runFolder()->toStdString()));
        EXPECT_TRUE(fs::is_regular_file(folder / "mesh.su2")) << folder;
        EXPECT_TRUE(fs::is_regular_file(folder / "config.cfg")) << folder;
        EXPECT_FALSE(fs::exists(folder / "su2_log.txt")) << "no solver was started";
        // The iteration count was not changed, so the default of 3000 must reach the written
        // configuration.
        EXPECT_NE(readFile(folder / "config.cfg").find("ITER= 3000"), std::string::npos);
    }
    // One folder is opened for the whole run, not one for each row.
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0], QUrl::fromLocalFile(*model->runFolder()));
}

TEST_F(CFDModelTest, CaseFilesThatCannotBeWritten)
{
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::axial));
    // "Documents" is a file: no folder can be made under it.
    std::ofstream(m_home.filePath(QStringLiteral("Documents")).toStdString()) << "x";
    // The stream above is a temporary that closes at the end of its statement, so the blocking
    // file exists by now.
    model->writeCaseFilesOnly(QString());
    ASSERT_TRUE(model->errorMessage());
    EXPECT_FALSE(model->errorMessage()->isEmpty());
    // A failed write leaves only the error: no run folder, status or row folders that would
    // suggest usable files.
    EXPECT_FALSE(model->runFolder());
    EXPECT_EQ(model->status(), QString());
    EXPECT_TRUE(model->folders().empty());
    EXPECT_TRUE(openedUrls().empty());
}

TEST_F(CFDModelTest, RunWithoutASolverOnlySetsTheError)
{
    auto model = makeModel();
    model->run(QString());  // no plan: nothing at all
    EXPECT_FALSE(model->errorMessage());

    model->updatePlan(TestDesigns::designed(TurbineKind::radialInflow));
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // All signals listed have the same type, which lets one loop cover them. errorMessageChanged
    // is left out because it is the one change expected here.
    for (auto signal : {&CFDModel::planChanged, &CFDModel::settingsChanged, &CFDModel::runningChanged,
                        &CFDModel::statusChanged, &CFDModel::progressChanged, &CFDModel::rowsChanged,
                        &CFDModel::runFolderChanged, &CFDModel::selectedRowChanged, &CFDModel::runnerChanged})
        spies.push_back(std::make_unique<QSignalSpy>(model.get(), signal));
    // A configured path that is no executable is skipped like no path.
    model->run(m_home.filePath(QStringLiteral("missing/SU2_CFD")));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_EQ(*model->errorMessage(), QString::fromStdString(CFDRunError::noSolver().message()));
    for (const auto& spy : spies) EXPECT_EQ(spy->size(), 0);
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->runner(), nullptr);
    // The solver is looked up before anything is written, so a run that cannot start leaves no
    // folder behind.
    EXPECT_FALSE(fs::exists(m_home.filePath(QStringLiteral("Documents")).toStdString()));
}

// A usable path given by the caller comes first, then the program in the helpers folder. When
// neither can be executed the result is none.
TEST_F(CFDModelTest, SolverSearchOrder)
{
    auto model = makeModel();
    EXPECT_FALSE(model->appSolverURL());
    EXPECT_FALSE(model->solverURL(QString()));
    EXPECT_EQ(model->solverURL(standIn()), standIn());

    // A solver in the helpers folder is the application's own.
    QDir(m_home.path()).mkpath(QStringLiteral("Helpers"));
    const QString bundled = m_home.filePath(QStringLiteral("Helpers/SU2_CFD"));
    ASSERT_TRUE(QFile::copy(standIn(), bundled));
    // Sets the execute permission explicitly; the last part of the test takes it away again to
    // show that the file's mere existence is not enough.
    QFile::setPermissions(bundled, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(model->appSolverURL(), bundled);
    EXPECT_EQ(model->solverURL(QString()), bundled);
    EXPECT_EQ(model->solverURL(standIn()), standIn());

    // Not executable: neither.
    QFile::setPermissions(bundled, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(model->appSolverURL());
    EXPECT_FALSE(model->solverURL(QString()));
}

TEST_F(CFDModelTest, FullRunFillsResultsMeshesAndFields)
{
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::radialOutflow));
    ASSERT_TRUE(model->plan());
    const CFDPlan plan = *model->plan();
    // At least two rows are needed, otherwise no moment with some but not all results could occur.
    ASSERT_GE(plan.rows.size(), 2u);

    // Until the last row is in there is no summary.
    std::vector<std::pair<size_t, bool>> summaryByRows;
    // Notes, at each change of the rows, how many results exist and whether there is a summary.
    // The pairs are checked after the run, when the states in between are gone.
    QObject::connect(model.get(), &CFDModel::rowsChanged, [&] {
        summaryByRows.emplace_back(model->results().size(), model->summary().has_value());
    });
    QSignalSpy progress(model.get(), &CFDModel::progressChanged);

    model->run(standIn());
    // The call returns while the solver is still to run; results arrive later through the event
    // loop, so these checks see the starting state.
    EXPECT_TRUE(model->running());
    EXPECT_EQ(model->status(), QStringLiteral("Starting SU2 (") + standIn() + QStringLiteral(")"));
    ASSERT_NE(model->runner(), nullptr);
    ASSERT_TRUE(model->runFolder());
    const CFDRunner* runner = model->runner();
    model->run(standIn());  // ignored while running
    // The same runner object shows that the second call did not replace the run in progress.
    EXPECT_EQ(model->runner(), runner);

    waitIdle(*model);
    // The text after the check is evaluated only when it fails, so the empty error is not
    // dereferenced on success.
    EXPECT_FALSE(model->errorMessage()) << model->errorMessage()->toStdString();
    EXPECT_EQ(model->status(), QStringLiteral("Finished — results in ") + *model->runFolder());
    EXPECT_GT(progress.size(), 0);
    ASSERT_TRUE(model->progress());
    // The selection follows the row being computed and therefore ends on the last index, one less
    // than the number of rows.
    EXPECT_EQ(model->selectedRow(), model->progress()->rowIndex);
    EXPECT_EQ(model->selectedRow(), static_cast<int>(plan.rows.size()) - 1);

    ASSERT_EQ(model->results().size(), plan.rows.size());
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        const CFDRow& row = plan.rows[i];
        // Results are in plan order, so position i belongs to row i; meshes, folders, fields and
        // surfaces are looked up by id instead.
        EXPECT_EQ(model->results()[i].rowID, row.id);
        EXPECT_TRUE(model->results()[i].converged) << row.name;
        ASSERT_TRUE(model->meshes().count(row.id));
        ASSERT_TRUE(model->folders().count(row.id));
        EXPECT_TRUE(fs::is_regular_file(fs::path(model->folders().at(row.id).toStdString()) / "history.csv"));
        ASSERT_TRUE(model->fields().count(row.id)) << row.name;
        ASSERT_TRUE(model->surfaces().count(row.id)) << row.name;

        const CFDField& field = model->fields().at(row.id);
        const auto* pressure = field.column({"Pressure"});
        ASSERT_NE(pressure, nullptr);
        // One value per mesh node is what the contour drawing relies on when it finds a value by
        // its node index.
        EXPECT_EQ(pressure->size(), static_cast<size_t>(model->meshes().at(row.id).pointCount()));
        EXPECT_TRUE(std::isfinite(pressure->front()));

        // The surface table holds columns of the file's length.
        const CFDField& surface = model->surfaces().at(row.id);
        const auto* x = surface.column({"x"});
        ASSERT_NE(x, nullptr);
        EXPECT_FALSE(x->empty());
        for (const auto& column : surface.values) EXPECT_EQ(column.size(), x->size());
    }
    ASSERT_FALSE(summaryByRows.empty());
    // The summary must be present exactly when the result count equals the row count: with three
    // rows, absent at 0, 1 and 2 and present at 3.
    for (const auto& [count, present] : summaryByRows) EXPECT_EQ(present, count == plan.rows.size()) << count;
    EXPECT_TRUE(model->summary());
    EXPECT_TRUE(fs::is_regular_file(fs::path(model->runFolder()->toStdString()) / "summary.txt"));
    EXPECT_NE(model->runner(), nullptr) << "the runner stays until the next run";

    // The summary of fewer results than rows is none.
    model->reset();
    EXPECT_FALSE(model->summary());
}

TEST_F(CFDModelTest, ConservedFieldsAreCompleted)
{
    ::setenv("KELVARA_STANDIN_MODE", "conserved", 1);
    // The mode is set before the run because a child process receives its environment when it
    // starts.
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::radialInflow));
    model->run(standIn());
    waitIdle(*model);
    ASSERT_FALSE(model->errorMessage());
    const int id = model->plan()->rows.front().id;
    ASSERT_TRUE(model->fields().count(id));
    const CFDField& field = model->fields().at(id);
    // The contour plot looks these columns up by name, so the model must provide them in this mode
    // too.
    for (const char* name : {"Pressure", "Temperature", "Mach"}) {
        const auto* column = field.column({name});
        ASSERT_NE(column, nullptr) << name;
        EXPECT_TRUE(std::isfinite(column->front())) << name;
    }
    // The inlet row runs at the inlet state: a pressure near the plan's.
    const double p = (*field.column({"Pressure"}))[0];
    // Deliberately wide limits: they catch a pressure of the wrong magnitude, not a small
    // deviation.
    EXPECT_GT(p, 0.3 * model->plan()->exitP);
    EXPECT_LT(p, 1.5 * model->plan()->inletP0);
}

TEST_F(CFDModelTest, StopEndsTheRunWithItsText)
{
    ::setenv("KELVARA_STANDIN_MODE", "no-history", 1);
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::radialInflow));
    model->run(standIn());
    // The process numbers are taken while the child is alive, so its end can be checked
    // afterwards.
    const std::vector<long> pids = waitForChild(*model);
    ASSERT_FALSE(pids.empty());
    model->runner()->stop();
    waitIdle(*model);
    // A stop is reported through the error message as well as the status, and no partial result is
    // kept.
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Run stopped."));
    EXPECT_EQ(model->status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(model->results().empty());
    for (long pid : pids) EXPECT_TRUE(gone(pid)) << pid;

    // A new run starts afresh.
    ::setenv("KELVARA_STANDIN_MODE", "converge", 1);
    model->run(standIn());
    // The earlier stop message is already cleared when run returns, before any new result is in.
    EXPECT_FALSE(model->errorMessage());
    waitIdle(*model);
    EXPECT_EQ(model->results().size(), model->plan()->rows.size());
}

TEST_F(CFDModelTest, ModelDestroyedMidRunLeavesNoChild)
{
    ::setenv("KELVARA_STANDIN_MODE", "no-history", 1);
    auto model = makeModel();
    model->updatePlan(TestDesigns::designed(TurbineKind::radialInflow));
    model->run(standIn());
    const std::vector<long> pids = waitForChild(*model);
    ASSERT_FALSE(pids.empty());
    model.reset();  // stops and joins
    // Checked at once, without waiting: the destructor must have ended the child and collected its
    // exit status before it returned.
    for (long pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    QTest::qWait(50);  // the dropped reports run against no model
}

TEST_F(CFDModelTest, WindowClosedMidRunLeavesNoChild)
{
    ::setenv("KELVARA_STANDIN_MODE", "no-history", 1);
    AppSettings::instance().setAcceptedAgreementVersion(1);
    MainWindow window;
    window.show();
    // The window owns this model, so it is set up here instead of by makeModel. The reference
    // stays valid after close because the window lives until the end of the test.
    CFDModel& model = window.contentView()->cfdModel();
    model.setDocumentsFolder(m_home.filePath(QStringLiteral("Documents")));
    model.setRunnerSetup([](CFDRunner& runner) {
        runner.pollInterval = 0.02;
        runner.startTimeout = 20;
        runner.stopGrace = 0.5;
    });
    model.updatePlan(TestDesigns::designed(TurbineKind::radialInflow));
    model.run(standIn());
    const std::vector<long> pids = waitForChild(model);
    ASSERT_FALSE(pids.empty());
    window.close();
    // No wait comes before this check, so closing the window has to finish the shutdown itself.
    for (long pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_FALSE(model.running());
    EXPECT_EQ(model.status(), QStringLiteral("Stopped"));
    // Lets events still in the queue be delivered, then checks that none of them marks the model
    // as running again.
    QTest::qWait(50);
    EXPECT_FALSE(model.running());
}

// Entries are cut to whole numbers, not rounded, and raised to at least 50: 75.6 gives 75 and −7
// gives 50. A value outside the 64-bit range gives none: 9.2e18 still fits, 1e19 does not. Since
// −1e19 gives none rather than 50, the range is judged before the lower limit.
TEST_F(CFDModelTest, IterationEntries)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double typed;
        std::optional<std::int64_t> stored;
    } cases[] = {
        {20, 50},        {75.6, 75},   {50, 50},   {3000, 3000}, {-7, 50},
        {1e15, 1000000000000000}, {9.2e18, 9200000000000000000}, {1e19, std::nullopt},
        {-1e19, std::nullopt}, {nan, std::nullopt}, {inf, std::nullopt},
    };
    // Only the stored values are compared, so a typed NaN, which never equals itself, causes no
    // trouble.
    for (const auto& c : cases) EXPECT_EQ(CFDModel::iterationsFromEntry(c.typed), c.stored) << c.typed;
}

// The first two lines that are not empty are joined with a dot between them and later lines are
// dropped. A single line stands alone, without the separator.
TEST_F(CFDModelTest, SolverVersionText)
{
    EXPECT_EQ(CFDModel::versionText(QStringLiteral("SU2 8.1.0 \"Harrier\"\nserial build\nthird line\n")),
              QStringLiteral("SU2 8.1.0 \"Harrier\" · serial build"));
    EXPECT_EQ(CFDModel::versionText(QStringLiteral("SU2 8.1.0")), QStringLiteral("SU2 8.1.0"));
    EXPECT_EQ(CFDModel::versionText(QStringLiteral("\n\nSU2 8.1.0\n\nserial\n")), QStringLiteral("SU2 8.1.0 · serial"));

    // The version file is searched for in the temporary folder, so the first call finds none and
    // the second reads the file written in between.
    Bundle::setSearchFolders({m_home.path()});
    EXPECT_FALSE(CFDModel::appSU2Version());
    std::ofstream(m_home.filePath(QStringLiteral("SU2-VERSION.txt")).toStdString()) << "SU2 8.1.0\n\nserial\n";
    EXPECT_EQ(CFDModel::appSU2Version(), QStringLiteral("SU2 8.1.0 · serial"));
}

} // namespace
