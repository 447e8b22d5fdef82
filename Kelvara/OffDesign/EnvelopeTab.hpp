#pragma once
// The "Envelope" tab of the off-design page: net power over the cooling
// temperature for several heat-source (or turbine inlet) temperatures, red
// crosses on the points outside the safe envelope and a dashed rule at the
// design cooling temperature.
#include "EngineeringUnits/UnitSystem.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

#include <QString>
#include <QWidget>

class OffDesignModel;
class QChart;
class QPushButton;

namespace EnvelopeText {

// "Source 550 °C" or "TIT 550 °C": three significant digits, never fewer
// digits than the integer part has.
QString seriesLabel(double heat, bool fired, UnitSystem units);
// A converged point beyond the safe envelope: surge margin under 5 % or high
// pressure more than 5 % above the design's (both strict).
bool outsideEnvelope(const OffDesignPoint& point, double designHighPressure);

} // namespace EnvelopeText

class EnvelopeTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString noteText = QStringLiteral(
        "Red crosses: high pressure more than 5 % above design or surge margin under 5 % — outside the safe operating "
        "envelope without inventory control. Missing points did not converge (the compressor cannot match the turbine "
        "there).");

    EnvelopeTab(OffDesignModel& model, const OffDesignBasis& basis, UnitSystem units, QWidget* parent = nullptr);

    QPushButton* runButton() const { return m_run; }
    // Null while the envelope is empty.
    QChart* chart() const { return m_chart; }
    // Chart values of the red crosses and of the design rule.
    const std::vector<QPointF>& crosses() const { return m_crosses; }
    double designRule() const { return m_designRule; }

private:
    QPushButton* m_run = nullptr;
    QChart* m_chart = nullptr;
    std::vector<QPointF> m_crosses;
    double m_designRule = 0;
};
