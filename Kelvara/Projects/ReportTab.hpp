#pragma once
// The Customer report tab of the projects page: the report's title, the
// preparer (the stored setting "reportPreparedBy", edited in place) and the
// notes for the customer, the ten section switches, which content the other
// pages offer, and "Create PDF report…", which asks for a file, gathers the
// report content from the project store and the page models, writes the
// report and opens it.
//
// Title, notes and switches live as long as the page; only the preparer is
// stored.
#include "Kelvara/Report/ReportContent.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class ProjectStore;
class ProjectsView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace ReportTabText {

inline const QString notice = QStringLiteral(
    "Solve (or load) a cycle first; the report describes the cycle on the Brayton Cycle page and the components "
    "designed for it.");

// "Project, customer and revision come from the project selected on the
// Projects tab" and ": <name>." or the note that none is selected.
QString projectLine(const ProjectStore& store);

// The proposed file name: the selected project's name, else the project text
// of the inputs the results were solved from, else "Kelvara"; made safe as a
// file name (the rule of project files) and followed by " - Kelvara report.pdf".
QString proposedFileName(const ProjectStore& store, const QString& resultsProject);

// "12 pages written."
QString pagesWritten(int pages);

} // namespace ReportTabText

class ReportTab : public QWidget {
    Q_OBJECT
public:
    // One row of "Available content".
    struct Availability {
        QString name;
        bool available = false;
        QString hint;  // shown after " — " when missing
        // "Cycle" alone, or "Cycle — solve it on the Brayton Cycle page".
        QString text() const;
    };

    explicit ReportTab(ProjectsView& page, QWidget* parent = nullptr);

    // The six rows in their fixed order, from the page models as they are now.
    std::vector<Availability> availability() const;

    // The title, notes and switches as set on the tab. Its preparer keeps
    // the default: a report takes the stored setting's instead.
    const ReportOptions& options() const { return m_options; }
    const std::optional<QString>& reportStatus() const { return m_status; }

    // "Create PDF report…": nothing without a solved cycle or when the save
    // panel is cancelled.
    void createReport();

    // Writes the report to `path`: the page count, or the reason it failed.
    // The design report writer by default; tests may put another here.
    struct WriteOutcome {
        int pages = 0;
        std::optional<QString> failure;
    };
    using Writer = std::function<WriteOutcome(ProjectsView& page, const ReportOptions& options, const QString& path)>;
    static void setWriter(Writer writer);

    QLabel* noticeLabel() const { return m_notice; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* preparedByField() const { return m_preparedBy; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLabel* projectLineLabel() const { return m_projectLine; }
    // The ten switches in order.
    const std::array<QCheckBox*, 10>& sectionSwitches() const { return m_switches; }
    // The six "Available content" texts, as shown.
    QStringList availabilityTexts() const;
    QPushButton* createButton() const { return m_create; }
    QLabel* statusLabel() const { return m_statusLabel; }

private:
    void update();
    void setStatus(const QString& status);

    ProjectsView& m_page;
    ReportOptions m_options;
    std::optional<QString> m_status;

    QLabel* m_notice = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_preparedBy = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_projectLine = nullptr;
    std::array<QCheckBox*, 10> m_switches{};
    QVBoxLayout* m_availabilityLayout = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> m_availabilityRows;  // symbol, text
    QPushButton* m_create = nullptr;
    QLabel* m_statusLabel = nullptr;
};
