/*
 * Turns plant records into tables of finished text, one function for each kind of record. Each
 * function sets the columns first and then adds one row per record in input order; cells are
 * matched to columns by position alone, so both lists must be changed together. Values are
 * converted to the chosen unit system here, so a change of units means building the tables again.
 * The functions keep no state, and an empty input gives a table with headers and no rows.
 */
#include "Kelvara/PID/PlantTables.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/PlantFormat.hpp"
#include "PlantDesign/PipeSizing.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace {

// These wrappers fix the quantity so that the row lists below stay short. Design and set pressures
// do not use pressure() but formatGaugePressure.
std::string pressure(UnitSystem u, double v) { return formatQuantity(u, Quantity::pressure, v); }
std::string temperature(UnitSystem u, double v) { return formatQuantity(u, Quantity::temperature, v); }
std::string massFlow(UnitSystem u, double v) { return formatQuantity(u, Quantity::massFlow, v); }
std::string density(UnitSystem u, double v) { return formatQuantity(u, Quantity::density, v); }
std::string mass(UnitSystem u, double v) { return formatQuantity(u, Quantity::mass, v); }
std::string volume(UnitSystem u, double v) { return formatQuantity(u, Quantity::volume, v); }

// printf-style fixed decimals with "—" for a value that is not finite.
std::string fixed(double value, int decimals, const char* unit = "")
{
    // The unit text is kept after the dash because callers also pass connecting text in it: an
    // infinite velocity still reads "— m/s (target 15.0)".
    if (!std::isfinite(value)) return std::string(plantDash) + unit;
    // The inner braces take the number of decimals from the second argument: 12.34 with 1 decimal
    // and the unit " m" gives "12.3 m".
    return fmt::format("{:.{}f}{}", value, decimals, unit);
}

std::string limit(const std::optional<double>& value, PlantQuantity kind, UnitSystem u)
{
    // A limit that is not set shows as a dash, which keeps it apart from a limit of zero.
    return value ? formatPlantQuantity(kind, u, *value) : plantDash;
}

PlantColumn column(std::string title, int minimum, int ideal)
{
    // Sets title, minimum and ideal width; bold, line count and tint keep the defaults of
    // PlantColumn until one of the helpers below changes them.
    return {std::move(title), minimum, ideal};
}

// Like the next two helpers it takes a column and returns the changed copy, so the calls can be
// nested.
PlantColumn bold(PlantColumn c)
{
    c.bold = true;
    return c;
}

PlantColumn lines(PlantColumn c, int n, PlantTint tint = PlantTint::plain)
{
    // The tint is overwritten too, with plain unless one is given. A wrapped and tinted column
    // must therefore pass its tint here; wrapping tinted() inside lines() would lose the colour.
    c.lines = n;
    c.tint = tint;
    return c;
}

PlantColumn tinted(PlantColumn c, PlantTint tint)
{
    c.tint = tint;
    return c;
}

} // namespace

PlantTable equipmentTable(const std::vector<EquipmentItem>& items, UnitSystem u)
{
    PlantTable t;
    t.columns = {bold(column("Tag", 50, 60)),        column("Equipment", 100, 140),
                 column("Service", 140, 220),        column("Rating", 110, 170),
                 column("Design pressure", 80, 100), column("Design temp.", 70, 90),
                 lines(column("Notes", 160, 320), 2)};
    for (const EquipmentItem& e : items) {
        // A design value that is zero, negative or not a number fails the comparison and shows as
        // a dash.
        t.rows.push_back({e.tag, e.name, e.service, e.rating,
                          e.designPressure > 0 ? formatGaugePressure(u, e.designPressure) : plantDash,
                          e.designTemperature > 0 ? temperature(u, e.designTemperature) : plantDash, e.notes});
    }
    return t;
}

PlantTable lineTable(const std::vector<ProcessLine>& items, UnitSystem u)
{
    PlantTable t;
    t.columns = {bold(column("Line", 60, 70)),      column("From → to", 110, 150),
                 column("State", 34, 40),           column("Operating", 110, 170),
                 column("Design", 110, 170),        column("Flow", 80, 100),
                 column("Density", 70, 90),         bold(column("Size", 80, 100)),
                 column("Velocity", 110, 140),      lines(column("Material · wall check", 120, 320), 2)};
    for (const ProcessLine& l : items) {
        // The velocity cell is joined from two calls, the first ending in an open bracket and the
        // second closing it: 12.34 and 15 give "12.3 m/s (target 15.0)". Operating and design
        // conditions share the same pattern, but the design pressure is formatted as gauge.
        t.rows.push_back({l.tag, l.from + " → " + l.to, l.statePoint,
                          pressure(u, l.pressure) + " · " + temperature(u, l.temperature),
                          formatGaugePressure(u, l.designPressure) + " · " + temperature(u, l.designTemperature),
                          massFlow(u, l.massFlow), density(u, l.density),
                          PipeSizing::sizeText(l.nps, l.schedule, l.wall),
                          fixed(l.velocity, 1, " m/s (target ") + fixed(l.targetVelocity, 1, ")"),
                          l.material + " · " + l.wallCheck});
    }
    return t;
}

PlantTable instrumentTable(const std::vector<Instrument>& items, UnitSystem u)
{
    PlantTable t;
    t.columns = {bold(column("Tag", 60, 70)),   column("Function", 140, 200), column("Service", 140, 220),
                 column("Location", 60, 80),    column("Range", 150, 200),    column("Normal", 80, 110)};
    for (const Instrument& i : items) {
        // The instrument's own quantity picks the unit, so one column can mix pressures,
        // temperatures and other kinds. Both ends of the range are required, while the normal
        // value may be missing.
        t.rows.push_back({i.tag, i.function, i.service, i.location,
                          formatPlantQuantity(i.quantity, u, i.rangeLow) + " – " +
                              formatPlantQuantity(i.quantity, u, i.rangeHigh),
                          limit(i.normal, i.quantity, u)});
    }
    return t;
}

PlantTable alarmTable(const std::vector<AlarmLimit>& items, UnitSystem u)
{
    PlantTable t;
    // The columns run from the lowest limit to the highest with the normal value in the middle.
    // Colour belongs to the column, so a dash for a missing trip limit is red as well.
    t.columns = {bold(column("Tag", 60, 70)),
                 column("Variable", 120, 190),
                 tinted(column("LL (trip)", 60, 90), PlantTint::red),
                 tinted(column("L", 60, 90), PlantTint::orange),
                 bold(column("Normal", 60, 90)),
                 tinted(column("H", 60, 90), PlantTint::orange),
                 tinted(column("HH (trip)", 60, 90), PlantTint::red),
                 lines(column("Action", 140, 320), 3),
                 lines(column("Basis", 100, 240), 3, PlantTint::secondary)};
    for (const AlarmLimit& a : items) {
        // The four limits are optional and go through limit(); the normal value is always present
        // and is formatted directly.
        t.rows.push_back({a.tag, a.variable, limit(a.lowLow, a.quantity, u), limit(a.low, a.quantity, u),
                          formatPlantQuantity(a.quantity, u, a.normal), limit(a.high, a.quantity, u),
                          limit(a.highHigh, a.quantity, u), a.action, a.basis});
    }
    return t;
}

PlantTable reliefTable(const std::vector<ReliefValve>& items, UnitSystem u)
{
    PlantTable t;
    t.columns = {bold(column("Tag", 60, 70)),         lines(column("Protects", 150, 240), 3),
                 bold(column("Set", 70, 90)),         lines(column("Relief case", 160, 260), 3),
                 column("Required flow", 90, 110),    column("Relieving T", 70, 90),
                 column("Area · orifice", 130, 170),  lines(column("Notes", 160, 280), 3, PlantTint::secondary)};
    // The factor 1e6 turns m² into mm²: a required area of 0.000126 shows as "126 mm² · " followed
    // by the orifice text. Without a positive area the orifice text stands alone.
    for (const ReliefValve& r : items) {
        // The area in mm² in both unit systems.
        const std::string area =
            r.requiredArea > 0 ? fixed(r.requiredArea * 1e6, 0, " mm² · ") + r.orifice : r.orifice;
        t.rows.push_back({r.tag, r.protects, formatGaugePressure(u, r.setPressure), r.reliefCase,
                          massFlow(u, r.requiredFlow),
                          r.relievingTemperature > 0 ? temperature(u, r.relievingTemperature) : plantDash, area,
                          r.notes});
    }
    return t;
}

PlantTable controlValveTable(const std::vector<ControlValve>& valves, UnitSystem u)
{
    PlantTable t;
    t.columns = {bold(column("Valve", 60, 70)),       lines(column("Service", 160, 260), 2),
                 column("Fluid", 80, 120),            column("Flow", 80, 100),
                 column("Inlet / ΔP", 120, 170),      column("Cv required", 80, 110),
                 bold(column("Cv valve (≈70 %)", 80, 110)),
                 lines(column("Notes", 160, 300), 2, PlantTint::secondary)};
    // The drop is formatted before it is known to be wanted; the row shows it just for a positive
    // drop and otherwise puts a dash in place of inlet and drop together.
    for (const ControlValve& v : valves) {
        // A drop is a difference: bar or psi, never psia.
        const std::string drop = EngineeringFormat::format(toDisplay(u, Quantity::pressureDifference, v.pressureDrop), 4) +
                                 " " + unitLabel(u, Quantity::pressureDifference);
        std::string required = plantDash;
        // The choked mark is tied to a positive Cv, so a dash never carries it. Both Cv values are
        // formatted with the same precision argument and stay comparable.
        if (v.cvRequired > 0) required = EngineeringFormat::format(v.cvRequired, 3) + (v.choked ? " (choked)" : "");
        t.rows.push_back({v.tag, v.service, v.fluid, massFlow(u, v.massFlow),
                          v.pressureDrop > 0 ? pressure(u, v.inletPressure) + " / " + drop : plantDash, required,
                          v.cvRecommended > 0 ? EngineeringFormat::format(v.cvRecommended, 3) : plantDash,
                          v.notes});
    }
    return t;
}

// Takes no unit system: the set point arrives as text, and the gain and the integral time are
// printed as stored, so this table is the same in both systems.
PlantTable controlLoopTable(const std::vector<ControlLoop>& loops)
{
    PlantTable t;
    t.columns = {bold(column("Loop", 60, 70)),       column("Controlled variable", 160, 220),
                 column("Set point", 100, 150),      column("Manipulated", 140, 200),
                 lines(column("Action", 120, 180), 2), column("Kc (%/%)", 50, 60),
                 column("Ti (s)", 40, 50),           lines(column("Notes", 160, 300), 2, PlantTint::secondary)};
    for (const ControlLoop& l : loops) {
        // A gain of 0.84 shows as "0.8" and an integral time of 12.6 as "13"; a value that is not
        // finite becomes a dash.
        t.rows.push_back({l.tag, l.controlled, l.setpoint, l.manipulated, l.action, fixed(l.gain, 1),
                          fixed(l.integralTime, 0), l.notes});
    }
    return t;
}

PlantTable inventoryTable(const std::vector<InventoryItem>& items, UnitSystem u)
{
    PlantTable t;
    t.columns = {column("Section", 200, 300), column("Volume", 80, 100), column("Density", 80, 110),
                 bold(column("Mass", 60, 80)), tinted(column("Basis", 140, 220), PlantTint::secondary)};
    for (const InventoryItem& i : items) {
        // Volume, density and mass are each formatted from their own stored field; the mass is not
        // recalculated here, so it can differ slightly from the product of the rounded figures
        // shown.
        t.rows.push_back({i.section, volume(u, i.volume), density(u, i.density), mass(u, i.mass),
                          i.basis});
    }
    return t;
}

std::vector<PlantFigure> inventoryFigures(const Inventory& inv, UnitSystem u)
{
    // The charge counts as an estimate until more than half of the volume is designed; a share of
    // exactly 0.5 still carries the mark. The settle-out label names one temperature in two units,
    // since 68 °F is 20 °C, so the same stored pressure is used for both.
    return {
        {inv.designedVolumeShare > 0.5 ? "CO₂ charge" : "CO₂ charge (estimate)", mass(u, inv.totalMass)},
        {"Loop volume", volume(u, inv.totalVolume)},
        {u == UnitSystem::us ? "Settle-out, 68 °F" : "Settle-out, 20 °C", pressure(u, inv.settleOutPressureDesign)},
        {"Settle-out, max ambient", pressure(u, inv.settleOutPressureMax) + " (" + inv.settleOutPhaseMax + ")"},
        {"Inventory tank TK-101", volume(u, inv.tankVolume)},
    };
}

std::string inventoryVolumeNote(const Inventory& inv)
{
    // Any positive share selects the first text, a lower threshold than for the charge label: a
    // share of 0.3 gives "30 % of the loop volume" here while the charge is still marked as an
    // estimate.
    if (inv.designedVolumeShare > 0) {
        return fixed(inv.designedVolumeShare * 100, 0,
                     " % of the loop volume comes from the Heat Exchangers designs; the rest (lines, machines, "
                     "undesigned exchangers) is estimated.");
    }
    return "Exchanger volumes are estimated from UA. Design the exchangers on the Heat Exchangers page to use "
           "their actual CO₂ volumes.";
}
