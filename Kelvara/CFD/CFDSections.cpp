/*
 * Turns the state of the CFD model into the texts and Qt group boxes of a result page. Functions
 * without widgets first make strings, table rows or plot data; the section builders further down
 * call them and lay the answers out. The selection is a position in the plan's rows, while
 * results, meshes, fields and surfaces are looked up by row id, so a position is translated before
 * each lookup. A builder reads the model once, so its box shows that moment and goes stale when
 * the model changes. Boxes come back without a parent, or as null where a section has nothing to
 * show, and the caller must handle both.
 */
#include "Kelvara/CFD/CFDSections.hpp"

#include "Kelvara/CFD/CFDCharts.hpp"
#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// fmt::format_string ties the format text to the argument types, so a mismatch can be caught at
// compile time. The result is read as UTF-8, which keeps signs such as ° and × intact.
template <typename... Args>
QString format(fmt::format_string<Args...> f, Args&&... args)
{
    return QString::fromStdString(fmt::format(f, std::forward<Args>(args)...));
}

// Orange marks warnings and rows that did not converge; green marks converged rows.
const QColor orange(0xC2, 0x5E, 0x00);
const QColor green(0x1E, 0x8E, 0x3E);

using CFDSections::setColor;
using CFDSections::textLabel;

// The headline font is meant for the title, but Qt hands a parent's font down to its children. A
// builder therefore calls unbold once the box is filled. The object name lets the box be found or
// styled later.
QGroupBox* groupBox(const QString& title, const QString& name)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    box->setFont(textFont(TextStyle::headline));
    return box;
}

using CFDSections::unbold;

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Plain text is forced because QLabel otherwise guesses the format, and a row name or warning
// containing something like a tag would be rendered as rich text.
QLabel* CFDSections::textLabel(const QString& text, TextStyle style, bool secondary, bool wrap)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    applyTextStyle(label, style, QFont::Normal);
    if (secondary) applySecondaryForeground(label);
    return label;
}

// Works on the widgets that are inside the box at the time of the call, at any depth. Widgets in a
// nested layout become children only when that layout is added to the box's own, so call this
// after the last addLayout or addWidget.
void CFDSections::unbold(QGroupBox* box)
{
    for (QWidget* child : box->findChildren<QWidget*>()) {
        // WA_SetFont is set on a widget that was given a font of its own. One without it would
        // show the title's font, so it gets the body font outright.
        if (!child->testAttribute(Qt::WA_SetFont)) {
            child->setFont(textFont(TextStyle::body, QFont::Normal));
        } else if (!(child->font().resolveMask() & QFont::WeightResolved)) {
            // This widget has its own font but never fixed the weight, so the weight still comes
            // from the box. Only the weight is changed here; a font with an explicit weight, such
            // as a bold header, skips both branches and stays as it is.
            QFont font = child->font();
            font.setWeight(QFont::Normal);
            child->setFont(font);
        }
    }
}

void CFDSections::setColor(QLabel* label, const QColor& color)
{
    // Works on a copy of the label's palette and changes one role, WindowText, which QLabel draws
    // plain text with; the other colours stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

namespace CFDSections {

// A const at namespace scope is private to its source file by default. The extern declaration in
// the header, seen before this definition, is what makes the string visible to other files.
const QString bladeRowsLegend = QStringLiteral(
    "Mach: absolute exit Mach number (meanline and CFD; CFD is SU2's mixed-out average at the outlet). Exit "
    "angles in the notes are relative for rotors. TPLC = total-pressure loss coefficient. ṁ CFD = 2-D flow per "
    "passage × blades × blade height.");

// False for an empty plan. comparisonRows uses it to decide whether efficiencies and shaft power
// make sense at all.
bool hasRotor(const CFDPlan& plan)
{
    return std::any_of(plan.rows.begin(), plan.rows.end(), [](const CFDRow& r) { return r.isRotor; });
}

std::optional<int> selectedRowID(const CFDPlan& plan, int index)
{
    // The sign is tested before the cast, so a negative index is never turned into a huge unsigned
    // number.
    if (index < 0 || static_cast<size_t>(index) >= plan.rows.size()) return std::nullopt;
    return plan.rows[static_cast<size_t>(index)].id;
}

// The pointer refers into the caller's vector, so it must not be kept after that vector changes or
// goes away. Null means that the row has no result yet.
const CFDRowResult* resultOf(const std::vector<CFDRowResult>& results, int rowID)
{
    for (const CFDRowResult& r : results)
        if (r.rowID == rowID) return &r;
    return nullptr;
}

ComparisonRow comparisonRow(const QString& label, const QString& unit, Difference kind,
                            std::optional<double> meanline, double cfd)
{
    const std::string u = unit.toStdString();
    ComparisonRow row;
    row.label = label;
    // A meanline value can be absent or NaN; both count as missing, which gives an en dash in its
    // column and leaves the difference empty.
    const bool hasMeanline = meanline && !std::isnan(*meanline);
    // Three significant digits, not three decimals: 0.04567 becomes 0.0457 and 1234 becomes
    // 1.23e+03. Callers therefore scale to kW, bar or percent first.
    row.meanline = hasMeanline ? format("{:.3g} {}", *meanline, u) : missing;
    row.cfd = format("{:.3g} {}", cfd, u);
    // An absolute difference keeps the unit, except that percentages are compared in points: 80 %
    // against 83.5 % gives "+3.50 pts". A relative one is a percentage of the meanline value: 200
    // kW against 210 kW gives 210 / 200 − 1, so "+5.0 %". The 1e-12 floor prevents a division by
    // zero when the meanline value is 0.
    if (hasMeanline) {
        if (kind == Difference::absolute)
            row.difference = format("{:+.2f} {}", cfd - *meanline, u == "%" ? std::string("pts") : u);
        else if (kind == Difference::relative)
            row.difference = format("{:+.1f} %", (cfd / std::max(1e-12, std::fabs(*meanline)) - 1) * 100);
    }
    return row;
}

// Builds the rows in display order and converts the units on the way: efficiencies from fractions
// to percent, power from W to kW, pressure from Pa to bar. The factor and the unit text sit side
// by side in each call and must be changed together.
std::vector<ComparisonRow> comparisonRows(const CFDPlan& plan, const CFDCase::Summary& summary,
                                          const std::vector<CFDRowResult>& results)
{
    std::vector<ComparisonRow> rows;
    const QString percent = QStringLiteral("%");
    const QString without = QStringLiteral("  without clearance, disk, leakage");
    if (hasRotor(plan)) {
        rows.push_back(comparisonRow(QStringLiteral("Total-static efficiency"), percent, Difference::absolute,
                                     plan.meanEtaTS * 100, summary.etaTS * 100));
        // Sets the same CFD figure against a second meanline value, the one with the losses a 2-D
        // passage cannot have taken out. The two leading spaces of the label indent it under the
        // row above.
        rows.push_back(comparisonRow(without, percent, Difference::absolute, plan.meanEtaTS2D * 100, summary.etaTS * 100));
        rows.push_back(comparisonRow(QStringLiteral("Total-total efficiency"), percent, Difference::absolute,
                                     plan.meanEtaTT * 100, summary.etaTT * 100));
        rows.push_back(comparisonRow(without, percent, Difference::absolute, plan.meanEtaTT2D * 100, summary.etaTT * 100));
        rows.push_back(comparisonRow(QStringLiteral("Shaft power (aerodynamic)"), QStringLiteral("kW"),
                                     Difference::relative, plan.meanPower / 1000, summary.power / 1000));
    }
    rows.push_back(comparisonRow(QStringLiteral("Mass flow"), QStringLiteral("kg/s"), Difference::relative, plan.massFlow,
                                 summary.massFlow));
    // back() on an empty vector is undefined, so both lists are checked. The angle row pairs the
    // last result with the last plan row by position, so it relies on the results ending with the
    // machine's last row.
    if (!results.empty() && !plan.rows.empty()) {
        // With no meanline value to compare, nullopt leaves an en dash in that column and no
        // difference.
        rows.push_back(comparisonRow(QStringLiteral("Exit total pressure"), QStringLiteral("bar"), Difference::none,
                                     std::nullopt, results.back().p0Out / 100000));
        rows.push_back(comparisonRow(QStringLiteral("Exit flow angle"), QStringLiteral("°"), Difference::absolute,
                                     plan.rows.back().meanExitAlpha, results.back().alphaOut));
    }
    return rows;
}

QString comparisonNote(const CFDPlan& plan, const CFDCase::Summary& summary)
{
    std::string excluded;
    // The separator goes before each loss except the first, so "a" and "b" become "a, b" with no
    // trailing comma.
    for (const std::string& loss : plan.excludedLosses) excluded += (excluded.empty() ? "" : ", ") + loss;
    if (excluded.empty()) excluded = "none listed";
    // The arguments fill the braces in order: first the density error, which is printed as a
    // percentage without scaling, then the list of excluded losses.
    return format(
        "Efficiencies from the mixed-out totals with the same Peng–Robinson model SU2 used; at the inlet "
        "Peng–Robinson density differs from Span–Wagner by {:+.1f} %. The 2-D passages have profile, trailing-edge "
        "and shock losses only. The indented meanline rows remove the losses they cannot have ({}); the meanline's "
        "end-wall (secondary) losses remain in it, so the CFD should still read a few points higher. Row mass flows "
        "differ a little because each 2-D row carries its own blade count and height.",
        summary.prDensityError, excluded);
}

// Gives one line per plan row in plan order, whether or not the row has run. bladeRowsSection
// relies on this: the position of a line is the index it passes to setSelectedRow.
std::vector<BladeRowLine> bladeRowLines(const CFDModel& model)
{
    std::vector<BladeRowLine> lines;
    if (!model.plan()) return lines;
    const auto& rows = model.plan()->rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CFDRow& row = rows[i];
        // Looked up by id, since results can be fewer than rows. Null here turns the CFD cells of
        // this line into en dashes, while the meanline cells are filled from the plan.
        const CFDRowResult* r = resultOf(model.results(), row.id);
        BladeRowLine line;
        line.name = qs(row.name);
        line.selected = static_cast<int>(i) == model.selectedRow();
        line.blades = format("{} / {}", row.count, row.meanlineCount);
        line.pExit = format("{:.2f}", row.meanExitP / 100000);
        line.alphaML = format("{:.1f}", row.meanExitAlpha);
        line.alphaCFD = r ? format("{:.1f}", r->alphaOut) : missing;
        line.machML = format("{:.2f}", row.meanExitMach);
        line.machCFD = r ? format("{:.2f}", r->machOut) : missing;
        line.massFlow = r ? format("{:.3f}", r->massFlowMachine) : missing;
        // The loss coefficient can be NaN or infinite even when the row has a result, so it has a
        // check of its own.
        line.tplc = r && std::isfinite(r->lossCoefficient) ? format("{:.3f}", r->lossCoefficient) : missing;
        // A result takes precedence over progress, so a row that has one shows its converged state
        // even while the solver is running. The running mark needs a run under way whose progress
        // names this row; otherwise the mark stays at none.
        if (r)
            line.converged = r->converged ? ConvergedMark::converged : ConvergedMark::notConverged;
        else if (model.running() && model.progress() && model.progress()->rowIndex == static_cast<int>(i))
            line.converged = ConvergedMark::running;
        lines.push_back(line);
    }
    return lines;
}

// Follows the order of the results, not of the plan, and rows without a result give no line. The
// allowance is the blade exit angle minus the design flow angle: 67.5° against 65.0° reads
// "+2.5°". The correction count is mentioned only from one upwards.
QStringList exitAngleLines(const CFDPlan& plan, const std::vector<CFDRowResult>& results)
{
    QStringList lines;
    for (const CFDRowResult& r : results) {
        const auto row = std::find_if(plan.rows.begin(), plan.rows.end(), [&](const CFDRow& p) { return p.id == r.rowID; });
        // A result whose id is not in the plan has no design angle to compare with, so it is left
        // out.
        if (row == plan.rows.end()) continue;
        const std::string corrected = r.corrections >= 1 ? fmt::format(", corrected {}× from CFD", r.corrections) : "";
        lines << format("{}: blade exit angle {:.1f}° (design flow angle {:.1f}°, allowance {:+.1f}°{}) gives {:.1f}°.",
                        r.name, r.bladeExitAngle, row->metalOut, r.bladeExitAngle - row->metalOut, corrected,
                        r.exitAngleAchieved);
    }
    return lines;
}

// Warnings from the results come first, then the notes of the plan rows, each prefixed with its
// row name.
std::vector<Note> rowNotes(const CFDPlan& plan, const std::vector<CFDRowResult>& results)
{
    std::vector<Note> notes;
    auto add = [&](const std::string& text) {
        const QString line = qs(text);
        // Whether a note is secondary is decided by searching its text for these two phrases.
        // Rewording them where the messages are written would turn those notes into orange
        // warnings in bladeRowsSection.
        notes.push_back({line, line.contains(QStringLiteral("Stopped at iteration")) ||
                                   line.contains(QStringLiteral("count raised"))});
    };
    for (const CFDRowResult& r : results)
        for (const std::string& w : r.warnings) add(r.name + ": " + w);
    for (const CFDRow& row : plan.rows)
        if (!row.note.empty()) add(row.name + ": " + row.note);
    return notes;
}

// Axial rows return early with a text of their own. The other layouts share one sentence, to which
// centripetal adds the remark on mirroring before the closing full stop.
QString passageCaption(CFDLayout layout)
{
    if (layout == CFDLayout::axial)
        return QStringLiteral("Linear cascade at the mean radius, three passages shown; flow left to right.");
    QString caption = QStringLiteral("Blade-to-blade plane at constant height (r–θ), three passages shown");
    if (layout == CFDLayout::centripetal) caption += QStringLiteral(", mirrored so the flow turns in SU2's positive direction");
    return caption + QStringLiteral(".");
}

QString contourHint(bool running)
{
    return running ? QStringLiteral("Contours appear when this row has finished.")
                   : QStringLiteral("Run SU2 to see contours; the mesh is shown meanwhile.");
}

// Each lookup depends on the one before: plan, selected id, surface table, then its columns. The
// first that fails ends the function with nullopt, which makes bladeLoadingSection return null.
std::optional<BladeLoading> bladeLoading(const CFDModel& model)
{
    if (!model.plan()) return std::nullopt;
    const std::optional<int> id = selectedRowID(*model.plan(), model.selectedRow());
    if (!id) return std::nullopt;
    const auto surface = model.surfaces().find(*id);
    if (surface == model.surfaces().end()) return std::nullopt;
    const std::vector<double>* x = surface->second.column({"x"});
    const std::vector<double>* y = surface->second.column({"y"});
    const std::vector<double>* p = surface->second.column({"Pressure"});
    if (!x || !y || !p) return std::nullopt;
    BladeLoading loading;
    const auto mesh = model.meshes().find(*id);
    // The layout is known only from the mesh. A row with a surface table but no mesh counts as not
    // axial, so its pressures are plotted over the radius.
    loading.axial = mesh != model.meshes().end() && mesh->second.layout == CFDLayout::axial;
    // Axial blades are plotted over x, the others over radii worked out from x and y. Positions
    // and pressures are copies, so the loading does not depend on the surface table afterwards.
    loading.positions = loading.axial ? *x : CFDCharts::radii(*x, *y);
    loading.pressures = *p;
    return loading;
}

// The plan's own notes come first. The four sentences after them are fixed text, not derived from
// the plan, so they have to be edited by hand when the solver set-up changes.
QStringList methodLines(const CFDPlan& plan)
{
    QStringList lines;
    for (const std::string& note : plan.notes) lines << qs(note);
    lines << QStringLiteral(
                 "Fluid: Peng–Robinson CO₂ in SU2 (PR_GAS) with the ideal-gas γ at the row's mean temperature; "
                 "constant viscosity and conductivity from the reference correlations at the row exit.")
          << QStringLiteral(
                 "Boundaries: Giles non-reflecting inlet (total pressure, total temperature, flow angle) and outlet "
                 "(static pressure from the meanline, moved to the outlet radius of radial rows); periodic sides; "
                 "adiabatic blade with wall functions.")
          << QStringLiteral(
                 "Rotors run in the rotating frame (radial) or with steady grid translation at the mean blade speed "
                 "(axial).")
          << QStringLiteral(
                 "Not modelled: tip clearance, end-wall and 3-D effects, disk friction, leakage and rotor–stator "
                 "interaction (rows are coupled by mixed-out averages).");
    return lines;
}

QGroupBox* comparisonSection(const CFDModel& model)
{
    if (!model.plan()) return nullptr;
    const std::optional<CFDCase::Summary> summary = model.summary();
    // Every row has run but the rows give no machine figures (a row is not
    // valid, or no rotor was run): the figures show as missing, with why.
    const bool complete = !model.results().empty() && model.results().size() == model.plan()->rows.size();
    // Without a summary the section still appears once there are as many results as plan rows, so
    // that it can say why the figures are missing. Before that there is nothing to explain and no
    // box is made.
    if (!summary && !complete) return nullptr;
    // Without a summary a default one stands in, only to get the same rows and the meanline
    // column. The CFD and difference texts made from it are overwritten below and must not reach
    // the page.
    std::vector<ComparisonRow> rows = comparisonRows(*model.plan(), summary.value_or(CFDCase::Summary{}), model.results());
    QString note;
    if (summary) {
        note = comparisonNote(*model.plan(), *summary);
    } else {
        for (ComparisonRow& row : rows) {
            row.cfd = missing;
            row.difference = QString();
        }
        // An empty reason means that summaryBlocker found nothing to object to, so the real-gas
        // state is named as the cause instead.
        std::string reason = CFDCase::summaryBlocker(*model.plan(), model.results());
        if (reason.empty()) reason = "the real-gas state at the inlet or the outlet could not be found";
        note = format("No CFD figures for the machine: {}.", reason);
    }
    QGroupBox* box = groupBox(QStringLiteral("CFD against the meanline"), QStringLiteral("comparisonSection"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(4);
    const QStringList header = {QString(), QStringLiteral("Meanline"), QStringLiteral("CFD"), QStringLiteral("Difference")};
    for (int c = 0; c < header.size(); ++c) {
        QLabel* label = textLabel(header[c], TextStyle::callout, false, false);
        // Bold is set on the label's own font, which fixes the weight and lets the header survive
        // unbold at the end.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        grid->addWidget(label, 0, c, Qt::AlignLeft);
    }
    grid->addWidget(divider(), 1, 0, 1, 4);
    // Grid row 0 holds the header and row 1 the divider, so the data start at 2. The object names
    // count from 0 again: the CFD cell of the first data row is "comparison 0 2".
    int r = 2;
    for (const ComparisonRow& row : rows) {
        const QString cells[4] = {row.label, row.meanline, row.cfd, row.difference};
        for (int c = 0; c < 4; ++c) {
            QLabel* label = textLabel(cells[c], TextStyle::callout, c == 0, false);
            if (c > 0) {
                // A monospaced font keeps the digits of the figures in line from row to row; the
                // label column keeps its normal font.
                label->setFont(textFont(TextStyle::callout, QFont::Normal, FontDesign::monospaced));
                    }
            label->setObjectName(QStringLiteral("comparison %1 %2").arg(r - 2).arg(c));
            grid->addWidget(label, r, c, Qt::AlignLeft);
        }
        ++r;
    }
    // Column 4 holds no widget. It takes up the spare width, so the four real columns stay
    // together on the left.
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);
    QLabel* noteLabel = textLabel(note, TextStyle::caption, true);
    noteLabel->setObjectName(QStringLiteral("comparisonNote"));
    column->addWidget(noteLabel);
    unbold(box);
    return box;
}

// Needs a model it can change, because a click on a row name selects that row. Without a plan it
// still returns a box, with just the headers and the legend.
QGroupBox* bladeRowsSection(CFDModel& model)
{
    QGroupBox* box = groupBox(QStringLiteral("Blade rows"), QStringLiteral("bladeRowsSection"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    for (int c = 0; c < bladeRowHeaders.size(); ++c) {
        QLabel* label = textLabel(bladeRowHeaders[c], TextStyle::caption, false, false);
        label->setFont(textFont(TextStyle::caption, QFont::DemiBold));
        grid->addWidget(label, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    grid->addWidget(divider(), 1, 0, 1, static_cast<int>(bladeRowHeaders.size()));
    const std::vector<BladeRowLine> lines = bladeRowLines(model);
    const QFont digits = textFont(TextStyle::callout, QFont::Normal, FontDesign::monospaced);
    for (size_t i = 0; i < lines.size(); ++i) {
        const BladeRowLine& line = lines[i];
        const int r = static_cast<int>(i) + 2;
        auto* name = new QToolButton;
        name->setText(line.name);
        name->setObjectName(QStringLiteral("row %1").arg(i));
        name->setAutoRaise(true);
        name->setCursor(Qt::PointingHandCursor);
        QFont font = textFont(TextStyle::callout, line.selected ? QFont::Bold : QFont::Normal);
        name->setFont(font);
        name->setStyleSheet(QStringLiteral("QToolButton { color: palette(link); border: none; padding: 0; }"));
        // The index is copied into the lambda, since the click comes long after the loop has
        // ended. The model is the context object, so the connection ends when either the button or
        // the model is destroyed.
        const int index = static_cast<int>(i);
        QObject::connect(name, &QToolButton::clicked, &model, [&model, index] { model.setSelectedRow(index); });
        grid->addWidget(name, r, 0, Qt::AlignLeft);
        // The order must match bladeRowHeaders from its second entry on: cell c goes to grid
        // column c + 1. Column 0 is the name button and column 9 the converged mark.
        const QString cells[8] = {line.blades, line.pExit, line.alphaML, line.alphaCFD,
                                  line.machML, line.machCFD, line.massFlow, line.tplc};
        for (int c = 0; c < 8; ++c) {
            QLabel* label = textLabel(cells[c], TextStyle::callout, false, false);
            label->setFont(digits);
                label->setObjectName(QStringLiteral("cell %1 %2").arg(i).arg(c + 1));
            grid->addWidget(label, r, c + 1, Qt::AlignRight);
        }
        QWidget* mark = nullptr;
        switch (line.converged) {
        case ConvergedMark::converged:
        case ConvergedMark::notConverged: {
            const bool ok = line.converged == ConvergedMark::converged;
            QLabel* label = textLabel(ok ? QStringLiteral("✔") : QStringLiteral("⚠"), TextStyle::callout, false, false);
            label->setToolTip(ok ? QStringLiteral("Converged") : QStringLiteral("Not converged"));
            setColor(label, ok ? green : orange);
            mark = label;
            break;
        }
        case ConvergedMark::running: {
            auto* spinner = new QProgressBar;
            // A range from 0 to 0 makes QProgressBar show a busy indicator instead of a
            // percentage.
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(36, 8);
            spinner->setObjectName(QStringLiteral("rowSpinner"));
            mark = spinner;
            break;
        }
        case ConvergedMark::none:
            mark = textLabel(missing, TextStyle::callout, false, false);
            break;
        }
        mark->setObjectName(QStringLiteral("cell %1 9").arg(i));
        grid->addWidget(mark, r, 9, Qt::AlignRight);
    }
    // An empty column after the ten real ones takes the spare width.
    grid->setColumnStretch(10, 1);
    column->addLayout(grid);

    if (model.plan()) {
        const QStringList angles = exitAngleLines(*model.plan(), model.results());
        if (!angles.isEmpty()) {
            auto* list = new QVBoxLayout;
            list->setSpacing(2);
            for (const QString& text : angles) list->addWidget(textLabel(text, TextStyle::caption));
            column->addLayout(list);
        }
        const std::vector<Note> notes = rowNotes(*model.plan(), model.results());
        if (!notes.empty()) {
            auto* list = new QVBoxLayout;
            list->setSpacing(2);
            for (const Note& note : notes) {
                QLabel* label = textLabel(note.text, TextStyle::caption, note.secondary);
                label->setObjectName(QStringLiteral("rowNote"));
                if (!note.secondary) setColor(label, orange);
                list->addWidget(label);
            }
            column->addLayout(list);
        }
    }
    column->addWidget(textLabel(bladeRowsLegend, TextStyle::caption2, true));
    unbold(box);
    return box;
}

// The chosen contour is passed in and not stored here: a click only calls chooseContour, and the
// caller has to keep the choice and build the section again. Without a mesh for the selected row,
// only the pickers are shown.
QGroupBox* passageSection(CFDModel& model, CFDContour contour, std::function<void(CFDContour)> chooseContour)
{
    QGroupBox* box = groupBox(QStringLiteral("Passage"), QStringLiteral("passageSection"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* rowLabel = textLabel(QStringLiteral("Row"), TextStyle::body, false, false);
    header->addWidget(rowLabel);
    auto* rowPicker = new QComboBox;
    rowPicker->setObjectName(QStringLiteral("rowPicker"));
    rowPicker->setFixedWidth(220);
    if (model.plan())
        for (size_t i = 0; i < model.plan()->rows.size(); ++i)
            rowPicker->addItem(qs(model.plan()->rows[i].name), static_cast<int>(i));
    // findData gives −1 when the selected row is not in the list, which leaves the box blank.
    rowPicker->setCurrentIndex(rowPicker->findData(model.selectedRow()));
    // activated is sent only when the user picks an entry, so setting the current index from code
    // never calls back into the model.
    QObject::connect(rowPicker, &QComboBox::activated, &model,
                     [&model, rowPicker](int index) { model.setSelectedRow(rowPicker->itemData(index).toInt()); });
    header->addWidget(rowPicker);

    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("contourPicker"));
    segments->setFixedWidth(400);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others. Its
    // parent is the segments widget, and it is destroyed along with it.
    auto* group = new QButtonGroup(segments);
    for (CFDContour c : allCFDContours) {
        auto* segment = new QToolButton;
        segment->setText(rawValue(c));
        segment->setObjectName(QStringLiteral("contour ") + rawValue(c));
        segment->setCheckable(true);
        segment->setChecked(c == contour);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment);
        segmentRow->addWidget(segment);
        // chooseContour is copied into each lambda because the parameter is gone by the time of a
        // click.
        QObject::connect(segment, &QToolButton::clicked, segments, [chooseContour, c] { chooseContour(c); });
    }
    header->addWidget(segments);
    header->addStretch(1);
    column->addLayout(header);

    // Without a plan or a valid selection the id is empty and the lookup falls to end(), so *id
    // below is read only where a mesh was found.
    const std::optional<int> id = model.plan() ? selectedRowID(*model.plan(), model.selectedRow()) : std::nullopt;
    const auto mesh = id ? model.meshes().find(*id) : model.meshes().end();
    if (mesh != model.meshes().end()) {
        const auto field = model.fields().find(*id);
        // The row may have a mesh but no field yet. contourValues is then given a null pointer,
        // and the plot is still made from the mesh.
        const std::optional<std::vector<double>> values =
            contourValues(contour, field == model.fields().end() ? nullptr : &field->second);
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("passageFrame"));
        // The selector names this one frame, so the background and the rounded corners do not
        // spread to other frames inside it. It must match the object name set above.
        frame->setStyleSheet(QStringLiteral("QFrame#passageFrame { background: palette(base); border-radius: 6px; }"));
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto* plot = new PassagePlot;
        plot->setPassage(mesh->second, values, 3);
        plot->setFixedHeight(420);
        frameLayout->addWidget(plot);
        column->addWidget(frame);

        // The legend needs a range of values. Where there is none, a hint says when contours will
        // appear, except for the mesh view, which has no values to wait for.
        const auto range = values ? finiteRange(*values) : std::nullopt;
        if (range) {
            column->addWidget(new ContourLegend(range->first, range->second, contour));
        } else if (contour != CFDContour::mesh) {
            QLabel* hint = textLabel(contourHint(model.running()), TextStyle::caption, true);
            hint->setObjectName(QStringLiteral("contourHint"));
            column->addWidget(hint);
        }
        QLabel* caption = textLabel(passageCaption(mesh->second.layout), TextStyle::caption2, true);
        caption->setObjectName(QStringLiteral("passageCaption"));
        column->addWidget(caption);
    }
    unbold(box);
    return box;
}

// Returns null until the first residual has arrived.
QGroupBox* convergenceSection(const CFDModel& model)
{
    if (!model.progress() || model.progress()->residual.empty()) return nullptr;
    const CFDProgress& progress = *model.progress();
    // An empty list stands in for the rows when there is no plan, so the title can still be asked
    // for.
    const std::vector<CFDRow> rows = model.plan() ? model.plan()->rows : std::vector<CFDRow>{};
    QGroupBox* box = groupBox(CFDCharts::convergenceTitle(rows, progress.rowIndex), QStringLiteral("convergenceSection"));
    auto* column = new QVBoxLayout(box);
    // The two lists may differ in length, so the chart gets the shorter count: 120 iterations with
    // 119 residuals give 119 points, and no index runs past either list.
    const int count = static_cast<int>(std::min(progress.iterations.size(), progress.residual.size()));
    column->addWidget(new CFDChartView(CFDCharts::convergenceChart(progress, count, model.settings().residualTarget), 180));
    return box;
}

QGroupBox* bladeLoadingSection(const CFDModel& model)
{
    const std::optional<BladeLoading> loading = bladeLoading(model);
    if (!loading) return nullptr;
    QGroupBox* box = groupBox(QStringLiteral("Blade loading"), QStringLiteral("bladeLoadingSection"));
    auto* column = new QVBoxLayout(box);
    column->addWidget(
        new CFDChartView(CFDCharts::bladeLoadingChart(loading->positions, loading->pressures, loading->axial), 200));
    column->addWidget(textLabel(CFDCharts::bladeLoadingCaption, TextStyle::caption2, true));
    unbold(box);
    return box;
}

// Takes the plan by reference instead of the model, so the caller has to make sure that there is
// one before calling.
QGroupBox* methodSection(const CFDPlan& plan)
{
    QGroupBox* box = groupBox(QStringLiteral("Method"), QStringLiteral("methodSection"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(4);
    for (const QString& line : methodLines(plan)) column->addWidget(textLabel(QStringLiteral("• ") + line, TextStyle::caption));
    unbold(box);
    return box;
}

} // namespace CFDSections
