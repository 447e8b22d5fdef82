#pragma once
// The "Two-phase" tab of the compressor page: the verdict of the inducer's
// near-critical check, its states and limits in the page's units, the
// pressure–temperature chart near the critical point and the method.
#include "EngineeringUnits/UnitSystem.hpp"

#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class NearCriticalChart;
class QGridLayout;
class QLabel;

class NearCriticalView : public QWidget {
    Q_OBJECT
public:
    static inline const QString method = QStringLiteral(
        "Method: the inlet isentrope is followed to where it meets the CO₂ saturation dome. The blade suction "
        "surface accelerates the flow above the inducer shroud relative velocity by the suction-peak factor; the "
        "local static pressure there must stay above the crossing pressure, otherwise flashing or condensation "
        "begins at the leading edge. In optimum-speed mode the speed is reduced until about 1 bar of margin "
        "remains.");

    using Row = std::pair<QString, QString>;  // label, value

    explicit NearCriticalView(QWidget* parent = nullptr);

    void setDesign(const CompressorDesign& d, UnitSystem units);

    // The state table of a design, in its order.
    static std::vector<Row> stateRows(const CompressorDesign& d, UnitSystem units);

    QLabel* verdict() const { return m_verdict; }
    bool verdictPassed() const { return m_passed; }
    const std::vector<Row>& rows() const { return m_rows; }
    NearCriticalChart* chart() const { return m_chart; }

private:
    QLabel* m_verdictIcon = nullptr;
    QLabel* m_verdict = nullptr;
    QGridLayout* m_table = nullptr;
    NearCriticalChart* m_chart = nullptr;
    std::vector<Row> m_rows;
    bool m_passed = false;
};
