#pragma once
// The one-page datasheet of an exchanger design: header, the two streams,
// the thermal and build figures, the T–Q chart beside a picture of the 3-D
// model, the main dimensions, the checks, the warnings and a footnote naming
// the correlations. It reads no page model, so the tab, the PDF export and
// the report all draw it from (design, units, picture).
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "Kelvara/Common/DatasheetParts.hpp"
#include "Kelvara/Common/SheetPicture.hpp"

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace HXSheet {

using DatasheetParts::Row;
using DatasheetParts::Section;

// Fluid, mass flow, inlet and outlet temperatures, inlet pressure and drop.
std::vector<Row> sideRows(const HXStream& stream, double pressureDrop, UnitSystem units);
std::vector<Row> thermalRows(const HXDesign& d, UnitSystem units);
std::vector<Row> buildRows(const HXDesign& d, UnitSystem units);
// The first 20 geometry rows, "group: name" and the dimension text.
std::vector<Row> dimensionRows(const HXDesign& d, UnitSystem units);
QString subtitle(const HXDesign& d);
QString footnote(const HXDesign& d);

// Paints (measures without a painter) the sheet; returns its height.
double paint(QPainter* painter, const HXDesign& d, UnitSystem units, const std::optional<QImage>& image,
             double width = DatasheetParts::sheetWidth, const QDate& date = QDate::currentDate());
// The 3-D model rendered at 900 × 700 on white, or none.
std::optional<QImage> picture(const HXDesign& d);

} // namespace HXSheet

// The "Sheet" tab: the datasheet inset by 20 points. Its picture is rendered
// once per design (role, area and mass) on a worker thread while the sheet is
// on screen; the previous picture stays until the new one is stored, and a
// picture for a design no longer shown is dropped.
class HXSheetTab : public QWidget {
    Q_OBJECT
public:
    explicit HXSheetTab(QWidget* parent = nullptr);
    void setContent(const HXDesign& d, UnitSystem units);

    static QString pictureKey(const HXDesign& d);
    const std::optional<QImage>& image() const { return m_picture.image(); }
    QString renderedKey() const { return m_picture.key(); }
    // Pictures stored so far.
    int renderCount() const { return m_picture.renderCount(); }
    // Whether a picture is being rendered for the design shown.
    bool rendering() const { return m_picture.rendering(); }
    DatasheetView* sheet() const { return m_view; }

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

    DatasheetView* m_view = nullptr;
    std::optional<HXDesign> m_design;
    UnitSystem m_units = UnitSystem::si;
    SheetPicture m_picture{this, [this] {
                               refreshSheet();
                               emit imageChanged();
                           },
                           [this] { emit renderingFinished(); }};
};

// Asks where to save "Kelvara-<role>-datasheet.pdf" and writes the sheet on
// one page 56 points wider and taller than it; the message when the write failed.
std::optional<QString> exportExchangerDatasheetPDF(const HXDesign& design, UnitSystem units, QWidget* parent);
