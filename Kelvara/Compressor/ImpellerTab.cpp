#include "Kelvara/Compressor/ImpellerTab.hpp"

#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Compressor/CompressorExports.hpp"

#include "CompressorDesign/ImpellerModelBuilder.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include <fmt/format.h>

QString ImpellerTab::key(const CompressorDesign& design)
{
    // {} writes the shortest text that reads back as the same double.
    const double shaftPower = (design.design.eulerWork + design.design.parasitic) * design.design.massFlow;
    return QString::fromStdString(fmt::format("{}{}{}{}{}", design.rpm, shaftPower, 2 * design.geometry.r2,
                                              design.inputs.mainBlades, design.inputs.splitters ? "true" : "false"));
}

QString ImpellerTab::caption(const CompressorDesign& design)
{
    const CompressorInputs& in = design.inputs;
    const std::string splitters = in.splitters ? fmt::format(" and {} splitters", in.mainBlades) : std::string();
    return QString::fromStdString(fmt::format(
        "Drag to rotate; use the slider to zoom. Impeller generated from the meanline geometry: {:.1f} mm tip "
        "diameter, {} main blades{}, {:.0f}° backsweep. Blade angles run from the inducer flow angle to the exit "
        "backsweep; a visual and layout model, not a manufacturing surface.",
        2 * design.geometry.r2 * 1000, in.mainBlades, splitters, in.backsweep));
}

ImpellerTab::ImpellerTab(const CompressorDesign& design, QWidget* parent) : QWidget(parent), m_design(design)
{
    setObjectName(QStringLiteral("impellerTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("exportMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #c0392b; padding: 4px 16px;"));
    m_message->hide();
    layout->addWidget(m_message);
    m_view = new RotorModelView(
        key(design), [d = design]() -> std::optional<RotorMesh> { return displayMesh(d); }, caption(design),
        [this] { showOutcome(exportImpellerPNG(m_design, this)); },
        [this] { showOutcome(exportImpellerSTL(m_design, this)); },
        [this] { showOutcome(exportImpellerSTEP(m_design, this)); });
    layout->addWidget(m_view);
}

void ImpellerTab::setDesign(const CompressorDesign& design)
{
    m_design = design;
    m_view->setModel(key(design), [d = design]() -> std::optional<RotorMesh> { return displayMesh(d); }, caption(design));
}

QString ImpellerTab::message() const { return m_message->isHidden() ? QString() : m_message->text(); }

void ImpellerTab::showOutcome(const std::optional<QString>& failure)
{
    m_message->setText(failure.value_or(QString()));
    m_message->setVisible(failure.has_value());
}
