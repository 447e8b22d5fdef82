#pragma once
// The compressor datasheet: one printable page with the duty, performance,
// the meridional sketch and the impeller picture, main dimensions, checks,
// the surge and choke flows of the design speed line, the warnings and the
// method. The same sheet is shown in the "Sheet" tab, written as PDF and
// drawn by the design report.
#include "Kelvara/Common/DatasheetParts.hpp"
#include "Kelvara/Common/SheetPicture.hpp"

#include "EngineeringUnits/UnitSystem.hpp"

#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QDate>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace CompressorSheet {

inline const QString subtitle = QStringLiteral(
    "Centrifugal, backswept impeller with vaneless diffuser and volute · meanline design (preliminary)");
inline const QString footnote = QStringLiteral(
    "Meanline design with real-gas CO₂ properties. Losses after Oh, Yoon & Chung (1997): incidence, blade loading, "
    "skin friction, clearance, mixing, recirculation, leakage, disk friction; vaneless diffuser and volute. Slip "
    "after Wiesner. Mechanical values are first estimates; confirm by FEA, rotordynamics and CFD before "
    "manufacture.");

// The sheet's contents for a design, in a unit system, with the impeller
// picture when there is one, dated `date`.
DatasheetParts::MachineSheet sheet(const CompressorDesign& design, UnitSystem units, std::optional<QImage> image,
                                   const QDate& date = QDate::currentDate());

// The dimension rows: the items that are not text, the first 18 of them.
std::vector<DatasheetParts::Row> dimensionRows(const CompressorDesign& design, UnitSystem units);

// "Design speed line: surge at … kg/s, choke at … kg/s (design … kg/s)." from
// the first line of the map at exactly the design speed; none when there is
// none or it lacks a limit.
std::optional<QString> designSpeedLine(const CompressorDesign& design);

// The impeller picture of the sheets: 900 × 700 on white.
std::optional<QImage> impellerImage(const CompressorDesign& design);

// The sheet as something that paints itself (the date is taken when drawn).
DatasheetParts::SheetPainter painter(const CompressorDesign& design, UnitSystem units, std::optional<QImage> image);

} // namespace CompressorSheet

// Saves the datasheet of the design as "Kelvara-compressor-datasheet.pdf"
// (suggested); returns the message when the file could not be written.
std::optional<QString> exportCompressorDatasheetPDF(const CompressorDesign& design, UnitSystem units, QWidget* parent);

// The "Sheet" tab: the datasheet in a scroll view. The impeller picture is
// rendered once per design (speed and shaft power) on a worker thread while
// the sheet is on screen; the previous picture stays until the new one is
// stored, a picture for a design no longer shown is dropped, and a map
// arriving later does not render it again.
class CompressorSheetTab : public QWidget {
    Q_OBJECT
public:
    static QString imageKey(const CompressorDesign& design);

    explicit CompressorSheetTab(QWidget* parent = nullptr);
    void setContent(const CompressorDesign& design, UnitSystem units);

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

    std::optional<CompressorDesign> m_design;
    UnitSystem m_units = UnitSystem::si;
    SheetPicture m_picture{this, [this] {
                               refreshSheet();
                               emit imageChanged();
                           },
                           [this] { emit renderingFinished(); }};
    QScrollArea* m_scroll = nullptr;
    DatasheetView* m_view = nullptr;
};
