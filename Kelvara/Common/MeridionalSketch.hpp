#pragma once
// The meridional section of a turbine or compressor: the profile's polylines
// (z axial, r radial, metres) drawn above the machine axis with their mirror
// image below it, coloured by layer, at one scale in both directions, with a
// scale bar in millimetres. `draw` paints onto any device (a widget, an
// image, a PDF page); the Section tabs, datasheets and report all use it.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>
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

// The scale-bar length in metres: the first of 1, 2, 5 … 200 mm longer than
// 60 points, else 200 mm.
double scaleBarLength(double scale);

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
          const QColor& secondary, const QFont& captionFont);

} // namespace MeridionalSketch

// The sketch as a widget that fills the space its layout gives it.
class MeridionalSketchView : public QWidget {
    Q_OBJECT
public:
    explicit MeridionalSketchView(QWidget* parent = nullptr);
    void setProfile(std::vector<ProfileLine> profile);
    const std::vector<ProfileLine>& profile() const { return m_profile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ProfileLine> m_profile;
};
