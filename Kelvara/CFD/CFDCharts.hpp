#pragma once
// The two charts of the CFD page: the convergence of the row being solved
// (log10 of the RMS density residual over the iterations, with the residual
// target as a dashed line) and the blade loading of a finished row (static
// pressure on the blade surfaces over the axial position or the radius).
#include "CFD/CFDPlan.hpp"
#include "CFD/CFDRunner.hpp"

#include <QString>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;

namespace CFDCharts {

// √(x² + y²) point by point, as long as the shorter list.
std::vector<double> radii(const std::vector<double>& x, const std::vector<double>& y);

// "Convergence — " and the name of the plan row at `rowIndex` (nothing after
// the dash when the index is outside the rows).
QString convergenceTitle(const std::vector<CFDRow>& rows, int rowIndex);

// The first `count` points of the report and the target line. The caller owns the chart.
QChart* convergenceChart(const CFDProgress& progress, int count, double target);

// Pressures (Pa) in bar over positions (m) in mm, points only. The caller owns the chart.
QChart* bladeLoadingChart(const std::vector<double>& positions, const std::vector<double>& pressures, bool axial);

inline const QString bladeLoadingCaption =
    QStringLiteral("Pressure and suction sides together: the gap between the two branches is the blade loading.");

} // namespace CFDCharts

// A chart view of a fixed height across the full width.
class CFDChartView : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the chart.
    CFDChartView(QChart* chart, int height, QWidget* parent = nullptr);
    QChart* chart() const;

private:
    QChartView* m_view = nullptr;
};
