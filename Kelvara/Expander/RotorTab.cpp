/*
 * Shows a design's rotor in a RotorModelView under a message line that stays hidden until an
 * export fails. The view receives a key, a function that makes the mesh, and a caption; the
 * constructor and setDesign must both supply these three from the same design. The view's export
 * actions come back through showOutcome, which fills or clears the message line.
 */
#include "Kelvara/Expander/RotorTab.hpp"

#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Expander/RotorExports.hpp"

#include "TurbineDesign/RotorModelBuilder.hpp"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

QString RotorTab::key(const TurbineDesign& design)
{
    // fmt's {} writes a double in the shortest form that reads back to the same value, so a change
    // in the last digit also gives a new key.
    return text(rawValue(design.inputs.kind))
           + QString::fromStdString(fmt::format("{}{}{}", design.rpm, design.shaftPower, design.referenceDiameter));
}

QString RotorTab::caption(const TurbineDesign& design)
{
    QStringList counts;
    for (const GeometryItem& item : design.geometry) {
        if (item.kind != GeometryKind::count) continue;
        const std::string& name = item.name;
        // The match is case-sensitive and applies to counts only: "Number of blades" passes, while
        // a count named "Nozzles" is left out. Values 13 and 17 appear in the caption as "13, 17".
        if (name.find("Blade") == std::string::npos && name.find("blades") == std::string::npos
            && name.find("Bucket count") == std::string::npos)
            continue;
        counts << QString::fromStdString(fmt::format("{:.0f}", item.value));
    }
    // The diameter is held in metres, so 0.125 reads "125.0 mm".
    return QStringLiteral("Drag to rotate; use the slider to zoom. Model generated from the meanline geometry: ")
           + text(rawValue(design.inputs.kind)) + QStringLiteral(", ")
           + QString::fromStdString(fmt::format("{:.1f} mm reference diameter, ", design.referenceDiameter * 1000))
           + QStringLiteral("blade count ") + counts.join(QStringLiteral(", ")) + QStringLiteral(".")
           + QStringLiteral(" Blade shapes follow the design flow angles with standard thickness profiles; it is a "
                            "visual and layout model, not a manufacturing surface.");
}

RotorTab::RotorTab(const TurbineDesign& design, QWidget* parent) : QWidget(parent), m_design(design)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("exportMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #c0392b; padding: 4px 16px;"));
    // An explicitly hidden child stays hidden when the tab is shown, so no empty line appears at
    // the start.
    m_message->hide();
    layout->addWidget(m_message);
    // The mesh function owns a copy of the design and does not follow later changes. The exports
    // capture the tab instead and read m_design when they run, so they save whichever design was
    // set last.
    m_view = new RotorModelView(
        key(design), [d = design] { return displayMesh(d); }, caption(design),
        [this] { showOutcome(exportRotorPNG(m_design, this)); },
        [this] { showOutcome(exportRotorSTL(m_design, this)); },
        [this] { showOutcome(exportRotorSTEP(m_design, this)); });
    layout->addWidget(m_view);
}

void RotorTab::setDesign(const TurbineDesign& design)
{
    m_design = design;
    m_view->setModel(key(design), [d = design] { return displayMesh(d); }, caption(design));
}

// isVisible() is false while a parent is hidden, so the text is checked as well and a message can
// be read from a tab that is not on screen.
QString RotorTab::message() const { return m_message->isVisible() || !m_message->text().isEmpty() ? m_message->text() : QString(); }

void RotorTab::showOutcome(const std::optional<QString>& failure)
{
    // An empty result clears the line, so a successful or cancelled export also removes the
    // message of an earlier failure.
    m_message->setText(failure.value_or(QString()));
    m_message->setVisible(failure.has_value());
}
