/*
 * Turns a finished design into the text and numbers of a datasheet and supplies it as a painter,
 * both for the PDF export and for the tab. sheet() gathers the contents, painter() wraps them in a
 * function that draws them, and rotorImage() renders the picture that goes in. The tab draws the
 * sheet at once with whatever picture it has, requests the right one while it is visible, and
 * draws again when that picture has been stored.
 */
#include "Kelvara/Expander/Datasheet.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/RotorScene.hpp"

#include "TurbineDesign/RotorModelBuilder.hpp"

#include <fmt/format.h>

#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace Datasheet {

// The multi-argument arg() fills all four markers in a single pass, so a "%" inside a value is not
// taken for a marker. The throat area goes from m² to mm² with the factor 1e6: 0.000125 m² reads
// "125.0 mm²".
std::optional<QString> nozzleLine(const NozzleResult* nozzle, UnitSystem units)
{
    if (!nozzle) return std::nullopt;
    return QStringLiteral("Nozzle: critical pressure %1 (p*/p₀ = %2, real gas); throat area %3 mm²; %4.")
        .arg(quantityText(nozzle->criticalPressure, Quantity::pressure, units, 4),
             fixedText(nozzle->criticalPressureRatio, 3), fixedText(nozzle->throatArea * 1e6, 1),
             nozzle->supersonic ? QStringLiteral("supersonic exit — convergent–divergent passage")
                                : QStringLiteral("subsonic exit — convergent passage"));
}

DatasheetParts::MachineSheet sheet(const TurbineDesign& d, UnitSystem units, std::optional<QImage> rotorImage,
                                   const QDate& date)
{
    const TurbineInputs& in = d.inputs;
    DatasheetParts::MachineSheet s;
    s.title = QStringLiteral("Expander datasheet — ") + qtext(in.name);
    s.subtitle = qtext(rawValue(in.kind)) + QStringLiteral(" · meanline design (preliminary)");
    s.left = {QStringLiteral("Duty"),
              {{QStringLiteral("Working fluid"), QStringLiteral("CO₂ (Span & Wagner)")},
               {QStringLiteral("Inlet total pressure"), quantityText(in.p01, Quantity::pressure, units, 5)},
               {QStringLiteral("Inlet total temperature"), quantityText(in.T01, Quantity::temperature, units, 4)},
               {QStringLiteral("Exit static pressure"), quantityText(in.pExit, Quantity::pressure, units, 5)},
               {QStringLiteral("Mass flow"), quantityText(in.massFlow, Quantity::massFlow, units, 5)},
               {QStringLiteral("Inlet / exit volume flow"),
                fixedText(d.inletVolumeFlow(), 4) + QStringLiteral(" / ") + fixedText(d.exitVolumeFlow, 4)
                    + QStringLiteral(" m³/s")},
               {QStringLiteral("Isentropic drop (t-s)"), quantityText(d.dhIsTS, Quantity::specificEnergy, units, 4)}}};
    // Revolutions per minute become rad/s with π/30, and torque is power divided by that. At 30000
    // rpm omega is about 3141.6 rad/s, so 100 kW gives about 31.8 N·m.
    const double omega = d.rpm * std::numbers::pi / 30;
    // A speed of zero gives a torque of 0 instead of a division by zero.
    const double torque = omega > 0 ? d.shaftPower / omega : 0.0;
    s.right = {QStringLiteral("Performance"),
               {{QStringLiteral("Shaft power"), fixedText(d.shaftPower / 1000, 1) + QStringLiteral(" kW")},
                {QStringLiteral("Speed"), fixedText(d.rpm, 0) + QStringLiteral(" rpm")},
                {QStringLiteral("Torque"), fixedText(torque, 1) + QStringLiteral(" N·m")},
                {QStringLiteral("Efficiency total-to-static"), fixedText(d.etaTS * 100, 1) + QStringLiteral(" %")},
                {QStringLiteral("Efficiency total-to-total"), fixedText(d.etaTT * 100, 1) + QStringLiteral(" %")},
                {QStringLiteral("Specific speed / diameter"),
                 fixedText(d.specificSpeed, 3) + QStringLiteral(" / ") + fixedText(d.specificDiameter, 2)},
                {QStringLiteral("Velocity ratio · reaction"),
                 fixedText(d.velocityRatio, 2) + QStringLiteral(" · ") + fixedText(d.reaction, 2)}}};
    s.profile = d.profile;
    s.units = units;
    s.image = std::move(rotorImage);
    s.dimensions = DatasheetParts::dimensionRows(d.geometry, units);
    s.checksTitle = QStringLiteral("Mechanical first checks");
    s.checks = DatasheetParts::checkRows(d.checks);
    // nozzleLine() takes a pointer where null means no nozzle, so the optional is unwrapped only
    // when it holds a value. The pointer refers into the design and is used during this call only.
    s.note = nozzleLine(d.nozzle ? &*d.nozzle : nullptr, units);
    for (const std::string& w : d.warnings) s.warnings.push_back(qtext(w));
    s.footnote = footnote;
    s.date = date;
    return s;
}

// Works from its argument alone and reads no tab state, which is what lets the tab hand it to a
// worker. Without a mesh there is no picture, and the sheet is made without one.
std::optional<QImage> rotorImage(const TurbineDesign& design)
{
    const std::optional<RotorMesh> mesh = displayMesh(design);
    if (!mesh) return std::nullopt;
    return RotorScene::snapshot(*mesh, Qt::white, 900, 700);
}

// The contents are built once, here, and moved into the returned function, so it stays valid after
// the design is gone. The lambda is mutable because each drawing writes the current date into its
// own copy: a sheet left open overnight is dated the next day when redrawn.
DatasheetParts::SheetPainter painter(const TurbineDesign& design, UnitSystem units, std::optional<QImage> image)
{
    return [content = sheet(design, units, std::move(image))](QPainter* p, double width) mutable {
        content.date = QDate::currentDate();
        return DatasheetParts::machineSheet(p, content, width);
    };
}

} // namespace Datasheet

std::optional<QString> exportExpanderDatasheetPDF(const TurbineDesign& design, UnitSystem units, QWidget* parent)
{
    // The inner function captures the design and units by reference, so it may run only until this
    // call returns. The rotor picture is rendered inside it, not before the helper asks for the
    // painter.
    return DatasheetParts::exportDatasheetPDF(parent, QStringLiteral("Kelvara-expander-datasheet.pdf"), [&] {
        return Datasheet::painter(design, units, Datasheet::rotorImage(design));
    });
}

QString DatasheetTab::imageKey(const TurbineDesign& design)
{
    return qtext(rawValue(design.inputs.kind)) + QString::fromStdString(fmt::format("{}{}", design.rpm, design.shaftPower));
}

DatasheetTab::DatasheetTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("datasheetScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always there keeps the width left for the sheet the same, whether or
    // not the sheet is taller than the window.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* paper = new QWidget;
    paper->setObjectName(QStringLiteral("datasheetPaper"));
    QPalette white = paper->palette();
    white.setColor(QPalette::Window, Qt::white);
    paper->setPalette(white);
    // A plain child widget does not fill its area with its own window colour unless this is on;
    // the palette alone would not make the paper white.
    paper->setAutoFillBackground(true);
    auto* inset = new QVBoxLayout(paper);
    inset->setContentsMargins(20, 20, 20, 20);
    m_view = new DatasheetView;
    inset->addWidget(m_view, 0, Qt::AlignLeft | Qt::AlignTop);
    inset->addStretch(1);
    m_scroll->setWidget(paper);
    // Lets the paper grow with the viewport, so the white area fills it while the sheet stays at
    // the top left.
    m_scroll->setWidgetResizable(true);
    QPalette scrollPalette = m_scroll->palette();
    scrollPalette.setColor(QPalette::Window, Qt::white);
    m_scroll->setPalette(scrollPalette);
    layout->addWidget(m_scroll);
}

// The new figures are drawn first, with the picture at hand, so they do not wait for rendering. A
// hidden tab requests no picture; showEvent() makes up for that when the tab is opened.
void DatasheetTab::setContent(const TurbineDesign& design, UnitSystem units)
{
    m_design = design;
    m_units = units;
    refreshSheet();
    if (isVisible()) scheduleImage();
}

void DatasheetTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleImage();
}

void DatasheetTab::scheduleImage()
{
    if (!m_design) return;
    // The design is copied into the job, because m_design can be replaced by setContent() while
    // the worker is still rendering.
    m_picture.request(imageKey(*m_design), [design = *m_design] { return Datasheet::rotorImage(design); });
}

// Also called by m_picture once it has stored a picture, which is how the new image reaches the
// sheet. Before the first setContent() there is nothing to draw.
void DatasheetTab::refreshSheet()
{
    if (!m_design) return;
    m_view->setSheet(Datasheet::painter(*m_design, m_units, m_picture.image()));
}
