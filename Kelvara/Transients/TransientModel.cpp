/*
 * Runs transient simulations in the background and keeps their results. run() hands copies of its
 * inputs to the task; the task yields a result or an error text, and the completion step makes a
 * result both the shown one and the stored one of its case. selectScenario() brings a stored
 * result back, and csvText() writes out whichever result is shown. Changes are announced by
 * signals, after which listeners read the new state through the getters.
 */
#include "Kelvara/Transients/TransientModel.hpp"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <variant>

namespace {

TransientResult realRun(const OffDesignBasis& basis, const TransientModel::Sections& sections,
                        TransientScenario scenario, const TransientSettings& settings,
                        const TransientModel::Ratings& ratings)
{
    return TransientSimulator::run(basis, sections, scenario, settings, ratings);
}

// A field quoted as RFC 4180 asks: inside double quotes, inner quotes doubled.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A field that holds a comma, a quote or a line break is quoted.
std::string field(const std::string& text)
{
    return text.find_first_of(",\"\r\n") == std::string::npos ? text : quoted(text);
}

// Fixed-point number text with a point, whatever the locale; a value that
// could not be computed is a dash.
std::string number(double value, int decimals)
{
    if (!std::isfinite(value)) return "\u2014";
    return fmt::format("{:.{}f}", value, decimals);
}

} // namespace

TransientModel::TransientModel(QObject* parent) : QObject(parent), m_runner(&realRun)
{
    m_runs.onRunningChanged([this] { emit runningChanged(); });
    m_runs.onErrorChanged([this] { emit errorMessageChanged(); });
}

TransientModel::~TransientModel() = default;

// Each run copies the runner when it starts, so a change here reaches the next run, not the one
// under way.
void TransientModel::setRunner(Runner runner) { m_runner = runner ? std::move(runner) : Runner(&realRun); }

void TransientModel::setScenario(TransientScenario scenario)
{
    if (scenario == m_scenario) return;
    m_scenario = scenario;
    emit scenarioChanged();
}

void TransientModel::setSettings(const TransientSettings& settings)
{
    if (settings == m_settings) return;
    m_settings = settings;
    emit settingsChanged();
}

void TransientModel::run(const OffDesignBasis& basis, const Sections& sections, const Ratings& ratings)
{
    if (m_runs.running()) return;
    // Taken once, since the picker may move to another case before the run ends; the result is
    // stored under this one.
    const TransientScenario scenario = m_scenario;
    m_runScenario = scenario;
    // Shared, so that copies of the task's closure point at one copy of the basis; const, because
    // the task only reads it.
    auto copy = std::make_shared<const OffDesignBasis>(basis);
    m_runs.start(
        [runner = m_runner, copy, sections, scenario, settings = m_settings, ratings]() -> RunOutcome {
            // An exception becomes the error text of the outcome, so a failure reaches the
            // completion step like a result does and nothing is thrown out of the task.
            try {
                return runner(*copy, sections, scenario, settings, ratings);
            } catch (const std::exception& error) {
                return QString::fromStdString(error.what());
            } catch (...) {
                return QStringLiteral("The transient run failed.");
            }
        },
        [this, scenario](RunOutcome& outcome) {
            if (auto* result = std::get_if<TransientResult>(&outcome)) {
                // Copied first, moved second: the shown and the stored result are separate
                // objects, and *result is not to be used after the move.
                m_result = *result;
                emit resultChanged();
                m_results[scenario] = std::move(*result);
                emit resultsChanged();
            } else {
                m_runs.setError(std::get<QString>(outcome));
            }
        });
}

void TransientModel::selectScenario(TransientScenario scenario)
{
    // resultChanged goes out even when the case was already chosen, so picking it again still
    // brings up its stored result.
    setScenario(scenario);
    const auto it = m_results.find(scenario);
    if (it == m_results.end()) {
        m_result.reset();
    } else {
        m_result = it->second;
    }
    emit resultChanged();
}

void TransientModel::clearResults()
{
    // A run started before the results were cleared keeps nothing.
    m_runs.dropStarted();
    m_results.clear();
    emit resultsChanged();
    m_result.reset();
    emit resultChanged();
}

QString TransientModel::csvText() const
{
    if (!m_result) return {};
    std::string text = "Scenario," + field(std::string(rawValue(m_result->scenario))) + "\n";
    text += "t s,speed %,P high bar,P low bar,T1 C,T2 C,T3 C,T4 C,T5 C,T6 C,m compressor kg/s,m turbine kg/s,"
            "m bypass kg/s,m recycle kg/s,m inventory kg/s,W turbine kW,W compressor kW,W generator kW,"
            "Q heater kW,surge margin %,heat input %,cooling flow %,bypass %,recycle %,trip valve %,"
            "load demand %,loop CO2 kg\n";
    for (const TransientSample& s : m_result->samples) {
        // One value per title of the header line, in the same order, converted from SI: a P_hi of
        // 7400000 Pa is written as 74.000, a T1 of 305.15 K as 32.00. The surge margin goes out
        // without the chart's cap at 100 %.
        const std::pair<double, int> columns[] = {
            {s.t, 2},
            {s.speed * 100, 2},
            {s.P_hi / 100000, 3},
            {s.P_lo / 100000, 3},
            {s.T1 - 273.15, 2},
            {s.T2 - 273.15, 2},
            {s.T3 - 273.15, 2},
            {s.T4 - 273.15, 2},
            {s.T5 - 273.15, 2},
            {s.T6 - 273.15, 2},
            {s.mCompressor, 4},
            {s.mTurbine, 4},
            {s.mBypass, 4},
            {s.mRecycle, 4},
            {s.mInventory, 5},
            {s.W_turbine / 1000, 2},
            {s.W_compressor / 1000, 2},
            {s.W_generator / 1000, 2},
            {s.Q_heater / 1000, 2},
            {s.surgeMargin * 100, 1},
            {s.heatInput * 100, 1},
            {s.coolingFlow * 100, 1},
            {s.bypass * 100, 1},
            {s.recycle * 100, 1},
            {s.tripValve * 100, 1},
            {s.loadDemand * 100, 1},
            {s.loopMass, 2},
        };
        bool first = true;
        for (const auto& [value, decimals] : columns) {
            if (!first) text += ',';
            text += number(value, decimals);
            first = false;
        }
        text += '\n';
    }
    // The events form a second table below a blank line: the time with one decimal, then the text,
    // quoted whether it needs it or not.
    text += "\nEvents\n";
    for (const TransientEvent& e : m_result->events) text += number(e.t, 1) + "," + quoted(e.text) + "\n";
    return QString::fromStdString(text);
}
