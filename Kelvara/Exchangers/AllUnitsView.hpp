#pragma once
// The "All units" tab: every exchanger designed for the current cycle in one
// table with totals of area, mass and CO₂ inventory, the CO₂-side pressure
// drops of the designs against the losses the cycle assumes, the cycle's
// figures and what the pressure-drop loop does with them.
#include "EngineeringUnits/UnitSystem.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class CycleModel;
class HeatExchangerModel;
class QGridLayout;
class QLabel;

class AllUnitsView : public QWidget {
    Q_OBJECT
public:
    static QStringList header();
    // One row per role of the duties that has a design, in duty order.
    static std::vector<QStringList> designRows(const HeatExchangerModel& model, UnitSystem units);
    // "Total", six empty cells, then area, mass and CO₂ sums.
    static QStringList totalRow(const HeatExchangerModel& model, UnitSystem units);
    static std::optional<QString> lossText(const HeatExchangerModel& model);
    static QString lossText(double dpHP, double hp, double dpLP, double lp, double cycleHP, double cycleLP);
    static std::optional<QString> cycleText(const CycleModel& cycle, UnitSystem units);
    static QString explanation();

    AllUnitsView(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent = nullptr);
    void setUnits(UnitSystem units);
    void refresh();

private:
    HeatExchangerModel& m_model;
    CycleModel& m_cycle;
    UnitSystem m_units = UnitSystem::si;
    QGridLayout* m_grid = nullptr;
    QLabel* m_losses = nullptr;
    QLabel* m_cycleLine = nullptr;
};
