/*
 * Holds the state of the off-design page and runs its calculations. rebuild() turns a cycle into a
 * shared, constant basis; solve(), runPartLoad(), runSweep() and computeEnvelope() then start jobs
 * on it, and their finish handlers store the results through setters that emit change signals. A
 * job works on copies and its own shared pointer to the basis, so later edits of the model do not
 * reach it. Without a basis and a condition these four return at once. A successful build drops
 * the jobs started on the old basis and clears their results, and csvText() writes whatever is
 * stored when it is called.
 */
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include "OffDesign/OffDesignSolver.hpp"


#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <variant>

namespace {


bool sameNumber(double a, double b) { return a == b; } // a NaN never equals

// A number of the CSV in a C format; a value that could not be computed
// shows as a dash rather than "nan".
std::string csvNumber(const char* format, double value)
{
    // Infinities are caught here as well as NaN.
    if (!std::isfinite(value)) return "\u2014";
    return fmt::sprintf(format, value);
}

// The warnings column: one quoted field, inner quotes doubled.
std::string csvWarnings(const std::vector<std::string>& warnings)
{
    // Joining with "; " keeps several warnings in one field. The two warnings low "x" and high
    // become "low ""x""; high", outer quotes included, and an empty list gives a pair of quotes.
    std::string joined;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        if (i > 0) joined += "; ";
        joined += warnings[i];
    }
    std::string out = "\"";
    for (char c : joined) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Builds one line in the column order of the header in csvText(): case, strategy, thirteen
// numbers, warnings. A column added or moved here has to change there too. A point without a
// strategy leaves that field empty but keeps its comma, so the later columns stay in place.
std::string csvRow(const std::string& caseText, const OffDesignPoint& p)
{
    std::string row = caseText;
    row += ',';
    if (p.strategy) row += rawValue(*p.strategy);
    // Converted to the units of the header: W to kW, fraction to percent, Pa to bar, K to °C. A
    // P_hi of 20000000 prints as 200.00 and a T3 of 823.15 as 550.00. The x value goes out
    // unconverted, whatever variable it stands for.
    const std::pair<const char*, double> fields[] = {
        {"%.4g", p.x},
        {"%.3f", p.loadFraction},
        {"%.3f", p.W_net / 1000},
        {"%.3f", p.efficiency * 100},
        {"%.4f", p.m},
        {"%.2f", p.P_hi / 100000},
        {"%.2f", p.P_lo / 100000},
        {"%.2f", p.T1 - 273.15},
        {"%.2f", p.T3 - 273.15},
        {"%.3f", p.etaCompressor},
        {"%.3f", p.etaTurbine},
        {"%.3f", p.surgeMargin},
        {"%.3f", p.heatSourceBypass},
    };
    for (const auto& [format, value] : fields) {
        row += ',';
        row += csvNumber(format, value);
    }
    row += ',';
    row += csvWarnings(p.warnings);
    row += '\n';
    return row;
}

} // namespace

OffDesignModel::Solvers OffDesignModel::Solvers::real()
{
    Solvers s;
    s.make = &OffDesignBasis::make;
    s.solve = &OffDesignSolver::solve;
    s.partLoad = &OffDesignSolver::partLoad;
    s.sweep = &OffDesignSolver::sweep;
    return s;
}

const std::vector<double>& OffDesignModel::defaultLoads()
{
    static const std::vector<double> loads{1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3};
    return loads;
}

OffDesignModel::OffDesignModel(QObject* parent) : QObject(parent), m_solvers(Solvers::real())
{
    m_build.onRunningChanged([this] { emit buildingChanged(); });
    m_build.onErrorChanged([this] { emit errorMessageChanged(); });
    m_solve.onRunningChanged([this] { emit solvingChanged(); });
}

OffDesignModel::~OffDesignModel() = default;

// An empty function is replaced by the real one, so a caller can override a single solver and none
// of the four is left uncallable. Jobs copy their function when they start, so a running job keeps
// the one it began with.
void OffDesignModel::setSolvers(Solvers solvers)
{
    const Solvers real = Solvers::real();
    m_solvers.make = solvers.make ? std::move(solvers.make) : real.make;
    m_solvers.solve = solvers.solve ? std::move(solvers.solve) : real.solve;
    m_solvers.partLoad = solvers.partLoad ? std::move(solvers.partLoad) : real.partLoad;
    m_solvers.sweep = solvers.sweep ? std::move(solvers.sweep) : real.sweep;
}

// ---- Key and build ----------------------------------------------------------

std::string OffDesignModel::key(const CycleResults& r)
{
    // Six significant digits let tiny numerical differences pass as the same cycle: 10000000 and
    // 10000004 both print as 1e+07. Only these four numbers and the layout take part in the
    // comparison.
    return fmt::sprintf("%.6g|%.6g|%.6g|%.6g|%s", r.W_net, r.P_hi, r.P_lo, r.m_co2, std::string(rawValue(r.layout)));
}

// The shaft arrangement belongs to the key, so changing it with setShafts() makes needsRebuild()
// true even when the cycle is the same.
std::string OffDesignModel::buildKey(const CycleResults& results, ShaftArrangement shafts)
{
    return key(results) + std::string(rawValue(shafts));
}

// False without results. The key it compares with is stored when a build starts, not when it
// succeeds, so a cycle whose build failed is not reported again until the cycle or the shafts
// change.
bool OffDesignModel::needsRebuild(const std::optional<CycleResults>& results) const
{
    return results && buildKey(*results, m_shafts) != m_cycleKey;
}

// Decides which machine of the cycle a compressor design fits, by mass flow and inlet pressure.
// With 100 kg/s in total and a split of 0.3, a design flow near 70 fits the main compressor and
// one near 30 the recompressor, each within 1 kg/s because the tolerance is 1 % of the total flow.
// The inlet pressure has to agree within 2 %. The main compressor is tested first and wins if both
// fit.
OffDesignModel::DesignUse OffDesignModel::designUse(const CycleResults& r, const CompressorDesign& design)
{
    const double m = r.m_co2;
    // Outside the recompression layout the split counts as zero, so the main compressor carries
    // the full flow and the recompressor test below is skipped.
    const double s = r.layout == CycleLayout::recompression ? r.split : 0.0;
    const CycleStatePoint* coolerInlet = r.state(StateRole::coolerInlet);
    // The recompressor's inlet pressure is compared with the cooler inlet state; the low-side
    // pressure steps in when the cycle has no such state.
    const double P6 = coolerInlet ? coolerInlet->p : r.P_lo;
    const double flow = design.inputs.massFlow;
    const double p01 = design.inputs.p01;
    if (std::abs(flow - (1 - s) * m) < 0.01 * m && std::abs(p01 - r.P_lo) < 0.02 * r.P_lo)
        return DesignUse::mainCompressor;
    if (s > 0 && std::abs(flow - s * m) < 0.01 * m && std::abs(p01 - P6) < 0.02 * P6) return DesignUse::recompressor;
    return DesignUse::none;
}

void OffDesignModel::rebuild(const std::optional<CycleResults>& results, const std::optional<CompressorDesign>& design)
{
    // A call during a build is dropped before the key is touched, so needsRebuild() still reports
    // a cycle that differs from the one being built.
    if (!results || m_build.running()) return;
    const ShaftArrangement shafts = m_shafts;
    const DesignUse use = design ? designUse(*results, *design) : DesignUse::none;
    std::optional<CompressorDesign> main;
    std::optional<CompressorDesign> recompressor;
    if (use == DesignUse::mainCompressor) main = design;
    if (use == DesignUse::recompressor) recompressor = design;

    // The job captures no pointer to the model. It hands back either a basis or an error text, and
    // the finish handler tells the two apart by the type held in the variant.
    m_build.start(
        [make = m_solvers.make, cycle = *results, main, recompressor, shafts]() -> BuildOutcome {
            // Exceptions end here as text, including one from designCondition(), which the finish
            // handler calls again outside any try block.
            try {
                OffDesignBasis basis = make(cycle, main, recompressor, shafts);
                // The design condition must exist for the page to hold one.
                (void)OffDesignBasis::designCondition(basis.design);
                return std::shared_ptr<const OffDesignBasis>(std::make_shared<OffDesignBasis>(std::move(basis)));
            } catch (const std::exception& error) {
                return QString::fromStdString(error.what());
            } catch (...) {
                return QStringLiteral("The plant model could not be built.");
            }
        },
        [this](BuildOutcome& outcome) {
            if (auto* built = std::get_if<std::shared_ptr<const OffDesignBasis>>(&outcome)) {
                // What was started on the old basis stores nothing.
                ++m_generation;
                m_solve.dropStarted();
                m_partLoadRuns.dropStarted();
                m_sweepRuns.dropStarted();
                m_envelopeRuns.dropStarted();
                setBasis(*built);
                // The basis is stored first because the condition, the point and resetSweepRange()
                // below all read m_basis.
                setCondition(OffDesignBasis::designCondition(m_basis->design));
                setPoint(m_basis->designPoint);
                setPartLoad({});
                setSweepPoints({}, m_sweepVariable);
                setEnvelope({});
                setInventoryDuty(std::nullopt);
                resetSweepRange();
            } else {
                // With the basis cleared, the checks at the top of solve() and of the studies keep
                // new runs from starting.
                setBasis(nullptr);
                m_build.setError(std::get<QString>(outcome));
            }
        });
    // Stored as soon as the build has been started, together with the two flags that tell which
    // compressor design went into it.
    setCycleKey(buildKey(*results, shafts));
    setUsedCompressorPage(use == DesignUse::mainCompressor);
    setUsedRecompressorPage(use == DesignUse::recompressor);
}

// ---- Operating point --------------------------------------------------------

void OffDesignModel::solve()
{
    if (!m_basis || !m_condition) return;
    m_solve.start([solve = m_solvers.solve, basis = m_basis, condition = *m_condition] { return solve(*basis, condition); },
                  [this](OffDesignPoint& point) { setPoint(std::move(point)); });
}

void OffDesignModel::resetToDesign()
{
    if (!m_basis) return;
    setCondition(OffDesignBasis::designCondition(m_basis->design));
    setPoint(m_basis->designPoint);
}

// Sets default sweep limits around the design condition for the selected variable. The flow range
// of 0.4 to 1.2 is the exception: it does not depend on the design. Does nothing without a basis.
void OffDesignModel::resetSweepRange()
{
    if (!m_basis) return;
    const OffDesignCondition d = OffDesignBasis::designCondition(m_basis->design);
    double from = 0, to = 0;
    switch (m_sweepVariable) {
    case OffDesignVariable::heatSourceTemperature:
        if (m_basis->isFired()) {
            from = d.turbineInletTemperature - 100;
            to = d.turbineInletTemperature + 50;
        } else {
            from = d.heatSourceTemperature - 60;
            to = d.heatSourceTemperature + 30;
        }
        break;
    case OffDesignVariable::heatSourceFlow:
        from = 0.4;
        to = 1.2;
        break;
    case OffDesignVariable::coolingTemperature:
        from = d.coolingTemperature - 10;
        to = d.coolingTemperature + 12;
        break;
    case OffDesignVariable::compressorInletTemperature:
        // The lower end never goes below 305.5: a design inlet of 308 gives 305.5 to 318, not 304
        // to 318.
        from = std::max(305.5, d.compressorInletTemperature - 4);
        to = d.compressorInletTemperature + 10;
        break;
    }
    setSweepFrom(from);
    setSweepTo(to);
}

// ---- Studies ----------------------------------------------------------------

void OffDesignModel::runPartLoad()
{
    // A second call while curves are still running is ignored, so the progress and the curves of
    // one run are not mixed with another's.
    if (!m_basis || !m_condition || partLoadRunning()) return;
    setPartLoadProgress(0);
    setPartLoad({});
    setInventoryDuty(std::nullopt);

    // Starts from the design condition and takes over only the temperatures set below. Other
    // changes on the page, such as the heat-source flow, do not enter the part-load curves.
    OffDesignCondition base = OffDesignBasis::designCondition(m_basis->design);
    base.heatSourceTemperature = m_condition->heatSourceTemperature;
    base.coolingTemperature = m_condition->coolingTemperature;
    // A fired plant runs at the turbine inlet temperature the page asks for.
    if (m_basis->isFired()) base.turbineInletTemperature = m_condition->turbineInletTemperature;

    std::vector<ControlStrategy> selected;
    for (ControlStrategy s : allControlStrategies) {
        if (m_strategies.count(s)) selected.push_back(s);
    }
    // Progress is counted in points but moves one curve at a time: three strategies at eight loads
    // make 24 points, so each finished curve adds 8/24.
    const double total = static_cast<double>(selected.size() * m_loads.size());

    using Curve = std::vector<OffDesignPoint>;
    for (std::size_t part = 0; part < selected.size(); ++part) {
        const ControlStrategy strategy = selected[part];
        m_partLoadRuns.start(
            part,
            [partLoad = m_solvers.partLoad, basis = m_basis, strategy, loads = m_loads, base] {
                Curve points;
                points.reserve(loads.size());
                for (double load : loads) points.push_back(partLoad(*basis, strategy, load, base));
                return points;
            },
            [this, strategy, total](Curve& points) {
                // The share has to be computed before the points are moved out below, since it
                // needs their count.
                const double share = total > 0 ? static_cast<double>(points.size()) / total : 0.0;
                auto partLoad = m_partLoad;
                partLoad[strategy] = std::move(points);
                setPartLoad(std::move(partLoad));
                setPartLoadProgress(m_partLoadProgress + share);
            });
    }
}

// Evenly spaced values with both ends included: 0.4 to 1.2 in 5 steps gives 0.4, 0.6, 0.8, 1.0 and
// 1.2. Fewer than two steps count as two, which also keeps the divisor n - 1 from being zero.
std::vector<double> OffDesignModel::sweepValues(double from, double to, int steps)
{
    const int n = std::max(2, steps);
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(from + (i * (to - from)) / (n - 1));
    return values;
}

void OffDesignModel::runSweep()
{
    if (!m_basis || !m_condition || sweepRunning()) return;

    const std::vector<double> values = sweepValues(m_sweepFrom, m_sweepTo, m_sweepSteps);
    // An odd count puts the extra value in the second half: 5 values split into 2 and 3. With at
    // least two values neither half is empty.
    const std::size_t h = values.size() / 2;
    const std::vector<double> firstShare(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h));
    const std::vector<double> secondShare(values.begin() + static_cast<std::ptrdiff_t>(h), values.end());
    const OffDesignVariable variable = m_sweepVariable;
    const OffDesignCondition base = *m_condition;

    // The two halves run side by side; the points are stored once both are in.
    using Points = std::vector<OffDesignPoint>;
    // Both finish handlers share this store. The optional tells a half that has not arrived from
    // one that came back with no points.
    auto shares = std::make_shared<std::array<std::optional<Points>, 2>>();
    for (std::size_t part = 0; part < 2; ++part) {
        m_sweepRuns.start(
            part,
            [sweep = m_solvers.sweep, basis = m_basis, variable, share = part == 0 ? firstShare : secondShare, base] {
                return sweep(*basis, variable, share, base);
            },
            [this, shares, part, variable](Points& points) {
                (*shares)[part] = std::move(points);
                // Whichever half finishes last joins them, lower half first, so the order of the
                // points does not depend on which was faster. The captured variable labels them
                // correctly even if the selection has changed meanwhile.
                if (!(*shares)[0] || !(*shares)[1]) return;
                Points all = std::move(*(*shares)[0]);
                all.insert(all.end(), (*shares)[1]->begin(), (*shares)[1]->end());
                setSweepPoints(std::move(all), variable);
            });
    }
}

// Five temperatures around the design value, which is itself one of them, reaching further down
// than up. A fired plant varies the turbine inlet temperature: a design of 823.15 gives 748.15 to
// 848.15 in steps of 25.
std::vector<double> OffDesignModel::envelopeHeatTemperatures(const OffDesignBasis& basis)
{
    const OffDesignCondition d = OffDesignBasis::designCondition(basis.design);
    std::vector<double> heats;
    if (basis.isFired()) {
        for (double dT : {-75.0, -50.0, -25.0, 0.0, 25.0}) heats.push_back(d.turbineInletTemperature + dT);
    } else {
        for (double dT : {-60.0, -40.0, -20.0, 0.0, 20.0}) heats.push_back(d.heatSourceTemperature + dT);
    }
    return heats;
}

std::vector<double> OffDesignModel::envelopeCoolingTemperatures(const OffDesignBasis& basis)
{
    const OffDesignCondition d = OffDesignBasis::designCondition(basis.design);
    std::vector<double> cooling;
    for (double dT : {-10.0, -5.0, 0.0, 5.0, 10.0, 15.0}) cooling.push_back(d.coolingTemperature + dT);
    return cooling;
}

void OffDesignModel::computeEnvelope()
{
    if (!m_basis || !m_condition || envelopeRunning()) return;
    setEnvelopeProgress(0);
    setEnvelope({});

    const std::vector<double> heats = envelopeHeatTemperatures(*m_basis);
    const std::vector<double> cooling = envelopeCoolingTemperatures(*m_basis);
    OffDesignCondition base = *m_condition;
    // With this hold on, the cooling flow would be adjusted to keep the compressor inlet
    // temperature, which would mask the effect of the cooling temperature being swept.
    base.holdCompressorInletTemperature = false;
    const bool fired = m_basis->isFired();
    // One share per heat temperature: five curves add 0.2 each.
    const double share = 1.0 / static_cast<double>(heats.size());

    using Points = std::vector<OffDesignPoint>;
    for (std::size_t part = 0; part < heats.size(); ++part) {
        const double T = heats[part];
        OffDesignCondition c = base;
        c.heatSourceTemperature = T;
        // A fired plant is held at the turbine inlet temperature of this curve; otherwise the hold
        // is off and the heat-source temperature alone sets the curve.
        c.holdTurbineInletTemperature = fired;
        if (fired) c.turbineInletTemperature = T;
        m_envelopeRuns.start(
            part,
            [sweep = m_solvers.sweep, basis = m_basis, cooling, c] {
                return sweep(*basis, OffDesignVariable::coolingTemperature, cooling, c);
            },
            [this, T, share](Points& points) {
                // Appending to a copy and storing it lets a finished curve show at once. The heat
                // temperature travels with its points because curves may arrive in any order.
                auto envelope = m_envelope;
                envelope.push_back({T, std::move(points)});
                setEnvelope(std::move(envelope));
                setEnvelopeProgress(m_envelopeProgress + share);
            });
    }
}

// The duty needs a basis, a stored inventory curve and at least one section; if one is lacking,
// the old duty is cleared so that it cannot outlast its inputs.
void OffDesignModel::updateInventoryDuty(const Sections& sections)
{
    const auto inventory = m_partLoad.find(ControlStrategy::inventory);
    if (!m_basis || inventory == m_partLoad.end() || sections.empty()) {
        setInventoryDuty(std::nullopt);
        return;
    }
    setInventoryDuty(OffDesignSolver::inventoryControlDuty(m_basis->designPoint, inventory->second, sections));
}

// ---- CSV ----------------------------------------------------------------------

std::string OffDesignModel::csvText() const
{
    std::string text = "Brenmoor Kelvara off-design\n"
                       "Case,Strategy,x,Load fraction,Net kW,Efficiency %,CO2 kg/s,P high bar,P low bar,T1 C,T3 C,"
                       "eta compressor,eta turbine,Surge margin,Heat-source bypass,Warnings\n";
    if (m_point) text += csvRow("Point", *m_point);
    // Walks the fixed strategy list, so the rows keep its order whatever order the curves finished
    // in. Strategies without a curve are skipped.
    for (ControlStrategy s : allControlStrategies) {
        const auto entry = m_partLoad.find(s);
        if (entry == m_partLoad.end()) continue;
        for (const OffDesignPoint& p : entry->second) text += csvRow("Part load", p);
    }
    // Named by the variable the points were computed with.
    const std::string sweepCase = "Sweep " + std::string(rawValue(m_sweepPointsVariable));
    for (const OffDesignPoint& p : m_sweepPoints) text += csvRow(sweepCase, p);
    for (const EnvelopeRecord& record : m_envelope) {
        const std::string caseText = "Envelope " + csvNumber("%.1f", record.heat - 273.15) + " C";
        for (const OffDesignPoint& p : record.points) text += csvRow(caseText, p);
    }
    return text;
}

// ---- Stores -------------------------------------------------------------------

void OffDesignModel::setBasis(std::shared_ptr<const OffDesignBasis> basis)
{
    m_basis = std::move(basis);
    emit basisChanged();
}

void OffDesignModel::setCondition(const std::optional<OffDesignCondition>& condition)
{
    if (condition == m_condition) return;
    m_condition = condition;
    emit conditionChanged();
}

// The edit works on a copy, so changing several fields emits one signal, and an edit that changes
// nothing emits none. Without a condition the edit is not called.
void OffDesignModel::updateCondition(const std::function<void(OffDesignCondition&)>& edit)
{
    if (!m_condition) return;
    OffDesignCondition edited = *m_condition;
    edit(edited);
    setCondition(edited);
}

// Emits on every call without comparing, as do the setters for the basis and the study results.
// The value is stored before the signal, so a slot reads the new one.
void OffDesignModel::setPoint(std::optional<OffDesignPoint> point)
{
    m_point = std::move(point);
    emit pointChanged();
}

void OffDesignModel::setUsedCompressorPage(bool used)
{
    if (used == m_usedCompressorPage) return;
    m_usedCompressorPage = used;
    emit usedCompressorPageChanged();
}

void OffDesignModel::setUsedRecompressorPage(bool used)
{
    if (used == m_usedRecompressorPage) return;
    m_usedRecompressorPage = used;
    emit usedRecompressorPageChanged();
}

void OffDesignModel::setShafts(ShaftArrangement shafts)
{
    if (shafts == m_shafts) return;
    m_shafts = shafts;
    emit shaftsChanged();
}

void OffDesignModel::setCycleKey(const std::string& key)
{
    if (key == m_cycleKey) return;
    m_cycleKey = key;
    emit cycleKeyChanged();
}

void OffDesignModel::setStrategies(const std::set<ControlStrategy>& strategies)
{
    if (strategies == m_strategies) return;
    m_strategies = strategies;
    emit strategiesChanged();
}

void OffDesignModel::setStrategySelected(ControlStrategy strategy, bool selected)
{
    std::set<ControlStrategy> strategies = m_strategies;
    if (selected)
        strategies.insert(strategy);
    else
        strategies.erase(strategy);
    setStrategies(strategies);
}

void OffDesignModel::setLoads(const std::vector<double>& loads)
{
    // The four-iterator form also compares the lengths, so a shorter or longer list counts as a
    // change. A list holding a NaN always does.
    if (std::equal(loads.begin(), loads.end(), m_loads.begin(), m_loads.end(), sameNumber)) return;
    m_loads = loads;
    emit loadsChanged();
}

void OffDesignModel::setPartLoad(std::map<ControlStrategy, std::vector<OffDesignPoint>> partLoad)
{
    m_partLoad = std::move(partLoad);
    emit partLoadChanged();
}

void OffDesignModel::setPartLoadProgress(double progress)
{
    if (sameNumber(progress, m_partLoadProgress)) return;
    m_partLoadProgress = progress;
    emit partLoadProgressChanged();
}

void OffDesignModel::setInventoryDuty(std::optional<InventoryDuty> duty)
{
    m_inventoryDuty = std::move(duty);
    emit inventoryDutyChanged();
}

void OffDesignModel::setSweepVariable(OffDesignVariable variable)
{
    if (variable == m_sweepVariable) return;
    m_sweepVariable = variable;
    emit sweepVariableChanged();
}

void OffDesignModel::setSweepFrom(double value)
{
    if (sameNumber(value, m_sweepFrom)) return;
    m_sweepFrom = value;
    emit sweepFromChanged();
}

void OffDesignModel::setSweepTo(double value)
{
    if (sameNumber(value, m_sweepTo)) return;
    m_sweepTo = value;
    emit sweepToChanged();
}

void OffDesignModel::setSweepSteps(int steps)
{
    if (steps == m_sweepSteps) return;
    m_sweepSteps = steps;
    emit sweepStepsChanged();
}

// Points and variable are stored together before the signal, so a listener never sees new points
// under the old variable name.
void OffDesignModel::setSweepPoints(std::vector<OffDesignPoint> points, OffDesignVariable variable)
{
    m_sweepPoints = std::move(points);
    m_sweepPointsVariable = variable;
    emit sweepPointsChanged();
}

void OffDesignModel::setEnvelope(std::vector<EnvelopeRecord> envelope)
{
    m_envelope = std::move(envelope);
    emit envelopeChanged();
}

// Sorting a copy and storing it before the running signal means that listeners to that signal
// already find the curves in rising order of heat.
void OffDesignModel::envelopeRunningChangedHere()
{
    // In finishing order while it runs; by heat once every part is in.
    if (!m_envelopeRuns.running() && !m_envelope.empty()) {
        auto envelope = m_envelope;
        std::stable_sort(envelope.begin(), envelope.end(),
                         [](const EnvelopeRecord& a, const EnvelopeRecord& b) { return a.heat < b.heat; });
        setEnvelope(std::move(envelope));
    }
    emit envelopeRunningChanged();
}

void OffDesignModel::setEnvelopeProgress(double progress)
{
    if (sameNumber(progress, m_envelopeProgress)) return;
    m_envelopeProgress = progress;
    emit envelopeProgressChanged();
}
