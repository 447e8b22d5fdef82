/*
 * Holds the duties, settings, designs and pressure losses of the exchangers, and works the designs
 * out on background runs. takeDuties stores the cycle key, duties and settings before designAll
 * copies them into a run; when the run ends, its outcomes go into the design and error maps on the
 * GUI thread. iterate instead solves cycle and exchangers together, and finishLoop writes the
 * outcome into both models, unless the cycle changed meanwhile. The thread that ties this together
 * is the cycle key stored beside a design: volumes and metal temperature are handed out just for
 * designs whose key equals the stored one.
 */
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include <QPointer>

#include <cmath>
#include <exception>
#include <memory>
#include <variant>

#include <fmt/format.h>

#include "EngineeringUnits/NumberText.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

// The outcome of designing one duty: its design or the error's message.
struct HeatExchangerModel::Outcome {
    HXRole role = HXRole::heater;
    // Set on success; when empty, error holds the message to show for the role.
    std::optional<HXDesign> design;
    UnitMessage error;
};

// The loop's outcome with the path of its results, or the error's message.
struct HeatExchangerModel::LoopResult {
    std::optional<PressureDropLoopOutcome> outcome;
    // Built on the worker together with the outcome, so that finishLoop only has to store it.
    std::vector<PathPoint> path;
    std::string error;
};

namespace {

std::string errorText(const std::exception& error) { return error.what(); }

// Runs on the worker thread and turns whatever is thrown into an error outcome, so one duty that
// can't be designed doesn't cost the other duties of the same run their designs.
HeatExchangerModel::Outcome designOne(const HXDuty& duty, const HXSettings& settings)
{
    HeatExchangerModel::Outcome out;
    out.role = duty.role;
    try {
        out.design = HXDesigner::design(duty, settings);
    } catch (const std::exception& error) {
        // A UnitMessageError carries its numbers typed, which lets the page show them in the
        // user's units; other exceptions have just their finished text.
        const auto* typed = dynamic_cast<const UnitMessageError*>(&error);
        out.error = typed ? typed->unitMessage() : UnitMessage(errorText(error));
    } catch (...) {
        out.error = std::string(rawValue(duty.role)) + ": the exchanger could not be designed.";
    }
    return out;
}

HXSettings settingsOf(const HeatExchangerModel::SettingsMap& settings, const HXDuty& duty)
{
    // The settings may have no entry for the duty's role; the fallback then suits the duty,
    // whereas settingsFor returns plain defaults because it knows no duty.
    const auto it = settings.find(duty.role);
    return it != settings.end() ? it->second : HXSettings::recommended(duty);
}

// The stored settings still fit the duty unless the duty is fired or a gas
// side and the settings' construction says otherwise.
bool settingsFit(const HXDuty& duty, const HXSettings& settings)
{
    // Fired wins over gas side: a flue stream on the hot side makes gasSide false whatever the
    // cold fluid is.
    const bool fired = duty.hot.fluid.isFlue();
    const bool gasSide = !fired && (duty.hot.fluid.isGas() || duty.cold.fluid.isGas());
    // Both comparisons must hold. A flue-heated duty accepts firedHeater alone, an unfired duty
    // with a gas on either side accepts finnedTube alone, and a remaining duty accepts whichever
    // kind is neither of these.
    return fired == (settings.kind == HXKind::firedHeater) && gasSide == (settings.kind == HXKind::finnedTube);
}

std::string fixedOrDash(double x, int decimals)
{
    // NaN and infinities become a dash; 1.2 with two decimals gives "1.20".
    return std::isfinite(x) ? fmt::format("{:.{}f}", x, decimals) : "—";
}

} // namespace

std::string loopStatusText(double hp, double lp, int passes, double W_net, double efficiency)
{
    // The losses and the efficiency come in as fractions and the power in watts: hp 0.012 reads
    // "1.20 %", 1234600 W reads "1234.6 kW", and one pass reads "1 iteration" without the s.
    return "Cycle re-solved with HP " + fixedOrDash(100 * hp, 2) + " % and LP " + fixedOrDash(100 * lp, 2) +
           " % pressure loss (" + std::to_string(passes) + " iteration" + (passes == 1 ? "" : "s") +
           "). Net power now " + fixedOrDash(W_net / 1000, 1) + " kW, efficiency " + fixedOrDash(100 * efficiency, 2) +
           " %.";
}

// Reading designKey() in the initialiser list works because m_designs, m_designKeys and m_cycleKey
// are declared before m_lastDesignKey and so already exist. Moving m_lastDesignKey above them in
// the class would break this.
HeatExchangerModel::HeatExchangerModel(QObject* parent) : QObject(parent), m_lastDesignKey(designKey())
{
    m_designRuns.onRunningChanged([this] { emit runningChanged(); });
    m_loopRuns.onRunningChanged([this] {
        // A loop dropped by a design run never reaches finishLoop, so its end is reported here;
        // otherwise the status would stay at "Iterating…". The status is set before
        // iteratingChanged goes out, so listeners to that signal already read the final text.
        if (!m_loopRuns.running()) {
            disconnect(m_loopCycleWatch);
            if (m_loopOvertaken) {
                m_loopOvertaken = false;
                setStatus(std::string("The exchangers were designed again while the loop ran; its outcome was not applied."));
            }
        }
        emit iteratingChanged();
    });
}

// ---- Fields -------------------------------------------------------------------

void HeatExchangerModel::setSettings(const SettingsMap& settings)
{
    if (settings == m_settings) return;
    m_settings = settings;
    emit settingsChanged();
}

void HeatExchangerModel::setSettings(HXRole role, const HXSettings& settings)
{
    m_settings[role] = settings;
    emit settingsChanged();
}

void HeatExchangerModel::setSelected(HXRole role)
{
    if (role == m_selected) return;
    m_selected = role;
    emit selectedChanged();
}

void HeatExchangerModel::setCycleKey(const std::string& key)
{
    if (key == m_cycleKey) return;
    m_cycleKey = key;
    emit cycleKeyChanged();
    // The cycle key is part of the design key and also decides which designs count in it, so the
    // design key has to be worked out again.
    noteDesignKey();
}

void HeatExchangerModel::setDuties(std::vector<HXDuty> duties)
{
    m_duties = std::move(duties);
    emit dutiesChanged();
}

void HeatExchangerModel::setDesigns(DesignMap designs, std::map<HXRole, std::string> keys)
{
    // Designs and their keys are replaced together before a signal goes out, so a listener can't
    // pair a new design with an old key.
    m_designs = std::move(designs);
    m_designKeys = std::move(keys);
    emit designsChanged();
    noteDesignKey();
}

void HeatExchangerModel::setErrors(const ErrorMap& errors)
{
    if (errors == m_errors) return;
    m_errors = errors;
    emit errorsChanged();
}

void HeatExchangerModel::setStatus(std::optional<std::string> status, std::string cycleKey)
{
    // The key is compared as well as the text, since the same words may speak of another cycle.
    if (status == m_status && cycleKey == m_statusCycleKey) return;
    m_status = std::move(status);
    m_statusCycleKey = std::move(cycleKey);
    emit statusChanged();
}

void HeatExchangerModel::setLossesInCycle(LossPair losses)
{
    m_lossesInCycle = losses;
    emit lossesInCycleChanged();
}

void HeatExchangerModel::setLossesFromDesigns(std::optional<HXCycleLink::Losses> losses)
{
    m_lossesFromDesigns = losses;
    emit lossesFromDesignsChanged();
}

void HeatExchangerModel::storeLosses(const CycleResults& results)
{
    std::vector<HXDesign> all;
    all.reserve(m_designs.size());
    // The losses are worked out from the stored designs, so setDesigns must have run first.
    for (const auto& [role, design] : m_designs) all.push_back(design);
    setLossesFromDesigns(HXCycleLink::pressureLosses(all, results));
}

void HeatExchangerModel::noteDesignKey()
{
    std::string key = designKey();
    if (key == m_lastDesignKey) return;
    // Stored before the signal, so a listener that causes another store is compared with the new
    // key and doesn't set off the same signal again.
    m_lastDesignKey = std::move(key);
    emit designKeyChanged();
}

// ---- Derived values -------------------------------------------------------------

std::vector<HXRole> HeatExchangerModel::roles() const
{
    std::vector<HXRole> out;
    out.reserve(m_duties.size());
    for (const HXDuty& d : m_duties) out.push_back(d.role);
    return out;
}

const HXDesign* HeatExchangerModel::selectedDesign() const
{
    const auto it = m_designs.find(m_selected);
    return it != m_designs.end() ? &it->second : nullptr;
}

HXSettings HeatExchangerModel::settingsFor(HXRole role) const
{
    const auto it = m_settings.find(role);
    return it != m_settings.end() ? it->second : HXSettings{};
}

HeatExchangerModel::ComponentVolumes HeatExchangerModel::volumesOf(const DesignMap& designs,
                                                                 const std::map<HXRole, std::string>& designKeys,
                                                                 const std::string& cycleKey)
{
    ComponentVolumes out;
    for (const auto& [role, d] : designs) {
        // Only designs made for the stored cycle describe the plant's exchangers.
        const auto key = designKeys.find(role);
        // A design without a stored key is treated like one made for another cycle and skipped.
        if (key == designKeys.end() || key->second != cycleKey) continue;
        switch (role) {
        // The CO₂ is the heated stream in the heater and the cooled stream in the cooler, so these
        // two give one volume, while a recuperator has CO₂ on both sides and gives cold, then hot.
        case HXRole::heater: out["E-101"] = {d.co2VolumeCold}; break;
        case HXRole::recuperator:
        case HXRole::htRecuperator: out["E-102"] = {d.co2VolumeCold, d.co2VolumeHot}; break;
        case HXRole::ltRecuperator: out["E-103"] = {d.co2VolumeCold, d.co2VolumeHot}; break;
        case HXRole::cooler: out["E-104"] = {d.co2VolumeHot}; break;
        }
    }
    // A tag goes only when none of its volumes is positive: {0.2, 0} stays with its zero, {0, NaN}
    // is removed.
    std::erase_if(out, [](const auto& entry) {
        for (double v : entry.second)
            if (v > 0) return false;  // NaN is not greater than 0
        return true;
    });
    return out;
}

std::string HeatExchangerModel::designKeyText(const ComponentVolumes& volumes, const std::string& cycleKey)
{
    std::string key;
    bool first = true;
    for (const auto& [tag, list] : volumes) {  // std::map: sorted by tag
        // The separator is written before a tag other than the first, so no semicolon follows the
        // last list and the cycle key comes straight after its closing bracket.
        if (!first) key += ';';
        first = false;
        key += tag + "=[";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) key += ", ";
            key += NumberText::shortest(list[i]);
        }
        key += ']';
    }
    return key + cycleKey;
}

HeatExchangerModel::ComponentVolumes HeatExchangerModel::componentVolumes() const
{
    return volumesOf(m_designs, m_designKeys, m_cycleKey);
}

std::optional<double> HeatExchangerModel::heaterMetalTemperature() const
{
    const auto design = m_designs.find(HXRole::heater);
    const auto key = m_designKeys.find(HXRole::heater);
    // The same rule as in volumesOf: a heater design made for another cycle gives no temperature.
    if (design == m_designs.end() || key == m_designKeys.end() || key->second != m_cycleKey) return std::nullopt;
    // Written as a negated "greater than" so that NaN is refused along with zero and negative
    // values.
    if (!design->second.fired || !(design->second.fired->designMetalTemperature > 0)) return std::nullopt;
    return design->second.fired->designMetalTemperature;
}

std::string HeatExchangerModel::designKey() const { return designKeyText(componentVolumes(), m_cycleKey); }

// ---- Design runs ------------------------------------------------------------------

void HeatExchangerModel::takeDuties(const std::optional<CycleResults>& results)
{
    if (!results) return;
    // Must come before designAll, which copies the stored key and attaches it to the designs it
    // starts.
    setCycleKey(cycleLinkKey(*results));
    setDuties(HXCycleLink::duties(*results));
    setLossesInCycle({results->inputsUsed.pressureLossHP, results->inputsUsed.pressureLossLP});

    // Edited in a copy and stored once, so the form hears at most one settingsChanged however many
    // roles were filled in or replaced.
    SettingsMap settings = m_settings;
    for (const HXDuty& duty : m_duties)
        if (!settings.contains(duty.role)) settings[duty.role] = HXSettings::recommended(duty);
    // The first loop has given each duty's role an entry, so the lookup here doesn't create a
    // default one. A role that was finned and now has a flue-gas hot side, for example, is reset
    // to the recommended settings.
    for (const HXDuty& duty : m_duties)
        if (!settingsFit(duty, settings[duty.role])) settings[duty.role] = HXSettings::recommended(duty);
    setSettings(settings);

    const std::vector<HXRole> now = roles();
    // A selection that is still among the duties is kept; otherwise the first duty's role is
    // taken. Without duties the selection stays as it is.
    if (std::find(now.begin(), now.end(), m_selected) == now.end() && !now.empty()) setSelected(now.front());

    designAll(results);
}

void HeatExchangerModel::overtakeLoop()
{
    if (!m_loopRuns.running()) return;
    // Dropping keeps the outcome from being stored but doesn't end the worker at once; the flag
    // remembers the reason until the constructor's handler sees the run end.
    m_loopRuns.dropStarted();
    m_loopOvertaken = true;
}

void HeatExchangerModel::designAll(const std::optional<CycleResults>& results)
{
    overtakeLoop();
    // Taken at the start, because m_cycleKey may change while the run is out and the designs
    // belong to the cycle whose duties were copied here.
    const std::string key = m_cycleKey;
    m_designRuns.start(
        [duties = m_duties, settings = m_settings] {
            std::vector<Outcome> outcomes;
            outcomes.reserve(duties.size());
            for (const HXDuty& duty : duties) outcomes.push_back(designOne(duty, settingsOf(settings, duty)));
            return outcomes;
        },
        [this, results, key](const std::vector<Outcome>& outcomes) {
            // The maps start empty, so a failed role loses its earlier design and roles that left
            // the duties disappear.
            DesignMap designs;
            std::map<HXRole, std::string> keys;
            ErrorMap errors;
            for (const Outcome& o : outcomes) {
                if (o.design) {
                    designs[o.role] = *o.design;
                    keys[o.role] = key;
                } else {
                    errors[o.role] = o.error;
                }
            }
            setDesigns(std::move(designs), std::move(keys));
            setErrors(errors);
            // Comes after setDesigns, whose designs it reads; without results the earlier losses
            // stay.
            if (results) storeLosses(*results);
        });
}

void HeatExchangerModel::design(HXRole role, const std::optional<CycleResults>& results)
{
    // The search precedes overtakeLoop, so a role without a duty leaves a running loop alone.
    const auto duty = std::find_if(m_duties.begin(), m_duties.end(), [role](const HXDuty& d) { return d.role == role; });
    if (duty == m_duties.end()) return;
    overtakeLoop();
    const std::string key = m_cycleKey;
    m_designRuns.start(
        [d = *duty, settings = settingsOf(m_settings, *duty)] { return std::vector<Outcome>{designOne(d, settings)}; },
        [this, results, key](const std::vector<Outcome>& outcomes) {
            const Outcome& outcome = outcomes.front();
            // Copied when the run ends, not when it starts, so the other roles keep what is stored
            // by then.
            DesignMap designs = m_designs;
            std::map<HXRole, std::string> keys = m_designKeys;
            ErrorMap errors = m_errors;
            if (outcome.design) {
                designs[outcome.role] = *outcome.design;
                keys[outcome.role] = key;
                errors.erase(outcome.role);
            } else {
                // A failed design removes the earlier one, so the role holds either a design or an
                // error, not both.
                designs.erase(outcome.role);
                keys.erase(outcome.role);
                errors[outcome.role] = outcome.error;
            }
            setDesigns(std::move(designs), std::move(keys));
            if (errors != m_errors) {
                m_errors = std::move(errors);
                emit errorsChanged();  // one entry changed
            }
            if (results) storeLosses(*results);
        });
}

// ---- Pressure-drop loop ---------------------------------------------------------------

void HeatExchangerModel::iterate(CycleModel& cycle, double settledChange)
{
    if (!cycle.hasResults()) return;
    m_designRuns.dropStarted();  // the loop's designs replace theirs
    // A flag left from an earlier overtaken loop would replace this loop's result text when it
    // ends.
    m_loopOvertaken = false;

    // The outcome belongs to the results on the cycle page when the loop
    // started: any new results or a calculation under way make it stale.
    // Only the newest loop can deliver, so one watch serves.
    disconnect(m_loopCycleWatch);
    // Shared by the watch and the delivery, both of which outlive this call. A fresh flag per loop
    // keeps an older loop's change from marking this one stale.
    auto changed = std::make_shared<bool>(false);
    m_loopCycleWatch = connect(&cycle, &CycleModel::resultsChanged, this, [changed] { *changed = true; });
    // Turns null if the cycle model is destroyed while the loop runs.
    QPointer<CycleModel> model(&cycle);
    m_loopRuns.start(
        [inputs = cycle.effectiveInputs(), settings = m_settings, settledChange] {
            LoopResult r;
            try {
                // The leading :: picks the free function, which takes the settling limit; the
                // static member of the same name has no such parameter.
                r.outcome = ::pressureDropLoop(inputs, settings, settledChange);
                r.path = CycleModel::buildPath(r.outcome->results);
            } catch (const std::exception& error) {
                // buildPath may throw after the outcome was stored, and a filled outcome would
                // make finishLoop treat the failure as a success.
                r.outcome.reset();
                r.error = errorText(error);
            } catch (...) {
                r.outcome.reset();
                r.error = "the cycle could not be designed.";
            }
            return r;
        },
        [this, model, changed](const LoopResult& result) {
            // The flag covers results that arrived during the loop, running() a calculation that
            // has yet to deliver some, and the null test a destroyed model.
            const bool stale = *changed || !model || model->running();
            finishLoop(model.data(), result, stale);
        });
    setStatus(std::string("Iterating cycle and exchangers…"));
}

void HeatExchangerModel::finishLoop(CycleModel* cycle, const LoopResult& result, bool cycleChanged)
{
    // Both early returns come before the first store, so a failed or stale loop changes the status
    // and nothing else.
    if (!result.outcome) {
        setStatus("Could not re-solve: " + result.error);
        return;
    }
    if (cycleChanged || !cycle) {
        setStatus(std::string("The cycle changed while the loop ran; its outcome was not applied."));
        return;
    }
    const PressureDropLoopOutcome& o = *result.outcome;
    cycle->updateInputs([&](CycleInputs& in) {
        in.pressureLossHP = o.hp;
        in.pressureLossLP = o.lp;
    });
    cycle->setResults(o.results);
    cycle->setPath(result.path);

    // Unsettled: the designs belong to the cycle before the last solve, so
    // they keep its key and duties and the page shows them as stale. Settled:
    // the last solve only moved the losses within the settling band, so the
    // designs count as made for the stored cycle.
    const std::string key = cycleLinkKey(o.settled ? o.results : o.designedFor);
    // With a settled loop this key matches the results just stored, so
    // HeatExchangerView::appearAction leaves the designs alone; with an unsettled one whose keys
    // differ, it takes the duties afresh the next time the page is shown.
    setCycleKey(key);
    setDuties(HXCycleLink::duties(o.designedFor));
    DesignMap designs;
    std::map<HXRole, std::string> keys;
    for (const HXDesign& d : o.designs) {
        designs[d.duty.role] = d;
        keys[d.duty.role] = key;
    }
    setDesigns(std::move(designs), std::move(keys));
    setErrors({});
    setLossesInCycle({o.hp, o.lp});
    // Measured against the cycle the designs were made for, which isn't the last solve, so
    // storeLosses with the new results wouldn't do.
    setLossesFromDesigns(HXCycleLink::pressureLosses(o.designs, o.designedFor));
    std::string text = loopStatusText(o.hp, o.lp, o.passes, o.results.W_net, o.results.efficiency);
    if (!o.settled) text += " The losses had not settled after 5 passes.";
    // The text quotes the net power of the last solve, so the status carries that solve's key even
    // where the designs keep the earlier one.
    setStatus(text, cycleLinkKey(o.results));
}

void HeatExchangerModel::removeLosses(CycleModel& cycle)
{
    // The zeros must be in the inputs before calculate starts. m_lossesInCycle isn't touched here;
    // it follows when duties are next taken.
    cycle.updateInputs([](CycleInputs& in) {
        in.pressureLossHP = 0;
        in.pressureLossLP = 0;
    });
    setStatus(std::string(
        "Pressure losses removed from the cycle; press Solve on the Brayton Cycle page or Take from cycle here."));
    cycle.calculate(CalculationRequest::program);
}
