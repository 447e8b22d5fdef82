#include "Kelvara/Cycle/SweepPanel.hpp"

#include "Kelvara/Cycle/CycleResultsView.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QColor orange(230, 126, 0);

QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Bounds of the plotted values with a little room on both sides; a single
// value (or equal values) gets a band around it. With `withZero` the range
// reaches down (or up) to zero, as a chart's automatic scale does.
std::pair<double, double> domain(const std::vector<double>& values, bool withZero)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (low > high) return {0, 1};
    if (withZero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    const double span = high - low;
    const double pad = span > 0 ? 0.05 * span : std::max(1.0, 0.05 * std::abs(high));
    if (!withZero || low < 0) low -= pad;
    if (!withZero || high > 0) high += pad;
    return {low, high};
}

QChart* makeChart(const QString& xTitle, const QString& yTitle, const QColor& color, QLineSeries*& line,
                  QScatterSeries*& marks)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    line = new QLineSeries;
    marks = new QScatterSeries;
    marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    marks->setMarkerSize(8);
    QPen pen(color);
    pen.setWidthF(2);
    line->setPen(pen);
    marks->setColor(color);
    marks->setBorderColor(color);
    chart->addSeries(line);
    chart->addSeries(marks);
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    x->setTitleText(xTitle);
    y->setTitleText(yTitle);
    x->setLabelFormat(QStringLiteral("%.4g"));
    y->setLabelFormat(QStringLiteral("%.4g"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marks)}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    return chart;
}

void plot(QChart* chart, const std::vector<QPointF>& points, const QString& xTitle, bool yWithZero)
{
    const QList<QAbstractSeries*> series = chart->series();
    QList<QPointF> list(points.begin(), points.end());
    for (QAbstractSeries* s : series) static_cast<QXYSeries*>(s)->replace(list);
    std::vector<double> xs;
    std::vector<double> ys;
    for (const QPointF& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    auto* x = static_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
    auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    x->setTitleText(xTitle);
    const auto [x0, x1] = domain(xs, false);
    const auto [y0, y1] = domain(ys, yWithZero);
    x->setRange(x0, x1);
    y->setRange(y0, y1);
    x->applyNiceNumbers();
    y->applyNiceNumbers();
}

} // namespace

// ---------------------------------------------------------------------------

Quantity SweepPanel::quantity(SweepVariable variable)
{
    return variable == SweepVariable::maxPressure ? Quantity::pressure : Quantity::temperature;
}

void SweepPanel::resetRange(CycleModel& model, SweepVariable variable)
{
    const CycleInputs& inputs = model.inputs();
    switch (variable) {
    case SweepVariable::heatSourceTemperature:
        model.setSweepFrom(inputs.T_hot_in - 60);
        model.setSweepTo(inputs.T_hot_in + 60);
        break;
    case SweepVariable::coolingTemperature:
        model.setSweepFrom(inputs.T_cool_in - 10);
        model.setSweepTo(inputs.T_cool_in + 15);
        break;
    case SweepVariable::maxPressure:
        model.setSweepFrom(15e6);
        model.setSweepTo(30e6);
        break;
    }
}

QString SweepPanel::axisTitle(SweepVariable variable, UnitSystem units)
{
    return fromStd(rawValue(variable)) + QStringLiteral(" (") + QString::fromStdString(unitLabel(units, quantity(variable)))
         + QStringLiteral(")");
}

QString SweepPanel::rangeText(double display)
{
    return NumberRow::formatNumber(display, 6);
}

std::optional<double> SweepPanel::parseRange(const QString& text)
{
    return NumberRow::parseNumber(text);
}

SweepPanel::SweepPanel(CycleModel& model, UnitSystem units, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_units(units)
{
    setObjectName(QStringLiteral("sweepPanel"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(10);

    // Variable and number of points.
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    auto* variableTitle = new QLabel(QStringLiteral("Sweep"));
    m_variable = new QComboBox;
    m_variable->setObjectName(QStringLiteral("sweepVariable"));
    m_variable->setAccessibleName(QStringLiteral("Sweep"));
    for (SweepVariable variable : allSweepVariables) m_variable->addItem(fromStd(rawValue(variable)));
    m_variable->setMaximumWidth(280);
    m_variable->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_steps = new QSpinBox;
    m_steps->setObjectName(QStringLiteral("sweepSteps"));
    m_steps->setPrefix(QStringLiteral("Points: "));
    m_steps->setRange(minimumSteps, maximumSteps);
    m_steps->setSingleStep(1);
    auto* variableRow = new QHBoxLayout;
    variableRow->setSpacing(6);
    variableRow->addWidget(variableTitle);
    variableRow->addWidget(m_variable);
    first->addLayout(variableRow);
    first->addWidget(m_steps);
    first->addStretch(1);
    layout->addLayout(first);

    // Range, run button and progress.
    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    auto rangeField = [&](const QString& title, QLineEdit*& field, QLabel*& unit) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(new QLabel(title));
        field = new QLineEdit;
        field->setObjectName(title == QStringLiteral("From") ? QStringLiteral("sweepFrom") : QStringLiteral("sweepTo"));
        field->setAccessibleName(title);
        field->setFixedWidth(80);
        unit = new QLabel;
        applySecondaryForeground(unit);
        row->addWidget(field);
        row->addWidget(unit);
        second->addLayout(row);
    };
    rangeField(QStringLiteral("From"), m_from, m_fromUnit);
    rangeField(QStringLiteral("To"), m_to, m_toUnit);
    m_run = new QPushButton(QStringLiteral("Run sweep"));
    m_run->setObjectName(QStringLiteral("runSweep"));
    second->addWidget(m_run);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("sweepProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(90);
    second->addWidget(m_progress);
    second->addStretch(1);
    layout->addLayout(second);

    // The two charts.
    m_charts = new QWidget;
    m_charts->setObjectName(QStringLiteral("sweepCharts"));
    auto* grid = new AdaptiveGridLayout(300, 16, 16, false, m_charts);
    QLineSeries* line = nullptr;
    QScatterSeries* marks = nullptr;
    const QString xTitle = axisTitle(m_model.sweepVariable(), m_units);
    m_powerChart = makeChart(xTitle, QStringLiteral("Net power (kW)"), palette().color(QPalette::Highlight), line, marks);
    m_efficiencyChart = makeChart(xTitle, QStringLiteral("Cycle efficiency (%)"), orange, line, marks);
    for (QChart* chart : {m_powerChart, m_efficiencyChart}) {
        auto* view = new QChartView(chart);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFixedHeight(chartHeight);
        view->setMinimumWidth(0);
        grid->addWidget(view);
        (chart == m_powerChart ? m_powerView : m_efficiencyView) = view;
    }
    layout->addWidget(m_charts);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SectionBox(QStringLiteral("Sweep"), content));

    connect(m_variable, &QComboBox::activated, this, &SweepPanel::variableChosen);
    connect(m_steps, &QSpinBox::valueChanged, this, [this](int steps) { m_model.setSweepSteps(steps); });
    connect(m_from, &QLineEdit::editingFinished, this, [this] { commitRange(m_from, true); });
    connect(m_to, &QLineEdit::editingFinished, this, [this] { commitRange(m_to, false); });
    connect(m_run, &QPushButton::clicked, this, [this] { m_model.runSweep(); });

    connect(&m_model, &CycleModel::sweepVariableChanged, this, [this] {
        refreshVariable();
        refreshRange();
        refreshCharts();
    });
    connect(&m_model, &CycleModel::sweepFromChanged, this, &SweepPanel::refreshRange);
    connect(&m_model, &CycleModel::sweepToChanged, this, &SweepPanel::refreshRange);
    connect(&m_model, &CycleModel::sweepStepsChanged, this, &SweepPanel::refreshSteps);
    connect(&m_model, &CycleModel::sweepChanged, this, &SweepPanel::refreshCharts);
    connect(&m_model, &CycleModel::sweepRunningChanged, this, &SweepPanel::refreshRunState);
    connect(&m_model, &CycleModel::sweepProgressChanged, this, &SweepPanel::refreshRunState);
    connect(&m_model, &CycleModel::runningChanged, this, &SweepPanel::refreshRunState);

    refreshVariable();
    refreshRange();
    refreshSteps();
    refreshRunState();
    refreshCharts();
}

void SweepPanel::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    refreshRange();
    refreshCharts();
}

void SweepPanel::variableChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(allSweepVariables.size())) return;
    const SweepVariable variable = allSweepVariables[static_cast<std::size_t>(index)];
    if (variable == m_model.sweepVariable()) return;
    m_model.setSweepVariable(variable);
    resetRange(m_model, variable);
}

void SweepPanel::commitRange(QLineEdit* field, bool from)
{
    const Quantity q = quantity(m_model.sweepVariable());
    const std::optional<double> typed = parseRange(field->text());
    if (typed) {
        const double si = fromDisplay(m_units, q, *typed);
        if (from) {
            m_model.setSweepFrom(si);
        } else {
            m_model.setSweepTo(si);
        }
    }
    // Shows the stored value again: the typed one in its 6-digit form, or the
    // old one when the text was not a number.
    refreshRange();
}

void SweepPanel::refreshVariable()
{
    const auto position = std::find(allSweepVariables.begin(), allSweepVariables.end(), m_model.sweepVariable());
    m_variable->setCurrentIndex(static_cast<int>(position - allSweepVariables.begin()));
}

void SweepPanel::refreshRange()
{
    const Quantity q = quantity(m_model.sweepVariable());
    const QString unit = QString::fromStdString(unitLabel(m_units, q));
    m_from->setText(rangeText(toDisplay(m_units, q, m_model.sweepFrom())));
    m_to->setText(rangeText(toDisplay(m_units, q, m_model.sweepTo())));
    m_fromUnit->setText(unit);
    m_toUnit->setText(unit);
}

void SweepPanel::refreshSteps()
{
    const QSignalBlocker block(m_steps);
    m_steps->setValue(m_model.sweepSteps());
}

void SweepPanel::refreshRunState()
{
    const bool sweeping = m_model.sweepRunning();
    m_run->setText(sweeping ? QStringLiteral("Running…") : QStringLiteral("Run sweep"));
    m_run->setEnabled(!sweeping && !m_model.running());
    m_progress->setVisible(sweeping);
    m_progress->setValue(static_cast<int>(std::lround(std::clamp(m_model.sweepProgress(), 0.0, 1.0) * 1000)));
}

void SweepPanel::refreshCharts()
{
    const std::vector<SweepPoint>& sweep = m_model.sweep();
    m_charts->setVisible(!sweep.empty());
    const SweepVariable variable = m_model.sweepVariable();
    const Quantity q = quantity(variable);
    std::vector<QPointF> power;
    std::vector<QPointF> efficiency;
    for (const SweepPoint& point : sweep) {
        const double x = toDisplay(m_units, q, point.x);
        power.emplace_back(x, point.W_net / 1000);
        efficiency.emplace_back(x, 100 * point.efficiency);
    }
    const QString xTitle = axisTitle(variable, m_units);
    plot(m_powerChart, power, xTitle, true);
    plot(m_efficiencyChart, efficiency, xTitle, false);
}
