#pragma once
// One solved cycle on the cycle page: key-figure tiles, a summary line, the
// design's checks and warnings, the figure sections, the state point table
// and the temperature–entropy diagram. The view keeps nothing of its own:
// every text is computed from the results, the path and the unit system, and
// the whole view is rebuilt when any of them changes.
//
// Also the titled section box the cycle page shares; the grid whose column
// count follows the available width is in Common.
#include "BraytonCycle/CycleResults.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/AdaptiveGridLayout.hpp"
#include "Kelvara/Cycle/CyclePath.hpp"

#include <QColor>
#include <QGroupBox>
#include <QLayout>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QPalette;
class QVBoxLayout;

// One line of a figure section: label and value text.
struct FigureRow {
    QString label;
    QString value;

    bool operator==(const FigureRow&) const = default;
};

// Number texts of the results, free of any widget. Fixed-decimal texts use a
// point and no grouping whatever the locale; a value that is not finite
// reads "—".
namespace ResultText {

// `value` with `decimals` decimals, "—" when not finite.
QString fixed(double value, int decimals);
// `si` converted for `quantity` in `units`, to `digits` significant digits,
// then a blank and the unit label.
QString quantity(double si, Quantity quantity, int digits, UnitSystem units);

} // namespace ResultText

// Orange for warnings and red for errors, each darkened or lightened until it
// reads at 4.5:1 against the palette's window colour.
QColor warningColor(const QPalette& palette);
QColor errorColor(const QPalette& palette);

// A titled group box: the title in the headline style above the content,
// which keeps the body font.
class SectionBox : public QGroupBox {
    Q_OBJECT
public:
    SectionBox(const QString& title, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content = nullptr;
};

class CycleResultsView : public QWidget {
    Q_OBJECT
public:
    // Height given to the state table: 26 points per state plus its header.
    static int stateTableHeight(std::size_t stateCount) { return 26 * static_cast<int>(stateCount) + 44; }
    static constexpr int diagramHeight = 380;

    CycleResultsView(CycleResults results, std::vector<PathPoint> path, UnitSystem units,
                     QWidget* parent = nullptr);

    const CycleResults& results() const { return m_results; }
    const std::vector<PathPoint>& path() const { return m_path; }
    UnitSystem units() const { return m_units; }

    // Each rebuilds the view.
    void setContent(CycleResults results, std::vector<PathPoint> path, UnitSystem units);
    void setUnits(UnitSystem units);

    // The texts shown, in order.
    static std::vector<FigureRow> keyFigures(const CycleResults& results, UnitSystem units);
    static QString summaryLine(const CycleResults& results);
    static std::vector<FigureRow> cycleRows(const CycleResults& results, UnitSystem units);
    static std::vector<FigureRow> machineRows(const CycleResults& results, UnitSystem units);
    static std::vector<FigureRow> electricalRows(const CycleResults& results, UnitSystem units = UnitSystem::si);
    // Only for a fired design; empty otherwise.
    static std::vector<FigureRow> firedRows(const CycleResults& results, UnitSystem units);
    // "Cycle", "Heat exchangers and machines", "Electrical and comparison"
    // and, for a fired design, "Fired heater (natural gas)".
    static QStringList sectionTitles(const CycleResults& results);

    // The boxes on screen (for the page and its tests); the warnings box is
    // null when the results carry no warnings.
    QGroupBox* warningsBox() const { return m_warningsBox; }
    QList<QGroupBox*> sectionBoxes() const { return m_sectionBoxes; }
    QGroupBox* stateBox() const { return m_stateBox; }
    QGroupBox* diagramBox() const { return m_diagramBox; }

private:
    void rebuild();

    CycleResults m_results;
    std::vector<PathPoint> m_path;
    UnitSystem m_units;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QGroupBox* m_warningsBox = nullptr;
    QList<QGroupBox*> m_sectionBoxes;
    QGroupBox* m_stateBox = nullptr;
    QGroupBox* m_diagramBox = nullptr;
};
