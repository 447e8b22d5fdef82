/*
 * Turns cycle results, plant data and part-load points into the report's page pieces. Most pages
 * are built in two steps: one function turns numbers into plain strings in the chosen unit system,
 * and another arranges those strings into layout items and hands ownership to the caller. Nothing
 * is painted here while a page is being built; the two charts store drawing callbacks that run
 * when the finished item is drawn. The functions share no mutable state and can be called in any
 * order. Powers arrive in watts, pressures in pascals and most ratios as fractions, so scaling
 * happens where the text is made.
 */
#include "Kelvara/Report/ReportPages.hpp"

#include "Kelvara/Common/ChartDrawing.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/PlantFormat.hpp"
#include "Kelvara/Common/SinglePagePDF.hpp"
#include "Kelvara/Cycle/CycleTSChart.hpp"
#include "Kelvara/Legend/LegendContent.hpp"
#include "Kelvara/Common/AppVersion.hpp"

#include "BraytonCycle/HeatFluid.hpp"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#ifndef KELVARA_MAKER_WEB_ADDRESS
// The build may define this itself. It must expand to a string literal, because reportEditionLine
// passes it to QStringLiteral, which accepts nothing else.
#define KELVARA_MAKER_WEB_ADDRESS ""
#endif

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// Reads the bytes as UTF-8, as the overload below does. A bare char pointer converts equally well
// to both parameter types, so such a call does not compile; wrap it in a string or a view first.
QString q(const std::string& text) { return QString::fromStdString(text); }
// Passes the length explicitly because a string_view need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Gives the layout's name for the inputs page and for the start of the cover sentence, hence the
// capital letter.
QString layoutWord(CycleLayout layout)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added layout. Until it gets its own case, such a value falls through to the return below.
    switch (layout) {
    case CycleLayout::simple: return QStringLiteral("Simple");
    case CycleLayout::recuperated: return QStringLiteral("Recuperated");
    case CycleLayout::recompression: return QStringLiteral("Recompression");
    }
    return QStringLiteral("Recuperated");
}

// Looks the state up by its role, not by its place in the state list, which can differ between
// layouts. The result is empty when the cycle has no expander inlet state, and the caller has to
// choose a substitute.
std::optional<double> turbineInletTemperature(const CycleResults& r)
{
    if (const CycleStatePoint* inlet = r.state(StateRole::expanderInlet)) return inlet->T;
    return std::nullopt;
}

ReportItemPtr kvBlock(const QString& title, const Rows& rows) { return reportBlock(title, reportKV(rows)); }

ReportItemPtr column(std::vector<ReportItemPtr> items, double spacing) { return reportColumn(std::move(items), spacing); }

// Collects items into a vector one by one. A braced vector initializer would have to copy its
// elements, and a unique_ptr cannot be copied. The fold over the comma operator runs left to
// right, so the items keep the order of the arguments. Named pointers must be passed with
// std::move.
template <class... Items>
std::vector<ReportItemPtr> items(Items&&... parts)
{
    std::vector<ReportItemPtr> out;
    (out.push_back(std::forward<Items>(parts)), ...);
    return out;
}

} // namespace

// Formats one number with a printf-style pattern that must hold exactly one floating-point
// conversion; a literal percent sign is written twice. With "%.1f %%" the value 41.27 becomes
// "41.3 %".
QString reportNumber(const char* format, double value)
{
    // Infinity and NaN replace the whole text with a dash, unit included, so "%.1f kW" never
    // yields "nan kW". Callers rely on this and pass NaN on purpose where a ratio has no meaning.
    if (!std::isfinite(value)) return QStringLiteral("\u2014");
    return q(fmt::sprintf(format, value));
}

// Stacks the brand line, the page title and an accent rule. The fixed 532 points match the width
// of the other page pieces, so the header's right edge lines up with the content below it.
ReportItemPtr reportHeader(const QString& title, const QString& projectLine)
{
    // Filled with emplace_back because the pairs hold unique_ptrs and cannot be copied out of a
    // braced list.
    std::vector<std::pair<double, ReportItemPtr>> brand;
    // The negative width gives the brand its natural width, and the 0 on the project line takes
    // the rest of the row. Since the project line does not wrap, a long one is shortened with an
    // ellipsis and the header keeps its height.
    brand.emplace_back(-1.0, reportText(QStringLiteral("BRENMOOR \u00B7 Kelvara"), reportFont(8, QFont::Bold), reportSecondary(), false));
    brand.emplace_back(0.0, reportText(projectLine, reportFont(8), reportSecondary(), false, Qt::AlignRight));
    return reportFixedWidth(column(items(reportRow(std::move(brand), 8), reportText(title, reportFont(15, QFont::Bold)),
                                         reportRule(1.5, reportAccent())),
                                   3),
                            532);
}

// Kept apart from reportFooter so that the wording can be had without building a layout item. The
// day is taken in whatever time zone the given QDateTime carries; no conversion is made here.
QString reportFooterText(int page, const QDateTime& date)
{
    return abbreviatedDate(date.date()) + QStringLiteral("  \u00B7  page ") + QString::number(page);
}

ReportItemPtr reportFooter(int page, const QDateTime& date)
{
    std::vector<std::pair<double, ReportItemPtr>> row;
    // An empty cell that takes half of the row. Both cells have width 0 and share what is left
    // after the gap, (532 - 8) / 2 = 262 points each, so the right-aligned footer text stays in
    // the right half.
    row.emplace_back(0.0, reportText(QString(), reportFont(7), reportSecondary(), false));
    row.emplace_back(0.0, reportText(reportFooterText(page, date), reportFont(7), reportSecondary(), false, Qt::AlignRight));
    return reportFixedWidth(reportRow(std::move(row), 8), 532);
}

// Puts the chart above its caption. The canvas has a fixed size, while the caption wraps to
// whatever width the column is offered, as no fixed width is set here.
ReportItemPtr reportTSDiagram(const CycleResults& results, const std::vector<PathPoint>& path, UnitSystem units)
{
    // The callback runs when the page is drawn, after this function has returned, so it holds its
    // own copies of the results and the path. Capturing by reference would leave it pointing at
    // data the caller may have destroyed.
    auto chart = reportCanvas(QSizeF(532, 430), [results, path, units](QPainter& painter, const QRectF& target) {
        CycleTSChart::draw(painter, target, results, path, units);
    });
    return column(items(std::move(chart),
                        reportText(QStringLiteral("Cycle path with the CO\u2082 saturation dome and critical point; "
                                                  "numbered state points as in the state table."),
                                   reportFont(9), reportSecondary())),
                  8);
}

// Builds one row per relief valve in the plant's order. The six cells must stay in the order of
// the headers and widths in reportReliefAndLoops, because the table matches them by position
// alone.
std::vector<std::vector<QString>> reportReliefRows(const RunParameters& plant, UnitSystem units)
{
    std::vector<std::vector<QString>> relief;
    for (const ReliefValve& valve : plant.reliefValves)
        relief.push_back({q(valve.tag), q(valve.protects), q(formatGaugePressure(units, valve.setPressure)),
                          q(valve.reliefCase), q(formatQuantity(units, Quantity::massFlow, valve.requiredFlow)),
                          q(valve.orifice)});
    return relief;
}

// Writes the inventory sentence. The placeholders are filled by position: mass, volume, settle-out
// pressure, tank volume and tank basis. The literal holds a subscript character, so the source
// must be compiled as UTF-8 for q to decode it correctly.
QString reportInventoryLine(const Inventory& inv, UnitSystem units)
{
    return q(fmt::format("CO₂ inventory {} in {}; settle-out pressure {} at design ambient; fill/storage tank {} "
                         "({}).",
                         formatQuantity(units, Quantity::mass, inv.totalMass),
                         formatQuantity(units, Quantity::volume, inv.totalVolume),
                         formatQuantity(units, Quantity::pressure, inv.settleOutPressureDesign),
                         formatQuantity(units, Quantity::volume, inv.tankVolume), inv.tankBasis));
}

// Places the relief table, the control loop table and the inventory sentence under each other. No
// fixed width is applied, so the sentence wraps to the width the caller offers.
ReportItemPtr reportReliefAndLoops(const RunParameters& plant, UnitSystem units)
{
    const std::vector<std::vector<QString>> relief = reportReliefRows(plant, units);
    std::vector<std::vector<QString>> loops;
    // Cells follow the header order of the second table below. The gain and integral time go
    // through reportNumber, so a loop without a finite value shows a dash there.
    for (const ControlLoop& loop : plant.loops)
        loops.push_back({q(loop.tag), q(loop.controlled), q(loop.setpoint), q(loop.manipulated),
                         reportNumber("%.2f", loop.gain), reportNumber("%.0f", loop.integralTime)});
    const QString line = reportInventoryLine(plant.inventory, units);
    // The relief columns add up to 494 points and the loop columns to 504, both inside the
    // 532-point page width. Keep the sums below that when widening a column.
    return column(items(reportTable({QStringLiteral("Tag"), QStringLiteral("Protects"), QStringLiteral("Set"),
                                     QStringLiteral("Relief case"), QStringLiteral("Flow"), QStringLiteral("Orifice")},
                                    relief, {44, 120, 64, 150, 66, 50}),
                        reportTable({QStringLiteral("Loop"), QStringLiteral("Controlled"), QStringLiteral("Set point"),
                                     QStringLiteral("Manipulated"), QStringLiteral("Kp"), QStringLiteral("Ti, s")},
                                    loops, {44, 130, 90, 150, 50, 40}),
                        reportText(line, reportFont(9))),
                  14);
}

// Produces the label and value pairs at the top of the cover. A stored project takes precedence
// over the names typed into the cycle inputs; the inputs are read only when there is no project.
// The date is passed in, so the function does not depend on the clock.
std::vector<std::pair<QString, QString>> reportCoverIdentity(const ReportContent& c, const QString& preparedBy,
                                                             const QDate& today)
{
    const QString dash = QStringLiteral("\u2014");
    const CycleInputs& in = c.results.inputsUsed;
    // Returns a copy, which matters because the argument is often a temporary made by q that dies
    // at the end of the expression.
    auto orDash = [&](const QString& text) { return text.isEmpty() ? dash : text; };
    // Variant and revision are independent, so there may be none, one or both. Collecting them
    // first puts the separator only between two parts: variant "A" with revision 3 reads "A", a
    // dot, then "Rev 3" and its date. With neither, the row says "current session".
    QStringList variantParts;
    if (c.variant) variantParts << c.variant->name;
    // The time stamp is converted to local time before its day is taken. Otherwise a revision
    // saved close to midnight could show the neighbouring day.
    if (c.revision)
        variantParts << QStringLiteral("Rev %1 (%2)").arg(c.revision->number).arg(abbreviatedDate(c.revision->date.toLocalTime().date()));
    return {
        {QStringLiteral("Project"), c.project ? c.project->name : orDash(q(in.project))},
        {QStringLiteral("Customer"), c.project ? c.project->customer : orDash(q(in.customer))},
        {QStringLiteral("Site"), c.project && !c.project->site.isEmpty() ? c.project->site : dash},
        {QStringLiteral("Variant / revision"),
         variantParts.isEmpty() ? QStringLiteral("current session") : variantParts.join(QStringLiteral(" \u00B7 "))},
        {QStringLiteral("Prepared by"), preparedBy},
        {QStringLiteral("Date"), QLocale().toString(today, QLocale::LongFormat)},
    };
}

// Gives the headline figures as label and value pairs. Both branches of the heat-source test add
// exactly one tile, so there are always four, which is what the tile row in reportCover has room
// for.
std::vector<std::pair<QString, QString>> reportCoverTiles(const CycleResults& r, UnitSystem units)
{
    std::vector<std::pair<QString, QString>> tiles;
    tiles.emplace_back(QStringLiteral("Net electric"), reportNumber("%.1f kW", r.netElectricPower() / 1000));
    tiles.emplace_back(QStringLiteral("Cycle efficiency"), reportNumber("%.1f %%", r.efficiency * 100));
    // A fired heater is judged by fuel: 100 kW electric from 400 kW of fuel gives "25.0 %", and
    // zero fuel passes NaN to get a dash. Other sources show the share of the available heat that
    // the heater takes up; when no available heat is given, the tile reads 100 %.
    if (r.fired) {
        tiles.emplace_back(QStringLiteral("Fuel to electric"),
                           reportNumber("%.1f %%", r.fired->fuelInput > 0 ? r.netElectricPower() / r.fired->fuelInput * 100
                                                                          : std::nan("")));
    } else {
        tiles.emplace_back(QStringLiteral("Heat use"),
                           reportNumber("%.0f %%", r.Q_available > 0 ? r.Q_heater * 100 / r.Q_available : 100.0));
    }
    tiles.emplace_back(QStringLiteral("Turbine inlet"),
                       quantityText(turbineInletTemperature(r).value_or(0.0), Quantity::temperature, units, 4));
    return tiles;
}

// Describes the cycle in two sentences of running text. The source, flow and pressure phrases are
// prepared first because their wording depends on the heat source or the unit system, then
// everything is merged into one pattern.
QString reportCycleSentence(const CycleResults& r, UnitSystem units)
{
    const CycleInputs& in = r.inputsUsed;
    // Both branches end as std::string so that the conditional has a single type. The fluid name
    // is lower-cased because it lands in the middle of a sentence.
    const std::string source =
        r.fired ? fmt::sprintf("a direct-fired natural gas heater (%.0f kW fuel, LHV)", r.fired->fuelInput / 1000)
                : QString(q(HeatFluid::canonicalName(in.hotFluidName)).toLower() + QStringLiteral(" at ")
                          + quantityText(in.T_hot_in, Quantity::temperature, units, 4))
                      .toStdString();
    // SI keeps the flow per second; US customary writes the display units.
    const bool us = units == UnitSystem::us;
    const std::string flow = us ? quantityText(r.m_co2, Quantity::massFlow, units, 4).toStdString()
                                : fmt::sprintf("%.2f kg/s", r.m_co2);
    // Low pressure comes first, to suit the "between ... and ..." wording. Both values and the
    // label use the same unit system; changing one without the others would print a number with
    // the wrong unit.
    const std::string pressures =
        fmt::sprintf("%.0f and %.0f %s", toDisplay(units, Quantity::pressure, r.P_lo),
                     toDisplay(units, Quantity::pressure, r.P_hi), unitLabel(units, Quantity::pressure));
    // Arguments are matched by position, so a change in wording that moves a placeholder must move
    // its argument too. Names are inserted as arguments and not joined into the pattern, so a
    // percent sign in a name is printed as it stands. Efficiency is a fraction here: 0.85 prints
    // as "85 %".
    const std::string sentence = fmt::sprintf(
        "%s supercritical CO\u2082 Brayton cycle heated by %s and cooled by %s at %s. The %s runs at %.0f %% "
        "efficiency; the cycle makes %.1f kW net shaft power (%.1f kW electric after the generator and "
        "auxiliaries) with %s of CO\u2082 between %s.",
        layoutWord(r.layout).toStdString(), source, q(HeatFluid::canonicalName(in.coolFluidName)).toLower().toStdString(),
        quantityText(in.T_cool_in, Quantity::temperature, units, 4).toStdString(),
        q(r.expander.name).toLower().toStdString(), r.eta_t * 100, r.W_net / 1000, r.netElectricPower() / 1000, flow,
        pressures);
    return q(sentence);
}

// Assembles the cover from top to bottom in the order the parts are pushed. Notes and warnings get
// a block only when there are any, so no empty headings appear.
ReportItemPtr reportCover(const ReportContent& c, const QString& title, const QString& preparedBy, const QString& notes,
                          UnitSystem units, const QDate& today)
{
    std::vector<ReportItemPtr> parts;
    parts.push_back(reportText(title, reportFont(22, QFont::Bold)));
    // Narrower than the page because the values are right-aligned: at the full 532 points they
    // would stand far away from their labels.
    parts.push_back(reportFixedWidth(reportKV(reportCoverIdentity(c, preparedBy, today)), 330));
    std::vector<std::pair<double, ReportItemPtr>> tiles;
    for (const auto& [label, value] : reportCoverTiles(c.results, units)) {
        auto tile = column(items(reportText(label, reportFont(8), reportSecondary(), false),
                                 reportText(value, reportFont(15, QFont::DemiBold), Qt::black, false)),
                           2);
        // The 124 appears twice, as the row's cell width and as the tile's own width, and the two
        // must change together. Four tiles with three gaps of 10 take 4 x 124 + 30 = 526 points,
        // just inside the page.
        tiles.emplace_back(124.0, reportTile(std::move(tile), 124, 8, 6, reportGrey(0.93)));
    }
    parts.push_back(reportRow(std::move(tiles), 10));
    parts.push_back(reportText(reportCycleSentence(c.results, units), reportFont(10)));
    if (!notes.isEmpty()) parts.push_back(reportBlock(QStringLiteral("Notes"), reportText(notes, reportFont(9.5))));
    parts.push_back(reportBlock(
        QStringLiteral("Contents of this report"),
        reportText(QStringLiteral("Design basis and inputs \u00B7 cycle results and state points \u00B7 T\u2013s diagram "
                                  "\u00B7 P&ID \u00B7 equipment, alarm, relief and control lists \u00B7 turbomachinery "
                                  "and heat-exchanger datasheets (where designed) \u00B7 off-design part load (where "
                                  "computed) \u00B7 methods and assumptions."),
                   reportFont(9), reportSecondary())));
    if (!c.results.warnings.empty()) {
        std::vector<ReportItemPtr> points;
        // Lists at most the first eight warnings, in the solver's order, which bounds how far the
        // list can stretch the cover.
        for (std::size_t i = 0; i < c.results.warnings.size() && i < 8; ++i)
            points.push_back(reportText(QStringLiteral("\u2022 ") + messageText(c.results.warnings[i], units), reportFont(8.5)));
        parts.push_back(reportBlock(QStringLiteral("Points to note"), column(std::move(points), 2)));
    }
    return reportFixedWidth(column(std::move(parts), 14), 532);
}

// Returns titled groups of label and value pairs describing what the cycle was calculated from.
// The order of the groups matters: reportInputs splits them into two columns by index, so a group
// inserted early shifts the others.
std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> reportInputBlocks(const CycleResults& r,
                                                                                           UnitSystem units)
{
    const CycleInputs& in = r.inputsUsed;
    const QString dash = QStringLiteral("\u2014");
    std::vector<std::pair<QString, Rows>> blocks;
    // The two kinds of heat source share a title but need different rows. For a fired heater the
    // figures come from the specification stored with the combustion result, and its fractions are
    // scaled, so excess air of 0.15 prints as "15 %".
    if (r.fired) {
        const FiredHeaterSpec& spec = r.fired->combustion.spec;
        blocks.push_back({QStringLiteral("Heat source"),
                          {{QStringLiteral("Type"), QStringLiteral("Direct-fired natural gas heater")},
                           {QStringLiteral("Fuel input (LHV)"), reportNumber("%.1f kW", r.fired->fuelInput / 1000)},
                           {QStringLiteral("Excess air"), reportNumber("%.0f %%", spec.excessAir * 100)},
                           {QStringLiteral("Combustion air"), quantityText(spec.airTemperature, Quantity::temperature, units, 4)},
                           {QStringLiteral("Air preheater"), reportNumber("%.0f %% effective", spec.airPreheaterEffectiveness * 100)},
                           {QStringLiteral("Turbine inlet set point"),
                            quantityText(spec.turbineInletTemperature, Quantity::temperature, units, 4)}}});
    } else {
        // The inlet temperature is an input, while the flow is taken from the results. A return
        // temperature that was not set is reported as "free" instead of a number.
        blocks.push_back({QStringLiteral("Heat source"),
                          {{QStringLiteral("Fluid"), q(HeatFluid::canonicalName(in.hotFluidName))},
                           {QStringLiteral("Inlet temperature"), quantityText(in.T_hot_in, Quantity::temperature, units, 4)},
                           {QStringLiteral("Flow"), quantityText(r.m_hot, Quantity::massFlow, units, 5)},
                           {QStringLiteral("Return temperature"),
                            in.T_hot_return ? quantityText(*in.T_hot_return, Quantity::temperature, units, 4)
                                            : QStringLiteral("free")}}});
    }
    // The rise is formatted as a temperature difference, not as a temperature. A difference
    // converts by scale alone: 10 K is 18 °F, whereas an absolute temperature also needs an
    // offset. The heater and cooler approaches further down follow the same rule.
    blocks.push_back({QStringLiteral("Cooling"),
                      {{QStringLiteral("Fluid"), q(HeatFluid::canonicalName(in.coolFluidName))},
                       {QStringLiteral("Inlet temperature"), quantityText(in.T_cool_in, Quantity::temperature, units, 4)},
                       {QStringLiteral("Temperature rise"), quantityText(in.coolRise, Quantity::temperatureDifference, units, 3)},
                       {QStringLiteral("Flow"), quantityText(r.m_cool, Quantity::massFlow, units, 5)}}});
    // Accepts a setting only if it is present and above zero; zero, negative and NaN values all
    // give the fallback.
    auto orDefault = [](const std::optional<double>& value, double fallback) {
        return value && *value > 0 ? *value : fallback;
    };
    // These three efficiencies are already percentages, unlike the fractions elsewhere in this
    // function, so they are printed without a factor of 100. With gear unset, generator 0 and
    // electronics 97, the row reads "100.0 / 96.0 / 97.0 %".
    const double gear = orDefault(in.gearEfficiency, 100);
    const double generator = in.generatorEfficiency > 0 ? in.generatorEfficiency : 96;
    const double electronics = orDefault(in.electronicsEfficiency, 100);
    // Losses and auxiliary load are stored in kilowatts and are not divided by 1000. A missing or
    // negative mechanical loss prints as 0.0 kW. Hours and price show a dash unless they are
    // positive; a price of 0.12 with currency "$" reads "$0.120 /kWh".
    blocks.push_back(
        {QStringLiteral("Drivetrain, electrical and economics"),
         {{QStringLiteral("Mechanical losses"), reportNumber("%.1f kW", std::max(0.0, in.mechanicalLoss_kW.value_or(0.0)))},
          {QStringLiteral("Gear / generator / electronics"), q(fmt::sprintf("%.1f / %.1f / %.1f %%", gear, generator, electronics))},
          {QStringLiteral("Auxiliary load"), reportNumber("%.1f kW", in.auxiliary_kW)},
          {QStringLiteral("Operating hours"), in.hoursPerYear > 0 ? reportNumber("%.0f h/yr", in.hoursPerYear) : dash},
          {QStringLiteral("Electricity price"),
           in.pricePerKWh > 0 ? q(fmt::sprintf("%s%.3f /kWh", in.currency, in.pricePerKWh)) : dash}}});
    // The layout and cycle type come from the results, the limits and approaches from the inputs.
    // A simple cycle has no recuperator, so its effectiveness shows a dash whatever the input
    // holds. Pressure losses are fractions, so 0.015 prints as "1.50 %".
    blocks.push_back(
        {QStringLiteral("Cycle"),
         {{QStringLiteral("Layout"), layoutWord(r.layout)},
          {QStringLiteral("Cycle type"), r.cycleType == CycleType::transcritical ? QStringLiteral("Transcritical") : QStringLiteral("Brayton")},
          {QStringLiteral("Maximum pressure"), quantityText(in.P_max, Quantity::pressure, units, 5)},
          {QStringLiteral("Heater approach"), quantityText(in.approachHeater, Quantity::temperatureDifference, units, 3)},
          {QStringLiteral("Cooler approach"), quantityText(in.approachCooler, Quantity::temperatureDifference, units, 3)},
          {QStringLiteral("Recuperator effectiveness"),
           r.layout == CycleLayout::simple ? dash : reportNumber("%.2f", in.recuperatorEffectiveness)},
          {QStringLiteral("Pressure loss HP / LP"),
           q(fmt::sprintf("%.2f %% / %.2f %%", in.pressureLossHP * 100, in.pressureLossLP * 100))}}});
    blocks.push_back({QStringLiteral("Machines"),
                      {{QStringLiteral("Expander"), q(r.expander.name)},
                       {QStringLiteral("Expander efficiency"), reportNumber("%.1f %%", r.eta_t * 100)},
                       {QStringLiteral("Compressor efficiency"), reportNumber("%.1f %%", r.eta_c * 100)}}});
    return blocks;
}

// Sets the input groups in two equal columns. Both have width 0 and share the row after the gap,
// which gives (532 - 24) / 2 = 254 points each.
ReportItemPtr reportInputs(const CycleResults& r, UnitSystem units)
{
    auto blocks = reportInputBlocks(r, units);
    std::vector<ReportItemPtr> left, right;
    // The first three groups go left and the rest go right, where the working fluid note is added
    // last. The conditional picks the vector itself, not a copy, so push_back changes the chosen
    // column.
    for (std::size_t i = 0; i < blocks.size(); ++i) (i < 3 ? left : right).push_back(kvBlock(blocks[i].first, blocks[i].second));
    right.push_back(reportBlock(QStringLiteral("Working fluid"),
                                reportText(QStringLiteral("CO\u2082, Span & Wagner (1996) reference equation of state; "
                                                          "Laesecke & Muzny (2017) viscosity; Huber et al. (2016) "
                                                          "thermal conductivity."),
                                           reportFont(9))));
    std::vector<std::pair<double, ReportItemPtr>> columns;
    columns.emplace_back(0.0, column(std::move(left), 12));
    columns.emplace_back(0.0, column(std::move(right), 12));
    return reportFixedWidth(reportRow(std::move(columns), 24), 532);
}

// Returns two groups that reportResults sets side by side. Ratios are guarded by a test for a
// positive denominator, which is false for NaN as well, so such a row prints zero and not a dash.
std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> reportResultBlocks(const CycleResults& r,
                                                                                            UnitSystem units)
{
    // Used for the power row and for the electric efficiency. That efficiency is relative to the
    // heat entering the cycle, unlike the cover's fuel-to-electric figure: 100 kW electric from
    // 300 kW of heat is 33.33 %, even if 400 kW of fuel was burnt.
    const double electric = r.netElectricPower();
    // The heat rate is 3600 over the cycle efficiency, in kJ/kWh: 0.40 gives 9000. Its pattern and
    // its conversion must switch units together. SI pressures are divided by 100000 to get bar. If
    // one UA value is not finite, the three are formatted separately, so only that one becomes a
    // dash and the others stay readable.
    return {
        {QStringLiteral("Power and efficiency"),
         {{QStringLiteral("Turbine power"), reportNumber("%.1f kW", r.W_turbine / 1000)},
          {QStringLiteral("Compressor power"), reportNumber("%.1f kW", r.W_compressor / 1000)},
          {QStringLiteral("Net shaft power"), reportNumber("%.1f kW", r.W_net / 1000)},
          {QStringLiteral("Net electric"), reportNumber("%.1f kW", electric / 1000)},
          {QStringLiteral("Cycle efficiency"), reportNumber("%.2f %%", r.efficiency * 100)},
          {QStringLiteral("Electric efficiency"), reportNumber("%.2f %%", r.Q_heater > 0 ? electric / r.Q_heater * 100 : 0.0)},
          {QStringLiteral("Heat rate"),
           reportNumber(units == UnitSystem::us ? "%.0f Btu/kWh" : "%.0f kJ/kWh",
                        toDisplay(units, Quantity::heatRate, r.efficiency > 0 ? 3600 / r.efficiency : 0.0))},
          {QStringLiteral("Back-work ratio"), reportNumber("%.2f", r.W_turbine > 0 ? r.W_compressor / r.W_turbine : 0.0)}}},
        {QStringLiteral("Flows, pressures and duties"),
         {{QStringLiteral("CO\u2082 flow"), quantityText(r.m_co2, Quantity::massFlow, units, 5)},
          {QStringLiteral("High / low pressure"), units == UnitSystem::us
                                                      ? pressurePairText(r.P_hi, r.P_lo, units)
                                                      : q(fmt::sprintf("%.1f / %.1f bar", r.P_hi / 100000, r.P_lo / 100000))},
          {QStringLiteral("Heater duty"), reportNumber("%.1f kW", r.Q_heater / 1000)},
          {QStringLiteral("Recuperator duty"), reportNumber("%.1f kW", r.Q_recuperator / 1000)},
          {QStringLiteral("Cooler duty"), reportNumber("%.1f kW", r.Q_cooler / 1000)},
          {QStringLiteral("UA heater / recup. / cooler"),
           std::isfinite(r.UA_heater) && std::isfinite(r.UA_recuperator) && std::isfinite(r.UA_cooler)
               ? q(fmt::sprintf("%.1f / %.1f / %.1f kW/K", r.UA_heater / 1000, r.UA_recuperator / 1000, r.UA_cooler / 1000))
               : reportNumber("%.1f", r.UA_heater / 1000) + QStringLiteral(" / ") + reportNumber("%.1f", r.UA_recuperator / 1000)
                     + QStringLiteral(" / ") + reportNumber("%.1f", r.UA_cooler / 1000) + QStringLiteral(" kW/K")},
          {QStringLiteral("Heat-source out"), quantityText(r.T_hot_out, Quantity::temperature, units, 4)},
          {QStringLiteral("Cooling out"), quantityText(r.T_cool_out, Quantity::temperature, units, 4)}}},
    };
}

// Puts the two result groups next to each other and the state table below them at the full page
// width.
ReportItemPtr reportResults(const CycleResults& r, UnitSystem units)
{
    auto blocks = reportResultBlocks(r, units);
    std::vector<std::pair<double, ReportItemPtr>> top;
    for (auto& [title, rows] : blocks) top.emplace_back(0.0, kvBlock(title, rows));
    std::vector<std::vector<QString>> states;
    // Seven cells per state, in the order of the headers below. The rows keep the order of the
    // states in the results.
    for (const CycleStatePoint& s : r.states)
        states.push_back({q(s.name), quantityText(s.p, Quantity::pressure, units, 5),
                          quantityText(s.T, Quantity::temperature, units, 4),
                          quantityText(s.h, Quantity::specificEnergy, units, 5),
                          quantityText(s.s, Quantity::specificEntropy, units, 4),
                          quantityText(s.rho, Quantity::density, units, 4), q(s.phase)});
    // The widths add up to exactly 532 points, the full page width, so widening one column means
    // taking the same amount from another.
    auto table = reportTable({QStringLiteral("State"), QStringLiteral("p"), QStringLiteral("T"), QStringLiteral("h"),
                              QStringLiteral("s"), QStringLiteral("\u03C1"), QStringLiteral("Phase")},
                             states, {150, 62, 62, 70, 70, 62, 56});
    return reportFixedWidth(column(items(reportRow(std::move(top), 24), reportBlock(QStringLiteral("State points"), std::move(table))), 12),
                            532);
}

// Builds the table rows for one control strategy. Points that did not converge are listed too,
// whereas the chart in reportPartLoad leaves them out. The pressure pair needs both values finite;
// if either is missing, the cell is a single dash.
std::vector<std::vector<QString>> reportPartLoadRows(const std::vector<OffDesignPoint>& points, UnitSystem units)
{
    std::vector<std::vector<QString>> rows;
    for (const OffDesignPoint& p : points)
        rows.push_back({reportNumber("%.0f %%", p.loadFraction * 100), reportNumber("%.1f kW", p.W_net / 1000),
                        reportNumber("%.2f %%", p.efficiency * 100),
                        std::isfinite(p.P_hi) && std::isfinite(p.P_lo) ? pressurePairText(p.P_hi, p.P_lo, units)
                                                                       : QStringLiteral("\u2014"),
                        reportNumber("%.0f %%", p.surgeMargin * 100)});
    return rows;
}

// Builds the chart first, then one table per strategy, then the explanation. Both loops go through
// the fixed strategy list and look each one up, so chart and tables have the same order however
// the results are stored. A strategy without results is skipped.
ReportItemPtr reportPartLoad(const PartLoadResults& partLoad, UnitSystem units)
{
    // One line per strategy through its converged points, in the strategies' order.
    struct Series {
        // Becomes the line's name in the legend.
        QString title;
        // Load and efficiency, both in percent.
        std::vector<QPointF> points;
    };
    std::vector<Series> series;
    for (ControlStrategy strategy : allControlStrategies) {
        const auto found = partLoad.find(strategy);
        if (found == partLoad.end()) continue;
        Series s{q(rawValue(strategy)), {}};
        for (const OffDesignPoint& p : found->second)
            if (p.converged) s.points.emplace_back(p.loadFraction * 100, p.efficiency * 100);
        // A strategy with no converged point would only add a legend entry without a line, so it
        // is dropped from the chart. Its table is still printed further down.
        if (!s.points.empty()) series.push_back(std::move(s));
    }
    // The callback keeps its own copy of the series because it runs after this function has
    // returned. It builds a new chart on each draw; the chart is a local object that owns the axes
    // and series added to it, so they are freed when the callback ends.
    auto chart = reportCanvas(QSizeF(532, 300), [series](QPainter& painter, const QRectF& target) {
        QChart chart;
        chart.setBackgroundVisible(false);
        chart.legend()->setVisible(true);
        chart.legend()->setAlignment(Qt::AlignBottom);
        auto* x = new QValueAxis;
        x->setTitleText(QStringLiteral("Net power, % of design"));
        auto* y = new QValueAxis;
        y->setTitleText(QStringLiteral("Cycle efficiency, %"));
        // The axes must belong to the chart before any series is attached to them in the loop
        // below.
        chart.addAxis(x, Qt::AlignBottom);
        chart.addAxis(y, Qt::AlignLeft);
        // Start values beyond any real point, so that the first point replaces all four. If there
        // are no points, the low limit stays above the high one, which the test before setRange
        // uses to detect an empty chart.
        double xLo = 1e300, xHi = -1e300, yLo = 1e300, yHi = -1e300;
        // Four colours and four marker shapes, picked by the series' position modulo 4. Changing
        // the length of either list means changing that 4 as well. As skipped strategies are not
        // counted, a strategy's colour depends on which others are plotted.
        const QList<QColor> colours{QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                    QColor(0x94, 0x67, 0xbd)};
        const QScatterSeries::MarkerShape shapes[] = {QScatterSeries::MarkerShapeCircle, QScatterSeries::MarkerShapeRectangle,
                                                      QScatterSeries::MarkerShapeTriangle, QScatterSeries::MarkerShapeStar};
        for (std::size_t i = 0; i < series.size(); ++i) {
            auto* line = new QLineSeries;
            line->setName(series[i].title);
            line->setColor(colours[static_cast<qsizetype>(i % 4)]);
            // Each strategy is drawn as a line plus a scatter series over the same points, so
            // single results stay visible and the lines can be told apart by shape without colour.
            auto* marks = new QScatterSeries;
            marks->setColor(colours[static_cast<qsizetype>(i % 4)]);
            marks->setMarkerShape(shapes[i % 4]);
            marks->setMarkerSize(7);
            for (const QPointF& p : series[i].points) {
                line->append(p);
                marks->append(p);
                xLo = std::min(xLo, p.x());
                xHi = std::max(xHi, p.x());
                yLo = std::min(yLo, p.y());
                yHi = std::max(yHi, p.y());
            }
            chart.addSeries(line);
            chart.addSeries(marks);
            // Attaching comes after addSeries because Qt Charts only links a series to an axis
            // when both are already in the same chart.
            for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marks)}) {
                s->attachAxis(x);
                s->attachAxis(y);
            }
            // Legend markers exist only once the series has been added. Hiding those of the
            // scatter series leaves one legend entry per strategy, the named line.
            const auto markers = chart.legend()->markers(marks);
            for (auto* marker : markers) marker->setVisible(false);
        }
        if (xLo <= xHi) {
            // The padding keeps points off the frame, and its minimum keeps the range from
            // collapsing when there is one point or a flat curve. Loads from 50 to 100 give a pad
            // of 2.5 and an axis from 47.5 to 102.5; a single point at 100 gives 99 to 101.
            const double xPad = std::max(1.0, (xHi - xLo) * 0.05), yPad = std::max(0.5, (yHi - yLo) * 0.08);
            x->setRange(xLo - xPad, xHi + xPad);
            y->setRange(yLo - yPad, yHi + yPad);
        }
        QFont font = reportFont(8);
        x->setLabelsFont(font);
        y->setLabelsFont(font);
        x->setTitleFont(font);
        y->setTitleFont(font);
        chart.legend()->setFont(font);
        // Comes last, once the series, ranges and fonts are set, since later changes to the chart
        // would not show in the page.
        drawChartOffscreen(&chart, painter, target);
    });
    std::vector<ReportItemPtr> parts;
    parts.push_back(std::move(chart));
    for (ControlStrategy strategy : allControlStrategies) {
        const auto found = partLoad.find(strategy);
        if (found == partLoad.end()) continue;
        // The strategy's name heads the first column, so the table needs no title of its own. The
        // five widths add up to 530 points.
        parts.push_back(reportTable({q(rawValue(strategy)), QStringLiteral("Net"), QStringLiteral("\u03B7"),
                                     QStringLiteral("P high/low"), QStringLiteral("Surge margin")},
                                    reportPartLoadRows(found->second, units), {150, 90, 80, 120, 90}));
    }
    parts.push_back(reportText(QStringLiteral("Map-based off-design with the hardware fixed at the design point; turbine "
                                              "inlet and compressor inlet temperatures held. Inventory control lowers the "
                                              "low-side pressure, bypass sends hot CO\u2082 around the turbine, throttling "
                                              "drops turbine inlet pressure, variable speed slows both machines."),
                               reportFont(8.5), reportSecondary()));
    return reportFixedWidth(column(std::move(parts), 10), 532);
}

// Lists the methods, then the combustion issues if there is a fired heater, and ends with the
// limitations. The method notes are fixed text and do not depend on the results, so they must be
// edited by hand when a calculation method changes.
ReportItemPtr reportAssumptions(bool hasFired)
{
    const QString notes[] = {
        QStringLiteral("Properties: CO\u2082 from the Span & Wagner reference equation of state with Laesecke & Muzny "
                       "viscosity and Huber et al. conductivity, solved in the application (no external property library)."),
        QStringLiteral("Cycle: design-mode solution with optimized pressures (and recompression split), heat exchangers "
                       "discretized into segments so internal pinch points are found."),
        QStringLiteral("Turbomachinery: meanline design with published loss models (turbine: Baines, Soderberg, "
                       "Kacker\u2013Okapuu; compressor: Oh, Yoon & Chung; Wiesner slip), real-gas choking and "
                       "near-critical two-phase margin."),
        QStringLiteral("Heat exchangers: segmented counterflow models with Gnielinski, Ngo (zigzag PCHE), Jackson and Dang "
                       "& Hihara near the pseudo-critical line, Kern shell side, Briggs & Young fins; sized to a "
                       "pressure-drop allowance."),
        QStringLiteral("Plant: P&ID with ISA-5.1 tags, relief sizing per API 520, control valves per IEC 60534, "
                       "inventory and settle-out pressure."),
    };
    std::vector<ReportItemPtr> methods;
    for (const QString& note : notes) methods.push_back(reportText(QStringLiteral("\u2022 ") + note, reportFont(9)));
    std::vector<ReportItemPtr> blocks;
    blocks.push_back(reportBlock(QStringLiteral("Methods"), column(std::move(methods), 3)));
    const auto& footnotes = legendFootnotes();
    // The combustion block takes its title and points from the first legend footnote. The order of
    // that list therefore matters here: another footnote placed in front would be printed under
    // this heading.
    if (hasFired && !footnotes.empty()) {
        const LegendFootnote& note = footnotes.front();
        std::vector<ReportItemPtr> points;
        for (std::size_t i = 0; i < note.points.size(); ++i) {
            // Term and meaning are escaped because the item reads its text as HTML, where a "<"
            // would otherwise start a tag. The number is filled in first; the two texts then go in
            // with a single arg call, so a "%3" inside the term is not mistaken for a placeholder.
            const QString html = QStringLiteral("<b>%1. %2. </b>%3")
                                     .arg(i + 1)
                                     .arg(q(note.points[i].term).toHtmlEscaped(), q(note.points[i].meaning).toHtmlEscaped());
            points.push_back(reportRichText(html, reportFont(8)));
        }
        blocks.push_back(reportBlock(QStringLiteral("Direct combustion: issues to address (") + q(note.title) + QStringLiteral(")"),
                                     column(std::move(points), 3)));
    }
    blocks.push_back(reportBlock(
        QStringLiteral("Limitations"),
        reportText(QStringLiteral("This is a preliminary (concept) design. Values are first estimates for sizing and "
                                  "enquiries: mechanical design, rotordynamics, CFD, code calculations and vendor data must "
                                  "confirm them before purchase or construction. Brenmoor LLC."),
                   reportFont(9))));
    return reportFixedWidth(column(std::move(blocks), 10), 532);
}

// Names the application version that made the report. The separator is added together with the
// address, so a build without one has no stray comma before the full stop.
QString reportEditionLine()
{
    const QString address = QStringLiteral(KELVARA_MAKER_WEB_ADDRESS);
    return QStringLiteral("Prepared with Kelvara version ") + appVersionString() + QStringLiteral(", Brenmoor LLC")
           + (address.isEmpty() ? QString() : QStringLiteral(", ") + address) + QStringLiteral(".");
}

// Sets the legal text above the smaller edition line, which is made by reportEditionLine so that
// its wording is kept in one place.
ReportItemPtr reportDisclaimer()
{
    const QString text =
        QStringLiteral("This report was produced with the Kelvara modeling and simulation software of Brenmoor LLC. It "
                       "contains preliminary engineering estimates for evaluation only; it is not a certified design and "
                       "is not for construction.\n\n"
                       "Before any equipment is built or operated, the design must be checked, completed and certified by "
                       "a qualified, licensed professional engineer, and all pressure-containing equipment, piping and "
                       "rotating machinery must be designed, fabricated, inspected and tested to the applicable ASME codes "
                       "and standards (for example the ASME Boiler and Pressure Vessel Code and the ASME B31 piping codes) "
                       "and to local law.");
    return reportFixedWidth(column(items(reportText(text, reportFont(10)), reportText(reportEditionLine(), reportFont(9), reportSecondary())), 10),
                            532);
}
