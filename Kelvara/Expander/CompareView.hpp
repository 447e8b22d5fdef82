#pragma once
// The "Compare" tab: the current duty designed once with each turbine kind,
// side by side, so that the user can pick the kind that suits it. The first
// visit starts the comparison when there is none yet and none is running.
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"

#include <QWidget>

#include <vector>

class QProgressBar;
class QPushButton;
class ResultTable;
struct ResultCell;

class CompareView : public QWidget {
    Q_OBJECT
public:
    static inline const QColor reviewColour{235, 120, 0};
    static inline const QColor passColour{40, 160, 60};

    // The eight cells of one comparison row.
    static std::vector<ResultCell> cells(const TurbineModel::ComparisonRow& row, UnitSystem units);

    CompareView(TurbineModel& model, UnitSystem units, QWidget* parent = nullptr);
    void setUnits(UnitSystem units);

    QPushButton* button() const { return m_button; }
    QProgressBar* progress() const { return m_progress; }
    ResultTable* table() const { return m_table; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    TurbineModel& m_model;
    UnitSystem m_units;
    QPushButton* m_button = nullptr;
    QProgressBar* m_progress = nullptr;
    ResultTable* m_table = nullptr;
};
