#pragma once
// The left column of the exchanger page: the cycle link and, for the
// selected role's duty, its construction settings in titled groups (by the
// construction), the Design button and "Reset to defaults". Numbers are shown
// and typed in the user's units and stored in SI; each edit stores the
// role's whole settings record once. Return in a number field stores the
// value and designs, also while the Design button is disabled.
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class CycleModel;
class HeatExchangerModel;
class LoopPanel;
class NumberRow;
class QPushButton;
class QVBoxLayout;

class HXSettingsForm : public QWidget {
    Q_OBJECT
public:
    // Flue gas: the fired heater only; a gas side: every kind but it; else
    // the three PCHE kinds and shell-and-tube.
    static std::vector<HXKind> allowedKinds(const HXDuty& duty);
    static bool hasGasSide(const HXDuty& duty);
    // Round half away, below 1 → 0, above 8 → 8; not a number → 0.
    static int tubePasses(double typed);
    // "Design gas cooler", or "Designing…" while running.
    static QString designText(HXRole role, bool running);

    HXSettingsForm(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent = nullptr);

    LoopPanel* loopPanel() const { return m_loop; }
    QPushButton* designButton() const { return m_design; }
    QPushButton* resetButton() const { return m_reset; }
    // The group titles shown, top to bottom (after "Cycle link").
    QStringList groupTitles() const;
    // The number row with that label, or null.
    NumberRow* row(const QString& label) const;
    const std::vector<NumberRow*>& rows() const { return m_rows; }
    std::vector<HXKind> kindChoices() const;
    UnitSystem units() const { return m_units; }

    void setUnits(UnitSystem units);

private:
    void rebuild();
    void refresh();
    void store(const std::function<void(HXSettings&)>& edit);
    void design();
    const HXDuty* selectedDuty() const;
    QString structureKey() const;

    HeatExchangerModel& m_model;
    CycleModel& m_cycle;
    UnitSystem m_units = UnitSystem::si;
    LoopPanel* m_loop = nullptr;
    QWidget* m_groups = nullptr;
    QVBoxLayout* m_groupLayout = nullptr;
    QPushButton* m_design = nullptr;
    QPushButton* m_reset = nullptr;
    std::vector<NumberRow*> m_rows;
    std::vector<std::function<void()>> m_refreshers;
    QStringList m_titles;
    std::vector<HXKind> m_kinds;
    QString m_key;
};
