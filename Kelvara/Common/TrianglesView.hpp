#pragma once
// Velocity triangles of the first two stages: one small drawing per
// triangle (absolute velocity blue, relative red, blade speed green), its
// name and its three speeds, under a legend of the arrow colours. All shown
// triangles share one scale so that they can be compared. The paint
// functions serve the compressor page and the report too.
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QColor>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QPainter;
class QPointF;
class QRectF;

namespace Triangles {

inline const QColor absoluteColour{0, 110, 230};
inline const QColor relativeColour{215, 40, 40};
inline const QColor bladeColour{40, 160, 60};

// The first four triangles (the first two stages), or all when fewer.
std::vector<VelocityTriangle> shown(const std::vector<VelocityTriangle>& triangles);

// Points per m/s for a canvas of width × height, common to `shown`.
double scale(const std::vector<VelocityTriangle>& shown, double width, double height);

// "U 200 m/s · c 180 m/s · w 112 m/s" (3 significant digits).
QString speedLine(const VelocityTriangle& triangle, UnitSystem units);

// One arrow: a 2-point line and a filled head 9 long and 8 wide.
void drawArrow(QPainter& painter, const QColor& colour, const QPointF& from, const QPointF& to);

// One triangle in `rect` at `scale` points per m/s: c from the origin, w
// from the origin, U from the tip of w to the tip of c.
void drawTriangle(QPainter& painter, const QRectF& rect, const VelocityTriangle& triangle, double scale);

} // namespace Triangles

class TrianglesView : public QWidget {
    Q_OBJECT
public:
    static inline const QString note = QStringLiteral("First two stages shown; all stations are in the Stations tab.");

    explicit TrianglesView(QWidget* parent = nullptr);
    void setTriangles(const std::vector<VelocityTriangle>& triangles, UnitSystem units);

    int cellCount() const;
    QString cellName(int index) const;
    QString cellSpeeds(int index) const;
    bool noteShown() const;

private:
    struct Cell {
        QWidget* box = nullptr;
        QWidget* canvas = nullptr;
        QLabel* name = nullptr;
        QLabel* speeds = nullptr;
    };

    std::vector<VelocityTriangle> m_shown;
    std::vector<Cell> m_cells;
    QLabel* m_note = nullptr;
};
