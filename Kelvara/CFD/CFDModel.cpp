/*
 * Turns a turbine design into a plan with one mesh per row, and runs the solver on that plan from
 * a worker thread. updatePlan builds the plan and calls rebuildMeshes; run then creates a runner,
 * and its reports travel through queued calls to receiveProgress, storeRowResult, and finally
 * finishRun or runFailed. The run number ties these together: each run takes a new one, and a
 * report carrying another number is ignored. Private setters emit their signal only on a change,
 * so handlers can call them freely. A changed resolution name has no effect on settings or meshes
 * until applyResolution is called.
 */
#include "Kelvara/CFD/CFDModel.hpp"

#include "CFD/PengRobinsonCO2.hpp"
#include "CFD/SU2Locator.hpp"
#include "CFD/SU2Writer.hpp"
#include "EngineeringUnits/ParallelFor.hpp"
#include "Kelvara/Common/DesktopServices.hpp"
#include "Kelvara/Common/Resources.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// Used both for the preview meshes and for case files written without a run, so the two start from
// the same boundary values.
CFDRowBoundary meanlineBoundary(const CFDRow& row)
{
    return {row.meanInletP0, row.meanInletT0, row.meanInletAlpha, row.meanExitP};
}

// Gives nullopt for a file that cannot be opened or read. An empty file still counts as read and
// gives an empty text, because only the input stream is checked afterwards.
std::optional<std::string> readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The blade-surface table column by column, in file order.
CFDField surfaceField(std::string_view text)
{
    const SU2History::Table table = SU2History::parseCSV(text);
    CFDField field;
    field.names = table.names;
    field.values.assign(table.names.size(), {});
    // Rows are turned into columns here. Cells beyond the named columns are dropped, and a short
    // row adds nothing to the columns it lacks.
    for (const auto& row : table.rows)
        for (size_t c = 0; c < row.size() && c < field.values.size(); ++c) field.values[c].push_back(row[c]);
    return field;
}

} // namespace

CFDModel::CFDModel(QObject* parent)
    : QObject(parent)
{
    // The application path is only available once an application object exists. Without one the
    // helpers folder stays empty, and appSolverURL finds nothing until setHelpersFolder is called.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_helpersFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Helpers");
        connect(app, &QCoreApplication::aboutToQuit, this, &CFDModel::shutdown);
    }
}

CFDModel::~CFDModel()
{
    shutdown();
}

// The stop has to come before the join, or the GUI thread would wait for the solver to finish by
// itself. The worker cannot block on the waiting GUI thread, since its reports are queued and not
// waited for. If m_running is still set after the join, the closing report has not been handled
// yet; the run is then marked as stopped here, even if the solver had just finished. A second call
// finds no thread to join and m_running false.
void CFDModel::shutdown()
{
    if (m_runner) m_runner->stop();
    if (m_thread.joinable()) m_thread.join();
    if (m_running) {
        ++m_runNumber;  // whatever the run still had on its way is dropped
        setRunning(false);
        setErrorMessage(QString::fromStdString(CFDRunError::cancelled().message()));
        setStatus(QStringLiteral("Stopped"));
    }
}

void CFDModel::setSettings(const CFDSettings& settings)
{
    if (settings == m_settings) return;
    m_settings = settings;
    emit settingsChanged();
}

void CFDModel::setResolutionName(const QString& name)
{
    if (name == m_resolutionName) return;
    m_resolutionName = name;
    emit resolutionNameChanged();
}

void CFDModel::setSelectedRow(int row)
{
    if (row == m_selectedRow) return;
    m_selectedRow = row;
    emit selectedRowChanged();
}

void CFDModel::setStatus(const QString& status)
{
    if (status == m_status) return;
    m_status = status;
    emit statusChanged();
}

void CFDModel::setErrorMessage(const std::optional<QString>& message)
{
    if (message == m_errorMessage) return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void CFDModel::setRunning(bool running)
{
    if (running == m_running) return;
    m_running = running;
    emit runningChanged();
}

void CFDModel::setRunFolder(const std::optional<QString>& folder)
{
    if (folder == m_runFolder) return;
    m_runFolder = folder;
    emit runFolderChanged();
}

// Reports are not compared with the previous one: any new progress emits the signal, and only
// clearing what is already clear stays silent.
void CFDModel::setProgress(const std::optional<CFDProgress>& progress)
{
    if (!progress && !m_progress) return;
    m_progress = progress;
    emit progressChanged();
}

PassageMesher::Resolution CFDModel::resolutionNamed(const QString& name)
{
    if (name == coarseName) return PassageMesher::Resolution::coarse();
    if (name == fineName) return PassageMesher::Resolution::fine();
    return PassageMesher::Resolution{};
}

// Works on a copy so the other settings survive, and goes through setSettings so listeners hear of
// the change before the meshes are rebuilt. The y+ target is set after the lookup because the
// assignment above replaces the whole resolution.
void CFDModel::applyResolution()
{
    CFDSettings settings = m_settings;
    settings.resolution = resolutionNamed(m_resolutionName);
    settings.resolution.targetYPlus = 50;
    setSettings(settings);
    rebuildMeshes();
}

// Without a plan the mesh map becomes empty. With one, the new map replaces the old as a whole,
// including meshes that storeRowResult put there.
void CFDModel::rebuildMeshes()
{
    std::map<int, PassageMesh> meshes;
    if (m_plan) {
        // Rows are independent; the largest machines have many of them.
        const std::vector<CFDRow>& rows = m_plan->rows;
        // Sized in advance so each parallel call writes only its own element and needs no lock.
        // The map is filled afterwards on this thread, because inserting into a std::map from
        // several threads would be a data race.
        std::vector<PassageMesh> built(rows.size());
        const CFDSettings settings = m_settings;
        Parallel::forEachIndex(rows.size(), [&](size_t i) {
            built[i] = SU2Writer::makeCase(rows[i], settings, meanlineBoundary(rows[i])).mesh;
        });
        for (size_t i = 0; i < rows.size(); ++i) meshes[rows[i].id] = std::move(built[i]);
    }
    // Rebuilding with unchanged input gives equal meshes, and then the views are not told to
    // redraw.
    if (meshes == m_meshes) return;
    m_meshes = std::move(meshes);
    emit rowsChanged();
}

// The rounding decides what counts as a new design: speeds of 30000.2 and 30000.4 both print as
// 30000, so that difference alone keeps the current plan and its results.
QString CFDModel::designKey(const TurbineDesign& design)
{
    return qs(fmt::format("{}|{:.0f}|{:.5f}|{:.4f}|{}", rawValue(design.inputs.kind), design.rpm, design.etaTS,
                          design.inputs.massFlow, design.stations.size()));
}

// Brings the plan in line with the design. Clearing the design leaves meshes, results and the
// selected row alone, while a new key clears the results before the new plan is built.
void CFDModel::updatePlan(const std::optional<TurbineDesign>& design)
{
    if (!design) {
        const bool changed = m_plan || m_planError || !m_planKey.isEmpty();
        m_plan.reset();
        m_planError.reset();
        m_planKey.clear();
        if (changed) emit planChanged();
        return;
    }
    const QString key = designKey(*design);
    if (key == m_planKey) return;
    // Stored before the build, so a design whose plan fails is not tried again on each call; its
    // error stays until the key changes.
    m_planKey = key;
    reset();
    try {
        m_plan = CFDPlan::build(*design);
        m_planError.reset();
    } catch (const CFDPlanError& error) {
        m_plan.reset();
        m_planError = qs(error.message());
    } catch (const std::exception& error) {
        m_plan.reset();
        m_planError = QString::fromUtf8(error.what());
    }
    emit planChanged();
    setSelectedRow(0);
    // Also needed after a failed build, where the missing plan makes it drop the meshes of the
    // previous design.
    rebuildMeshes();
}

// Plan, meshes, runner and selected row are left as they are.
void CFDModel::reset()
{
    // Noted before clearing, since afterwards there is no telling whether the views had anything
    // to lose.
    const bool rows = !m_results.empty() || !m_fields.empty() || !m_surfaces.empty() || !m_folders.empty();
    m_results.clear();
    m_fields.clear();
    m_surfaces.clear();
    m_folders.clear();
    if (rows) emit rowsChanged();
    setProgress(std::nullopt);
    setStatus(QString());
    setErrorMessage(std::nullopt);
    setRunFolder(std::nullopt);
}

std::optional<QString> CFDModel::appSolverURL() const
{
    if (m_helpersFolder.isEmpty()) return std::nullopt;
    const fs::path solver = fs::path(m_helpersFolder.toStdString()) / "SU2_CFD";
    // A relative helpers folder is refused, as it would make the result depend on the current
    // working directory.
    if (!solver.is_absolute() || !SU2Locator::isExecutableFile(solver)) return std::nullopt;
    return pathText(solver);
}

// Empty texts are passed to the locator as absent values, so it is never handed an empty path to
// try.
std::optional<QString> CFDModel::solverURL(const QString& configured) const
{
    std::optional<std::string> path;
    if (!configured.isEmpty()) path = configured.toStdString();
    std::optional<fs::path> helpers;
    if (!m_helpersFolder.isEmpty()) helpers = fs::path(m_helpersFolder.toStdString());
    const std::optional<fs::path> found = SU2Locator::locate(path, helpers);
    if (!found) return std::nullopt;
    return pathText(*found);
}

QString CFDModel::documentsFolder() const
{
    if (m_documentsFolder) return *m_documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Builds the name from whole words, at most three: "KV-120 / rev.B" splits into KV, 120, rev and
// B, and gives "KV-120-rev-" followed by the time. A name without any letter or digit falls back
// to "turbine", so the folder name never starts with the dash.
QString CFDModel::caseFolderName(const std::optional<std::string>& machine, const QDateTime& time)
{
    // Splitting at everything but letters and digits keeps separators, dots
    // and control characters out of the folder name.
    QStringList words;
    QString word;
    for (const QChar c : machine ? qs(*machine) : QStringLiteral("turbine")) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    // The loop closes a word only at a separator, so a name ending in a letter or digit leaves its
    // last word open.
    if (!word.isEmpty()) words << word;
    if (words.isEmpty()) words << QStringLiteral("turbine");
    return QStringList(words.mid(0, 3)).join(QLatin1Char('-')) + QLatin1Char('-') +
           time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString CFDModel::makeCaseFolder() const
{
    std::optional<std::string> machine;
    if (m_plan) machine = m_plan->machine;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return QDir(documentsFolder()).filePath(QStringLiteral("Kelvara CFD/") + caseFolderName(machine, now));
}

// Stops at the first row that fails. Rows written before it keep their entry in m_folders, but the
// run folder and the status are set, and the folder opened, only when all rows were written.
void CFDModel::writeCaseFilesOnly(const QString& configured)
{
    if (!m_plan) return;
    const QString folder = makeCaseFolder();
    // The placeholder is never started: only the case files are written.
    const QString solver = solverURL(configured).value_or(QStringLiteral("/usr/bin/false"));
    // A local runner, separate from m_runner, so the page's Stop and the last run are not
    // affected.
    const CFDRunner runner(solver.toStdString(), folder.toStdString(), m_settings);
    for (const CFDRow& row : m_plan->rows) {
        try {
            const auto written = runner.writeCase(row, std::nullopt, meanlineBoundary(row));
            m_folders[row.id] = pathText(written.second);
            emit rowsChanged();
        } catch (const std::exception& error) {
            setErrorMessage(QString::fromUtf8(error.what()));
            return;
        }
    }
    setRunFolder(folder);
    setStatus(QStringLiteral("Case files written to ") + folder);
    DesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Everything that can refuse the start is checked before reset, so a missing solver leaves the
// earlier results on the page.
void CFDModel::run(const QString& configured)
{
    if (!m_plan || m_running) return;
    const std::optional<QString> solver = solverURL(configured);
    if (!solver) {
        setErrorMessage(QString::fromStdString(CFDRunError::noSolver().message()));
        return;
    }
    // Assigning to a std::thread that is still joinable terminates the program, so the old one is
    // joined even though its work is done.
    if (m_thread.joinable()) m_thread.join();  // the last run's thread, already at its end

    reset();
    const QString folder = makeCaseFolder();
    setRunFolder(folder);
    m_runner = std::make_shared<CFDRunner>(solver->toStdString(), folder.toStdString(), m_settings);
    // Has to happen before the thread starts, while nothing else uses the runner.
    if (m_runnerSetup) m_runnerSetup(*m_runner);
    emit runnerChanged();
    setRunning(true);
    setStatus(QStringLiteral("Starting SU2 (") + *solver + QLatin1Char(')'));

    // Taken before the worker exists and captured by value in each report, so reports left over
    // from an earlier run no longer match.
    const std::uint64_t runNumber = ++m_runNumber;
    const QPointer<CFDModel> weak(this);
    // Every report is a queued call on the GUI thread that finds the model
    // through the weak pointer; a model that is gone receives nothing.
    auto post = [weak, runNumber](auto handler) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, runNumber, handler = std::move(handler)]() mutable {
                // Runs on the GUI thread, where the model also changes and is destroyed, so it
                // cannot disappear between the check and the handler. The handlers can therefore
                // pass the model's own m_runNumber: it has just been found equal to the number of
                // this run.
                if (CFDModel* model = weak.data(); model && model->isCurrent(runNumber)) handler(*model);
            },
            Qt::QueuedConnection);
    };
    // The worker holds its own copy of the plan, so a later updatePlan cannot change the rows
    // under it, and it shares the runner to keep it alive. The rowFinished callback refers to that
    // copy of the plan, which lasts as long as the thread function.
    m_thread = std::thread([runner = m_runner, plan = *m_plan, folder, post]() {
        const CFDProgressCallback progress = [post](const CFDProgress& report) {
            post([report](CFDModel& model) { model.receiveProgress(model.m_runNumber, report); });
        };
        const CFDRowFinishedCallback rowFinished = [post, &plan](const CFDRowResult& result, const PassageMesh& mesh,
                                                                 const fs::path& rowFolder) {
            std::optional<CFDRow> row;
            for (const CFDRow& r : plan.rows)
                if (r.id == result.rowID) {
                    row = r;
                    break;
                }
            // Reading and parsing happen here on the worker, so large result files do not hold up
            // the GUI; only the finished fields are moved across.
            RowFiles files = readRowFiles(row, result, mesh, rowFolder);
            post([result, mesh, rowFolder = pathText(rowFolder), files = std::move(files)](CFDModel& model) mutable {
                model.storeRowResult(model.m_runNumber, result, mesh, rowFolder, std::move(files));
            });
        };
        // An exception leaving a thread function would terminate the program, so failures become a
        // runFailed report instead. CFDRunError comes first because its text is taken from
        // message().
        try {
            runner->run(plan, std::nullopt, progress, rowFinished);
            post([folder](CFDModel& model) { model.finishRun(model.m_runNumber, folder); });
        } catch (const CFDRunError& error) {
            post([message = qs(error.message())](CFDModel& model) { model.runFailed(model.m_runNumber, message); });
        } catch (const std::exception& error) {
            post([message = QString::fromUtf8(error.what())](CFDModel& model) {
                model.runFailed(model.m_runNumber, message);
            });
        }
    });
}

// A file that cannot be read leaves its field empty without failing the row. The row itself is
// only tested for presence: without a matching plan row, the raw columns are kept and no flow
// variables are derived.
CFDModel::RowFiles CFDModel::readRowFiles(const std::optional<CFDRow>& row, const CFDRowResult& result,
                                          const PassageMesh& mesh, const fs::path& folder)
{
    RowFiles files;
    if (const auto text = readText(folder / "restart_flow.csv")) files.field = CFDField::parse(*text, mesh.pointCount());
    if (const auto text = readText(folder / "surface_flow.csv")) files.surface = surfaceField(*text);
    if (row) {
        // The gamma the row's configuration gave the solver, as written there.
        const double gamma = SU2Writer::gasProperties(result.inlet.T0, result.inlet.pExit).gamma;
        // Rounded to five decimals, so 1.2894372 becomes 1.28944; the derived variables then rest
        // on the same gamma as the solver's own solution.
        const PengRobinsonCO2 model(std::round(gamma * 1e5) / 1e5);
        if (files.field) CFDField::deriveFlowVariables(*files.field, model);
        if (files.surface) CFDField::deriveFlowVariables(*files.surface, model);
    }
    return files;
}

// The selection follows the solver: each report moves it to the row being solved, whatever row was
// picked before.
void CFDModel::receiveProgress(std::uint64_t run, const CFDProgress& progress)
{
    if (!isCurrent(run)) return;
    m_progress = progress;
    emit progressChanged();
    setStatus(qs(progress.status));
    setSelectedRow(progress.rowIndex);
}

// The mesh the row was solved on replaces the preview mesh, so that mesh and field belong
// together. The signal comes last, when all the maps agree.
void CFDModel::storeRowResult(std::uint64_t run, const CFDRowResult& result, const PassageMesh& mesh,
                              const QString& folder, RowFiles files)
{
    if (!isCurrent(run)) return;
    m_results.push_back(result);
    m_meshes[result.rowID] = mesh;
    m_folders[result.rowID] = folder;
    if (files.field) m_fields[result.rowID] = std::move(*files.field);
    if (files.surface) m_surfaces[result.rowID] = std::move(*files.surface);
    emit rowsChanged();
}

// The thread stays joinable after this; the next run or shutdown joins it.
void CFDModel::finishRun(std::uint64_t run, const QString& folder)
{
    if (!isCurrent(run)) return;
    setRunning(false);
    setStatus(QStringLiteral("Finished — results in ") + folder);
}

// Results of rows that finished before the failure are kept, and the run folder stays set so their
// files can still be found.
void CFDModel::runFailed(std::uint64_t run, const QString& message)
{
    if (!isCurrent(run)) return;
    setRunning(false);
    setErrorMessage(message);
    setStatus(QStringLiteral("Stopped"));
}

// Completeness is judged by the number of results, so a stopped or failed run with rows
// outstanding gives no summary.
std::optional<CFDCase::Summary> CFDModel::summary() const
{
    if (!m_plan || m_results.size() != m_plan->rows.size()) return std::nullopt;
    return CFDCase::summary(*m_plan, m_results);
}

// 120.9 becomes 120, while 10 and -3 both become 50. The range is checked before the cast because
// converting a double that does not fit the integer type is undefined behaviour.
std::optional<std::int64_t> CFDModel::iterationsFromEntry(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is the first double beyond the 64-bit range.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) return std::nullopt;
    return std::max(minimumIterations, static_cast<std::int64_t>(whole));
}

// Blank lines are skipped before counting, so "A", a blank line, "B" and "C" give "A · B". An
// empty text gives an empty string, not nullopt.
std::optional<QString> CFDModel::versionText(const QString& resourceText)
{
    QStringList lines = resourceText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > 2) lines = lines.mid(0, 2);
    return lines.join(QStringLiteral(" · "));
}

std::optional<QString> CFDModel::appSU2Version()
{
    const std::optional<QString> text = Bundle::resourceText(QStringLiteral("SU2-VERSION"), QStringLiteral("txt"));
    if (!text) return std::nullopt;
    return versionText(*text);
}
