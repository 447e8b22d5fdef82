/*
 * Turns a compressor design into the contents of a datasheet and wraps them in a function that
 * paints them, which both the tab and the PDF export use. The tab first shows the sheet with
 * whatever picture it already has, then requests one for the current design while visible; when
 * that picture is stored, refreshSheet builds the sheet again around it. The export renders its
 * own picture instead of using the tab's.
 */
#include "Kelvara/Compressor/CompressorSheet.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Compressor/CompressorKPIs.hpp"

#include "CompressorDesign/ImpellerModelBuilder.hpp"

#include <fmt/format.h>

#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace CompressorSheet {

std::vector<DatasheetParts::Row> dimensionRows(const CompressorDesign& design, UnitSystem units)
{
    // Unlike the expander's sheet, this one leaves the text rows out before
    // taking the first 18.
    std::vector<GeometryItem> items;
    // The order matters for the count: of 20 items with 3 texts among the first 18, all 17 others
    // are kept, while cutting first would leave 15.
    for (const GeometryItem& item : design.geometryItems)
        if (item.kind != GeometryKind::text) items.push_back(item);
    return DatasheetParts::dimensionRows(items, units);
}

std::optional<QString> designSpeedLine(const CompressorDesign& design)
{
    // Only the first line at exactly the design speed counts; when it lacks
    // a limit no later line is searched.
    const auto line = std::find_if(design.map.begin(), design.map.end(),
                                   [](const SpeedLine& l) { return l.speedFraction == 1.0; });
    // The end check has to come first, as the iterator can't be read otherwise. An empty map, as
    // before the map is computed, also ends here, so the sheet then carries no such note.
    if (line == design.map.end() || !line->surgeFlow || !line->chokeFlow) return std::nullopt;
    return QStringLiteral("Design speed line: surge at %1 kg/s, choke at %2 kg/s (design %3 kg/s).")
        .arg(fixedText(*line->surgeFlow, 2), fixedText(*line->chokeFlow, 2), fixedText(design.inputs.massFlow, 2));
}

DatasheetParts::MachineSheet sheet(const CompressorDesign& d, UnitSystem units, std::optional<QImage> image,
                                   const QDate& date)
{
    const CompressorInputs& in = d.inputs;
    DatasheetParts::MachineSheet s;
    s.title = QStringLiteral("Compressor datasheet — ") + qtext(in.name);
    s.subtitle = subtitle;
    s.left = {QStringLiteral("Duty"),
              {{QStringLiteral("Working fluid"), QStringLiteral("CO₂ (Span & Wagner)")},
               {QStringLiteral("Inlet total pressure"), quantityText(in.p01, Quantity::pressure, units, 5)},
               {QStringLiteral("Inlet total temperature"), quantityText(in.T01, Quantity::temperature, units, 4)},
               // The pressure the stage reaches, not the one asked for.
               {QStringLiteral("Exit total pressure"), quantityText(d.design.p03, Quantity::pressure, units, 5)},
               {QStringLiteral("Mass flow"), quantityText(in.massFlow, Quantity::massFlow, units, 5)},
               {QStringLiteral("Inlet state"), qtext(d.nearCritical.inletPhase)}}};
    // The margin may be absent, in which case its row stays and shows a dash.
    const std::optional<double>& margin = d.nearCritical.pressureMargin;
    s.right = {QStringLiteral("Performance"),
               {{QStringLiteral("Shaft power"), fixedText(CompressorKPIs::shaftPower(d) / 1000, 1) + QStringLiteral(" kW")},
                {QStringLiteral("Speed"), fixedText(d.rpm, 0) + QStringLiteral(" rpm")},
                {QStringLiteral("Pressure ratio (t-t)"), fixedText(d.design.pr, 3)},
                {QStringLiteral("Efficiency (t-t)"), fixedText(d.design.etaTT * 100, 1) + QStringLiteral(" %")},
                {QStringLiteral("Specific speed / diameter"),
                 fixedText(d.specificSpeed, 3) + QStringLiteral(" / ") + fixedText(d.specificDiameter, 2)},
                {QStringLiteral("Two-phase margin"),
                 margin ? CompressorKPIs::marginText(*margin, units) : QStringLiteral("—")}}};
    s.profile = d.profile;
    s.units = units;
    s.image = std::move(image);
    s.dimensions = dimensionRows(d, units);
    s.checksTitle = QStringLiteral("Checks");
    s.checks = DatasheetParts::checkRows(d.checks);
    s.note = designSpeedLine(d);
    for (const UnitMessage& w : d.warnings) s.warnings.push_back(messageText(w, units));
    s.footnote = footnote;
    s.date = date;
    return s;
}

// Builds the mesh and renders it in the calling thread, so the tab hands this call to its
// picture's worker, while the export waits for it.
std::optional<QImage> impellerImage(const CompressorDesign& design)
{
    return RotorScene::snapshot(displayMesh(design), Qt::white, 900, 700);
}

DatasheetParts::SheetPainter painter(const CompressorDesign& design, UnitSystem units, std::optional<QImage> image)
{
    // The contents are built once, when the painter is made, and move into the function, so later
    // changes to the design don't reach it. Only the date is renewed at each drawing, which is why
    // the lambda must be mutable.
    return [content = sheet(design, units, std::move(image))](QPainter* p, double width) mutable {
        content.date = QDate::currentDate();
        return DatasheetParts::machineSheet(p, content, width);
    };
}

} // namespace CompressorSheet

std::optional<QString> exportCompressorDatasheetPDF(const CompressorDesign& design, UnitSystem units, QWidget* parent)
{
    // The picture is rendered inside the callback, so that work is done only if the painter is
    // asked for. The callback holds references to the arguments and is valid only during this
    // call.
    return DatasheetParts::exportDatasheetPDF(parent, QStringLiteral("Kelvara-compressor-datasheet.pdf"), [&] {
        return CompressorSheet::painter(design, units, CompressorSheet::impellerImage(design));
    });
}

QString CompressorSheetTab::imageKey(const CompressorDesign& design)
{
    return QString::fromStdString(fmt::format("{}{}", design.rpm, CompressorKPIs::shaftPower(design)));
}

CompressorSheetTab::CompressorSheetTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compressorSheetTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("datasheetScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* paper = new QWidget;
    paper->setObjectName(QStringLiteral("datasheetPaper"));
    QPalette white = paper->palette();
    white.setColor(QPalette::Window, Qt::white);
    paper->setPalette(white);
    // A plain child widget doesn't fill its own background by default, so without this the white
    // palette colour would not show.
    paper->setAutoFillBackground(true);
    auto* inset = new QVBoxLayout(paper);
    inset->setContentsMargins(20, 20, 20, 20);
    m_view = new DatasheetView;
    inset->addWidget(m_view, 0, Qt::AlignLeft | Qt::AlignTop);
    // The stretch takes up spare height, so a sheet shorter than the viewport stays at the top.
    inset->addStretch(1);
    m_scroll->setWidget(paper);
    // Lets the paper follow the viewport's width and grow with the sheet's size.
    m_scroll->setWidgetResizable(true);
    layout->addWidget(m_scroll);
}

// The sheet is redrawn at once with the picture at hand, so the figures don't wait for rendering.
// A hidden tab requests no picture here; showEvent does it when the tab appears.
void CompressorSheetTab::setContent(const CompressorDesign& design, UnitSystem units)
{
    m_design = design;
    m_units = units;
    refreshSheet();
    if (isVisible()) scheduleImage();
}

void CompressorSheetTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleImage();
}

void CompressorSheetTab::scheduleImage()
{
    if (!m_design) return;
    // The task carries its own copy of the design, because setContent may replace the stored one
    // while the picture is still rendering.
    m_picture.request(imageKey(*m_design), [design = *m_design] { return CompressorSheet::impellerImage(design); });
}

// Also called by the picture's callback once an image is stored, so it reads the design, units and
// image afresh each time. Before the first setContent there is nothing to draw.
void CompressorSheetTab::refreshSheet()
{
    if (!m_design) return;
    m_view->setSheet(CompressorSheet::painter(*m_design, m_units, m_picture.image()));
}
