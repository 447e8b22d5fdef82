/*
 * Builds the form for the design report and drives writing it. Title, notes and section switches
 * go into m_options as the user edits them, while the preparer goes to the application settings
 * and comes back from there. Signals of the project store and the page models all lead to
 * update(), which reads their state afresh and refreshes the notice, the button, the project line
 * and the availability rows. The button runs createReport(), which asks for a path, hands page,
 * options and path to the current Writer, shows the outcome and opens the file if the write
 * succeeded.
 */
#include "Kelvara/Projects/ReportTab.hpp"

#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsText.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"
#include "Kelvara/Projects/ReportWriting.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/DesktopServices.hpp"

#include <QCheckBox>
#include <array>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace ReportTabText {

QString projectLine(const ProjectStore& store)
{
    const QString lead = QStringLiteral("Project, customer and revision come from the project selected on the Projects tab");
    if (const std::optional<Project> project = store.selectedProject()) {
        return lead + QStringLiteral(": ") + project->name + QLatin1Char('.');
    }
    return lead + QStringLiteral(" (none selected: the cycle's project and customer fields are used).");
}

QString proposedFileName(const ProjectStore& store, const QString& resultsProject)
{
    static const QString tail = QStringLiteral(" - Kelvara report.pdf");
    QString base = resultsProject;
    // A selected project replaces the results' text even when its own name is empty; the base then
    // becomes "Kelvara" and does not return to resultsProject.
    if (const std::optional<Project> project = store.selectedProject()) base = project->name;
    if (base.isEmpty()) base = QStringLiteral("Kelvara");
    // The limit counts bytes, not characters, so the tail is measured in UTF-8 and taken off
    // first. It needs 21 bytes, which leaves maxFileNameBytes - 21 for the stem.
    QString stem = safeFileStem(base, maxFileNameBytes - tail.toUtf8().size());
    return stem + tail;
}

QString pagesWritten(int pages) { return QString::number(pages) + QStringLiteral(" pages written."); }

} // namespace ReportTabText

namespace {

// The section switches in tab order.
struct SectionSwitch {
    const char* label;
    // A pointer to member lets one loop read and set any of the flags without a case for each
    // switch.
    bool ReportOptions::*flag;
};
// The position in this table also picks the box in m_switches and the flag its handler sets. That
// array has ten places too, so the two sizes must change together.
constexpr std::array<SectionSwitch, 10> switchTable{{
    {"Design basis and inputs", &ReportOptions::inputs},
    {"Cycle results and state points", &ReportOptions::cycle},
    {"T–s diagram", &ReportOptions::tsDiagram},
    {"P&ID", &ReportOptions::pid},
    {"Equipment, alarms, relief and control loops", &ReportOptions::runParameters},
    {"Expander datasheet", &ReportOptions::turbine},
    {"Compressor datasheet", &ReportOptions::compressor},
    {"Heat-exchanger datasheets", &ReportOptions::heatExchangers},
    {"Off-design part load", &ReportOptions::offDesign},
    {"Methods, assumptions (and the direct-combustion footnote if fired)", &ReportOptions::assumptions},
}};

// Holds the replacement writer for all tabs, created on first use. It starts out empty, which
// createReport() takes to mean writeReportFromPage.
ReportTab::Writer& writerSlot()
{
    static ReportTab::Writer writer;
    return writer;
}

// Plain text format keeps QLabel from reading markup in outside text: a project called
// "<b>Plant</b>" shows exactly as typed. The label has no parent until a layout set on a widget
// adopts it.
QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The frame takes ownership of the content layout, so the caller must pass one that belongs to no
// other widget; its margins are overwritten here. The returned box has no parent and must be added
// to a layout by the caller.
QWidget* titledBox(const QString& title, QLayout* content)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* heading = plainLabel(title);
    applyTextStyle(heading, TextStyle::headline);
    layout->addWidget(heading);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    content->setContentsMargins(12, 10, 12, 10);
    frame->setLayout(content);
    layout->addWidget(frame);
    return box;
}

bool hasExchangerDesigns(const HeatExchangerModel& hx) { return !hx.designs().empty(); }

bool hasPartLoad(const OffDesignModel& offDesign) { return !offDesign.partLoad().empty(); }

} // namespace

QString ReportTab::Availability::text() const
{
    return available ? name : name + QStringLiteral(" — ") + hint;
}

// Applies to all tabs from their next createReport() on. Passing an empty Writer brings the
// default back.
void ReportTab::setWriter(Writer writer) { writerSlot() = std::move(writer); }

ReportTab::ReportTab(ProjectsView& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_notice = plainLabel(ReportTabText::notice);
    m_notice->setWordWrap(true);
    QPalette orange = m_notice->palette();
    orange.setColor(QPalette::WindowText, QColor(0xC2, 0x5E, 0x00));
    m_notice->setPalette(orange);
    layout->addWidget(m_notice);

    // Report.
    auto* report = new QVBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(plainLabel(QStringLiteral("Title")), 0, 0);
    m_title = new QLineEdit(m_options.reportTitle);
    m_title->setPlaceholderText(QStringLiteral("Title"));
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(plainLabel(QStringLiteral("Prepared by")), 1, 0);
    m_preparedBy = new QLineEdit(AppSettings::instance().reportPreparedBy());
    m_preparedBy->setPlaceholderText(QStringLiteral("Prepared by"));
    grid->addWidget(m_preparedBy, 1, 1);
    grid->addWidget(plainLabel(QStringLiteral("Notes for the customer")), 2, 0, Qt::AlignTop);
    m_notes = new QPlainTextEdit(m_options.notes);
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    // Tab moves on to the next field instead of typing a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    // Height is text lines plus the frame and document margin at top and bottom. With a line
    // spacing of 16, a frame width of 1 and a margin of 4, frame is 10 and the two starting lines
    // give 42.
    const int line = QFontMetrics(m_notes->font()).lineSpacing();
    const int frame = 2 * (m_notes->frameWidth() + static_cast<int>(m_notes->document()->documentMargin()));
    m_notes->setFixedHeight(2 * line + frame);
    grid->addWidget(m_notes, 2, 1);
    grid->setColumnStretch(1, 1);
    report->addLayout(grid);
    m_projectLine = plainLabel(QString());
    m_projectLine->setWordWrap(true);
    applyTextStyle(m_projectLine, TextStyle::caption);
    applySecondaryForeground(m_projectLine);
    report->addWidget(m_projectLine);
    layout->addWidget(titledBox(QStringLiteral("Report"), report));

    // Sections.
    auto* sections = new QVBoxLayout;
    sections->setSpacing(6);
    for (size_t i = 0; i < switchTable.size(); ++i) {
        const SectionSwitch& option = switchTable[i];
        // Qt reads "&" in a check box text as a shortcut marker, which "P&ID" would run into,
        // hence withoutMnemonics. The labels hold non-ASCII characters such as the dash in "T–s",
        // hence fromUtf8.
        auto* box = new QCheckBox(ProjectsText::withoutMnemonics(QString::fromUtf8(option.label)));
        box->setChecked(m_options.*option.flag);
        // The index is captured by value, since i is gone by the time the box is toggled;
        // switchTable itself is static and can be read then.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { m_options.*switchTable[i].flag = on; });
        m_switches[i] = box;
        sections->addWidget(box);
    }
    layout->addWidget(titledBox(QStringLiteral("Sections"), sections));

    // Available content.
    m_availabilityLayout = new QVBoxLayout;
    m_availabilityLayout->setSpacing(4);
    // The row count must match the entries of availability(): update() pairs them by position and
    // leaves out whatever has no partner. The texts stay empty until that first update().
    for (int i = 0; i < 6; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* symbol = new QLabel;
        QLabel* text = plainLabel(QString());
        row->addWidget(symbol);
        row->addWidget(text, 1);
        m_availabilityLayout->addLayout(row);
        m_availabilityRows.emplace_back(symbol, text);
    }
    layout->addWidget(titledBox(QStringLiteral("Available content"), m_availabilityLayout));

    // Action.
    auto* action = new QHBoxLayout;
    m_create = new QPushButton(symbolIcon(QStringLiteral("doc.richtext")), QStringLiteral("Create PDF report…"));
    m_create->setDefault(true);
    m_create->setMinimumHeight(34);
    applyTextStyle(m_create, TextStyle::body, QFont::DemiBold);
    action->addWidget(m_create);
    m_statusLabel = plainLabel(QString());
    applySecondaryForeground(m_statusLabel);
    m_statusLabel->hide();
    action->addWidget(m_statusLabel);
    action->addStretch(1);
    layout->addLayout(action);
    layout->addStretch(1);

    // textEdited fires for user edits but not for setText, so setting the field from code leaves
    // m_options.reportTitle as it was.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_options.reportTitle = text; });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, line, frame] {
        // The field grows with its text from two to six lines and scrolls beyond that. In the
        // example above, nine lines are clamped to 6, giving 6 * 16 + 10 = 106.
        const int lines = std::clamp(m_notes->document()->lineCount(), 2, 6);
        m_notes->setFixedHeight(lines * line + frame);
        m_options.notes = m_notes->toPlainText();
    });
    connect(m_preparedBy, &QLineEdit::textEdited, this,
            [](const QString& text) { AppSettings::instance().setReportPreparedBy(text); });
    connect(&AppSettings::instance(), &AppSettings::reportPreparedByChanged, this, [this](const QString& name) {
        // While the user types, the field already equals the new setting; calling setText anyway
        // would throw the cursor to the end. Since setText does not emit textEdited, a change from
        // elsewhere is not written back to the settings.
        if (m_preparedBy->text() != name) m_preparedBy->setText(name);
    });
    connect(m_create, &QPushButton::clicked, this, &ReportTab::createReport);

    const ProjectsView::Models& models = m_page.models();
    for (auto signal : {&ProjectStore::projectsChanged, &ProjectStore::selectedProjectIDChanged}) {
        // ReportTab::update hides QWidget::update, so this name, like the plain update() call
        // below, means the refresh of the texts and not a repaint request.
        connect(&models.store, signal, this, &ReportTab::update);
    }
    connect(&models.cycle, &CycleModel::resultsChanged, this, &ReportTab::update);
    connect(&models.cycle, &CycleModel::pidChanged, this, &ReportTab::update);
    connect(&models.turbine, &TurbineModel::designChanged, this, &ReportTab::update);
    connect(&models.compressor, &CompressorModel::designChanged, this, &ReportTab::update);
    connect(&models.hx, &HeatExchangerModel::designsChanged, this, &ReportTab::update);
    connect(&models.offDesign, &OffDesignModel::partLoadChanged, this, &ReportTab::update);
    // Must come last, as it fills labels and rows created above.
    update();
}

std::vector<ReportTab::Availability> ReportTab::availability() const
{
    const ProjectsView::Models& m = m_page.models();
    return {
        {QStringLiteral("Cycle"), m.cycle.hasResults(), QStringLiteral("solve it on the Brayton Cycle page")},
        {QStringLiteral("P&ID and run parameters"), m.cycle.pid().has_value(), QStringLiteral("solve the cycle")},
        {QStringLiteral("Expander"), m.turbine.design().has_value(), QStringLiteral("design it on the Expander page")},
        {QStringLiteral("Compressor"), m.compressor.design().has_value(),
         QStringLiteral("design it on the Compressor page")},
        {QStringLiteral("Heat exchangers"), hasExchangerDesigns(m.hx), QStringLiteral("open the Heat Exchangers page")},
        {QStringLiteral("Off-design part load"), hasPartLoad(m.offDesign),
         QStringLiteral("run the comparison on the Off-Design page")},
    };
}

QStringList ReportTab::availabilityTexts() const
{
    QStringList texts;
    for (const auto& [symbol, text] : m_availabilityRows) texts << text->text();
    return texts;
}

void ReportTab::update()
{
    const bool solved = m_page.cycle().hasResults();
    m_notice->setVisible(!solved);
    // Without results the button is disabled and the notice says why; both follow the same flag.
    m_create->setEnabled(solved);
    m_projectLine->setText(ReportTabText::projectLine(m_page.store()));

    const std::vector<Availability> rows = availability();
    const QColor green(0x2E, 0x7D, 0x32);
    const QColor secondary = secondaryTextColor(palette());
    for (size_t i = 0; i < rows.size() && i < m_availabilityRows.size(); ++i) {
        const auto& [symbol, text] = m_availabilityRows[i];
        const QColor colour = rows[i].available ? green : secondary;
        text->setText(rows[i].text());
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, colour);
        text->setPalette(p);
        const QString symbolName =
            rows[i].available ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("minus.circle");
        // The object name records which symbol the row shows, as the pixmap itself cannot be
        // asked.
        symbol->setObjectName(symbolName);
        symbol->setPixmap(tinted(symbolIcon(symbolName).pixmap(16, 16), colour));
    }
}

void ReportTab::setStatus(const QString& status)
{
    m_status = status;
    m_statusLabel->setText(status);
    m_statusLabel->setVisible(true);
}

void ReportTab::createReport()
{
    CycleModel& cycle = m_page.cycle();
    // The method is public and can be called without the button, so it checks again; results() is
    // dereferenced just below.
    if (!cycle.hasResults()) return;
    const QString proposed =
        ReportTabText::proposedFileName(m_page.store(), QString::fromStdString(cycle.results()->inputsUsed.project));
    const std::optional<QString> path =
        chooseSaveLocation(this, {proposed, QStringLiteral("PDF document (*.pdf)")});
    // Cancelling leaves the status of an earlier report standing.
    if (!path || path->isEmpty()) return;

    // The conditional yields a temporary Writer, either a copy of the slot's or one around the
    // default, and the const reference keeps it alive to the end of the method.
    const Writer& writer = writerSlot() ? writerSlot() : Writer(&writeReportFromPage);
    const WriteOutcome outcome = writer(m_page, m_options, *path);
    if (outcome.failure) {
        // Nothing was written: there is nothing to open.
        setStatus(QStringLiteral("Could not write the report: ") + *outcome.failure);
        return;
    }
    setStatus(ReportTabText::pagesWritten(outcome.pages));
    // fromLocalFile needs an absolute path to give a full file URL, so a relative choice is
    // resolved first.
    DesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*path).absoluteFilePath()));
}
