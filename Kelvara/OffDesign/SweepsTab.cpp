/*
 * Lets the user vary one operating variable over a range and shows the resulting points as two
 * charts and a table. The constructor reads the model once, and the controls write back to it
 * through signals and bindings. The model holds values in SI units or as fractions; displayValue
 * and siValue convert at the edge, on the way out and back in. Two variables are kept apart: the
 * one now picked, which governs the controls and the description, and the one the existing points
 * ran with, which governs charts and table.
 */
#include "Kelvara/OffDesign/SweepsTab.hpp"

#include "Kelvara/Common/DisplayText.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include <fmt/printf.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace SweepText {
namespace {

// Formats printf style and reads the result as UTF-8. The argument types must suit the conversions
// in the format, and %% stands for one percent sign.
template <class... Args>
QString c(const char* format, Args... args)
{
    return QString::fromStdString(fmt::sprintf(format, args...));
}

// Takes kelvin and joins the converted number and its unit label from the same unit system, so the
// two cannot disagree.
QString temperature(double K, UnitSystem units)
{
    return QString::fromStdString(EngineeringFormat::format(toDisplay(units, Quantity::temperature, K), 4) + " " +
                                  unitLabel(units, Quantity::temperature));
}

} // namespace

// The heat-source flow is a fraction shown in percent, so 0.8 becomes 80. The other variables are
// temperatures in kelvin and go through the general conversion.
double displayValue(OffDesignVariable variable, UnitSystem units, double si)
{
    if (variable == OffDesignVariable::heatSourceFlow) return si * 100;
    return toDisplay(units, Quantity::temperature, si);
}

// The inverse of displayValue, needed for what the user types. 68 °F gives (68 + 459.67) * 5 / 9 =
// 293.15 K, the same as 20 °C, and a flow of 80 gives 0.8. A change to one of the two functions
// has to be matched in the other, or a value would shift each time it is read and written.
double siValue(OffDesignVariable variable, UnitSystem units, double shown)
{
    if (variable == OffDesignVariable::heatSourceFlow) return shown / 100;
    return units == UnitSystem::us ? (shown + 459.67) * 5 / 9 : shown + 273.15;
}

// Makes the same distinction as displayValue, so that number and unit belong together.
QString unit(OffDesignVariable variable, UnitSystem units)
{
    if (variable == OffDesignVariable::heatSourceFlow) return QStringLiteral("%");
    return QString::fromStdString(unitLabel(units, Quantity::temperature));
}

// In a fired cycle the heat-source temperature variable stands for the turbine inlet temperature,
// so its raw name would mislead.
QString title(OffDesignVariable variable, bool fired)
{
    if (fired && variable == OffDesignVariable::heatSourceTemperature) return QStringLiteral("Turbine inlet temperature");
    return QString::fromStdString(std::string(rawValue(variable)));
}

// The fired flag changes only the first case. The constructor shows this text in place of charts
// when there is nothing to plot.
QString description(OffDesignVariable variable, bool fired)
{
    switch (variable) {
    case OffDesignVariable::heatSourceTemperature:
        return fired ? QStringLiteral("Turbine inlet temperature varies; fuel follows.")
                     : QStringLiteral("Heat-source inlet temperature varies at design flow; the turbine inlet "
                                      "temperature follows the source (no limit).");
    case OffDesignVariable::heatSourceFlow:
        return QStringLiteral("Heat-source flow varies at its design temperature; the turbine inlet temperature follows.");
    case OffDesignVariable::coolingTemperature:
        return QStringLiteral("Cooling (ambient) temperature varies at design cooling flow; the compressor inlet "
                              "temperature floats. Near the critical point this has a large effect.");
    case OffDesignVariable::compressorInletTemperature:
        return QStringLiteral("Compressor inlet temperature is set directly (cooling flow adjusted as needed).");
    }
    return {};
}

// The cells follow the order of the captions in the constructor, with the warnings last at index
// 8. The variable must be the one the point ran with, because p.x carries no unit of its own. A
// dash for the net power marks a point that did not converge.
QStringList row(const OffDesignPoint& p, OffDesignVariable variable, UnitSystem units)
{
    QStringList warnings;
    for (const std::string& w : p.warnings) warnings << QString::fromStdString(w);
    return {c("%.1f ", displayValue(variable, units, p.x)) + unit(variable, units),
            p.converged ? c("%.1f kW", p.W_net / 1000) : QStringLiteral("\u2014"),
            c("%.2f %%", p.efficiency * 100),
            quantityText(p.m, Quantity::massFlow, units, 4),
            pressurePairText(p.P_hi, p.P_lo, units),
            temperature(p.T1, units),
            temperature(p.T3, units),
            c("%.0f %%", 100 * p.surgeMargin),
            warnings.join(QStringLiteral("; "))};
}

} // namespace SweepText

namespace {

std::pair<double, double> paddedRange(double lo, double hi)
{
    // A single value, or several equal ones, would leave the axis without length: 50 and 50 become
    // 49 and 51 here, then 48.9 and 51.1 with the padding. NaN also takes this branch.
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
    const double pad = 0.05 * (hi - lo);
    return {lo - pad, hi + pad};
}

// A line with a mark at each point over the swept variable.
QChart* lineChart(const std::vector<QPointF>& points, const QString& xTitle, const QString& yTitle,
                  const std::optional<QColor>& color)
{
    // Needs at least one point, since the extremes start out infinite and would stay so; the
    // constructor returns before calling this with none. Points are joined in the order given,
    // without sorting.
    auto* chart = new QChart;
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* line = new QLineSeries;
    auto* marks = new QScatterSeries;
    marks->setMarkerSize(7);
    marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (const QPointF& p : points) {
        line->append(p);
        marks->append(p);
        xlo = std::min(xlo, p.x());
        xhi = std::max(xhi, p.x());
        ylo = std::min(ylo, p.y());
        yhi = std::max(yhi, p.y());
    }
    chart->addSeries(line);
    chart->addSeries(marks);
    // The colour is settled after the line is added, when the theme has given it one. The marks
    // then copy whatever the line ended up with, so the two always match.
    if (color) line->setColor(*color);
    marks->setColor(line->color());
    marks->setBorderColor(line->color());
    auto* x = new QValueAxis;
    x->setTitleText(xTitle);
    auto* y = new QValueAxis;
    y->setTitleText(yTitle);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Series and axes must already belong to the chart before they can be attached to each other.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marks)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    const auto [x0, x1] = paddedRange(xlo, xhi);
    const auto [y0, y1] = paddedRange(ylo, yhi);
    x->setRange(x0, x1);
    y->setRange(y0, y1);
    x->applyNiceNumbers();
    y->applyNiceNumbers();
    return chart;
}

// The view takes ownership of the chart. Its height is fixed, so only the width follows the page.
QChartView* chartView(QChart* chart, int height, const QString& name)
{
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(height);
    return view;
}

} // namespace

SweepsTab::SweepsTab(OffDesignModel& model, const OffDesignBasis& basis, UnitSystem units, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sweepsTab"));
    const bool fired = basis.isFired();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    // 1. Controls.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("sweepVariable"));
    m_picker->setAccessibleName(QStringLiteral("Sweep"));
    for (OffDesignVariable v : allOffDesignVariables) {
        // A fired cycle does not offer the heat-source flow. List positions can therefore differ
        // from the enumerator values, which is why the value is stored as item data and looked up
        // with findData.
        if (fired && v == OffDesignVariable::heatSourceFlow) continue;
        m_picker->addItem(SweepText::title(v, fired), static_cast<int>(v));
    }
    m_picker->setCurrentIndex(m_picker->findData(static_cast<int>(model.sweepVariable())));
    m_picker->setFixedWidth(300);
    // activated is sent only for a choice by the user, not for setCurrentIndex above.
    connect(m_picker, qOverload<int>(&QComboBox::activated), &model, [this, &model](int index) {
        const auto variable = static_cast<OffDesignVariable>(m_picker->itemData(index).toInt());
        // The signal also comes when the current entry is picked again. Without this test that
        // would reset a range the user has typed.
        if (variable == model.sweepVariable()) return;
        // The reset takes no argument, so the new variable has to be in the model before it.
        model.setSweepVariable(variable);
        model.resetSweepRange();
    });
    controls->addWidget(m_picker);

    const OffDesignVariable chosen = model.sweepVariable();
    // Builds the "from" and "to" fields from pointers to the model's getter and setter. The outer
    // lambda may capture by reference because it runs only here, but the bindings stay with the
    // field, so they copy the variable, the units and the pointers. Only the model is held by
    // reference and must outlive the field.
    auto rangeField = [&](auto get, auto set) {
        NumberBinding binding;
        // Shown with at most two decimals.
        binding.read = [&model, chosen, units, get] {
            // Multiplying by 100, rounding and dividing also removes the residue of the kelvin
            // conversion, so 31.999999 is shown as 32.
            return std::round(SweepText::displayValue(chosen, units, (model.*get)()) * 100) / 100;
        };
        binding.write = [&model, chosen, units, set](double shown) { (model.*set)(SweepText::siValue(chosen, units, shown)); };
        NumberRow::Metrics metrics;
        metrics.labelWidth = 0;
        metrics.unitWidth = 0;
        metrics.significantDigits = 6;
        auto* field = new NumberRow(QString(), binding, metrics);
        field->setFixedWidth(74);
        return field;
    };
    controls->addWidget(new QLabel(QStringLiteral("from")));
    m_from = rangeField(&OffDesignModel::sweepFrom, &OffDesignModel::setSweepFrom);
    m_from->setObjectName(QStringLiteral("sweepFrom"));
    controls->addWidget(m_from);
    controls->addWidget(new QLabel(QStringLiteral("to")));
    m_to = rangeField(&OffDesignModel::sweepTo, &OffDesignModel::setSweepTo);
    m_to->setObjectName(QStringLiteral("sweepTo"));
    controls->addWidget(m_to);
    auto* unitLabel = new QLabel(SweepText::unit(chosen, units));
    unitLabel->setObjectName(QStringLiteral("sweepUnit"));
    applySecondaryForeground(unitLabel);
    controls->addWidget(unitLabel);
    m_steps = new QSpinBox;
    m_steps->setObjectName(QStringLiteral("sweepSteps"));
    m_steps->setRange(3, 15);
    m_steps->setSuffix(QStringLiteral(" points"));
    // Clamped to the limits of the spin box, and set before the connection is made so that filling
    // the field does not write to the model.
    m_steps->setValue(std::clamp(model.sweepSteps(), 3, 15));
    connect(m_steps, qOverload<int>(&QSpinBox::valueChanged), &model, [&model](int n) { model.setSweepSteps(n); });
    controls->addWidget(m_steps);
    controls->addStretch(1);
    m_run = new QPushButton(model.sweepRunning() ? QStringLiteral("Running…") : QStringLiteral("Run sweep"));
    m_run->setObjectName(QStringLiteral("runSweep"));
    m_run->setEnabled(!model.sweepRunning());
    {
        // The fill is adapted to the text colour on it. Both selectors in the style sheet contain
        // the object name set above and must be changed with it.
        const QPalette p = palette();
        const QColor text = p.color(QPalette::HighlightedText);
        const QColor fill = readableAccent(p.color(QPalette::Highlight), text);
        m_run->setStyleSheet(QStringLiteral("QPushButton#runSweep { background: %1; color: %2; border-radius: 6px; "
                                            "font-weight: 600; padding: 5px 14px; }"
                                            "QPushButton#runSweep:disabled { background: %3; color: %4; }")
                                 .arg(fill.name(), text.name(), p.color(QPalette::Mid).name(),
                                      p.color(QPalette::Window).name()));
    }
    connect(m_run, &QPushButton::clicked, &model, &OffDesignModel::runSweep);
    controls->addWidget(m_run);
    stack->addLayout(controls);

    // 2. Charts and table, in the terms of the variable the points ran with.
    const OffDesignVariable swept = model.sweepPointsVariable();
    std::vector<QPointF> power, efficiency;
    for (const OffDesignPoint& p : model.sweepPoints()) {
        // A point that did not converge goes into neither chart. Both lists are filled together,
        // so testing one of them for emptiness below covers both.
        if (!p.converged) continue;
        const double x = SweepText::displayValue(swept, units, p.x);
        power.emplace_back(x, p.W_net / 1000);
        efficiency.emplace_back(x, p.efficiency * 100);
    }
    // Reached before the first run and also when no point converged. The tab then ends with the
    // description, and no charts or table are made.
    if (power.empty()) {
        auto* text = new QLabel(SweepText::description(chosen, fired));
        text->setObjectName(QStringLiteral("description"));
        text->setWordWrap(true);
        applySecondaryForeground(text);
        stack->addWidget(text);
        return;
    }
    const QString xTitle = QString::fromStdString(std::string(rawValue(swept))) + QStringLiteral(", ") +
                           SweepText::unit(swept, units);
    auto* powerHeading = new QLabel(QStringLiteral("Net power, kW"));
    applyTextStyle(powerHeading, TextStyle::headline);
    stack->addWidget(powerHeading);
    // Without a colour of its own this line keeps the one from the chart theme, while the
    // efficiency line below is given a fixed green.
    m_power = lineChart(power, xTitle, QStringLiteral("kW"), std::nullopt);
    stack->addWidget(chartView(m_power, 230, QStringLiteral("powerChart")));
    auto* etaHeading = new QLabel(QStringLiteral("Cycle efficiency, %"));
    applyTextStyle(etaHeading, TextStyle::headline);
    stack->addWidget(etaHeading);
    m_efficiency = lineChart(efficiency, xTitle, QStringLiteral("%"), QColor(0x2E, 0x8B, 0x3A));
    stack->addWidget(chartView(m_efficiency, 200, QStringLiteral("efficiencyChart")));

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("sweepTable"));
    grid->setFont(textFont(TextStyle::caption, QFont::Normal));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(14);
    cells->setVerticalSpacing(3);
    const QStringList header{QStringLiteral("x"), QStringLiteral("Net"), QStringLiteral("\u03b7"),
                             QStringLiteral("CO\u2082 flow"), QStringLiteral("P high / low"), QStringLiteral("T1"),
                             QStringLiteral("T3"), QStringLiteral("Surge"), QStringLiteral("Notes")};
    QFont bold = grid->font();
    bold.setBold(true);
    for (int col = 0; col < header.size(); ++col) {
        auto* label = new QLabel(header[col]);
        label->setFont(bold);
        cells->addWidget(label, 0, col, Qt::AlignLeft | Qt::AlignTop);
    }
    int r = 1;
    // Goes through all points again, not just the plotted ones, so those that did not converge
    // appear with their warnings. Rows start at 1 because the header takes row 0.
    for (const OffDesignPoint& p : model.sweepPoints()) {
        const QStringList texts = SweepText::row(p, swept, units);
        for (int col = 0; col < texts.size(); ++col) {
            auto* label = new QLabel(texts[col]);
            label->setTextFormat(Qt::PlainText);
            // Index 8 is the notes column, the last one in both the captions and SweepText::row.
            if (col == 8) {
                label->setWordWrap(true);
                // The first two lines of the notes, from the top.
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setMinimumWidth(320);
                // With a line spacing of 14 this allows 30 pixels, so long warnings are cut rather
                // than making the row tall.
                label->setMaximumHeight(QFontMetrics(grid->font()).lineSpacing() * 2 + 2);
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, readableAccent(QColor(0xE0, 0x6C, 0x00), pal.color(QPalette::Window)));
                label->setPalette(pal);
            }
            cells->addWidget(label, r, col, Qt::AlignLeft | Qt::AlignTop);
        }
        ++r;
    }
    // Spare width goes to the notes, and the number columns stay close together.
    cells->setColumnStretch(header.size() - 1, 1);
    stack->addWidget(grid);
}
