#pragma once
// Model of the off-design page, shared with the transients page: the plant
// model (off-design basis) fixed at the current cycle's design point, the
// condition of the operating point under study and the point solved for it,
// the part-load, sweep and envelope studies with their results, the
// storage-tank duty of inventory control and the page's CSV text.
//
// Lives on the GUI thread; every property changes there. Builds, solves and
// studies run in the background on copies of the cycle, the designs, the
// condition and an immutable basis, and hand back values that are stored on
// the GUI thread. Solves are numbered and only the newest stores its point;
// every successful build starts a new basis generation, and a solve or study
// started on an older generation drops its results when it ends.
//
// Change signals: plain values (flags, texts, numbers, the shafts, the
// strategies, the loads, the condition) signal only when the stored value
// really changes (a NaN never counts as equal); basis, point, partLoad,
// inventoryDuty, sweepPoints and envelope signal on every store.
#include "Kelvara/Common/LatestRun.hpp"

#include "BraytonCycle/CycleResults.hpp"
#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"
#include "OffDesign/OffDesignStudies.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// A study whose parts run side by side, each part the newest run of its own
// LatestRun: the study runs until every part has ended, and dropStarted()
// keeps every part started so far from delivering.
template <class Outcome>
class StudyRuns {
public:
    // `runningChanged` is told when the study starts or its last part ends.
    StudyRuns(QObject* owner, std::function<void()> runningChanged)
        : m_owner(owner), m_runningChanged(std::move(runningChanged))
    {
    }

    bool running() const { return m_running; }

    // Starts part `part` (0, 1, …): `done(Outcome&)` gets its outcome.
    template <class Work, class Done>
    void start(std::size_t part, Work work, Done done)
    {
        while (m_parts.size() <= part) {
            m_parts.push_back(std::make_unique<LatestRun<Outcome>>(m_owner));
            m_parts.back()->onRunningChanged([this] { refresh(); });
        }
        m_parts[part]->start(std::move(work), std::move(done));
    }

    void dropStarted()
    {
        for (const auto& run : m_parts) run->dropStarted();
    }

private:
    void refresh()
    {
        bool any = false;
        for (const auto& run : m_parts) any = any || run->running();
        if (any == m_running) return;
        m_running = any;
        if (m_runningChanged) m_runningChanged();
    }

    QObject* m_owner;
    std::function<void()> m_runningChanged;
    std::vector<std::unique_ptr<LatestRun<Outcome>>> m_parts;
    bool m_running = false;
};

class OffDesignModel : public QObject {
    Q_OBJECT
public:
    using Sections = std::vector<OffDesignSolver::LoopSection>;
    using InventoryDuty = OffDesignSolver::InventoryDuty;

    // One heat-source temperature of the envelope with its points over the
    // cooling temperatures.
    struct EnvelopeRecord {
        double heat = 0; // K (the turbine inlet temperature on a fired plant)
        std::vector<OffDesignPoint> points;
    };

    // The engineering calls the model makes; tests replace them to hold work
    // back or to make it cheap. Every one runs on a background thread.
    struct Solvers {
        std::function<OffDesignBasis(const CycleResults&, const std::optional<CompressorDesign>&,
                                     const std::optional<CompressorDesign>&, ShaftArrangement)>
            make;
        std::function<OffDesignPoint(const OffDesignBasis&, const OffDesignCondition&)> solve;
        std::function<OffDesignPoint(const OffDesignBasis&, ControlStrategy, double, const OffDesignCondition&)>
            partLoad;
        std::function<std::vector<OffDesignPoint>(const OffDesignBasis&, OffDesignVariable, const std::vector<double>&,
                                                  const OffDesignCondition&)>
            sweep;

        // OffDesignBasis::make and the solver's functions.
        static Solvers real();
    };

    // The part-load study's load fractions, highest first.
    static const std::vector<double>& defaultLoads();

    explicit OffDesignModel(QObject* parent = nullptr);
    ~OffDesignModel() override;

    // An empty function of `solvers` keeps the real one.
    void setSolvers(Solvers solvers);

    // ---- Cycle key and the build -------------------------------------------

    // "%.6g|%.6g|%.6g|%.6g|%s" of W_net, P_hi, P_lo, m_co2 and the layout's
    // title, with a "." decimal point whatever the locale.
    static std::string key(const CycleResults& results);
    // The key of a build: key(results) followed by the shafts' title.
    static std::string buildKey(const CycleResults& results, ShaftArrangement shafts);

    // True when results are given and their build key for the present shafts
    // differs from cycleKey.
    bool needsRebuild(const std::optional<CycleResults>& results) const;

    // Builds the basis in the background from the results and, where it
    // matches one of the cycle's compressor duties, the compressor page's
    // design. Nothing happens without results or while a build runs.
    void rebuild(const std::optional<CycleResults>& results, const std::optional<CompressorDesign>& design);

    // Which duty a compressor-page design serves in a cycle: the main
    // compressor when its flow lies within 1 % of the loop flow of
    // (1 - split)·m and its inlet pressure within 2 % of P_lo; otherwise the
    // recompressor (recompression only) against split·m and the pressure of
    // state "6 " (P_lo without one). All comparisons strict.
    enum class DesignUse { none, mainCompressor, recompressor };
    static DesignUse designUse(const CycleResults& results, const CompressorDesign& design);

    // ---- Operating point ----------------------------------------------------

    // Solves `condition` in the background; the point lands in `point`.
    void solve();
    // The design condition and the design point of the basis.
    void resetToDesign();
    // sweepFrom and sweepTo for the present sweep variable, from the design.
    void resetSweepRange();

    // ---- Studies ------------------------------------------------------------

    void runPartLoad();
    void runSweep();
    void computeEnvelope();
    // Sets inventoryDuty at once from the inventory-control part-load points
    // and the loop sections of the plant inventory.
    void updateInventoryDuty(const Sections& sections);

    // The fixed lists of the envelope (K): five heat-source temperatures and
    // six cooling temperatures about the design condition.
    static std::vector<double> envelopeHeatTemperatures(const OffDesignBasis& basis);
    static std::vector<double> envelopeCoolingTemperatures(const OffDesignBasis& basis);
    // The values of a sweep: max(2, steps) values from `from` to `to`.
    static std::vector<double> sweepValues(double from, double to, int steps);

    // "Kelvara-off-design.csv": the point, the part-load, sweep and envelope
    // points, one row each.
    std::string csvText() const;

    // ---- Properties ---------------------------------------------------------

    // The basis of the last successful build; null before one and after a
    // failed build.
    const OffDesignBasis* basis() const { return m_basis.get(); }
    bool hasBasis() const { return m_basis != nullptr; }
    std::shared_ptr<const OffDesignBasis> sharedBasis() const { return m_basis; }
    // Counts successful builds; the generation of the present basis.
    std::uint64_t basisGeneration() const { return m_generation; }

    bool building() const { return m_build.running(); }
    const std::optional<QString>& errorMessage() const { return m_build.error(); }

    const std::optional<OffDesignCondition>& condition() const { return m_condition; }
    void setCondition(const std::optional<OffDesignCondition>& condition);
    // Edits the held condition in place; nothing without a condition.
    void updateCondition(const std::function<void(OffDesignCondition&)>& edit);

    const std::optional<OffDesignPoint>& point() const { return m_point; }
    bool solving() const { return m_solve.running(); }
    bool usedCompressorPage() const { return m_usedCompressorPage; }
    bool usedRecompressorPage() const { return m_usedRecompressorPage; }

    ShaftArrangement shafts() const { return m_shafts; }
    void setShafts(ShaftArrangement shafts);
    const std::string& cycleKey() const { return m_cycleKey; }

    const std::set<ControlStrategy>& strategies() const { return m_strategies; }
    void setStrategies(const std::set<ControlStrategy>& strategies);
    void setStrategySelected(ControlStrategy strategy, bool selected);
    const std::vector<double>& loads() const { return m_loads; }
    void setLoads(const std::vector<double>& loads);

    const std::map<ControlStrategy, std::vector<OffDesignPoint>>& partLoad() const { return m_partLoad; }
    bool partLoadRunning() const { return m_partLoadRuns.running(); }
    double partLoadProgress() const { return m_partLoadProgress; }
    const std::optional<InventoryDuty>& inventoryDuty() const { return m_inventoryDuty; }

    OffDesignVariable sweepVariable() const { return m_sweepVariable; }
    void setSweepVariable(OffDesignVariable variable);
    double sweepFrom() const { return m_sweepFrom; }
    void setSweepFrom(double value);
    double sweepTo() const { return m_sweepTo; }
    void setSweepTo(double value);
    int sweepSteps() const { return m_sweepSteps; }
    void setSweepSteps(int steps);
    const std::vector<OffDesignPoint>& sweepPoints() const { return m_sweepPoints; }
    // The variable the stored sweep points were computed with.
    OffDesignVariable sweepPointsVariable() const { return m_sweepPointsVariable; }
    bool sweepRunning() const { return m_sweepRuns.running(); }

    const std::vector<EnvelopeRecord>& envelope() const { return m_envelope; }
    bool envelopeRunning() const { return m_envelopeRuns.running(); }
    double envelopeProgress() const { return m_envelopeProgress; }

signals:
    void basisChanged();
    void buildingChanged();
    void errorMessageChanged();
    void conditionChanged();
    void pointChanged();
    void solvingChanged();
    void usedCompressorPageChanged();
    void usedRecompressorPageChanged();
    void shaftsChanged();
    void cycleKeyChanged();
    void strategiesChanged();
    void loadsChanged();
    void partLoadChanged();
    void partLoadRunningChanged();
    void partLoadProgressChanged();
    void inventoryDutyChanged();
    void sweepVariableChanged();
    void sweepFromChanged();
    void sweepToChanged();
    void sweepStepsChanged();
    void sweepPointsChanged();
    void sweepRunningChanged();
    void envelopeChanged();
    void envelopeRunningChanged();
    void envelopeProgressChanged();

private:
    void setBasis(std::shared_ptr<const OffDesignBasis> basis);
    using BuildOutcome = std::variant<std::shared_ptr<const OffDesignBasis>, QString>;
    void setPoint(std::optional<OffDesignPoint> point);
    void setUsedCompressorPage(bool used);
    void setUsedRecompressorPage(bool used);
    void setCycleKey(const std::string& key);
    void setPartLoad(std::map<ControlStrategy, std::vector<OffDesignPoint>> partLoad);
    void setPartLoadProgress(double progress);
    void setInventoryDuty(std::optional<InventoryDuty> duty);
    void setSweepPoints(std::vector<OffDesignPoint> points, OffDesignVariable variable);
    void setEnvelope(std::vector<EnvelopeRecord> envelope);
    void envelopeRunningChangedHere();
    void setEnvelopeProgress(double progress);

    Solvers m_solvers;

    std::shared_ptr<const OffDesignBasis> m_basis;
    std::uint64_t m_generation = 0;
    LatestRun<BuildOutcome> m_build{this};
    std::optional<OffDesignCondition> m_condition;
    std::optional<OffDesignPoint> m_point;
    LatestRun<OffDesignPoint> m_solve{this};
    bool m_usedCompressorPage = false;
    bool m_usedRecompressorPage = false;
    ShaftArrangement m_shafts = ShaftArrangement::single;
    std::string m_cycleKey;
    std::set<ControlStrategy> m_strategies{allControlStrategies.begin(), allControlStrategies.end()};
    std::vector<double> m_loads = defaultLoads();
    std::map<ControlStrategy, std::vector<OffDesignPoint>> m_partLoad;
    StudyRuns<std::vector<OffDesignPoint>> m_partLoadRuns{this, [this] { emit partLoadRunningChanged(); }};
    double m_partLoadProgress = 0;
    std::optional<InventoryDuty> m_inventoryDuty;
    OffDesignVariable m_sweepVariable = OffDesignVariable::coolingTemperature;
    double m_sweepFrom = 0;
    double m_sweepTo = 0;
    int m_sweepSteps = 7;
    std::vector<OffDesignPoint> m_sweepPoints;
    OffDesignVariable m_sweepPointsVariable = OffDesignVariable::coolingTemperature;
    StudyRuns<std::vector<OffDesignPoint>> m_sweepRuns{this, [this] { emit sweepRunningChanged(); }};
    std::vector<EnvelopeRecord> m_envelope;
    StudyRuns<std::vector<OffDesignPoint>> m_envelopeRuns{this, [this] { envelopeRunningChangedHere(); }};
    double m_envelopeProgress = 0;
};
