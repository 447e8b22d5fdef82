#pragma once
// The "Cycle link" group of the exchanger settings: take the duties from the
// solved cycle, the note while the designs belong to another cycle, the
// pressure-drop loop with the losses in the cycle and of the designs, the
// loop's status line and the removal of the losses from the cycle.
#include <QString>
#include <QWidget>

#include <optional>

class CycleModel;
class HeatExchangerModel;
class QGridLayout;
class QLabel;
class QPushButton;

class LoopPanel : public QWidget {
    Q_OBJECT
public:
    // "%.2f %%" of the fraction × 100 ("1.23 %").
    static QString percentText(double fraction);
    // The cycle has results whose link key differs from the model's.
    static bool stale(const HeatExchangerModel& model, const CycleModel& cycle);

    LoopPanel(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent = nullptr);

    QPushButton* takeButton() const { return m_take; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* staleNote() const { return m_note; }
    QLabel* statusLine() const { return m_status; }
    // The texts of the loss table, row by row ("" for the empty corner).
    std::vector<QStringList> lossRows() const;

    void refresh();

private:
    HeatExchangerModel& m_model;
    CycleModel& m_cycle;
    QPushButton* m_take = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_apply = nullptr;
    QGridLayout* m_table = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_remove = nullptr;
};
