#pragma once
// The expander datasheet: one printable page with the duty, performance,
// the meridional sketch and the rotor picture, main dimensions, mechanical
// first checks, the nozzle, the warnings and the method. The same sheet is
// shown in the "Sheet" tab, written as PDF and drawn by the design report.
#include "Kelvara/Common/DatasheetParts.hpp"
#include "Kelvara/Common/SheetPicture.hpp"

#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QDate>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace Datasheet {

inline const QString footnote = QStringLiteral(
    "Meanline design with real-gas CO₂ properties. Loss correlations: Baines/Rohlik (radial inflow), Soderberg with "
    "Kacker–Okapuu tip clearance (axial and radial outflow), Traupel ventilation (partial admission), Daily & Nece "
    "disk friction. Mechanical values are first estimates for layout; confirm by FEA, rotordynamics and CFD before "
    "manufacture.");

// The sheet's contents for a design, in a unit system, with the rotor
// picture when there is one, dated `date`.
DatasheetParts::MachineSheet sheet(const TurbineDesign& design, UnitSystem units, std::optional<QImage> rotorImage,
                                   const QDate& date = QDate::currentDate());

// The nozzle line, or none without a nozzle result.
std::optional<QString> nozzleLine(const NozzleResult* nozzle, UnitSystem units);

// The rotor picture of the sheets: 900 × 700 on white, none without a rotor.
std::optional<QImage> rotorImage(const TurbineDesign& design);

// The sheet as something that paints itself (the date is taken when drawn).
DatasheetParts::SheetPainter painter(const TurbineDesign& design, UnitSystem units, std::optional<QImage> rotorImage);

} // namespace Datasheet

// Saves the datasheet of the design as "Kelvara-expander-datasheet.pdf"
// (suggested); returns the message when the file could not be written.
std::optional<QString> exportExpanderDatasheetPDF(const TurbineDesign& design, UnitSystem units, QWidget* parent);

// The "Sheet" tab: the datasheet in a scroll view. The rotor picture is
// rendered once per design (kind, speed and power) on a worker thread while
// the sheet is on screen; the previous picture stays until the new one is
// stored, and a picture for a design no longer shown is dropped.
class DatasheetTab : public QWidget {
    Q_OBJECT
public:
    static QString imageKey(const TurbineDesign& design);

    explicit DatasheetTab(QWidget* parent = nullptr);
    void setContent(const TurbineDesign& design, UnitSystem units);

    const std::optional<QImage>& image() const { return m_picture.image(); }
    QString renderedKey() const { return m_picture.key(); }
    // Pictures stored so far.
    int renderCount() const { return m_picture.renderCount(); }
    // Whether a picture is being rendered for the design shown.
    bool rendering() const { return m_picture.rendering(); }
    DatasheetView* sheetView() const { return m_view; }

signals:
    // A new picture was stored and the sheet redrawn with it.
    void imageChanged();
    // No picture is rendering any more (stored or dropped).
    void renderingFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleImage();
    void refreshSheet();

    std::optional<TurbineDesign> m_design;
    UnitSystem m_units = UnitSystem::si;
    SheetPicture m_picture{this, [this] {
                               refreshSheet();
                               emit imageChanged();
                           },
                           [this] { emit renderingFinished(); }};
    QScrollArea* m_scroll = nullptr;
    DatasheetView* m_view = nullptr;
};
