#pragma once
// The CO₂ phase diagram: the saturation dome on a pressure–enthalpy or a
// temperature–entropy chart in display units, the critical point and, when a
// state is given, the state and (on the temperature–entropy chart) the isobar
// through it from 217.092 K to 1100 K.
#include "CO2Properties/CO2.hpp"
#include "Kelvara/Common/ChartDrawing.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QChart;
class QChartView;
class QPainter;
class QRectF;
class QSize;

enum class ChartKind {
    pressureEnthalpy,    // "Pressure – enthalpy": x h, y p on a logarithmic scale
    temperatureEntropy,  // "Temperature – entropy": x s, y T
};

inline constexpr std::array<ChartKind, 2> allChartKinds{ChartKind::pressureEnthalpy,
                                                        ChartKind::temperatureEntropy};

// The raw text is the title and the identity (an en dash between blanks).
std::string_view rawValue(ChartKind kind);
std::optional<ChartKind> chartKindFromRaw(std::string_view text);

template <>
struct std::hash<ChartKind> {
    std::size_t operator()(ChartKind kind) const noexcept {
        return std::hash<std::string_view>{}(rawValue(kind));
    }
};

class PhaseDiagramView : public QWidget {
    Q_OBJECT
public:
    PhaseDiagramView(ChartKind kind, std::optional<CO2State> state, UnitSystem units,
                     QWidget* parent = nullptr);
    ~PhaseDiagramView() override;

    ChartKind kind() const { return m_kind; }
    const std::optional<CO2State>& state() const { return m_state; }
    UnitSystem units() const { return m_units; }
    // The states along the isobar through the state, without two-phase
    // states; kept across changes of kind and units.
    const std::vector<CO2State>& isobar() const { return m_isobar; }

    void setKind(ChartKind kind);
    // A state at another pressure (or none after a state) starts the isobar
    // task again on the next turn of the event loop; one at the same
    // pressure only moves the marker.
    void setState(std::optional<CO2State> state);
    void setUnits(UnitSystem units);

    // Plotted position of a state on the current chart, in display units.
    std::pair<double, double> axisValues(const CO2State& state) const;
    static std::pair<double, double> axisValues(ChartKind kind, UnitSystem units, const CO2State& state);

    // The dome as one line: the liquid branch upwards ("Saturated liquid",
    // ids 0 … n−1), then the vapour branch downwards ("Saturated vapor",
    // ids n … 2n−1).
    std::vector<DiagramPoint> domePoints() const;
    static std::vector<DiagramPoint> domePoints(ChartKind kind, UnitSystem units);

    // The isobar as points "Isobar", ids from 10000.
    std::vector<DiagramPoint> isobarPoints() const;

    // The isobar task: solves the isobar through the state (or empties it).
    void loadIsobar();

    // The chart as currently drawn (owned by the view).
    QChart* chart() const;
    // A new chart of the current content; the caller owns it.
    QChart* buildChart() const;

signals:
    // After every run of the isobar task.
    void isobarChanged();

private:
    void scheduleIsobar();
    void rebuild();

    ChartKind m_kind;
    std::optional<CO2State> m_state;
    UnitSystem m_units;
    std::vector<CO2State> m_isobar;

    // The identity of the last isobar task: the state's pressure, or none.
    std::optional<double> m_isobarPressure;
    bool m_isobarStarted = false;
    bool m_isobarPending = false;

    QChartView* m_view = nullptr;
};
