#pragma once
// The editor of a cycle starting point: two grids of number rows beside each
// other, shown in display units (bar, °C, kW, %) and stored in the record's
// units. A number row shows stored / scale − offset and stores
// (typed + offset) × scale; an optional field shows its substitute while
// absent (0 kW, 100 %) and becomes present with any entry. Text that is not
// a number leaves the stored value as it was.
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class NumberRow;
class QCheckBox;
class QComboBox;

class PresetEditor : public QWidget {
    Q_OBJECT
public:
    // `preset` gives the starting point being edited; every edit goes into
    // it at once.
    PresetEditor(std::function<CyclePreset&()> preset, QWidget* parent = nullptr);

    // Shows the starting point's values again.
    void refresh();

    // The row with this label; null when there is none.
    NumberRow* row(const QString& label) const;
    QComboBox* layoutPicker() const { return m_layout; }
    QCheckBox* firedSwitch() const { return m_fired; }

signals:
    // A value was stored.
    void edited();

private:
    std::function<CyclePreset&()> m_preset;
    QComboBox* m_layout = nullptr;
    QCheckBox* m_fired = nullptr;
    std::vector<NumberRow*> m_rows;
};
