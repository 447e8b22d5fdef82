#pragma once
// The Brayton cycle page: the input column on the left (with its Calculate
// button), the results column on the right (running line, error line, the
// solved cycle and the sweep, or the "No cycle yet" placeholder) and the
// page's toolbar with "Load example", "Calculate" (Ctrl+Return while the
// page is shown) and the "Units" picker. A thin view over the shared cycle
// model: it keeps nothing but its copy of the unit-system setting.
#include "EngineeringUnits/UnitSystem.hpp"

#include <QString>
#include <QWidget>

class CycleInputsForm;
class CycleModel;
class CycleResultsView;
class PageFrame;
class QAbstractButton;
class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
class SweepPanel;

class CycleView : public QWidget {
    Q_OBJECT
public:
    static inline const QString pageTitle = QStringLiteral("Brayton Cycle");
    static inline const QString runningText = QStringLiteral("Optimizing pressures and sizing the cycle…");
    static inline const QString placeholderTitle = QStringLiteral("No cycle yet");
    // "Enter the heat source and cooling, then press Calculate (…)." with the
    // Calculate shortcut as this desktop writes it ("Ctrl+Return").
    static QString placeholderDescription();
    static constexpr int inputsColumnWidth = 370;

    explicit CycleView(CycleModel& model, QWidget* parent = nullptr);

    // The page's unit system: the stored one, SI for an unknown text.
    UnitSystem units() const { return m_units; }

    CycleModel& model() const { return m_model; }

    QToolBar* toolbar() const { return m_toolbar; }
    QAction* loadExampleAction() const { return m_loadExample; }
    QAction* calculateAction() const { return m_calculate; }
    // The "Units" segments, "SI" then "US customary".
    QAbstractButton* unitsSegment(UnitSystem units) const;

    QScrollArea* inputsColumn() const { return m_inputsColumn; }
    CycleInputsForm* inputsForm() const { return m_form; }
    QPushButton* calculateButton() const { return m_calculateButton; }

    QScrollArea* resultsColumn() const { return m_resultsColumn; }
    QWidget* runningLine() const { return m_runningLine; }
    QWidget* errorLine() const;
    QLabel* errorText() const;
    QWidget* placeholder() const { return m_placeholder; }
    // Null while the model holds no results.
    CycleResultsView* resultsView() const { return m_resultsView; }
    SweepPanel* sweepPanel() const { return m_sweepPanel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* buildToolbar();
    void placeRunningLine();
    QScrollArea* buildInputsColumn();
    QScrollArea* buildResultsColumn();

    void unitSystemChanged(UnitSystem units);
    void refreshRunState();
    void refreshMessage();
    // Results and path arrive together; one rebuild after both.
    void scheduleResults();
    void refreshResults();
    void refreshVisibility();

    CycleModel& m_model;
    PageFrame* m_frame = nullptr;
    UnitSystem m_units;

    QToolBar* m_toolbar = nullptr;
    QAction* m_loadExample = nullptr;
    QAction* m_calculate = nullptr;

    QScrollArea* m_inputsColumn = nullptr;
    CycleInputsForm* m_form = nullptr;
    QPushButton* m_calculateButton = nullptr;

    QScrollArea* m_resultsColumn = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    QWidget* m_runningLine = nullptr;
    QWidget* m_placeholder = nullptr;
    CycleResultsView* m_resultsView = nullptr;
    SweepPanel* m_sweepPanel = nullptr;
    bool m_resultsScheduled = false;
};
