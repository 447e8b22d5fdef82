#pragma once
// Model of the CFD verification page, created once by the main window: the
// CFD plan of the current expander design, the run settings, the passage
// meshes, the case folders, the run with its runner, the progress of the
// running row and the results and flow fields of the rows run.
//
// Everything here changes on the GUI thread. A run drives the solver on one
// background thread of its own; its reports come back as queued calls that
// hold the model only weakly and are dropped once the model is gone or has
// been shut down. Shutting down (window closed, application quitting, model
// destroyed) stops the runner and joins that thread, so no solver outlives
// the model.
#include "CFD/CFDCase.hpp"
#include "CFD/CFDField.hpp"
#include "CFD/CFDPlan.hpp"
#include "CFD/CFDRunner.hpp"
#include "CFD/CFDSettings.hpp"
#include "CFD/PassageMesher.hpp"
#include "CFD/SU2History.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class CFDModel : public QObject {
    Q_OBJECT
public:
    static inline const QString coarseName = QStringLiteral("Coarse");
    static inline const QString normalName = QStringLiteral("Normal");
    static inline const QString fineName = QStringLiteral("Fine");
    static constexpr std::int64_t minimumIterations = 50;

    explicit CFDModel(QObject* parent = nullptr);
    // Stops a run that is still going and waits for its thread.
    ~CFDModel() override;

    const std::optional<CFDPlan>& plan() const { return m_plan; }
    const std::optional<QString>& planError() const { return m_planError; }
    // Key of the design the plan was built from; empty before any.
    const QString& planKey() const { return m_planKey; }
    const CFDSettings& settings() const { return m_settings; }
    void setSettings(const CFDSettings& settings);
    // "Coarse", "Normal" or "Fine"; any other text counts as "Normal".
    const QString& resolutionName() const { return m_resolutionName; }
    void setResolutionName(const QString& name);
    bool running() const { return m_running; }
    const QString& status() const { return m_status; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<CFDProgress>& progress() const { return m_progress; }
    // Results of the rows finished in the current run, in finishing order.
    const std::vector<CFDRowResult>& results() const { return m_results; }
    // By row id.
    const std::map<int, PassageMesh>& meshes() const { return m_meshes; }
    const std::map<int, QString>& folders() const { return m_folders; }
    const std::map<int, CFDField>& fields() const { return m_fields; }
    const std::map<int, CFDField>& surfaces() const { return m_surfaces; }
    const std::optional<QString>& runFolder() const { return m_runFolder; }
    // Index into the plan's rows of the row shown in detail.
    int selectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row);
    // Runner of the current or last run; its stop() is the page's Stop.
    CFDRunner* runner() const { return m_runner.get(); }

    // Cell counts of the named resolution (y+ 50 in every case), then the meshes.
    void applyResolution();
    static PassageMesher::Resolution resolutionNamed(const QString& name);
    // The mesh of every plan row from the current settings and the row's
    // meanline boundary values; writes nothing.
    void rebuildMeshes();
    // A new design (by its key) resets the results and builds a new plan and
    // its meshes; the same design changes nothing; no design clears the plan
    // and the key and keeps the results.
    void updatePlan(const std::optional<TurbineDesign>& design);
    static QString designKey(const TurbineDesign& design);
    // Results, fields, surfaces, folders, progress, status, error and the run
    // folder, in this order.
    void reset();

    // The solver the application carries (SU2_CFD in its helpers folder) when
    // it is an executable file.
    std::optional<QString> appSolverURL() const;
    // The solver found from the configured path (empty: none configured), the
    // helpers folder and the usual installation folders.
    std::optional<QString> solverURL(const QString& configured) const;
    // A new case folder (not created): Documents/Kelvara CFD/<machine>-<time>.
    QString makeCaseFolder() const;
    // The first three letter-and-digit words of the machine name ("turbine"
    // without a plan), "-" and the local time as yyyyMMdd-HHmmss.
    static QString caseFolderName(const std::optional<std::string>& machine, const QDateTime& time);
    // The case files of every plan row, without running the solver.
    void writeCaseFilesOnly(const QString& configured);
    // Starts the solver on all rows in the background; nothing without a plan
    // or while a run is going.
    void run(const QString& configured);
    // The case summary once every plan row has a result.
    std::optional<CFDCase::Summary> summary() const;

    // Stops the runner and waits for the run's thread; reports still on
    // their way are dropped. Safe to call more than once.
    void shutdown();

    // "Iterations" as typed: truncated, raised to 50; none for a number that
    // is not finite or does not fit a 64-bit integer.
    static std::optional<std::int64_t> iterationsFromEntry(double value);

    // The version text of the bundled solver (resource "SU2-VERSION.txt"):
    // its first two non-empty lines joined by " · ".
    static std::optional<QString> appSU2Version();
    static std::optional<QString> versionText(const QString& resourceText);

    // Where the application keeps its own solver; by default "Helpers" beside
    // the executable. Tests point it elsewhere.
    QString helpersFolder() const { return m_helpersFolder; }
    void setHelpersFolder(const QString& folder) { m_helpersFolder = folder; }
    // The folder case folders go under "Kelvara CFD" in; the user's Documents
    // folder by default.
    void setDocumentsFolder(const QString& folder) { m_documentsFolder = folder; }
    QString documentsFolder() const;
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Called on each new runner before it starts (tests shorten its timings).
    using RunnerSetup = std::function<void(CFDRunner&)>;
    void setRunnerSetup(RunnerSetup setup) { m_runnerSetup = std::move(setup); }

signals:
    void planChanged();
    void settingsChanged();
    void resolutionNameChanged();
    void runningChanged();
    void statusChanged();
    void errorMessageChanged();
    void progressChanged();
    // results, meshes, folders, fields or surfaces
    void rowsChanged();
    void runFolderChanged();
    void selectedRowChanged();
    void runnerChanged();

private:
    struct RowFiles {
        std::optional<CFDField> field;
        std::optional<CFDField> surface;
    };
    static RowFiles readRowFiles(const std::optional<CFDRow>& row, const CFDRowResult& result, const PassageMesh& mesh,
                                 const std::filesystem::path& folder);

    void setStatus(const QString& status);
    void setErrorMessage(const std::optional<QString>& message);
    void setRunning(bool running);
    void setRunFolder(const std::optional<QString>& folder);
    void setProgress(const std::optional<CFDProgress>& progress);

    void receiveProgress(std::uint64_t run, const CFDProgress& progress);
    void storeRowResult(std::uint64_t run, const CFDRowResult& result, const PassageMesh& mesh, const QString& folder,
                        RowFiles files);
    void finishRun(std::uint64_t run, const QString& folder);
    void runFailed(std::uint64_t run, const QString& message);
    bool isCurrent(std::uint64_t run) const { return run == m_runNumber; }

    std::optional<CFDPlan> m_plan;
    std::optional<QString> m_planError;
    QString m_planKey;
    CFDSettings m_settings;
    QString m_resolutionName = normalName;
    bool m_running = false;
    QString m_status;
    std::optional<QString> m_errorMessage;
    std::optional<CFDProgress> m_progress;
    std::vector<CFDRowResult> m_results;
    std::map<int, PassageMesh> m_meshes;
    std::map<int, QString> m_folders;
    std::map<int, CFDField> m_fields;
    std::map<int, CFDField> m_surfaces;
    std::optional<QString> m_runFolder;
    int m_selectedRow = 0;
    std::shared_ptr<CFDRunner> m_runner;

    QString m_helpersFolder;
    std::optional<QString> m_documentsFolder;
    Clock m_clock;
    RunnerSetup m_runnerSetup;
    std::thread m_thread;
    std::uint64_t m_runNumber = 0;  // a report of any other run is dropped
};
