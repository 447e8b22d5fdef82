/*
 * Lays out the datasheet of one exchanger design and uses the same layout for the tab on screen
 * and for the PDF. The row functions turn the design into label and text pairs, and paint stacks
 * them from top to bottom with one running height. The tab keeps the design and units it was
 * given, shows the sheet at once with whatever picture it holds, and requests a picture when it is
 * visible. The export makes its own picture and does not depend on the tab.
 */
#include "Kelvara/Exchangers/HXSheet.hpp"

#include "HeatExchangers/HXModelBuilder.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Exchangers/ExchangerExports.hpp"
#include "Kelvara/Exchangers/ExchangerTexts.hpp"
#include "Kelvara/Exchangers/TQChart.hpp"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <cmath>

namespace HXSheet {

namespace {

using namespace DatasheetParts;

// Keeps the main dimensions table to a bounded length.
constexpr std::size_t dimensionLimit = 20;

QString temperature(double T, UnitSystem u) { return quantityText(T, Quantity::temperature, u, 4); }
QString difference(double dT, UnitSystem u) { return quantityText(dT, Quantity::temperatureDifference, u, 3); }

} // namespace

std::vector<Row> sideRows(const HXStream& s, double dp, UnitSystem units)
{
    return {{QStringLiteral("Fluid"), qtext(s.label)},
            {QStringLiteral("Mass flow"), quantityText(s.m, Quantity::massFlow, units, 5)},
            {QStringLiteral("Inlet temperature"), temperature(s.TIn, units)},
            {QStringLiteral("Outlet temperature"), temperature(s.TOut, units)},
            {QStringLiteral("Inlet pressure"), quantityText(s.pIn, Quantity::pressure, units, 5)},
            {QStringLiteral("Pressure drop"), units == UnitSystem::us ? pressureDropText(dp, units)
                                              : dp >= 10000 ? fixedText(dp / 100000, 3) + QStringLiteral(" bar")
                                                            : fixedText(dp, 0) + QStringLiteral(" Pa")}};
}

std::vector<Row> thermalRows(const HXDesign& d, UnitSystem units)
{
    return {{QStringLiteral("Duty"), fixedText(d.Q / 1000, 1) + QStringLiteral(" kW")},
            {QStringLiteral("UA"), quantityText(d.UA, Quantity::conductance, units, 4)},
            {QStringLiteral("LMTD"), difference(d.LMTD, units)},
            {QStringLiteral("Internal pinch"), difference(d.pinch, units)},
            {QStringLiteral("Effectiveness"), fixedText(d.effectiveness * 100, 1) + QStringLiteral(" %")},
            {QStringLiteral("Heat-transfer area (reference)"), quantityText(d.area, Quantity::area, units, 4)}};
}

std::vector<Row> buildRows(const HXDesign& d, UnitSystem units)
{
    // The envelope in metres or feet (0.3048 m, exact), to the centimetre or
    // hundredth of a foot.
    const bool us = units == UnitSystem::us;
    // Converts each side on its own before rounding: 3.048 m reads "3.05" or "10.00", and the unit
    // is added once after the third side.
    const auto side = [us](double metres) { return fixedText(us ? metres / 0.3048 : metres, 2); };
    return {{QStringLiteral("Envelope L × W × H"), side(d.envelope[0]) + QStringLiteral(" × ") + side(d.envelope[1]) +
                                                       QStringLiteral(" × ") + side(d.envelope[2]) +
                                                       (us ? QStringLiteral(" ft") : QStringLiteral(" m"))},
            {QStringLiteral("Mass (estimate)"), quantityText(d.mass, Quantity::mass, units, 4)},
            {QStringLiteral("CO₂ inventory"), quantityText(d.co2Inventory, Quantity::mass, units, 4)},
            {QStringLiteral("Material"), qtext(d.material.name)},
            {QStringLiteral("Design pressure factor"),
             fixedText(d.settings.designPressureFactor, 2) + QStringLiteral(" × inlet")},
            {QStringLiteral("Fan power"),
             d.fanPower > 0 ? fixedText(d.fanPower / 1000, 1) + QStringLiteral(" kW") : QStringLiteral("—")}};
}

// Takes the items in the order of the record and stops at the limit: of 25 items the first 20 are
// shown. The group goes in front of the name, since items of different groups share one table.
std::vector<Row> dimensionRows(const HXDesign& d, UnitSystem units)
{
    std::vector<Row> rows;
    for (std::size_t i = 0; i < d.geometry.size() && i < dimensionLimit; ++i) {
        const GeometryItem& g = d.geometry[i];
        rows.push_back({qtext(g.group) + QStringLiteral(": ") + qtext(g.name), dimensionText(g, units == UnitSystem::us)});
    }
    return rows;
}

QString subtitle(const HXDesign& d)
{
    return qtext(rawValue(d.settings.kind)) + QStringLiteral(" · ") + qtext(d.material.name) +
           QStringLiteral(" · counterflow, ") + QString::number(d.segments.size()) +
           QStringLiteral(" segments (preliminary)");
}

// The correlation names are listed in the order of the record, with no check for repeats.
QString footnote(const HXDesign& d)
{
    QStringList notes;
    for (const std::string& c : d.correlationsUsed) notes << qtext(c);
    return QStringLiteral("Correlations: ") + notes.join(QStringLiteral("; ")) +
           QStringLiteral(". Mechanical values are first estimates (simplified ASME VIII-1 rules); confirm with the "
                          "exchanger vendor's code calculation before purchase.");
}

// Returns the height the sheet needs at this width. Without a painter the drawing done here is
// skipped while y advances just the same, so one call can measure and another draw. Each new block
// has to add its height to y outside the painter test, or the two results would differ.
double paint(QPainter* painter, const HXDesign& d, UnitSystem units, const std::optional<QImage>& image, double width,
             const QDate& date)
{
    double y = 0;
    y += datasheetHeader(painter, QPointF(0, y), width,
                         QStringLiteral("Heat exchanger datasheet — ") + qtext(rawValue(d.duty.role)), subtitle(d), date) +
         blockSpacing;
    if (painter) {
        painter->setPen(QPen(QColor(200, 200, 204), 1));
        // A line of width 1 is centred on its coordinates; the half offset makes it fill the strip
        // from y to y + 1, the 1 added to y below.
        painter->drawLine(QPointF(0, y + 0.5), QPointF(width, y + 0.5));
    }
    y += 1 + blockSpacing;
    // Two equal columns with a gap of 30: a width of 630 gives 300 each.
    const double column = (width - 30) / 2;
    auto pair = [&](const Section& a, const Section& b) {
        const double left = datasheetSection(painter, QPointF(0, y), column, a);
        const double right = datasheetSection(painter, QPointF(column + 30, y), column, b);
        // The taller section sets the next y, so the following pair starts level.
        y += std::max(left, right) + blockSpacing;
    };
    pair({QStringLiteral("Hot side"), sideRows(d.duty.hot, d.dpHot, units)},
         {QStringLiteral("Cold side"), sideRows(d.duty.cold, d.dpCold, units)});
    pair({QStringLiteral("Thermal"), thermalRows(d, units)}, {QStringLiteral("Build"), buildRows(d, units)});

    // The chart at 440 × 260 and the picture at 260 high beside it, centred.
    const double chartW = 440, rowH = 260;
    // Scales the picture to the row height and keeps its proportions: 900 × 700 becomes about 334
    // wide. The height test avoids a division by zero; a width of 0 means there is no picture.
    const double imageW = image && image->height() > 0 ? rowH * image->width() / image->height() : 0;
    const double total = chartW + (imageW > 0 ? 12 + imageW : 0);
    // Centres chart and picture together: 440 + 12 + 334 in a width of 800 leaves about 7 on the
    // left. A sheet narrower than the total starts at 0, not at a negative x.
    const double x0 = std::max(0.0, (width - total) / 2);
    if (painter) {
        TQChart::draw(*painter, QRectF(x0, y, chartW, rowH), d, units);
        if (imageW > 0) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(QRectF(x0 + chartW + 12, y, imageW, rowH), *image);
        }
    }
    // The row takes its full height with or without a picture, so the sheet does not change height
    // when the picture arrives.
    y += rowH + blockSpacing;

    y += datasheetSection(painter, QPointF(0, y), width, {QStringLiteral("Main dimensions"), dimensionRows(d, units)}) +
         blockSpacing;
    y += datasheetSection(painter, QPointF(0, y), width, {QStringLiteral("Checks"), checkRows(d.checks, units)}) + blockSpacing;
    for (const std::string& w : d.warnings) y += datasheetWarningLine(painter, QPointF(0, y), width, qtext(w)) + blockSpacing;
    y += paragraph(painter, QPointF(0, y), width, footnote(d), font(Style::caption), secondaryColour);
    // Rounds up to a whole unit; the small subtraction keeps a floating-point remainder, such as
    // 900.0000000001, from adding one more.
    return std::ceil(y - 1e-9);
}

// The result may be empty; paint then centres the chart alone.
std::optional<QImage> picture(const HXDesign& d)
{
    return RotorScene::snapshot(HXModelBuilder::mesh(d, MeshDetail::display), Qt::white, 900, 700);
}

} // namespace HXSheet

HXSheetTab::HXSheetTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    auto* paper = new QWidget;
    auto* inset = new QVBoxLayout(paper);
    inset->setContentsMargins(20, 20, 20, 20);
    m_view = new DatasheetView;
    inset->addWidget(m_view);
    scroll->setWidget(paper);
    // Lets the paper follow the width of the scroll area, so the sheet is laid out for the room it
    // has.
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
}

QString HXSheetTab::pictureKey(const HXDesign& d)
{
    return qtext(rawValue(d.duty.role)) + QString::fromStdString(fmt::format("{}{}", d.area, d.mass));
}

// The texts are updated at once, also in a hidden tab. The picture is requested only if the tab is
// visible; otherwise showEvent does it later.
void HXSheetTab::setContent(const HXDesign& d, UnitSystem units)
{
    m_design = d;
    m_units = units;
    refreshSheet();
    if (isVisible()) scheduleImage();
}

void HXSheetTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleImage();
}

void HXSheetTab::scheduleImage()
{
    // The picture is drawn again only for another role, area or mass.
    if (!m_design) return;
    // The closure owns a copy of the design, so a later setContent cannot change the one being
    // drawn.
    m_picture.request(pictureKey(*m_design), [design = *m_design] { return HXSheet::picture(design); });
}

void HXSheetTab::refreshSheet()
{
    if (!m_design) return;
    // The view keeps this closure and may paint at any later time, so it holds copies of the
    // design, units and picture instead of reading the members. A new design, unit system or
    // picture therefore shows only after another refreshSheet.
    m_view->setSheet([d = *m_design, units = m_units, image = m_picture.image()](QPainter* painter, double width) {
        return HXSheet::paint(painter, d, units, image, width);
    });
}

std::optional<QString> exportExchangerDatasheetPDF(const HXDesign& design, UnitSystem units, QWidget* parent)
{
    return DatasheetParts::exportDatasheetPDF(parent, exchangerExportBase(design.duty.role) + QStringLiteral("-datasheet.pdf"),
                                              [design, units] {
                                                  // The picture is made in the outer function and
                                                  // captured by the painter it returns, so repeated
                                                  // calls of that painter, at whatever width, reuse
                                                  // one image.
                                                  const auto image = HXSheet::picture(design);
                                                  return DatasheetParts::SheetPainter(
                                                      [design, units, image](QPainter* painter, double width) {
                                                          return HXSheet::paint(painter, design, units, image, width);
                                                      });
                                              });
}
