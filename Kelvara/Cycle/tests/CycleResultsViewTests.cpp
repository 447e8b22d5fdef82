// The results view's texts against hand-made results whose figures are easy
// to check by hand, and the boxes it shows for each kind of result.
#include "Kelvara/Cycle/CycleResultsView.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QLabel>

#include <cmath>
#include <limits>

namespace {

// A recuperated cycle with round numbers: 100 kW net of 400 kW heat.
CycleResults handMadeResults()
{
    // The figures balance both ways and have to be changed together: 250 kW turbine less 150 kW
    // compressor is 100 kW net, and 400 kW heater less 300 kW cooler is the same 100 kW. The net
    // power over the heater heat gives the 0.25 set as efficiency below.
    CycleResults r;
    // Inputs not overridden below keep the example's values, so the texts expected later for gear
    // and electronics depend on the example too.
    r.inputsUsed = CycleInputs::example();
    r.inputsUsed.T_hot_in = 600;
    // With the heat source at 600 K this makes the Carnot limit 1 − 300/600 = 50 %.
    r.inputsUsed.T_cool_in = 300;
    r.inputsUsed.generatorEfficiency = 96;
    r.inputsUsed.auxiliary_kW = 0;
    r.inputsUsed.hoursPerYear = 0;
    r.inputsUsed.pricePerKWh = 0;
    r.layout = CycleLayout::recuperated;
    r.cycleType = CycleType::brayton;
    r.expander = ExpanderType::named("Radial inflow turbine");
    r.eta_t = 0.845;
    r.P_hi = 25e6;
    r.P_lo = 7.5e6;
    // In kg/s: 2.0 × 3600 gives the 7200 kg/h shown, and 100 kW over 2 kg/s the specific work of
    // 50 kJ/kg.
    r.m_co2 = 2.0;
    r.m_hot = 3.0;
    r.m_cool = 0;
    r.W_turbine = 250e3;
    r.W_compressor = 150e3;
    r.W_net = 100e3;
    r.Q_heater = 400e3;
    r.Q_recuperator = 500e3;
    r.Q_cooler = 300e3;
    r.Q_available = 800e3;
    r.efficiency = 0.25;
    r.T_hot_out = 473.15;
    r.T_cool_out = 313.15;
    r.UA_heater = 20e3;
    // Infinite on purpose: the machine rows must show a dash for it rather than a number.
    r.UA_recuperator = std::numeric_limits<double>::infinity();
    r.UA_cooler = 30e3;
    r.dTmin_heater = 20;
    r.dTmin_cooler = 10;
    r.dTmin_recuperator = 5;
    r.compressorInletVolumeFlow = 0.01;
    r.expanderInletVolumeFlow = 0.02;
    r.expanderOutletVolumeFlow = 0.05;
    r.volumeRatioNeeded = 2.5;
    r.solveSeconds = 0.04;
    return r;
}

FiredSummary firedSummary()
{
    // Tied to the cycle above: 0.8 of the 500 kW fuel is the 400 kW heater duty, and 0.2 kg/s air
    // plus 0.01 kg/s fuel is the 0.21 kg/s flue gas.
    FiredSummary f;
    f.fuelInput = 500e3;
    f.fuelFlow = 0.01;
    f.airFlow = 0.2;
    f.flueFlow = 0.21;
    f.airAfterPreheater = 288.15;
    f.flueLeavingHeater = 700;
    f.stackTemperature = 400;
    f.furnaceEfficiency = 0.8;
    f.co2Emission = 0.024;
    return f;
}

QString value(const std::vector<FigureRow>& rows, const QString& label)
{
    // The first row with the label wins. A missing label marks the test as failed but lets it go
    // on with an empty text, because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    for (const FigureRow& row : rows) {
        if (row.label == label) return row.value;
    }
    ADD_FAILURE() << "no row " << label.toStdString();
    return {};
}

QStringList boxTitles(const QList<QGroupBox*>& boxes)
{
    QStringList titles;
    for (QGroupBox* box : boxes) titles.append(box->title());
    return titles;
}

class CycleResultsViewTest : public AppTest {};

} // namespace

TEST_F(CycleResultsViewTest, KeyFiguresInBothUnitSystems)
{
    const CycleResults r = handMadeResults();
    const std::vector<FigureRow> si = CycleResultsView::keyFigures(r, UnitSystem::si);
    // Fatal on a wrong size, so that the indexing below cannot run past the end.
    ASSERT_EQ(si.size(), 4u);
    EXPECT_EQ(si[0], (FigureRow{"Net shaft power", "100.0 kW"}));
    EXPECT_EQ(si[1], (FigureRow{"Net electric", "96.0 kW"}));
    EXPECT_EQ(si[2], (FigureRow{"Cycle efficiency", "25.0 %"}));
    // 3600 kJ per kWh over the efficiency: 3600 / 0.25 = 14400.
    EXPECT_EQ(si[3], (FigureRow{"Heat rate", "14400 kJ/kWh"}));
    const std::vector<FigureRow> us = CycleResultsView::keyFigures(r, UnitSystem::us);
    EXPECT_EQ(us[3], (FigureRow{"Heat rate", "13649 Btu/kWh"}));  // 3412.142 / 0.25 = 13648.6

    // An efficiency of 0 would divide by zero in the heat rate, which must read 0 instead. One
    // that is not a number gives a dash with the unit still behind it.
    CycleResults idle = r;
    idle.efficiency = 0;
    EXPECT_EQ(CycleResultsView::keyFigures(idle, UnitSystem::si)[3].value, "0 kJ/kWh");
    idle.efficiency = std::nan("");
    EXPECT_EQ(CycleResultsView::keyFigures(idle, UnitSystem::si)[2].value, "— %");
}

TEST_F(CycleResultsViewTest, SummaryRoundsHalfUpAndKeepsTenthsOfSeconds)
{
    CycleResults r = handMadeResults();
    // 84.5 % lies exactly on the half and goes up to 85, while 84.49 % further down goes to 84.
    // The 0.04 s drops to 0.0.
    EXPECT_EQ(CycleResultsView::summaryLine(r),
              "Recuperated brayton cycle · Radial inflow turbine at 85 % · solved in 0.0 s");
    r.layout = CycleLayout::recompression;
    r.cycleType = CycleType::transcritical;
    r.eta_t = 0.8449;
    r.solveSeconds = 12.36;
    EXPECT_EQ(CycleResultsView::summaryLine(r),
              "Recompression transcritical cycle · Radial inflow turbine at 84 % · solved in 12.4 s");
}

TEST_F(CycleResultsViewTest, CycleSectionRows)
{
    CycleResults r = handMadeResults();
    std::vector<FigureRow> rows = CycleResultsView::cycleRows(r, UnitSystem::si);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(value(rows, "High pressure"), "250.0 bar");
    EXPECT_EQ(value(rows, "Low pressure"), "75.00 bar");
    // 25 MPa over 7.5 MPa. The back-work ratio below is likewise compressor over turbine work, 150
    // / 250 = 0.60.
    EXPECT_EQ(value(rows, "Pressure ratio"), "3.33");
    EXPECT_EQ(value(rows, "CO₂ flow"), "7200.0 kg/h");
    EXPECT_EQ(value(rows, "Back-work ratio"), "0.60");
    EXPECT_EQ(value(rows, "Specific work"), "50.00 kJ/kg");
    EXPECT_EQ(value(rows, "Heat used"), "400 of 800 kW (50 %)");

    // Recompression adds the split as a thirteenth row at the end. The zeros set next are the
    // divisors of the ratios: with no heat available the share reads 100 %, while back-work ratio
    // and specific work read 0.
    r.layout = CycleLayout::recompression;
    r.split = 0.32;
    r.Q_available = 0;
    r.W_turbine = 0;
    r.m_co2 = 0;
    rows = CycleResultsView::cycleRows(r, UnitSystem::us);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows.back(), (FigureRow{"Recompressor split", "32 %"}));
    EXPECT_EQ(value(rows, "Heat used"), "400 of 0 kW (100 %)");
    EXPECT_EQ(value(rows, "Back-work ratio"), "0.00");
    EXPECT_EQ(value(rows, "Specific work"), "0 Btu/lb");
    EXPECT_EQ(value(rows, "CO₂ flow"), "0 lb/h");
    EXPECT_EQ(value(rows, "High pressure"), "3626 psia");
}

TEST_F(CycleResultsViewTest, MachineRowsShowAnUnboundedConductanceAsDash)
{
    const std::vector<FigureRow> rows = CycleResultsView::machineRows(handMadeResults(), UnitSystem::si);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(value(rows, "Heat source out"), "200.0 °C");
    EXPECT_EQ(value(rows, "UA heater"), "20.00 kW/K");
    EXPECT_EQ(value(rows, "UA recuperator"), "— kW/K");
    EXPECT_EQ(value(rows, "Closest approach recup."), "5.00 K");
    EXPECT_EQ(value(rows, "Expander in / out flow"), "72.00 m³/h / 180.0 m³/h");
    EXPECT_EQ(value(rows, "Expander volume ratio"), "2.50");
    const std::vector<FigureRow> us = CycleResultsView::machineRows(handMadeResults(), UnitSystem::us);
    // A temperature difference is only scaled, 20 K × 9/5 = 36 °F. The outlet temperature checked
    // next also takes the offset: 200 × 9/5 + 32 = 392 °F.
    EXPECT_EQ(value(us, "Closest approach heater"), "36.0 °F");
    EXPECT_EQ(value(us, "Heat source out"), "392.0 °F");
}

TEST_F(CycleResultsViewTest, ElectricalRowsDefaultsAndEconomics)
{
    CycleResults r = handMadeResults();
    std::vector<FigureRow> rows = CycleResultsView::electricalRows(r);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(value(rows, "Shaft to generator"), "100.0 kW");
    EXPECT_EQ(value(rows, "Mechanical losses"), "0.0 kW");
    EXPECT_EQ(value(rows, "Gear × generator × electronics"), "100.0 × 96.0 × 100.0 %");
    EXPECT_EQ(value(rows, "Drivetrain (of net shaft)"), "96.0 %");
    // 25 % cycle efficiency × 96 % drivetrain. The second-law figure below compares the 25 % of
    // the shaft, not these 24 %, with the Carnot limit: 25 / 50 = 50 %.
    EXPECT_EQ(value(rows, "Electric efficiency"), "24.0 %");
    EXPECT_EQ(value(rows, "Carnot limit"), "50.0 %");
    EXPECT_EQ(value(rows, "Second-law efficiency"), "50 % of Carnot");
    // Taken per kW of net shaft power: 7200 / 100 = 72. Per electric kW it would be 75.
    EXPECT_EQ(value(rows, "CO₂ per kW"), "72.0 kg/h per kW");
    EXPECT_EQ(value(CycleResultsView::electricalRows(r, UnitSystem::us), "CO₂ per kW"), "159 lb/h per kW");
    EXPECT_EQ(value(rows, "Annual energy"), "—");
    EXPECT_EQ(value(rows, "Annual value"), "—");

    r.inputsUsed.hoursPerYear = 8000;
    // 96 kW × 8000 h = 768 MWh. The value needs a price as well, so it stays a dash until one is
    // set; then 768000 kWh × 0.1 gives 76800.
    EXPECT_EQ(value(CycleResultsView::electricalRows(r), "Annual energy"), "768 MWh/yr");
    EXPECT_EQ(value(CycleResultsView::electricalRows(r), "Annual value"), "—");
    r.inputsUsed.pricePerKWh = 0.1;
    r.inputsUsed.currency = "€";
    EXPECT_EQ(value(CycleResultsView::electricalRows(r), "Annual value"), "€76800 /yr");

    // A mechanical loss above the shaft power floors the generator's share at 0;
    // a generator efficiency of 0 counts as 96 %.
    r.inputsUsed.mechanicalLoss_kW = 150;
    r.inputsUsed.generatorEfficiency = 0;
    r.inputsUsed.gearEfficiency = 97.5;
    rows = CycleResultsView::electricalRows(r);
    EXPECT_EQ(value(rows, "Shaft to generator"), "0.0 kW");
    EXPECT_EQ(value(rows, "Mechanical losses"), "150.0 kW");
    EXPECT_EQ(value(rows, "Gear × generator × electronics"), "97.5 × 96.0 × 100.0 %");

    // The comparison row exists only when the results carry an alternative, and it comes last.
    r.alternative = CycleResults::Alternative{CycleLayout::recompression, 120e3, 0.3};
    rows = CycleResultsView::electricalRows(r);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.back(), (FigureRow{"Compare: recompression", "120.0 kW at 30.0 %"}));
}

TEST_F(CycleResultsViewTest, FiredDesignAddsTilesRowsAndABox)
{
    CycleResults r = handMadeResults();
    EXPECT_TRUE(CycleResultsView::firedRows(r, UnitSystem::si).empty());
    r.fired = firedSummary();
    r.inputsUsed.T_hot_in = 2100;

    const std::vector<FigureRow> tiles = CycleResultsView::keyFigures(r, UnitSystem::us);
    // The two fuel tiles follow the usual four, so indices 0 to 3 keep their meaning. They are 100
    // kW shaft and 96 kW electric over 500 kW of fuel.
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[4], (FigureRow{"Fuel to shaft", "20.0 %"}));
    EXPECT_EQ(tiles[5], (FigureRow{"Fuel to electric", "19.2 %"}));

    // The fuel heat rate and the emission follow the unit system: 18750
    // kJ/kWh is 17772 Btu/kWh; 86.4 kg/h is 190 lb/h, 900 kg/MWh 1984 lb/MWh.
    std::vector<FigureRow> rows = CycleResultsView::firedRows(r, UnitSystem::us);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(value(rows, "Fuel input (LHV)"), "500.0 kW");
    // Fuel over electric output, 500 / 96 × 3600 = 18750 kJ/kWh, before conversion to Btu.
    EXPECT_EQ(value(rows, "Heat rate (fuel, electric)"), "17772 Btu/kWh");
    EXPECT_EQ(value(rows, "Heat to CO₂"), "80.0 % of fuel");
    EXPECT_EQ(value(rows, "CO₂ emitted"), "190 lb/h (1984 lb/MWh electric)");
    const std::vector<FigureRow> siRows = CycleResultsView::firedRows(r, UnitSystem::si);
    EXPECT_EQ(value(siRows, "Heat rate (fuel, electric)"), "18750 kJ/kWh");
    EXPECT_EQ(value(siRows, "CO₂ emitted"), "86 kg/h (900 kg/MWh electric)");
    EXPECT_EQ(value(rows, "Combustion air"), "1587.3 lb/h at 59.00 °F");

    // Auxiliaries above the electric output.
    r.inputsUsed.auxiliary_kW = 200;
    // The electric output is now 96 − 200 kW, below zero. Figures per unit of electricity lose
    // their meaning and become a dash or 0, but the hourly emission depends on the fuel alone and
    // stays.
    rows = CycleResultsView::firedRows(r, UnitSystem::si);
    EXPECT_EQ(value(rows, "Heat rate (fuel, electric)"), "—");
    EXPECT_EQ(value(rows, "CO₂ emitted"), "86 kg/h (0 kg/MWh electric)");
}

TEST_F(CycleResultsViewTest, BoxesFollowTheResults)
{
    CycleResults r = handMadeResults();
    {
        // This view lives in its own scope and is gone before the results change and a second one
        // is built. Without warnings there is no box at all, rather than an empty one.
        CycleResultsView view(r, {}, UnitSystem::si);
        EXPECT_EQ(view.warningsBox(), nullptr);
        EXPECT_EQ(boxTitles(view.sectionBoxes()),
                  (QStringList{"Cycle", "Heat exchangers and machines", "Electrical and comparison"}));
        EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("keyFigureTile")).size(), 4);
        EXPECT_EQ(view.stateBox()->title(), "State points");
        EXPECT_EQ(view.diagramBox()->title(), "Temperature – entropy diagram");
    }
    r.warnings = {"Cooler approach is tight", "Cooler approach is tight"};
    r.fired = firedSummary();
    CycleResultsView view(r, {}, UnitSystem::si);
    ASSERT_NE(view.warningsBox(), nullptr);
    EXPECT_EQ(view.warningsBox()->title(), "Checks and warnings");
    // Labels and tiles are found by their object names, so renaming one in the view makes these
    // searches come back empty.
    const QList<QLabel*> warnings = view.warningsBox()->findChildren<QLabel*>(QStringLiteral("warningText"));
    ASSERT_EQ(warnings.size(), 2);  // equal warnings are both listed
    EXPECT_EQ(warnings[1]->text(), "Cooler approach is tight");
    EXPECT_EQ(view.sectionBoxes().size(), 4);
    EXPECT_EQ(view.sectionBoxes().last()->title(), "Fired heater (natural gas)");
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("keyFigureTile")).size(), 6);

    // A change of units rebuilds the texts.
    view.setUnits(UnitSystem::us);
    // Looked up after the change, since labels fetched earlier could have been replaced. The first
    // value belongs to the high pressure only while that row leads the Cycle box.
    const QList<QLabel*> values = view.sectionBoxes().first()->findChildren<QLabel*>(QStringLiteral("figureValue"));
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.first()->text(), "3626 psia");
}

TEST(AdaptiveGridLayoutTest, ColumnsFollowTheWidth)
{
    AdaptiveGridLayout grid(170, 12, 12, false);
    // Columns of at least 170 with gaps of 12: two need 2 × 170 + 12 = 352, so 351 still gives
    // one. At 1000 five fit (898) and six do not (1080). A width below one column still gives one.
    EXPECT_EQ(grid.columnCount(100), 1);
    EXPECT_EQ(grid.columnCount(170), 1);
    EXPECT_EQ(grid.columnCount(351), 1);
    EXPECT_EQ(grid.columnCount(352), 2);
    EXPECT_EQ(grid.columnCount(1000), 5);
}
