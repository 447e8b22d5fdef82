// After switching to US customary, no page shows a value in a metric unit:
// every visible label, button, table cell and header and chart axis of every
// page is searched for the unit labels of the other system, with a 700 °C
// fired recompression plant designed on each machine page.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Shell/AppModule.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>

#include <functional>
#include <set>
#include <string>

namespace {

using TestSupport::waitUntil;

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The unit labels a value of each system is written with: the labels of
// every quantity kind, and the metric units the pages write outside them.
std::set<std::string> labelsOf(UnitSystem system)
{
    std::set<std::string> labels;
    for (Quantity q : allQuantities) labels.insert(unitLabel(system, q));
    if (system == UnitSystem::si)
        for (const char* extra : {"Pa", "kPa", "MPa", "kg/s", "mm²", "kg/m²s", "bar g"}) labels.insert(extra);
    return labels;
}

// The labels of `si` that US customary never writes ("kW" is both).
std::set<std::string> metricOnly()
{
    std::set<std::string> out = labelsOf(UnitSystem::si);
    for (const std::string& label : labelsOf(UnitSystem::us)) out.erase(label);
    out.erase("");
    out.erase("K"); // a temperature difference keeps K in SI; "K" alone also names equipment tags
    return out;
}

// A metric unit written after a number, a dash or an opening parenthesis
// ("12.5 bar", "— mm", "(kg/h)"), not the same letters inside a word.
QRegularExpression metricValuePattern()
{
    QStringList alternatives;
    for (const std::string& label : metricOnly())
        alternatives << QRegularExpression::escape(QString::fromStdString(label));
    // Longer labels first, so "kg/m²s" is not read as "kg/m²".
    std::sort(alternatives.begin(), alternatives.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return QRegularExpression(QStringLiteral("(?:\\d|\u2014|\\()\\s?(?:") + alternatives.join(QLatin1Char('|')) +
                              QStringLiteral(")(?![A-Za-z²³])"));
}

// Every text a person can read on the page: labels, buttons, group titles,
// item views' cells and headers, chart titles and axis titles and labels.
QStringList visibleTexts(QWidget* page)
{
    QStringList texts;
    const auto visible = [](QWidget* w) { return w->isVisible(); };
    for (QLabel* label : page->findChildren<QLabel*>())
        if (visible(label)) texts << label->text();
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (visible(button)) texts << button->text();
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        if (visible(box)) texts << box->title();
    for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        if (!visible(view) || !view->model()) continue;
        const QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) texts << model->index(r, c).data().toString();
    }
    for (QChartView* view : page->findChildren<QChartView*>()) {
        if (!visible(view) || !view->chart()) continue;
        QChart* chart = view->chart();
        texts << chart->title();
        for (QAbstractAxis* axis : chart->axes()) texts << axis->titleText();
    }
    return texts;
}

class UnitLabelsTest : public AppTest {};

} // namespace

TEST_F(UnitLabelsTest, TheTwoSystemsShareOnlyTheirUnitlessLabels)
{
    // The check below is only as good as this table: each system has its own
    // label for every kind that has a unit, power and heat flow (kW) apart.
    const std::set<std::string> metric = metricOnly();
    for (const char* label :
         {"°C", "bar", "kg/h", "kJ/kg", "mm", "kW/m²", "kg/(m²·s)", "kJ/kWh", "kg/s", "Pa", "m²", "kg", "m³"})
        EXPECT_TRUE(metric.contains(label)) << label;
    const std::set<std::string> us = labelsOf(UnitSystem::us);
    for (const char* label : {"°F", "psia", "psi", "lb/h", "in", "ft²", "lb", "ft³"}) EXPECT_TRUE(us.contains(label)) << label;
    for (const std::string& label : labelsOf(UnitSystem::us)) EXPECT_FALSE(metric.contains(label)) << label;
    const QRegularExpression pattern = metricValuePattern();
    for (const char* text : {"12.5 bar", "— mm", "CO₂ flow (kg/h)", "300.0 °C", "ΔP 0.05 bar", "7.2 kW/m²", "123.4 m²",
                             "850 kg", "0.1140 m³", "moves 100 kg of CO₂"})
        EXPECT_TRUE(pattern.match(QString::fromUtf8(text)).hasMatch()) << text;
    for (const char* text : {"12.5 psi", "Sidebar", "5 barrels", "Carbon steel", "300 kW", "2 in", "PT-104", "1328 ft²",
                             "1874 lb", "4.026 ft³"})
        EXPECT_FALSE(pattern.match(QString::fromUtf8(text)).hasMatch()) << text;
}

TEST_F(UnitLabelsTest, NoMetricUnitIsLeftOnAnyPageInUSCustomary)
{
    MainWindow window;
    window.show();
    ContentView* content = window.contentView();
    CycleModel& cycle = content->cycleModel();
    cycle.updateInputs([](CycleInputs& in) {
        in.layout = CycleLayout::recompression;
        FiredHeaterSpec fired;
        fired.turbineInletTemperature = 973.15; // 700 °C
        in.firedHeater = fired;
    });
    cycle.calculate();
    ASSERT_TRUE(waitUntil([&] { return !cycle.running() && cycle.hasResults(); })) << cycle.errorMessage().value_or("");

    // A design on every machine page, from the cycle's duties.
    TurbineModel& turbine = content->turbineModel();
    turbine.takeDuty(cycle.results());
    turbine.runDesign();
    CompressorModel& compressor = content->compressorModel();
    compressor.takeDuty(cycle.results());
    compressor.runDesign();
    ASSERT_TRUE(waitUntil([&] { return turbine.design() && !turbine.running(); }));
    ASSERT_TRUE(waitUntil([&] { return compressor.design() && !compressor.running(); }));
    HeatExchangerModel& exchangers = content->heatExchangerModel();
    exchangers.designAll(cycle.results());
    ASSERT_TRUE(waitUntil([&] { return !exchangers.running(); }));
    OffDesignModel& offDesign = content->offDesignModel();
    offDesign.rebuild(cycle.results(), compressor.design());
    ASSERT_TRUE(waitUntil([&] { return offDesign.hasBasis() && !offDesign.building(); }));

    // The equipment guide and the about page are prose about the kit, not values.
    const std::set<AppModule> prose{AppModule::legend, AppModule::about};
    // Every page is shown in SI first, as a user would have them open, so a
    // page that keeps its old texts after the switch is found too.
    for (AppModule module : allAppModules) {
        if (prose.contains(module)) continue;
        content->select(module);
        settle(500);
    }
    AppSettings::instance().setUnitSystem(UnitSystem::us);
    const QRegularExpression metric = metricValuePattern();
    bool usLabelSeen = false;
    for (AppModule module : allAppModules) {
        if (prose.contains(module)) continue;
        content->select(module);
        settle(1500); // the page's own work on being shown
        QWidget* page = content->detailPage();
        ASSERT_NE(page, nullptr) << rawValue(module).toStdString();
        for (const QString& text : visibleTexts(page)) {
            const QRegularExpressionMatch match = metric.match(text);
            EXPECT_FALSE(match.hasMatch()) << rawValue(module).toStdString() << ": \"" << match.captured().toStdString()
                                           << "\" in \"" << text.toStdString() << "\"";
            usLabelSeen = usLabelSeen || text.contains(QStringLiteral("°F")) || text.contains(QStringLiteral("psia"));
        }
    }
    EXPECT_TRUE(usLabelSeen);
}
