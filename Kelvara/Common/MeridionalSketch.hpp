#pragma once
// The meridional section of a turbine or compressor: the profile's polylines
// (z axial, r radial, metres) drawn above the machine axis with their mirror
// image below it, coloured by layer, at one scale in both directions, with a
// scale bar in the length unit of the page (mm or in). `draw` paints onto any device (a widget, an
// image, a PDF page); the Section tabs, datasheets and report all use it.
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QVector>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QPainter;
class QRectF;
class QSizeF;

namespace MeridionalSketch {

// Where the drawing sits in a canvas of a given size.
struct Frame {
    double scale = 0;  // points per metre, both directions
    double x0 = 0;     // x of zmin
    double yc = 0;     // y of the axis
    double zmin = 0;
};

// The frame of a profile in a canvas; none when the profile has no points.
std::optional<Frame> frame(const std::vector<ProfileLine>& profile, double width, double height);

// The scale-bar length in metres: the first of 1, 2, 5 … 200 mm (in US
// customary 0.05, 0.1, 0.2 … 10 in) longer than 60 points, else the longest.
double scaleBarLength(double scale, UnitSystem units = UnitSystem::si);
// The bar's label: its length in the display unit with the one formatter of
// every value ("50 mm", "0.5 in").
QString scaleBarText(double length, UnitSystem units);

struct LayerStyle {
    QColor colour;
    bool filled = true;     // filled when the line is closed
    double width = 1.6;
    QVector<qreal> dashes;  // points; empty for a solid line
    bool mirrored = true;   // drawn again below the axis
};

// "ROTOR…", "BUCKETS" and "WHEEL-DISK" blue, "NOZZLE" orange outline,
// "STATOR" orange, "CASING" gray, "SHAFT" brown, "CENTERLINE" dashed in the
// secondary colour and never mirrored; any other layer in the primary colour.
LayerStyle layerStyle(const std::string& layer, const QColor& primary, const QColor& secondary);

// Paints the sketch into `rect`. Nothing at all for a profile without points.
void draw(QPainter& painter, const QRectF& rect, const std::vector<ProfileLine>& profile, const QColor& primary,
          const QColor& secondary, const QFont& captionFont, UnitSystem units = UnitSystem::si);

} // namespace MeridionalSketch

// The sketch as a widget that fills the space its layout gives it.
class MeridionalSketchView : public QWidget {
    Q_OBJECT
public:
    explicit MeridionalSketchView(QWidget* parent = nullptr);
    void setProfile(std::vector<ProfileLine> profile);
    const std::vector<ProfileLine>& profile() const { return m_profile; }
    // The unit of the scale bar.
    void setUnits(UnitSystem units);
    UnitSystem units() const { return m_units; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ProfileLine> m_profile;
    UnitSystem m_units = UnitSystem::si;
};
