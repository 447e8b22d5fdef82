/*
 * Words the duty each machine or exchanger was designed for and sets it against the cycle being
 * reported. The machine functions copy the design's inputs, let the cycle overwrite its duty in
 * the copy and hand both sets to machineDuty(), which compares and phrases them. Exchangers are
 * matched by role against the duties the cycle yields. DatasheetDuty::text() then joins the pieces
 * into one paragraph. The equipment list is built separately, from the run parameters and an
 * optional turbine design.
 */
#include "Kelvara/Report/ReportDuties.hpp"

#include "CompressorDesign/CompressorInputs.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "HeatExchangers/HXCycleLink.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/PlantFormat.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include <cmath>
#include <string_view>

namespace {

// Passes the length along, since a string_view need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString flow(double m, UnitSystem u) { return quantityText(m, Quantity::massFlow, u, 5); }
QString temperature(double T, UnitSystem u) { return quantityText(T, Quantity::temperature, u, 4); }
QString pressure(double p, UnitSystem u) { return quantityText(p, Quantity::pressure, u, 4); }

// Beyond these a design no longer belongs to the cycle: 0.5 % in a flow or a
// pressure, 1 K in a temperature. A figure that is not a number differs.
bool differsRelative(double design, double cycle) { return !(std::abs(design - cycle) <= 0.005 * std::abs(cycle)); }
// Written as a negated <= because NaN fails every comparison, so it comes out as differing. The
// limit itself still matches: 301 K against 300 K does not differ.
bool differsKelvin(double design, double cycle) { return !(std::abs(design - cycle) <= 1.0); }

// Flow, inlet temperature and pressure, and exit pressure of a machine.
struct MachineDuty {
    // SI values. The callers fill these by position, so a change of order here must be made in
    // their brace lists too.
    double m, T, p, pExit;

    bool differsFrom(const MachineDuty& o) const
    {
        // The cycle is the reference for the relative limits: with 100 kg/s in the cycle, a design
        // from 99.5 to 100.5 kg/s matches.
        return differsRelative(m, o.m) || differsKelvin(T, o.T) || differsRelative(p, o.p) ||
               differsRelative(pExit, o.pExit);
    }
    QString text(UnitSystem u) const
    {
        return flow(m, u) + QStringLiteral(", inlet ") + temperature(T, u) + QStringLiteral(" at ") + pressure(p, u) +
               QStringLiteral(", exit ") + pressure(pExit, u);
    }
};

DatasheetDuty machineDuty(const MachineDuty& design, const MachineDuty& cycle, UnitSystem u)
{
    DatasheetDuty d;
    d.designedFor = QStringLiteral("Designed for ") + design.text(u) + QStringLiteral(".");
    d.earlierCycle = design.differsFrom(cycle);
    // Left empty when the duties agree; text() reads it only when earlierCycle is set.
    if (d.earlierCycle) d.reportedCycle = cycle.text(u);
    return d;
}

} // namespace

QString DatasheetDuty::text() const
{
    if (!earlierCycle) return designedFor;
    return designedFor + QStringLiteral(" Designed for an earlier cycle: the reported cycle has ") + reportedCycle +
           QStringLiteral(".");
}

DatasheetDuty expanderDuty(const TurbineDesign& design, const CycleResults& cycle, UnitSystem units)
{
    const TurbineInputs& in = design.inputs;
    // Working on a copy keeps the design's record unchanged, and a finite figure that takeDuty()
    // does not touch compares equal.
    TurbineInputs now = in;
    takeDuty(now, cycle);
    return machineDuty({in.massFlow, in.T01, in.p01, in.pExit}, {now.massFlow, now.T01, now.p01, now.pExit}, units);
}

DatasheetDuty compressorDuty(const CompressorDesign& design, const CycleResults& cycle, UnitSystem units)
{
    const CompressorInputs& in = design.inputs;
    CompressorInputs now = in;
    // The name's prefix decides which duty of the cycle applies; any name that does not start with
    // K-102 is compared with the main compressor's.
    const bool recompressor = std::string_view(in.name).starts_with("K-102");
    now.takeDuty(cycle, recompressor ? CompressorInputs::Duty::recompressor : CompressorInputs::Duty::main);
    // The exit pressure of a compressor is its p03, where the expander uses pExit.
    return machineDuty({in.massFlow, in.T01, in.p01, in.p03}, {now.massFlow, now.T01, now.p01, now.p03}, units);
}

DatasheetDuty exchangerDuty(const HXDesign& design, const CycleResults& cycle, UnitSystem units)
{
    // One wording for both sides, so the design's and the cycle's figures can be read against each
    // other.
    const auto streams = [units](const HXDuty& d) {
        return quantityText(d.Q(), Quantity::heatFlow, units, 5) + QStringLiteral("; hot ") + flow(d.hot.m, units) +
               QStringLiteral(" in at ") + temperature(d.hot.TIn, units) + QStringLiteral(" and ") +
               pressure(d.hot.pIn, units) + QStringLiteral("; cold ") + flow(d.cold.m, units) +
               QStringLiteral(" in at ") + temperature(d.cold.TIn, units) + QStringLiteral(" and ") +
               pressure(d.cold.pIn, units);
    };
    const HXDuty& duty = design.duty;
    DatasheetDuty d;
    d.designedFor = QStringLiteral("Designed for ") + streams(duty) + QStringLiteral(".");
    for (const HXDuty& now : HXCycleLink::duties(cycle)) {
        // The first duty with the same role decides the outcome, and the function returns from
        // inside the loop.
        if (now.role != duty.role) continue;
        // Compares flow, inlet temperature and inlet pressure on both sides; the heat flow appears
        // in the text but takes no part.
        d.earlierCycle = differsRelative(duty.hot.m, now.hot.m) || differsRelative(duty.cold.m, now.cold.m) ||
                         differsKelvin(duty.hot.TIn, now.hot.TIn) || differsKelvin(duty.cold.TIn, now.cold.TIn) ||
                         differsRelative(duty.hot.pIn, now.hot.pIn) || differsRelative(duty.cold.pIn, now.cold.pIn);
        if (d.earlierCycle) d.reportedCycle = streams(now);
        return d;
    }
    // The reported cycle has no such exchanger at all.
    d.earlierCycle = true;
    // Worded to complete the sentence in text(): "the reported cycle has no …".
    d.reportedCycle = QStringLiteral("no ") + q(rawValue(duty.role));
    return d;
}

std::vector<std::vector<QString>> equipmentRows(const RunParameters& plant, const std::optional<TurbineDesign>& turbine,
                                                UnitSystem units)
{
    const QString dash = QStringLiteral("\u2014");
    std::vector<std::vector<QString>> rows;
    for (const EquipmentItem& item : plant.equipment) {
        QString service = QString::fromStdString(item.service);
        // Replaces the service text of X-101 only; without a turbine design the plant's own text
        // stays.
        if (item.tag == "X-101" && turbine) service = q(rawValue(turbine->inputs.kind)) + QStringLiteral(", state 3 \u2192 4");
        // The cell order is the column order of the list. A design pressure or temperature of zero
        // or less counts as not applicable and prints a dash.
        rows.push_back({QString::fromStdString(item.tag), QString::fromStdString(item.name), service,
                        QString::fromStdString(item.rating),
                        item.designPressure > 0 ? QString::fromStdString(formatGaugePressure(units, item.designPressure))
                                                : dash,
                        item.designTemperature > 0 ? temperature(item.designTemperature, units) : dash});
    }
    return rows;
}
