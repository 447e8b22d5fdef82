#pragma once
// The key figures above the expander's result tabs: shaft power, speed, the
// reference diameter, the three efficiencies, the cycle's assumed
// efficiency (when the duty came from the cycle), Ns / Ds and U/c₀ with the
// reaction, in a grid whose columns follow the width (each at least 128).
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class FittedLabel;

class HeaderKPIs : public QWidget {
    Q_OBJECT
public:
    struct Figure {
        QString label;
        QString value;
        bool operator==(const Figure&) const = default;
    };

    static constexpr int minimumCellWidth = 128;
    static constexpr int spacing = 10;

    // The cells in order: eight, or nine with the cycle's efficiency.
    static std::vector<Figure> figures(const TurbineDesign& design, UnitSystem units, std::optional<double> cycleEta);
    // max(1, ⌊(width + 10) / (cellMinimum + 10)⌋); 138 a column by default.
    static int columnCount(int width, int cellMinimum = minimumCellWidth);

    // Values shrink to `minimumScale` of their size before they are cut.
    explicit HeaderKPIs(QWidget* parent = nullptr, double minimumScale = 0.7);
    void setContent(const TurbineDesign& design, UnitSystem units, std::optional<double> cycleEta);
    // Any list of figures (the exchanger page's).
    void setFigures(std::vector<Figure> figures);

    const std::vector<Figure>& shown() const { return m_figures; }
    int columns() const { return columnCount(width(), cellMinimum()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cell {
        QWidget* box = nullptr;
        QLabel* label = nullptr;
        FittedLabel* value = nullptr;
    };
    int cellHeight() const;
    // The narrowest a cell may be: 128, or wider where a value at its
    // smallest size needs it.
    int cellMinimum() const;
    void place();

    std::vector<Figure> m_figures;
    std::vector<Cell> m_cells;
    double m_minimumScale = 0.7;
};
