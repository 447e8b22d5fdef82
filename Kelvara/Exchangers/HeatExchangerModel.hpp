#pragma once
// Model of the heat-exchanger page: the duties taken from the current cycle,
// the construction settings per role, the latest design or error of each
// role, the run flags, the pressure-drop loop and the pressure losses of the
// cycle and of the designs. Created by the main window, which pushes its
// CO₂-side volumes into the cycle's plant options while its designs belong to
// the current cycle.
//
// Lives on the GUI thread; every field changes there. Designs and the loop run
// in the background on copies and store their outcome back on the GUI thread.
// Only the newest run stores its outcome: a loop drops the design runs
// started before it, and a design run started while a loop is out drops that
// loop (the status says so when it ends); `running` clears when the newest
// design run ends and `iterating` when the newest loop ends.
//
// Change signals. settings, errors, selected, running, iterating, status and
// cycleKey signal only when a whole new value differs from the stored one;
// duties, designs, lossesInCycle and lossesFromDesigns signal on every store,
// and a change of a single map entry always signals.
#include "Kelvara/Common/LatestRun.hpp"

#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BraytonCycle/CycleResults.hpp"
#include "HeatExchangers/HXCycleLink.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "Kelvara/Exchangers/PressureDropLoop.hpp"

class CycleModel;

class HeatExchangerModel : public QObject {
    Q_OBJECT
public:
    using ComponentVolumes = std::map<std::string, std::vector<double>>;
    using SettingsMap = std::map<HXRole, HXSettings>;
    using DesignMap = std::map<HXRole, HXDesign>;
    using ErrorMap = std::map<HXRole, UnitMessage>; // numbers typed, shown in the page's units
    // High- and low-pressure-side loss fractions.
    using LossPair = std::pair<double, double>;

    explicit HeatExchangerModel(QObject* parent = nullptr);

    // ---- Fields ---------------------------------------------------------------

    // Duties of the cycle last taken, in duty order; at most one per role.
    const std::vector<HXDuty>& duties() const { return m_duties; }
    // Construction settings per role; entries of roles that left the duties remain.
    const SettingsMap& settings() const { return m_settings; }
    void setSettings(const SettingsMap& settings);
    // Stores one role's whole settings record (one edit of the form).
    void setSettings(HXRole role, const HXSettings& settings);
    const DesignMap& designs() const { return m_designs; }
    const ErrorMap& errors() const { return m_errors; }
    HXRole selected() const { return m_selected; }
    void setSelected(HXRole role);
    bool running() const { return m_designRuns.running(); }
    bool iterating() const { return m_loopRuns.running(); }
    // The loop's last progress, result or failure text.
    const std::optional<std::string>& status() const { return m_status; }
    // The key of the cycle results a status speaks of ("Net power now …"),
    // empty for a status that holds whatever the cycle.
    const std::string& statusCycleKey() const { return m_statusCycleKey; }
    // Losses the taken cycle was solved with, or that the loop last wrote
    // into the cycle inputs.
    LossPair lossesInCycle() const { return m_lossesInCycle; }
    // Losses the current designs produce.
    const std::optional<HXCycleLink::Losses>& lossesFromDesigns() const { return m_lossesFromDesigns; }

    // Cycle link key of the cycle the current duties were taken from; empty
    // before the first take.
    const std::string& cycleKey() const { return m_cycleKey; }
    void setCycleKey(const std::string& key);

    // ---- Derived values ---------------------------------------------------------

    // The role of each duty, in duty order.
    std::vector<HXRole> roles() const;
    // The design of the selected role, or null.
    const HXDesign* selectedDesign() const;
    // The role's settings, or the default settings when it has none.
    HXSettings settingsFor(HXRole role) const;
    // The cycle key each stored design was made for.
    const std::map<HXRole, std::string>& designCycleKeys() const { return m_designKeys; }

    // CO₂-side internal volumes (m³) by equipment tag of the designs made for
    // the stored cycle key: "E-101" heater [cold side], "E-102" (high-
    // temperature) recuperator [cold, hot], "E-103" low-temperature
    // recuperator [cold, hot], "E-104" gas cooler [hot side]; tags without a
    // positive volume are left out.
    ComponentVolumes componentVolumes() const;
    // Design metal temperature (K) of the fired heater's CO₂ coil when the
    // heater design made for the stored cycle key is a fired one.
    std::optional<double> heaterMetalTemperature() const;

    // Changes whenever the volumes or the cycle key change: "tag=[v, ...]"
    // per tag in tag order, joined by ";", then the cycle key.
    std::string designKey() const;

    // The two rules above as pure functions: the volumes of the designs whose
    // key equals cycleKey, and their text followed by the cycle key.
    static ComponentVolumes volumesOf(const DesignMap& designs, const std::map<HXRole, std::string>& designKeys,
                                      const std::string& cycleKey);
    static std::string designKeyText(const ComponentVolumes& volumes, const std::string& cycleKey);

    // ---- Operations ---------------------------------------------------------------

    // Takes the duties of the results (nothing without results), completes or
    // replaces the settings that no longer fit, keeps or moves the selection
    // and starts designAll.
    void takeDuties(const std::optional<CycleResults>& results);
    // Designs every duty in one background run; designs and errors are
    // replaced together when it ends.
    void designAll(const std::optional<CycleResults>& results);
    // Designs one role in the background; nothing when it has no duty.
    void design(HXRole role, const std::optional<CycleResults>& results);

    // "Apply pressure drops and re-solve": runs pressureDropLoop on the cycle
    // page's inputs in the background and, when it succeeds and the cycle has
    // not changed meanwhile, stores the losses into the cycle inputs, the
    // re-solved results and path into the cycle model and the designs here.
    // Nothing without cycle results.
    // `settledChange` is the loop's convergence limit (kept for tests).
    void iterate(CycleModel& cycle, double settledChange = loopSettledChange);
    // Sets both loss fractions of the cycle inputs to 0 and recalculates.
    void removeLosses(CycleModel& cycle);

    // The loop's background part (see PressureDropLoop.hpp).
    static PressureDropLoopOutcome pressureDropLoop(const CycleInputs& inputs, const SettingsMap& settings)
    {
        return ::pressureDropLoop(inputs, settings);
    }

    // Outcomes of the background runs (defined in the source).
    struct Outcome;
    struct LoopResult;

signals:
    void dutiesChanged();
    void settingsChanged();
    void designsChanged();
    void errorsChanged();
    void selectedChanged();
    void runningChanged();
    void iteratingChanged();
    void statusChanged();
    void lossesInCycleChanged();
    void lossesFromDesignsChanged();
    void cycleKeyChanged();
    // Whenever the text of designKey changes.
    void designKeyChanged();

private:

    void setDuties(std::vector<HXDuty> duties);
    void setDesigns(DesignMap designs, std::map<HXRole, std::string> keys);
    void setErrors(const ErrorMap& errors);
    // A design run starts: the loop out, if any, delivers nothing.
    void overtakeLoop();
    void setStatus(std::optional<std::string> status, std::string cycleKey = {});
    void setLossesInCycle(LossPair losses);
    void setLossesFromDesigns(std::optional<HXCycleLink::Losses> losses);
    void storeLosses(const CycleResults& results);
    void noteDesignKey();
    void finishLoop(CycleModel* cycle, const LoopResult& result, bool cycleChanged);

    std::vector<HXDuty> m_duties;
    SettingsMap m_settings;
    DesignMap m_designs;
    std::map<HXRole, std::string> m_designKeys; // cycle key of each design
    ErrorMap m_errors;
    HXRole m_selected = HXRole::recuperator;
    std::optional<std::string> m_status;
    std::string m_statusCycleKey;
    LossPair m_lossesInCycle{0, 0};
    std::optional<HXCycleLink::Losses> m_lossesFromDesigns;
    std::string m_cycleKey;
    std::string m_lastDesignKey;

    LatestRun<std::vector<Outcome>> m_designRuns{this};
    LatestRun<LoopResult> m_loopRuns{this};
    bool m_loopOvertaken = false;              // a design run started while the loop ran
    QMetaObject::Connection m_loopCycleWatch;  // notes a new cycle while the newest loop runs
};

// The loop's result text: "Cycle re-solved with HP 1.20 % and LP 0.80 %
// pressure loss (3 iterations). Net power now 1234.6 kW, efficiency 23.45 %."
// A non-finite figure shows as "—".
std::string loopStatusText(double hp, double lp, int passes, double W_net, double efficiency);
