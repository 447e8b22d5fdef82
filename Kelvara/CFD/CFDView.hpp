#pragma once
// The CFD verification page: the toolbar (Show in File Manager, Run on
// Ctrl+Return or Stop), the settings column (expander, solver choice, run
// settings, run and write buttons, status) and the results pane (the
// message line with a run's error or the notice of a case made for other
// cycle results, then the empty states or the result sections). It keeps only the
// contour choice of its own; the solver path is the stored "su2Path" setting
// and everything else lives in the CFD page model.
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/CFD/PassagePlot.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CFDModel;
class CycleModel;
class NumberRow;
class PageFrame;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
class TurbineModel;

class CFDView : public QWidget {
    Q_OBJECT
public:
    static inline const QString pageTitle = QStringLiteral("CFD Verification");

    CFDView(CFDModel& model, TurbineModel& turbine, std::function<void()> goToExpander, QWidget* parent = nullptr);
    // Also follows the cycle: a case whose expander design was made for other
    // cycle results says so on the message line, with "Take duty".
    CFDView(CFDModel& model, TurbineModel& turbine, CycleModel& cycle, std::function<void()> goToExpander,
            QWidget* parent = nullptr);

    CFDModel& model() const { return m_model; }
    CFDContour contour() const { return m_contour; }
    void setContour(CFDContour contour);

    // The open dialog of "Choose…", replaceable so tests can script the answer.
    using SolverChooser = std::function<std::optional<QString>(QWidget* parent)>;
    static void setSolverChooser(SolverChooser chooser);

    // Texts of the settings column, free of widgets.
    static QString expanderLine(const CFDPlan& plan, UnitSystem units = UnitSystem::si);
    static QString rowCountSentence(size_t rows);
    // None when the first plan row has no mesh.
    static std::optional<QString> meshLine(const CFDModel& model);
    static const QString modelHelpText;
    static const QString caseFolderCaption;

    // Redraws whatever is pending now rather than on the next event-loop turn.
    void refreshNow();

    QToolBar* toolbar() const { return m_toolbar; }
    QAction* runAction() const { return m_runAction; }
    QAction* stopAction() const { return m_stopAction; }
    QAction* showFolderAction() const { return m_showFolder; }
    QScrollArea* settingsColumn() const { return m_settingsColumn; }
    QPushButton* runButton() const { return m_runButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QPushButton* writeButton() const { return m_writeButton; }
    QLineEdit* su2PathField() const { return m_su2Field; }
    QPushButton* chooseButton() const { return m_chooseButton; }
    QPushButton* useBundledButton() const { return m_useBundled; }
    QComboBox* solverPicker() const { return m_solverPicker; }
    QComboBox* meshPicker() const { return m_meshPicker; }
    NumberRow* iterationsRow() const { return m_iterations; }
    NumberRow* residualRow() const { return m_residual; }
    NumberRow* cflStartRow() const { return m_cflStart; }
    NumberRow* cflMaxRow() const { return m_cflMax; }
    QCheckBox* matchAngleToggle() const { return m_matchAngle; }
    // The frame's message line: an error, or the notice of a stale case.
    QWidget* errorBanner() const;
    QLabel* errorText() const;
    QWidget* resultsContent() const { return m_resultsContent; }

private:
    CFDView(CFDModel& model, TurbineModel& turbine, CycleModel* cycle, std::function<void()> goToExpander,
            QWidget* parent);
    QToolBar* buildToolbar();
    QScrollArea* buildSettingsColumn();
    QWidget* buildResultsPane();

    void designChanged();
    void scheduleRefresh();
    void refreshToolbar();
    void refreshExpanderGroup();
    void refreshSolverGroup();
    void refreshModelGroup();
    void refreshButtons();
    void refreshStatus();
    void refreshError();
    std::optional<QString> dutyNotice() const;
    void refreshResults();
    void fillSections();
    QString passageKey() const;
    void chooseSolver();
    void runNow();
    void stopNow();

    CFDModel& m_model;
    PageFrame* m_frame = nullptr;
    TurbineModel& m_turbine;
    CycleModel* m_cycle = nullptr;  // none: the page does not follow the cycle
    std::function<void()> m_goToExpander;
    CFDContour m_contour = CFDContour::pressure;
    QString m_seenDesignKey;
    bool m_refreshScheduled = false;

    QToolBar* m_toolbar = nullptr;
    QAction* m_showFolder = nullptr;
    QAction* m_runAction = nullptr;
    QAction* m_stopAction = nullptr;

    QScrollArea* m_settingsColumn = nullptr;
    QVBoxLayout* m_expanderBox = nullptr;
    QVBoxLayout* m_solverBox = nullptr;
    QLabel* m_solverLabel = nullptr;
    QLabel* m_solverNote = nullptr;
    QLineEdit* m_su2Field = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QPushButton* m_useBundled = nullptr;
    QLabel* m_bundledCaption = nullptr;
    QComboBox* m_solverPicker = nullptr;
    QComboBox* m_meshPicker = nullptr;
    QLabel* m_meshLine = nullptr;
    NumberRow* m_iterations = nullptr;
    NumberRow* m_residual = nullptr;
    QCheckBox* m_matchAngle = nullptr;
    NumberRow* m_cflStart = nullptr;
    NumberRow* m_cflMax = nullptr;
    QPushButton* m_runButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_writeButton = nullptr;
    QLabel* m_status = nullptr;

    QVBoxLayout* m_paneLayout = nullptr;
    QWidget* m_resultsContent = nullptr;
    QVBoxLayout* m_sectionsColumn = nullptr;  // while the sections are shown
    QString m_sectionsPlanKey;
    QWidget* m_passage = nullptr;
    QString m_passageKey;
};
