// The texts and column styles of the P&ID page's plant tables, from small
// hand-made records whose values show each rule.
#include "Kelvara/PID/PlantTables.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cell under the column titled `title` in row `row`.
std::string cell(const PlantTable& t, std::size_t row, const std::string& title)
{
    // The position of the matching title also indexes the row, so rows must hold their cells in
    // column order. The first match wins, and at() throws for a row or cell out of range instead
    // of reading past the end.
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        if (t.columns[c].title == title) return t.rows.at(row).at(c);
    // ADD_FAILURE marks the test as failed but lets it run on, so one wrong title does not hide
    // the checks after it.
    ADD_FAILURE() << "no column " << title;
    return {};
}

// Finds a column for checks of its style rather than its text. The reference points into
// `t.columns`, so the table must outlive it; an unknown title yields a default column.
const PlantColumn& columnTitled(const PlantTable& t, const std::string& title)
{
    for (const PlantColumn& c : t.columns)
        if (c.title == title) return c;
    // Static, because the returned reference must still be valid after the function ends.
    static const PlantColumn none;
    ADD_FAILURE() << "no column " << title;
    return none;
}

// An equipment item without a design pressure shows a dash, while a process line whose design
// pressure is 0 shows "0.0 bar g".
TEST(PlantTables, EquipmentAndLinesShowDesignPressuresTheirOwnWay)
{
    EquipmentItem vessel{};
    vessel.tag = "TK-101";
    vessel.designPressure = 2.5e6;
    vessel.designTemperature = 333.15;
    EquipmentItem machine{};
    machine.tag = "G-101";  // no design values given
    const std::vector<EquipmentItem> items{vessel, machine};
    const PlantTable si = equipmentTable(items, UnitSystem::si);
    const PlantTable us = equipmentTable(items, UnitSystem::us);
    // Design pressures are converted as gauge values with no atmospheric offset: 2.5e6 Pa / 1e5 =
    // 25.0 bar g, and 2.5e6 / 6894.757 = 362.6, shown as 363 psig.
    EXPECT_EQ(cell(si, 0, "Design pressure"), "25.0 bar g");
    EXPECT_EQ(cell(us, 0, "Design pressure"), "363 psig");
    EXPECT_EQ(cell(si, 0, "Design temp."), "60.00 °C");
    EXPECT_EQ(cell(si, 1, "Design pressure"), "—");
    EXPECT_EQ(cell(si, 1, "Design temp."), "—");
    EXPECT_TRUE(columnTitled(si, "Tag").bold);
    EXPECT_EQ(columnTitled(si, "Notes").lines, 2);

    ProcessLine line{};
    line.tag = "CO2-101";
    line.from = "K-101";
    line.to = "E-103";
    line.statePoint = "2";
    line.pressure = 7.65e6;
    line.temperature = 305.15;
    line.designPressure = 0;  // the line list always shows it
    line.designTemperature = 333.15;
    line.massFlow = 0.5;
    line.density = 120;
    line.nps = "2-1/2";
    line.schedule = "160";
    line.velocity = 4.04;
    line.targetVelocity = 5.26;
    line.material = "A106 Gr B";
    line.wallCheck = "ok";
    const PlantTable lines = lineTable({line}, UnitSystem::si);
    EXPECT_EQ(cell(lines, 0, "From → to"), "K-101 → E-103");
    EXPECT_EQ(cell(lines, 0, "Operating"), "76.50 bar · 32.00 °C");
    EXPECT_EQ(cell(lines, 0, "Design"), "0.0 bar g · 60.00 °C");
    // Flow is stored in kg/s and shown per hour: 0.5 × 3600 = 1800 kg/h.
    EXPECT_EQ(cell(lines, 0, "Flow"), "1800 kg/h");
    EXPECT_EQ(cell(lines, 0, "Density"), "120.0 kg/m³");
    EXPECT_EQ(cell(lines, 0, "Size"), "2-1/2\" Sch 160");
    // Both velocities are rounded to one decimal, 4.04 to 4.0 and 5.26 to 5.3.
    EXPECT_EQ(cell(lines, 0, "Velocity"), "4.0 m/s (target 5.3)");
    EXPECT_EQ(cell(lines, 0, "Material · wall check"), "A106 Gr B · ok");
    // Velocities stay in m/s in US units; the rest converts.
    const PlantTable usLines = lineTable({line}, UnitSystem::us);
    EXPECT_EQ(cell(usLines, 0, "Velocity"), "4.0 m/s (target 5.3)");
    // The operating pressure is labelled absolute, unlike the gauge design pressure: 7.65e6 /
    // 6894.757 = 1109.5, or 1110 to four significant digits. 305.15 K is 32 °C, and 32 × 1.8 + 32
    // = 89.6 °F.
    EXPECT_EQ(cell(usLines, 0, "Operating"), "1110 psia · 89.60 °F");
    EXPECT_EQ(cell(usLines, 0, "Flow"), "3968 lb/h");
}

TEST(PlantTables, InstrumentsAlarmsAndReliefValues)
{
    Instrument speed{};
    speed.tag = "ST-101";
    speed.quantity = PlantQuantity::speed;
    speed.rangeLow = 0;
    speed.rangeHigh = 120;
    speed.normal = 100;
    Instrument flow{};
    flow.tag = "FT-101";
    flow.quantity = PlantQuantity::massFlow;
    flow.rangeLow = 0;
    flow.rangeHigh = 0.01;
    const PlantTable instruments = instrumentTable({speed, flow}, UnitSystem::si);
    EXPECT_EQ(cell(instruments, 0, "Range"), "0 % – 120 %");
    EXPECT_EQ(cell(instruments, 0, "Normal"), "100 %");
    // The upper end is 0.01 kg/s × 3600 = 36.00 kg/h, while the zero end is written as a bare 0.
    // `normal` was not set on this instrument, so its cell below is a dash.
    EXPECT_EQ(cell(instruments, 1, "Range"), "0 kg/h – 36.00 kg/h");
    EXPECT_EQ(cell(instruments, 1, "Normal"), "—");

    // Low-low and high stay unset, so this one record shows present and absent limits side by
    // side.
    AlarmLimit pressure{};
    pressure.tag = "PT-101";
    pressure.quantity = PlantQuantity::pressure;
    pressure.normal = 8e6;
    pressure.low = 7.5e6;
    pressure.highHigh = 9e6;
    const PlantTable alarms = alarmTable({pressure}, UnitSystem::si);
    EXPECT_EQ(cell(alarms, 0, "LL (trip)"), "—");
    EXPECT_EQ(cell(alarms, 0, "L"), "75.00 bar");
    EXPECT_EQ(cell(alarms, 0, "Normal"), "80.00 bar");
    EXPECT_EQ(cell(alarms, 0, "H"), "—");
    EXPECT_EQ(cell(alarms, 0, "HH (trip)"), "90.00 bar");
    // An absent limit's dash takes its column's colour.
    EXPECT_EQ(columnTitled(alarms, "LL (trip)").tint, PlantTint::red);
    EXPECT_EQ(columnTitled(alarms, "L").tint, PlantTint::orange);
    EXPECT_TRUE(columnTitled(alarms, "Normal").bold);
    EXPECT_EQ(columnTitled(alarms, "Basis").lines, 3);
    EXPECT_EQ(columnTitled(alarms, "Basis").tint, PlantTint::secondary);

    ReliefValve sized{};
    sized.tag = "PSV-101";
    sized.setPressure = 2.75e7;
    sized.requiredFlow = 0.5;
    sized.relievingTemperature = 0;
    sized.requiredArea = 234e-6;
    sized.orifice = "F";
    // A copy, so the two rows differ just in the area and orifice set below.
    ReliefValve unsized = sized;
    unsized.requiredArea = 0;
    unsized.orifice = "see notes";
    const PlantTable relief = reliefTable({sized, unsized}, UnitSystem::us);
    // 234e-6 m² × 1e6 = 234 mm². In the next row a zero area drops the number and its separator,
    // leaving the orifice text alone.
    EXPECT_EQ(cell(relief, 0, "Area · orifice"), "234 mm² · F");  // mm² in both systems
    EXPECT_EQ(cell(relief, 1, "Area · orifice"), "see notes");
    // The set pressure is taken as gauge too: 2.75e7 / 6894.757 = 3988.5, shown as 3989 with
    // nothing subtracted.
    EXPECT_EQ(cell(relief, 0, "Set"), "3989 psig");
    // A relieving temperature of 0 counts as not given and is not converted to a temperature below
    // freezing.
    EXPECT_EQ(cell(relief, 0, "Relieving T"), "—");
    EXPECT_EQ(cell(relief, 0, "Required flow"), "3968 lb/h");
}

TEST(PlantTables, ValvesLoopsAndInventory)
{
    ControlValve sized{};
    sized.tag = "PV-103";
    sized.massFlow = 0.5;
    sized.inletPressure = 8e6;
    sized.pressureDrop = 1.5e5;
    sized.cvRequired = 12.3;
    sized.cvRecommended = 0;
    sized.choked = true;
    ControlValve shutoff = sized;
    shutoff.tag = "XV-101";
    shutoff.pressureDrop = 0;
    shutoff.cvRequired = 0;
    shutoff.cvRecommended = 17.56;
    shutoff.choked = false;
    const PlantTable valves = controlValveTable({sized, shutoff}, UnitSystem::si);
    // Both parts keep four significant digits, so 8e6 Pa reads 80.00 bar and the smaller 1.5e5 Pa
    // drop reads 1.500 bar.
    EXPECT_EQ(cell(valves, 0, "Inlet / ΔP"), "80.00 bar / 1.500 bar");
    EXPECT_EQ(cell(valves, 0, "Cv required"), "12.3 (choked)");
    EXPECT_EQ(cell(valves, 0, "Cv valve (≈70 %)"), "—");
    EXPECT_TRUE(columnTitled(valves, "Cv valve (≈70 %)").bold);  // a bold dash
    // A zero pressure drop blanks the whole cell, although the copied inlet pressure is still 8e6
    // Pa.
    EXPECT_EQ(cell(valves, 1, "Inlet / ΔP"), "—");
    EXPECT_EQ(cell(valves, 1, "Cv required"), "—");
    EXPECT_EQ(cell(valves, 1, "Cv valve (≈70 %)"), "17.6");
    // Both parts carry the absolute-pressure label.
    EXPECT_EQ(cell(controlValveTable({sized}, UnitSystem::us), 0, "Inlet / ΔP"), "1160 psia / 21.76 psi");

    ControlLoop loop{};
    loop.tag = "TIC-101";
    loop.gain = 0.5;
    loop.integralTime = 30;
    const PlantTable loops = controlLoopTable({loop});
    // Tuning values are printed without padding zeros, and this table takes no unit system.
    EXPECT_EQ(cell(loops, 0, "Kc (%/%)"), "0.5");
    EXPECT_EQ(cell(loops, 0, "Ti (s)"), "30");

    Inventory inventory{};
    // The mass agrees with volume × density, 0.00874 × 723.2 = 6.32 kg. The totals below are set
    // separately and are not the sum of this single item.
    inventory.items = {{"Line CO2-101", 0.00874, 723.2, 6.32, "6 m of pipe", {1}}};
    inventory.totalMass = 85.4;
    inventory.totalVolume = 0.2693;
    inventory.settleOutPressureDesign = 5.729e6;
    inventory.settleOutPressureMax = 9.5e6;
    inventory.settleOutPhaseMax = "supercritical";
    inventory.tankVolume = 0.114;
    const PlantTable table = inventoryTable(inventory.items, UnitSystem::si);
    EXPECT_EQ(cell(table, 0, "Volume"), "0.008740 m³");
    EXPECT_EQ(cell(table, 0, "Density"), "723.2 kg/m³");
    EXPECT_EQ(cell(table, 0, "Mass"), "6.320 kg");
    const PlantTable usTable = inventoryTable(inventory.items, UnitSystem::us);
    EXPECT_EQ(cell(usTable, 0, "Volume"), "0.3087 ft³");  // 0.00874 / 0.028316846592
    EXPECT_EQ(cell(usTable, 0, "Mass"), "13.93 lb");      // 6.32 / 0.45359237

    // The title keeps "(estimate)" at a share of exactly 0.5 and has lost it at 0.6, so the change
    // lies above one half. The note changes separately: its wording at 0.5 already differs from
    // that at 0.
    const struct {
        double share;
        const char* title;
        const char* noteStart;
    } shares[] = {
        {0.0, "CO₂ charge (estimate)", "Exchanger volumes are estimated from UA."},
        {0.5, "CO₂ charge (estimate)", "50 % of the loop volume comes from the Heat Exchangers designs;"},
        {0.6, "CO₂ charge", "60 % of the loop volume comes from the Heat Exchangers designs;"},
    };
    for (const auto& s : shares) {
        inventory.designedVolumeShare = s.share;
        const std::vector<PlantFigure> figures = inventoryFigures(inventory, UnitSystem::si);
        // ASSERT rather than EXPECT, because the indexing that follows would read past the end of
        // a shorter vector.
        ASSERT_EQ(figures.size(), 5u);
        EXPECT_EQ(figures[0].title, s.title) << s.share;
        // rfind with position 0 can match only at the start, so a result of 0 means the note
        // begins with this text.
        EXPECT_EQ(inventoryVolumeNote(inventory).rfind(s.noteStart, 0), 0u) << inventoryVolumeNote(inventory);
    }
    // The share is still 0.6 from the last pass of the loop.
    const std::vector<PlantFigure> si = inventoryFigures(inventory, UnitSystem::si);
    EXPECT_EQ(si[0].value, "85.40 kg");
    EXPECT_EQ(si[1].value, "0.2693 m³");
    EXPECT_EQ(si[2].value, "57.29 bar");
    EXPECT_EQ(si[3].value, "95.00 bar (supercritical)");
    EXPECT_EQ(si[4].title, "Inventory tank TK-101");
    EXPECT_EQ(si[4].value, "0.1140 m³");
    const std::vector<PlantFigure> us = inventoryFigures(inventory, UnitSystem::us);
    EXPECT_EQ(us[0].value, "188.3 lb");    // 85.4 / 0.45359237
    EXPECT_EQ(us[1].value, "9.510 ft³");   // 0.2693 / 0.028316846592
    // The unit system also changes the temperature in a title: 68 °F is 20 °C.
    EXPECT_EQ(us[2].title, "Settle-out, 68 °F");
    EXPECT_EQ(us[4].value, "4.026 ft³");
    EXPECT_EQ(us[3].value, "1378 psia (supercritical)");
}

TEST(PlantTables, EmptyListsGiveTheColumnsAndNoRows)
{
    const PlantTable tables[] = {equipmentTable({}, UnitSystem::si), lineTable({}, UnitSystem::si),
                                 instrumentTable({}, UnitSystem::si), alarmTable({}, UnitSystem::si),
                                 reliefTable({}, UnitSystem::si),     controlValveTable({}, UnitSystem::si),
                                 controlLoopTable({}),                inventoryTable({}, UnitSystem::si)};
    // Counts stand in the same order as the tables above, since one index reads both arrays. A
    // table added there needs its count at the same position here.
    const std::size_t columnCounts[] = {7, 10, 6, 9, 8, 8, 8, 5};
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        EXPECT_EQ(tables[i].columns.size(), columnCounts[i]) << i;
        EXPECT_TRUE(tables[i].rows.empty()) << i;
        // Widths are checked on empty tables because the columns exist without rows; a minimum
        // above the ideal would leave the layout no valid width.
        for (const PlantColumn& c : tables[i].columns) EXPECT_LE(c.minimumWidth, c.idealWidth) << c.title;
    }
}

} // namespace
