#pragma once
// The passage picture of one blade row: its structured mesh drawn as three
// periodic passages side by side, either as mesh lines or as a colour contour
// of a flow quantity, with the blades on top; the colour ramp, its legend and
// the choice of the plotted quantity.
#include "CFD/CFDField.hpp"
#include "CFD/PassageMesher.hpp"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPainter;

// The quantity shown; the raw value is also the title.
enum class CFDContour { pressure, mach, temperature, density, mesh };

inline constexpr std::array<CFDContour, 5> allCFDContours{CFDContour::pressure, CFDContour::mach,
                                                          CFDContour::temperature, CFDContour::density,
                                                          CFDContour::mesh};

QString rawValue(CFDContour contour);
std::optional<CFDContour> cfdContourFromRaw(const QString& text);
// The flow-field column plotted; none for the mesh.
std::optional<std::string> contourColumn(CFDContour contour);
// Fixed display units, whatever the unit system: bar, –, °C, kg/m³.
double contourDisplayValue(CFDContour contour, double value);
QString contourUnit(CFDContour contour);
// The converted column of the field; none for the mesh, without a field or
// without the column. Non-finite values stay non-finite.
std::optional<std::vector<double>> contourValues(CFDContour contour, const CFDField* field);

// The colour of a normalised value: t ≤ 0 the first stop, t ≥ 1 the last,
// linear between the six stops in between.
QColor contourColor(double t);

// Point (x, y) of the mesh moved into passage k of `copies` side by side:
// copies ÷ 2 sits in place, the others one pitch either way (a translation
// for axial rows, a rotation about the axis for radial rows).
QPointF passageCopyPoint(const PassageMesh& mesh, int copies, int k, double x, double y);

// Draws the passages into `width` × `height` of the painter: mesh lines in
// `lineColor` when `values` is absent, otherwise cells coloured by the mean
// of their corner values; then the blades.
void drawPassage(QPainter& painter, double width, double height, const PassageMesh& mesh,
                 const std::vector<double>* values, int copies, const QColor& lineColor);

// The lowest and highest finite value; none when there is none.
std::optional<std::pair<double, double>> finiteRange(const std::vector<double>& values);

// The plot as a widget that fills the frame it is given.
class PassagePlot : public QWidget {
    Q_OBJECT
public:
    explicit PassagePlot(QWidget* parent = nullptr);
    void setPassage(const PassageMesh& mesh, std::optional<std::vector<double>> values, int copies = 3);

    const PassageMesh& mesh() const { return m_mesh; }
    const std::optional<std::vector<double>>& values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PassageMesh m_mesh;
    std::optional<std::vector<double>> m_values;
    int m_copies = 3;
};

// The two end texts of the legend: the lowest value ("%.4g") and the highest
// with the unit ("%.4g %@").
std::pair<QString, QString> contourLegendTexts(double lowest, double highest, CFDContour contour);

// Lowest value, the colour ramp as a capsule bar, highest value and unit.
class ContourLegend : public QWidget {
    Q_OBJECT
public:
    ContourLegend(double lowest, double highest, CFDContour contour, QWidget* parent = nullptr);
    QString lowText() const;
    QString highText() const;

private:
    QLabel* m_low = nullptr;
    QLabel* m_high = nullptr;
};
