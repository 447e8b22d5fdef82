#pragma once
// The control side and the CO₂ charge of the plant on the P&ID page: the
// control valves above the control loops, the inventory with its key
// figures, and the operating sequences as numbered step lists. Read-only;
// each shows the run parameters it was last given.
#include "EngineeringUnits/UnitSystem.hpp"
#include "PlantDesign/RunParameters.hpp"

#include <QScrollArea>
#include <QSplitter>
#include <QWidget>

#include <vector>

class PlantTableView;
class QLabel;
class QVBoxLayout;

class ValvesAndLoops : public QSplitter {
    Q_OBJECT
public:
    explicit ValvesAndLoops(QWidget* parent = nullptr);
    void setContent(const std::vector<ControlValve>& valves, const std::vector<ControlLoop>& loops, UnitSystem units);

    PlantTableView* valveTable() const { return m_valves; }
    PlantTableView* loopTable() const { return m_loops; }

private:
    PlantTableView* m_valves = nullptr;
    PlantTableView* m_loops = nullptr;
};

class InventoryView : public QWidget {
    Q_OBJECT
public:
    explicit InventoryView(QWidget* parent = nullptr);
    void setContent(const Inventory& inventory, UnitSystem units);

    // The five key figures, title and value labels in order.
    const std::vector<QLabel*>& figureTitles() const { return m_figureTitles; }
    const std::vector<QLabel*>& figureValues() const { return m_figureValues; }
    QLabel* tankBasis() const { return m_tankBasis; }
    QLabel* volumeNote() const { return m_volumeNote; }
    PlantTableView* table() const { return m_table; }

private:
    std::vector<QLabel*> m_figureTitles;
    std::vector<QLabel*> m_figureValues;
    QLabel* m_tankBasis = nullptr;
    QLabel* m_volumeNote = nullptr;
    PlantTableView* m_table = nullptr;
};

class SequencesView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int minimumCardWidth = 420;

    explicit SequencesView(QWidget* parent = nullptr);
    void setSequences(const std::vector<OperatingSequence>& sequences);

    const std::vector<OperatingSequence>& sequences() const { return m_sequences; }
    // The card of each sequence, in order.
    QList<QWidget*> cards() const;

private:
    std::vector<OperatingSequence> m_sequences;
    QWidget* m_grid = nullptr;
};
