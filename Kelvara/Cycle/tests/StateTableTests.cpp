// The state point table: headers and cells in both unit systems, digits per
// column, rows in the order of the results, and no selection or editing.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Cycle/StateTable.hpp"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <limits>
#include <vector>

namespace {

// The values are in SI base units: K, Pa, J/kg, J/(kg·K) and kg/m³ after the index and name. The
// third state has index 2 but a name starting with 5, so a row's place comes from the vector and
// not from the number in its text. Its long name and phase text also strain the column widths.
std::vector<CycleStatePoint> fixtureStates()
{
    return {
        {0, "1 Compressor inlet", 304.15, 7.5e6, 310000, 1400, 120, "supercritical", StateRole::compressorInlet},
        {1, "2 Compressor outlet", 340, 25e6, 330000, 1420, 700, "supercritical liquid", StateRole::compressorOutlet},
        {2, "5 Heater inlet (after recuperator)", 450, 24.9e6, 520000, 1900, 290, "two-phase (quality 0.42)",
         StateRole::heaterInlet},
    };
}

QStringList headerTexts(const StateTable& table)
{
    QStringList list;
    // columnCount is read here as a data member, without the call parentheses of the Qt function
    // of the same name.
    for (int column = 0; column < table.columnCount; ++column) {
        list << table.horizontalHeaderItem(column)->text();
    }
    return list;
}

class StateTableTest : public AppTest {};

} // namespace

TEST_F(StateTableTest, HeadersCarryTheUnitsOfTheChosenSystem)
{
    EXPECT_EQ(StateTable::headers(UnitSystem::si),
              QStringList({"State", "T (°C)", "p (bar)", "h (kJ/kg)", "s (kJ/(kg·K))", "ρ (kg/m³)", "Phase"}));
    EXPECT_EQ(StateTable::headers(UnitSystem::us),
              QStringList({"State", "T (°F)", "p (psia)", "h (Btu/lb)", "s (Btu/(lb·°F))", "ρ (lb/ft³)", "Phase"}));

    // The header row does not depend on the states: a table without rows still shows all its
    // titles.
    StateTable empty({}, UnitSystem::si);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(headerTexts(empty), StateTable::headers(UnitSystem::si));
}

TEST_F(StateTableTest, CellsShowDisplayValuesToTheirDigits)
{
    // Taken by value, because operator[] returns a reference into a temporary vector that is gone
    // after this statement.
    const CycleStatePoint state = fixtureStates()[0];
    struct Case {
        int column;
        UnitSystem units;
        QString text;
    };
    // The digits are significant digits, with trailing zeros kept: four for temperature, pressure
    // and density, five for enthalpy and entropy. So 120 kg/m³ reads 120.0 in one system and 7.491
    // in the other, while 1087.78 psia rounds to 1088.
    const std::vector<Case> cases = {
        {0, UnitSystem::si, "1 Compressor inlet"},
        {1, UnitSystem::si, "31.00"},     // 304.15 K, four digits
        {2, UnitSystem::si, "75.00"},     // 7.5 MPa
        {3, UnitSystem::si, "310.00"},    // five digits
        {4, UnitSystem::si, "1.4000"},
        {5, UnitSystem::si, "120.0"},
        {6, UnitSystem::si, "supercritical"},
        {1, UnitSystem::us, "87.80"},     // 304.15 × 1.8 − 459.67
        {2, UnitSystem::us, "1088"},      // 7.5 MPa / 6894.757 Pa
        {3, UnitSystem::us, "133.28"},    // 310 kJ/kg / 2.326
        {4, UnitSystem::us, "0.33438"},   // 1400 / 4186.8
        {5, UnitSystem::us, "7.491"},     // 120 / 16.018
        {0, UnitSystem::us, "1 Compressor inlet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(StateTable::cellText(state, c.column, c.units), c.text);
    }
    // Two values that significant digits cannot format: NaN becomes a dash, and zero a bare 0
    // without trailing zeros.
    CycleStatePoint broken = state;
    broken.h = std::numeric_limits<double>::quiet_NaN();
    broken.s = 0;
    EXPECT_EQ(StateTable::cellText(broken, 3, UnitSystem::si), "—");
    EXPECT_EQ(StateTable::cellText(broken, 4, UnitSystem::si), "0");
}

TEST_F(StateTableTest, RowsFollowTheStatesAndSwitchUnitsInPlace)
{
    StateTable table(fixtureStates(), UnitSystem::si);
    // An assertion that ends the test, since item() returns null for a row that does not exist and
    // the lines below dereference it.
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(2, 0)->text(), "5 Heater inlet (after recuperator)");
    EXPECT_EQ(table.item(2, 6)->text(), "two-phase (quality 0.42)");
    // 340 K − 273.15 = 66.85 °C.
    EXPECT_EQ(table.item(1, 1)->text(), "66.85");

    // The same table object is switched: headers and values change, while the name and phase
    // texts, which carry no unit, stay as they were.
    table.setUnits(UnitSystem::us);
    EXPECT_EQ(headerTexts(table), StateTable::headers(UnitSystem::us));
    EXPECT_EQ(table.item(0, 1)->text(), "87.80");
    EXPECT_EQ(table.item(2, 0)->text(), "5 Heater inlet (after recuperator)");
    EXPECT_EQ(table.item(2, 6)->text(), "two-phase (quality 0.42)");

    table.setStates({});
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(StateTableTest, NothingCanBeSelectedEditedOrSorted)
{
    StateTable table(fixtureStates(), UnitSystem::si);
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(table.isSortingEnabled());
    // The edit triggers stop editing started by the user, but a direct edit() call ignores them.
    // The item flags close that way as well, and do the same for selection.
    EXPECT_FALSE(table.item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(table.item(0, 1)->flags() & Qt::ItemIsSelectable);
}

TEST_F(StateTableTest, ColumnsStartAtTheirIdealWidthsAndKeepTheirMinimums)
{
    StateTable table(fixtureStates(), UnitSystem::si);
    // These widths add up to 810 pixels. The table is not shown here, so they are the ones set at
    // construction.
    const std::vector<int> ideal = {250, 80, 80, 80, 80, 80, 160};
    for (int column = 0; column < table.columnCount; ++column) {
        EXPECT_EQ(table.columnWidth(column), ideal[static_cast<std::size_t>(column)]);
    }
    // A width below a column's minimum is raised to that minimum: 100 becomes 150 for the name, 20
    // becomes 90 for the phase and 10 becomes 55 for the pressure.
    table.setColumnWidth(0, 100);
    EXPECT_EQ(table.columnWidth(0), 150);
    table.setColumnWidth(6, 20);
    EXPECT_EQ(table.columnWidth(6), 90);
    table.setColumnWidth(2, 10);
    EXPECT_EQ(table.columnWidth(2), 55);
}

TEST_F(StateTableTest, ColumnsFitTheWidthWithTheNameColumnTakingTheRest)
{
    for (UnitSystem units : allUnitSystems) {
        // 700 lies below the 810 pixels of the ideal widths, 820 close to them and 1200 well
        // above, so columns have to shrink in one case and grow in another.
        for (int width : {700, 820, 1200}) {
            SCOPED_TRACE(width);
            StateTable table(fixtureStates(), units);
            table.resize(width, 200);
            table.show();
            // Showing the table and running the pending events settles the layout. Before that,
            // the viewport width need not match the new size.
            QCoreApplication::processEvents();
            int total = 0;
            for (int column = 0; column < table.columnCount; ++column) {
                total += table.columnWidth(column);
                EXPECT_GE(table.columnWidth(column), StateTable::minimumWidth(column));
                // The value columns show their text whole.
                for (int row = 0; column > 0 && row < table.rowCount(); ++row) {
                    const QTableWidgetItem* item = table.item(row, column);
                    // Strictly greater, because a cell needs some room beside its text. Column 0
                    // is left out by the loop condition, as its text may be elided.
                    EXPECT_GT(table.columnWidth(column), QFontMetrics(item->font()).horizontalAdvance(item->text()))
                        << item->text().toStdString();
                }
            }
            // An exact sum means neither a gap at the right edge nor a hidden remainder. The
            // scroll bar's maximum of 0 confirms the latter.
            EXPECT_EQ(total, table.viewport()->width());
            EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
            // The name column is elided, never cut without a trace.
            EXPECT_EQ(table.item(2, 0)->toolTip(), "5 Heater inlet (after recuperator)");
        }
    }
    // Narrower than the minimums: the name column keeps its minimum and the
    // table scrolls.
    StateTable narrow(fixtureStates(), UnitSystem::si);
    narrow.resize(400, 200);
    narrow.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(narrow.columnWidth(0), StateTable::minimumWidth(0));
    EXPECT_GT(narrow.horizontalScrollBar()->maximum(), 0);
}
