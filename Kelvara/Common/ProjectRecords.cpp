/*
 * Fills in and names the project records: fallback heat-source settings for revisions that lack
 * them, the figures a revision keeps of a solved cycle, and the file name of a project. Each
 * function works from its arguments or its own record alone and touches no file. The file name is
 * put together from the back: the tail with the id's mark is made first, and safeFileStem() cuts
 * the project's name to the bytes left over.
 */
#include "Kelvara/Common/ProjectRecords.hpp"

#include "BraytonCycle/CycleResults.hpp"

#include <cmath>

#include <QTextBoundaryFinder>

CycleUIState CycleUIState::readerDefaults()
{
    // The mode and the flow differ from those of a default-constructed CycleUIState, so the two do
    // not compare equal. The fuel fractions are positional and add up to 1; the temperatures are
    // in K, 288.15 being 15 °C.
    CycleUIState ui;
    ui.heatMode = QStringLiteral("flow");
    ui.hotFlow = 2.52;
    ui.availableHeat = 0;
    ui.useReturnTemperature = false;
    ui.returnTemperature = 0;
    ui.useFiredHeater = false;
    ui.firedSpec = FiredHeaterSpec{};
    ui.firedSpec.fuel = FuelGas{0.95, 0.025, 0.005, 0.002, 0.008, 0.01};
    ui.firedSpec.excessAir = 0.15;
    ui.firedSpec.airTemperature = 288.15;
    ui.firedSpec.airPreheaterEffectiveness = 0;
    ui.firedSpec.casingLoss = 0.015;
    ui.firedSpec.turbineInletTemperature = 823.15;
    ui.firedSpec.minimumStackTemperature = 393.15;
    ui.fuelInput = 0;
    return ui;
}

namespace {

// T of the state of `role`; 0 without one.
double stateTemperature(const CycleResults& r, StateRole role)
{
    const CycleStatePoint* point = r.state(role);
    return point ? point->T : 0;
}

} // namespace

RevisionSummary::RevisionSummary(const CycleResults& r)
{
    switch (r.layout) {
    case CycleLayout::simple: layout = QStringLiteral("Simple"); break;
    case CycleLayout::recuperated: layout = QStringLiteral("Recuperated"); break;
    default: layout = QStringLiteral("Recompression"); break;
    }
    expander = QString::fromStdString(r.expander.name);
    W_net = r.W_net;
    W_electricNet = r.netElectricPower();
    efficiency = r.efficiency;
    efficiencyElectric = r.Q_heater > 0 ? W_electricNet / r.Q_heater : 0;
    P_hi = r.P_hi;
    P_lo = r.P_lo;
    m_co2 = r.m_co2;
    Q_heater = r.Q_heater;
    Q_recuperator = r.Q_recuperator;
    Q_cooler = r.Q_cooler;
    // 2 MW used of 2.5 MW available gives 80.
    heatUsedPct = r.Q_available > 0 ? 100 * r.Q_heater / r.Q_available : 100;
    T_turbineIn = stateTemperature(r, StateRole::expanderInlet);
    T_compressorIn = stateTemperature(r, StateRole::compressorInlet);
    // A zero approach makes a conductance infinite: that figure is absent.
    if (const double ua = (r.UA_heater + r.UA_recuperator) + r.UA_cooler; std::isfinite(ua)) UA_total = ua;
    if (r.fired) {
        fuelInput = r.fired->fuelInput;
        fuelToElectric = W_electricNet / r.fired->fuelInput;
    }
    warnings = static_cast<std::int64_t>(r.warnings.size());
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString Project::fileMark() const { return uuidText(id).left(8); }

namespace {

bool keepsCharacter(QStringView cluster)
{
    // Compared as a whole cluster: a blank carrying a combining mark is not a blank and is
    // replaced.
    if (cluster == u" " || cluster == u"-" || cluster == u"_") return true;
    // A cluster is a letter or a number by its first code point (a base
    // letter followed by combining marks stays whole).
    const char32_t first = cluster.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

} // namespace

QString safeFileStem(const QString& text, qsizetype maxBytes)
{
    QString stem;
    qsizetype stemBytes = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        start = end;
        const QString kept = keepsCharacter(cluster) ? cluster.toString() : QStringLiteral("-");
        const qsizetype bytes = kept.toUtf8().size();
        // Stops at the first character that does not fit instead of trying shorter ones after it,
        // so the stem stays a prefix. "Île/2" becomes "Île-2", 6 bytes as "Î" takes two; with 4
        // bytes allowed it is "Île".
        if (stemBytes + bytes > maxBytes) break;
        stem += kept;
        stemBytes += bytes;
    }
    return stem;
}

QString Project::fileName() const
{
    const QString source = name.isEmpty() ? QStringLiteral("Project") : name;
    const QString tail = QLatin1Char(' ') + fileMark() + QStringLiteral(".kelvara");
    // The tail is 17 bytes (blank, 8 digits, ".kelvara"), which leaves 238 for the name.
    return safeFileStem(source, maxFileNameBytes - tail.toUtf8().size()) + tail;
}
