/*
 * Turns the results of a part-load comparison into widgets and lets the user pick control
 * strategies and start a run. The constructor reads the model once, from top to bottom: check
 * boxes and button, progress while a run is on, then chart, tables and tank box, stopping early
 * when there are no results. User actions go to the model through signals. The PartLoadText
 * functions make cell strings and sentences from the records and hold no state, so they can be
 * called without a widget. Their column order must agree with the captions set in the constructor.
 */
#include "Kelvara/OffDesign/PartLoadTab.hpp"

#include "Kelvara/Common/AdaptiveGridLayout.hpp"
#include "Kelvara/Common/DisplayText.hpp"

#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include <fmt/printf.h>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace PartLoadText {
namespace {

// Formats printf style and hands the result to QString as UTF-8. A percent sign in the output is
// written twice in the format, so 72.5 with "%.1f %%" gives "72.5 %".
template <class... Args>
QString c(const char* format, Args... args)
{
    return QString::fromStdString(fmt::sprintf(format, args...));
}

} // namespace

// The number v is a fraction or a pressure difference depending on the strategy. Three cases scale
// it by 100, while throttle hands it unscaled to quantityText, which needs the units. A value
// outside the enumerators ends in the empty string.
QString control(ControlStrategy strategy, double v, UnitSystem units)
{
    switch (strategy) {
    case ControlStrategy::inventory: return c("low side %.0f %%", v * 100);
    case ControlStrategy::bypass: return c("bypass %.0f %%", v * 100);
    case ControlStrategy::throttle: return QStringLiteral("\u0394P ") + quantityText(v, Quantity::pressureDifference, units, 3);
    case ControlStrategy::speed: return c("speed %.0f %%", v * 100);
    }
    return {};
}

// One column serves two independent facts, the recompression layout and the split shafts. With
// neither, a blank caption keeps the column in place, so the captions after it still stand over
// their cells.
QString splitSpoolHeader(const OffDesignBasis& basis)
{
    const bool rc = basis.layout == CycleLayout::recompression;
    const bool split = basis.shafts == ShaftArrangement::split;
    if (rc && split) return QStringLiteral("Split / spool");
    if (rc) return QStringLiteral("RC split");
    if (split) return QStringLiteral("Spool speed");
    return QStringLiteral(" ");
}

// Tests the same two conditions in the same order as splitSpoolHeader, so the two must change
// together. For a recompression layout on split shafts, a split of 0.334 and a compressor speed of
// 0.95 give "33.4 % / 95 %". With neither, the cell is empty but still present.
QString splitSpoolCell(const OffDesignPoint& p, const OffDesignBasis& basis)
{
    const bool rc = basis.layout == CycleLayout::recompression;
    const bool split = basis.shafts == ShaftArrangement::split;
    if (rc && split) return c("%.1f %%", p.split * 100) + QStringLiteral(" / ") + c("%.0f %%", p.compressorSpeed * 100);
    if (rc) return c("%.1f %%", p.split * 100);
    if (split) return c("%.0f %%", p.compressorSpeed * 100);
    return {};
}

// The order of these cells is that of the captions in the constructor, and the warnings must stay
// last, at index 8, which the table is told to treat as notes. Power is divided by 1000, so a
// W_net of 5250000 reads "5250.0 kW". Without warnings the last cell is empty.
QStringList row(const OffDesignPoint& p, ControlStrategy strategy, const OffDesignBasis& basis, UnitSystem units)
{
    QStringList warnings;
    for (const std::string& w : p.warnings) warnings << QString::fromStdString(w);
    return {c("%.0f %%", p.loadFraction * 100),
            c("%.1f kW", p.W_net / 1000),
            c("%.2f %%", p.efficiency * 100),
            quantityText(p.m, Quantity::massFlow, units, 4),
            pressurePairText(p.P_hi, p.P_lo, units),
            control(strategy, p.controlValue, units),
            splitSpoolCell(p, basis),
            c("%.0f %%", 100 * p.surgeMargin),
            warnings.join(QStringLiteral("; "))};
}

std::vector<QStringList> tankRows(const OffDesignSolver::InventoryDuty& duty, UnitSystem units)
{
    std::vector<QStringList> rows;
    // Without this return, front() below would be undefined on an empty list.
    if (duty.masses.empty()) return rows;
    // The first entry is the reference for all rows, so the order of the masses matters. With 100
    // kg first and 80 kg at a later load, that later row shows 20 kg in the tank and the first row
    // shows 0.
    const double first = duty.masses.front().second;
    for (const auto& [load, mass] : duty.masses) {
        const double inTank = first - mass;
        // A loop mass above the first one would give a negative content, which is shown as zero.
        rows.push_back({c("%.0f %%", load * 100), quantityText(mass, Quantity::mass, units, 4),
                        quantityText(inTank > 0 ? inTank : 0.0, Quantity::mass, units, 4)});
    }
    return rows;
}

// The five values go into a single arg() call, which replaces all markers in one pass, so the
// percent sign inside the load text cannot be taken for a marker. A control volume that is not set
// is shown as zero.
QString tankSentence(const OffDesignSolver::InventoryDuty& duty, const Inventory& inventory, UnitSystem units)
{
    const auto volume = [units](double v) { return quantityText(v, Quantity::volume, units, 3); };
    return QStringLiteral("Inventory control moves %1 of CO\u2082 to the tank to reach %2 load. Tank TK-101: %3 "
                          "for control, %4 to let the whole charge down; sized at %5 (see P&ID and Run "
                          "Parameters \u2192 Inventory).")
        .arg(quantityText(duty.mass, Quantity::mass, units, 3), c("%.0f %%", duty.load * 100),
             volume(inventory.tankVolumeControl.value_or(0.0)), volume(inventory.tankVolumeLetDown),
             volume(inventory.tankVolume));
}

// A share of 0.45 reads "45 %" and leaves the rest as estimated. A share of zero means that no
// designed volume is used, so the sentence gives the advice instead of a percentage.
QString volumeSource(const Inventory& inventory)
{
    if (inventory.designedVolumeShare > 0)
        return c("Loop volumes: %.0f %% from the Heat Exchangers designs, the rest estimated.",
                 inventory.designedVolumeShare * 100);
    return QStringLiteral("Loop volumes are estimated; design the exchangers to use their actual volumes.");
}

} // namespace PartLoadText

namespace {

// The base colour is adapted to the window colour of the palette given, so callers pass the
// palette of the widget that will show the text.
QColor orange(const QPalette& palette)
{
    return readableAccent(QColor(0xE0, 0x6C, 0x00), palette.color(QPalette::Window));
}

// A grid of caption texts with a bold header row.
QWidget* textGrid(const QStringList& header, const std::vector<QStringList>& rows, int columnSpacing,
                  int notesColumn = -1)
{
    // The grid has no parent yet; it gets one when the caller puts it in a layout. The labels
    // become its children through addWidget and take over its caption font, apart from the header
    // labels, which have the bold copy set on them.
    auto* grid = new QWidget;
    grid->setFont(textFont(TextStyle::caption, QFont::Normal));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(columnSpacing);
    cells->setVerticalSpacing(3);
    QFont bold = grid->font();
    bold.setBold(true);
    for (int col = 0; col < header.size(); ++col) {
        auto* label = new QLabel(header[col]);
        label->setFont(bold);
        cells->addWidget(label, 0, col, Qt::AlignLeft | Qt::AlignTop);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int col = 0; col < rows[r].size(); ++col) {
            auto* label = new QLabel(rows[r][col]);
            // Plain text is forced because QLabel otherwise guesses the format, and a text
            // containing something like a tag would be rendered as markup.
            label->setTextFormat(Qt::PlainText);
            if (col == notesColumn) {
                label->setWordWrap(true);
                // Two text lines plus 2 pixels: a line spacing of 14 allows a height of 30. Longer
                // notes are cut off there, so a single point with many warnings cannot stretch its
                // row.
                label->setMaximumHeight(QFontMetrics(grid->font()).lineSpacing() * 2 + 2);
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, orange(p));
                label->setPalette(p);
                // The first two lines of the notes, from the top.
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setMinimumWidth(320);
            }
            // Grid row 0 holds the header, hence the offset of one.
            cells->addWidget(label, static_cast<int>(r) + 1, col, Qt::AlignLeft | Qt::AlignTop);
        }
    }
    // The last column takes the spare width, which keeps the other columns close together at the
    // left.
    cells->setColumnStretch(header.size() - 1, 1);
    return grid;
}

// Fonts pass from parent to child in Qt, so the content would otherwise inherit the headline font
// of the box. Labels and grids inside that have their own font set keep it. The box takes
// ownership of the content through its layout.
QGroupBox* titledBox(const QString& title, QWidget* content)
{
    auto* box = new QGroupBox(title);
    box->setFont(textFont(TextStyle::headline));
    content->setFont(textFont(TextStyle::body, QFont::Normal)); // the title alone is a headline
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(content);
    return box;
}

// Automatic range around the values, zero not forced.
std::pair<double, double> paddedRange(double lo, double hi)
{
    // Equal values would give an axis without length, so they are first spread by one on each
    // side: 80 and 80 become 79 and 81, and with the padding 78.9 and 81.1. A normal range of 30
    // to 100 gets 3.5 on each side. The negated test also catches NaN.
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
    const double pad = 0.05 * (hi - lo);
    return {lo - pad, hi + pad};
}

// Each strategy with an entry gets a line and a set of marks over the same points, both owned by
// the chart. Points that did not converge are left out, so the line joins their neighbours
// directly. The extremes are gathered over all strategies, because they share one pair of axes.
QChart* efficiencyChart(const std::map<ControlStrategy, std::vector<OffDesignPoint>>& partLoad)
{
    auto* chart = new QChart;
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Net power, % of design"));
    x->setLabelFormat(QStringLiteral("%.0f"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Efficiency, %"));
    y->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    const QScatterSeries::MarkerShape shapes[] = {QScatterSeries::MarkerShapeCircle, QScatterSeries::MarkerShapeRectangle,
                                                  QScatterSeries::MarkerShapeTriangle, QScatterSeries::MarkerShapeStar};
    int k = 0;
    for (ControlStrategy s : allControlStrategies) {
        const auto entry = partLoad.find(s);
        if (entry == partLoad.end()) {
            // The counter also advances for a strategy without results, so each strategy keeps its
            // marker shape whichever others were run.
            ++k;
            continue;
        }
        const QString name = QString::fromStdString(std::string(rawValue(s)));
        auto* line = new QLineSeries;
        line->setName(name);
        auto* marks = new QScatterSeries;
        marks->setMarkerShape(shapes[k % 4]);
        marks->setMarkerSize(8);
        for (const OffDesignPoint& p : entry->second) {
            if (!p.converged) continue;
            const double load = p.loadFraction * 100;
            const double eta = p.efficiency * 100;
            line->append(load, eta);
            marks->append(load, eta);
            xlo = std::min(xlo, load);
            xhi = std::max(xhi, load);
            ylo = std::min(ylo, eta);
            yhi = std::max(yhi, eta);
        }
        // Adding comes first for three reasons: the theme gives the line its colour at this point,
        // attachAxis needs series and axis in the same chart, and the legend markers hidden below
        // exist only for added series.
        chart->addSeries(line);
        chart->addSeries(marks);
        marks->setColor(line->color());
        marks->setBorderColor(line->color());
        for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marks)}) {
            series->attachAxis(x);
            series->attachAxis(y);
        }
        // One legend entry per strategy: the line's.
        for (QLegendMarker* marker : chart->legend()->markers(marks)) marker->setVisible(false);
        ++k;
    }
    // When no point converged the extremes are still infinite, and the axes are left at their
    // default range. Otherwise applyNiceNumbers comes after setRange, since it rounds the range
    // already set to even tick values.
    if (std::isfinite(xlo)) {
        const auto [x0, x1] = paddedRange(xlo, xhi);
        const auto [y0, y1] = paddedRange(ylo, yhi);
        x->setRange(x0, x1);
        y->setRange(y0, y1);
        x->applyNiceNumbers();
        y->applyNiceNumbers();
    }
    return chart;
}

} // namespace

PartLoadTab::PartLoadTab(OffDesignModel& model, const OffDesignBasis& basis, const std::optional<RunParameters>& plant,
                         UnitSystem units, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("partLoadTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    // 1. Strategies and the button.
    // The boxes go onto more rows where the width is short, so the button
    // beside them always shows its whole text.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    auto* boxes = new QWidget;
    boxes->setObjectName(QStringLiteral("strategyBoxes"));
    int widestBox = 0;
    for (ControlStrategy s : allControlStrategies) {
        auto* box = new QCheckBox(QString::fromStdString(std::string(rawValue(s))));
        // The state is set before the signal is connected, so building the tab does not write the
        // selection back to the model. The lambda holds the model by reference and the strategy by
        // value.
        box->setChecked(model.strategies().count(s) > 0);
        connect(box, &QCheckBox::toggled, &model, [&model, s](bool on) { model.setStrategySelected(s, on); });
        widestBox = std::max(widestBox, box->sizeHint().width());
        m_boxes.push_back(box);
    }
    // The layout takes the widest size hint in its constructor, so all boxes have to exist before
    // it is made. That is why they are added in a second loop.
    auto* grid = new AdaptiveGridLayout(widestBox, 12, 4, true, boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : m_boxes) grid->addWidget(box);
    boxes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    controls->addWidget(boxes, 1);
    const bool running = model.partLoadRunning();
    m_run = new QPushButton(running ? QStringLiteral("Running…") : QStringLiteral("Run comparison"));
    m_run->setObjectName(QStringLiteral("runComparison"));
    // Disabled during a run, so a second one cannot be started from here, and also when no
    // strategy is selected.
    m_run->setEnabled(!running && !model.strategies().empty());
    {
        // The fill is adapted to the text colour that will stand on it. The style sheet selects by
        // object name, so renaming the button means changing both selectors too.
        const QPalette p = palette();
        const QColor text = p.color(QPalette::HighlightedText);
        const QColor fill = readableAccent(p.color(QPalette::Highlight), text);
        m_run->setStyleSheet(QStringLiteral("QPushButton#runComparison { background: %1; color: %2; border-radius: 6px; "
                                            "font-weight: 600; padding: 5px 14px; }"
                                            "QPushButton#runComparison:disabled { background: %3; color: %4; }")
                                 .arg(fill.name(), text.name(), p.color(QPalette::Mid).name(),
                                      p.color(QPalette::Window).name()));
    }
    connect(m_run, &QPushButton::clicked, &model, &OffDesignModel::runPartLoad);
    m_run->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    controls->addWidget(m_run, 0, Qt::AlignTop);
    stack->addLayout(controls);

    // 2. Progress.
    if (running) {
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("partLoadProgress"));
        progress->setRange(0, 1000);
        // The fraction is clamped before scaling, so a value slightly above 1 still gives 1000. A
        // progress of 0.375 becomes 375.
        progress->setValue(static_cast<int>(std::lround(std::clamp(model.partLoadProgress(), 0.0, 1.0) * 1000)));
        progress->setTextVisible(false);
        progress->setMaximumWidth(300);
        stack->addWidget(progress);
    }

    const auto& partLoad = model.partLoad();
    // With no results the tab ends here and m_chart stays null. The introduction is left out
    // during a run, when the progress bar stands in its place.
    if (partLoad.empty()) {
        if (!running) {
            auto* intro = new QLabel(introText);
            intro->setObjectName(QStringLiteral("intro"));
            intro->setWordWrap(true);
            applySecondaryForeground(intro);
            stack->addWidget(intro);
        }
        return;
    }

    // 3. Chart, strategy tables, inventory.
    auto* heading = new QLabel(QStringLiteral("Cycle efficiency at part load"));
    applyTextStyle(heading, TextStyle::headline);
    stack->addWidget(heading);
    m_chart = efficiencyChart(partLoad);
    // The view takes ownership of the chart, so m_chart is valid only as long as the view lives.
    auto* view = new QChartView(m_chart);
    view->setObjectName(QStringLiteral("efficiencyChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(300);
    stack->addWidget(view);

    const QStringList header{QStringLiteral("Load"), QStringLiteral("Net"), QStringLiteral("\u03b7"),
                             QStringLiteral("CO\u2082 flow"), QStringLiteral("P high / low"), QStringLiteral("Control"),
                             PartLoadText::splitSpoolHeader(basis), QStringLiteral("Surge margin"),
                             QStringLiteral("Notes")};
    // Going through the fixed list rather than the map gives the boxes the same order as the check
    // boxes above.
    for (ControlStrategy s : allControlStrategies) {
        const auto entry = partLoad.find(s);
        if (entry == partLoad.end()) continue;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // The leading :: is needed: the local label of the same name is already in scope in its
        // own initializer and would hide the function.
        auto* explanation = new QLabel(QString::fromStdString(std::string(::explanation(s))));
        explanation->setWordWrap(true);
        applyTextStyle(explanation, TextStyle::caption, QFont::Normal);
        applySecondaryForeground(explanation);
        column->addWidget(explanation);
        std::vector<QStringList> rows;
        // Points that did not converge are listed too, so a point absent from the chart still
        // shows its warnings here.
        for (const OffDesignPoint& p : entry->second) rows.push_back(PartLoadText::row(p, s, basis, units));
        column->addWidget(textGrid(header, rows, 16, 8));
        QGroupBox* box = titledBox(QString::fromStdString(std::string(rawValue(s))), content);
        box->setObjectName(QStringLiteral("strategy ") + QString::fromStdString(std::string(rawValue(s))));
        stack->addWidget(box);
    }

    // The box needs both the duty from the comparison and the plant's inventory data; if either is
    // absent it is left out.
    if (model.inventoryDuty() && plant) {
        const auto& duty = *model.inventoryDuty();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(textGrid({QStringLiteral("Load"), QStringLiteral("CO\u2082 in loop"), QStringLiteral("In the tank")},
                                   PartLoadText::tankRows(duty, units), 18));
        auto* sentence = new QLabel(PartLoadText::tankSentence(duty, plant->inventory, units));
        sentence->setObjectName(QStringLiteral("tankSentence"));
        sentence->setWordWrap(true);
        applyTextStyle(sentence, TextStyle::callout, QFont::Normal);
        column->addWidget(sentence);
        auto* source = new QLabel(PartLoadText::volumeSource(plant->inventory));
        source->setWordWrap(true);
        applyTextStyle(source, TextStyle::caption, QFont::Normal);
        applySecondaryForeground(source);
        column->addWidget(source);
        QGroupBox* box = titledBox(QStringLiteral("Inventory and tank"), content);
        box->setObjectName(QStringLiteral("inventoryAndTank"));
        stack->addWidget(box);
    }
}

QCheckBox* PartLoadTab::strategyBox(ControlStrategy strategy) const
{
    // Indexes by the enumerator's value, while the boxes were added in the order of
    // allControlStrategies. The two orders must agree, with values counting from zero.
    return m_boxes[static_cast<std::size_t>(strategy)];
}
