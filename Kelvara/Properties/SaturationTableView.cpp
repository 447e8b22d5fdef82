/*
 * Builds a read-only table of saturated CO₂ properties, one row for each temperature that solves.
 * A static column list joins a heading, a quantity and an accessor, and it drives both the
 * headings and the cells. The constructor shows headings over an empty table, and the first show
 * event solves the rows. The rows stay in SI units, so a change of units redraws from them without
 * solving again. Every path that alters rows or units ends in fill().
 */
#include "Kelvara/Properties/SaturationTableView.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QFontDatabase>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct Column {
    // Ends with an open bracket; fill() appends the unit label and the closing bracket, as in "T
    // (" to "T (°C)".
    const char* title;
    Quantity quantity;
    int digits;
    // Returns the SI value; fill() converts it. A plain function pointer is enough because the
    // lambdas capture nothing.
    double (*value)(const CO2Saturation&);
};

const Column columns[] = {
    {"T (", Quantity::temperature, 4, [](const CO2Saturation& s) { return s.T; }},
    {"p (", Quantity::pressure, 5, [](const CO2Saturation& s) { return s.p; }},
    {"ρ liquid (", Quantity::density, 5, [](const CO2Saturation& s) { return s.liquid.rho; }},
    {"ρ vapor (", Quantity::density, 5, [](const CO2Saturation& s) { return s.vapor.rho; }},
    {"h liquid (", Quantity::specificEnergy, 5, [](const CO2Saturation& s) { return s.liquid.h; }},
    {"h vapor (", Quantity::specificEnergy, 5, [](const CO2Saturation& s) { return s.vapor.h; }},
    {"Latent heat (", Quantity::specificEnergy, 5, [](const CO2Saturation& s) { return s.vapor.h - s.liquid.h; }},
    {"s liquid (", Quantity::specificEntropy, 5, [](const CO2Saturation& s) { return s.liquid.s; }},
    {"s vapor (", Quantity::specificEntropy, 5, [](const CO2Saturation& s) { return s.vapor.s; }},
};

} // namespace

SaturationTableView::SaturationTableView(UnitSystem units, QWidget* parent)
    : QGroupBox(QStringLiteral("Saturation table"), parent), m_units(units)
{
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, static_cast<int>(std::size(columns)), this);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setFont(textFont(TextStyle::body, std::nullopt, FontDesign::monospaced));
    layout->addWidget(m_table);
    fill();
}

std::vector<double> SaturationTableView::temperatures()
{
    std::vector<double> t;
    // Each value is computed from the index, so rounding does not build up; i = 34 gives 217 + 85
    // = 302.
    for (int i = 0; i <= 34; ++i) t.push_back(217.0 + i * 2.5);
    t.insert(t.end(), {303.0, 303.5, 304.0});
    return t;
}

void SaturationTableView::loadRows()
{
    // Rows once stored are kept. Had no temperature solved, the list would still be empty and the
    // next call would try again.
    if (!m_rows.empty()) return;
    std::vector<SaturationRow> rows;
    for (double T : temperatures()) {
        try {
            rows.push_back({T, CO2::saturationAtT(T)});
        } catch (const CO2Error&) {
            // A temperature whose solve fails is left out.
        }
    }
    m_rows = std::move(rows);
    fill();
}

void SaturationTableView::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    fill();
}

void SaturationTableView::showEvent(QShowEvent* event)
{
    // Runs at each show; after the first successful load, loadRows() returns at once.
    QGroupBox::showEvent(event);
    loadRows();
}

void SaturationTableView::fill()
{
    QStringList titles;
    for (const Column& c : columns)
        titles << QString::fromUtf8(c.title) + QString::fromStdString(unitLabel(m_units, c.quantity)) + ")";
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(std::size(columns)); ++c) {
            const Column& col = columns[c];
            const double shown = toDisplay(m_units, col.quantity, col.value(m_rows[static_cast<size_t>(r)].sat));
            auto* item = new QTableWidgetItem(QString::fromStdString(EngineeringFormat::format(shown, col.digits)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // does not leak.
            m_table->setItem(r, c, item);
        }
    }
}
