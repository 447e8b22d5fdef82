/*
 * Tests the CO₂ properties page and its saturation table with Google Test, through the widgets and
 * accessors a user action would reach. Each page test builds a view, which calculates its default
 * state at once, then types values, picks a pair or switches units and reads back the SI inputs,
 * the result and the shown texts. The unit system lives in the shared AppSettings instance, so a
 * switch there reaches an open page, and the order of switching and typing decides how a number is
 * read.
 */
#include "Kelvara/Properties/PropertiesView.hpp"

#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Properties/SaturationTableView.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <optional>

namespace {

// Takes its set-up from AppTest and adds nothing; it gives the tests below their suite name.
class PropertiesViewTest : public AppTest {};

// A copy: the rows come from shownRows() by value, so a pointer into them
// would dangle once the statement ends.
std::optional<PropertyRow> rowNamed(const std::vector<PropertyRow>& rows, const QString& name)
{
    for (const auto& r : rows)
        if (r.name == name) return r;
    return std::nullopt;
}

// As the user types: the field is marked edited, then left.
void type(NumberRow* row, const QString& text)
{
    row->field()->setText(text);
    // Must follow setText(), because QLineEdit clears the modified flag when its text is set from
    // code.
    row->field()->setModified(true);
    row->commit();
}

TEST_F(PropertiesViewTest, FirstDisplayCalculatesTheDefaultState)
{
    PropertiesView view;
    ASSERT_TRUE(view.result());
    // The default inputs are 823.15 K and 25 MPa, that is 550 °C and 250 bar, well above the
    // critical point.
    EXPECT_EQ(view.result()->phase, CO2Phase::supercritical);
    EXPECT_EQ(view.phaseLine(), "Phase: Supercritical");
    EXPECT_EQ(view.shownRows().size(), 17u);
    EXPECT_TRUE(view.placeholderText().isEmpty());
    EXPECT_FALSE(view.errorMessage());
    EXPECT_EQ(view.criticalPointLabel()->text().toStdString(), std::string("Critical point: 30.9782 °C, 73.7730 bar, 467.600 kg/m³"));
    EXPECT_EQ(view.firstRow()->label(), "Temperature");
    EXPECT_EQ(view.secondRow()->unitText(), "bar");
    // Rows without units.
    for (const char* name : {"Heat capacity ratio", "Compressibility factor", "Prandtl number"}) {
        const std::optional<PropertyRow> r = rowNamed(view.shownRows(), name);
        ASSERT_TRUE(r) << name;
        EXPECT_TRUE(r->unit.isEmpty()) << name;
    }
}

TEST_F(PropertiesViewTest, EveryPairLoadsItsValuesAndCalculates)
{
    const struct {
        InputPair pair;
        double first, second;
        const char* secondLabel;
        size_t rows;
    } cases[] = {
        {InputPair::temperaturePressure, 823.15, 25e6, "Pressure", 17},
        {InputPair::pressureEnthalpy, 8e6, 500000, "Enthalpy", 17},
        {InputPair::pressureEntropy, 8e6, 2000, "Entropy", 17},
        {InputPair::enthalpyEntropy, 900000, 2500, "Entropy", 17},
        {InputPair::temperatureQuality, 288.15, 0.5, "Vapor quality (0–1)", 8},
        {InputPair::pressureQuality, 5e6, 0.5, "Vapor quality (0–1)", 8},
    };
    PropertiesView view;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.pair)));
        // The enum value serves as the picker index, so the picker has to list the pairs in the
        // order of the enum.
        view.pairPicker()->setCurrentIndex(static_cast<int>(c.pair));
        EXPECT_EQ(view.pair(), c.pair);
        // Compared exactly: the defaults must arrive as the SI numbers themselves, not after a
        // round trip through display units.
        EXPECT_EQ(view.firstSI(), c.first);
        EXPECT_EQ(view.secondSI(), c.second);
        EXPECT_EQ(view.secondRow()->label(), QString::fromUtf8(c.secondLabel));
        ASSERT_TRUE(view.result());
        // The two quality pairs give a two-phase state with 8 rows; the other four give 17.
        EXPECT_EQ(view.shownRows().size(), c.rows);
        // Solving the same pair directly shows that the page passes both values on in the right
        // order.
        const CO2State direct = solveInputPair(c.pair, c.first, c.second);
        EXPECT_NEAR(view.result()->h, direct.h, 1e-9 * std::abs(direct.h));
    }
    // The loop leaves the last case selected, pressure with quality 0.5, so the phase line carries
    // the quality.
    EXPECT_EQ(view.phaseLine(), QString::fromUtf8("Phase: Two-phase · quality 0.5000"));
    EXPECT_EQ(inputPairFromRaw("Pressure & quality (sat.)"), InputPair::pressureQuality);
    // The lookup needs the full raw text; this lower-case form without the suffix finds nothing.
    EXPECT_FALSE(inputPairFromRaw("pressure & quality"));
}

TEST_F(PropertiesViewTest, BadInputShowsTheSolverMessageAndKeepsTheInput)
{
    PropertiesView view;
    view.setPair(InputPair::temperatureQuality);
    type(view.secondRow(), "1.5");
    view.calculate();
    EXPECT_FALSE(view.result());
    ASSERT_TRUE(view.errorMessage());
    EXPECT_EQ(*view.errorMessage(), "Out of range: quality 1.5");
    EXPECT_EQ(view.errorLabel()->text(), "Out of range: quality 1.5");
    EXPECT_EQ(view.placeholderText(), "Enter a state and press Calculate.");
    EXPECT_TRUE(view.shownRows().empty());
    // A failed calculation must also clear the diagram, or it would still mark the previous state.
    EXPECT_FALSE(view.phaseDiagram()->state());
    // The rejected number stays as the input, so the user can correct it.
    EXPECT_EQ(view.secondSI(), 1.5);

    type(view.secondRow(), "0.25");
    view.calculate();
    ASSERT_TRUE(view.result());
    EXPECT_FALSE(view.errorMessage());
    EXPECT_EQ(view.placeholderText(), "");

    // Text that is no number never reaches the input.
    type(view.secondRow(), "abc");
    // The commit leaves the last accepted value, 0.25, in place.
    EXPECT_EQ(view.secondSI(), 0.25);
}

TEST_F(PropertiesViewTest, WholeNumbersTypedInBarReachTheSolverExactly)
{
    PropertiesView view;
    type(view.secondRow(), "-5");
    view.calculate();
    // -5 bar times 100000 is -500000 Pa, compared without tolerance so that a rounding error in
    // the conversion shows up.
    EXPECT_EQ(view.secondSI(), -500000.0);
    ASSERT_TRUE(view.errorMessage());
    // The range error speaks the page's units, never Pa.
    EXPECT_EQ(*view.errorMessage(), QStringLiteral("Out of range: pressure -5.000 bar is outside 0 bar to 8000 bar"));
    AppSettings::instance().setUnitSystem(UnitSystem::us);
    // The stored error is put into words again in the new units without a new calculation: -5 bar
    // is about -72.52 psia.
    EXPECT_EQ(*view.errorMessage(),
              QStringLiteral("Out of range: pressure -72.52 psia is outside 0 psia to 116030 psia"));
    // Back to SI before typing, or 250 would be read as psia instead of bar.
    AppSettings::instance().setUnitSystem(UnitSystem::si);
    type(view.secondRow(), "250");
    EXPECT_EQ(view.secondSI(), 25e6);
}

TEST_F(PropertiesViewTest, UnitSwitchConvertsWithoutRecalculating)
{
    PropertiesView view;
    // A copy, so the later comparison is with the state from before the switch.
    const CO2State before = *view.result();
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("US customary"));
    EXPECT_EQ(view.units(), UnitSystem::us);
    // Exact equality holds because the SI state is left alone; only its display is converted.
    EXPECT_EQ(*view.result(), before);
    EXPECT_EQ(view.firstRow()->unitText(), QString::fromUtf8("°F"));
    EXPECT_EQ(view.secondRow()->unitText(), "psia");
    const std::optional<PropertyRow> T = rowNamed(view.shownRows(), "Temperature");
    ASSERT_TRUE(T);
    EXPECT_EQ(T->unit, QString::fromUtf8("°F"));
    EXPECT_EQ(T->value, "1022.00"); // 823.15 K = 1022 °F
    EXPECT_TRUE(view.criticalPointLabel()->text().contains("psia"));
    EXPECT_TRUE(view.saturationTable()->table()->horizontalHeaderItem(0)->text().contains(QString::fromUtf8("°F")));
    EXPECT_EQ(view.phaseDiagram()->units(), UnitSystem::us);

    // Typed temperatures are now read as °F.
    type(view.firstRow(), "1000");
    // 1000 °F is about 810.93 K.
    EXPECT_NEAR(view.firstSI(), (1000 - 32) / 1.8 + 273.15, 1e-9);

    // Any text other than "US customary" reads as SI.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("metric"));
    EXPECT_EQ(view.units(), UnitSystem::si);
}

TEST_F(PropertiesViewTest, SaturationTable)
{
    // This table is never shown, so no show event fills it and the rows stay empty until
    // loadRows() is called.
    SaturationTableView table(UnitSystem::si);
    EXPECT_TRUE(table.rows().empty());
    table.loadRows();
    const auto& rows = table.rows();
    // 35 values from 217 K to 302 K plus 3 more make 38, so this also requires that no temperature
    // failed to solve.
    ASSERT_EQ(rows.size(), 38u);
    EXPECT_EQ(rows.front().id, 217.0);
    EXPECT_EQ(rows.back().id, 304.0);
    bool has302 = false, has3025 = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) {
            // Strictly rising, so the hand-added end values neither repeat nor step back behind
            // the regular grid.
            EXPECT_GT(rows[i].id, rows[i - 1].id);
        }
        has302 |= rows[i].id == 302.0;
        has3025 |= rows[i].id == 302.5;
    }
    EXPECT_TRUE(has302);
    EXPECT_FALSE(has3025);
    // 217 K less 273.15 is -56.15 °C; the last row, index 37, holds 304 K, which is 30.85 °C.
    EXPECT_EQ(table.table()->item(0, 0)->text(), "-56.15");
    EXPECT_EQ(table.table()->item(37, 0)->text(), "30.85");
    EXPECT_EQ(table.table()->horizontalHeaderItem(0)->text(), QString::fromUtf8("T (°C)"));
    EXPECT_EQ(table.table()->horizontalHeaderItem(6)->text(), "Latent heat (kJ/kg)");

    // Copied before the switch, to show that new units change the texts and not the stored SI
    // rows.
    const CO2Saturation first = rows.front().sat;
    table.setUnits(UnitSystem::us);
    EXPECT_EQ(table.rows().front().sat, first);
    EXPECT_EQ(table.table()->horizontalHeaderItem(1)->text(), "p (psia)");
    table.loadRows(); // already filled: nothing is solved again
    EXPECT_EQ(table.rows().size(), 38u);
}

} // namespace
