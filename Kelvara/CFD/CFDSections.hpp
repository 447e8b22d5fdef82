#pragma once
// The result sections of the CFD page: the comparison with the meanline, the
// blade-row table with its exit-angle lines and notes, the passage section,
// the blade loading and the method. Their texts come from functions free of
// widgets; the widgets are built from them afresh whenever the model changes.
#include "Kelvara/CFD/PassagePlot.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include "CFD/CFDCase.hpp"
#include "CFD/CFDPlan.hpp"
#include "CFD/SU2History.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CFDModel;
class QColor;
class QComboBox;
class QGroupBox;
class QLabel;

namespace CFDSections {

// A plain-text label of the page in `style` at the normal weight, in the
// secondary colour if asked.
QLabel* textLabel(const QString& text, TextStyle style, bool secondary = false, bool wrap = true);
void setColor(QLabel* label, const QColor& color);
// The contents of a group box in the body font: widgets without a font of
// their own would inherit the title's.
void unbold(QGroupBox* box);

// The en dash of a missing table value.
inline const QString missing = QStringLiteral("–");

bool hasRotor(const CFDPlan& plan);
// The id of the plan row at `index`; none outside the rows.
std::optional<int> selectedRowID(const CFDPlan& plan, int index);
// The first result of the row; none.
const CFDRowResult* resultOf(const std::vector<CFDRowResult>& results, int rowID);

// "CFD against the meanline".
enum class Difference { absolute, relative, none };
struct ComparisonRow {
    QString label;
    QString meanline;
    QString cfd;
    QString difference;
};
ComparisonRow comparisonRow(const QString& label, const QString& unit, Difference kind,
                            std::optional<double> meanline, double cfd);
std::vector<ComparisonRow> comparisonRows(const CFDPlan& plan, const CFDCase::Summary& summary,
                                          const std::vector<CFDRowResult>& results);
QString comparisonNote(const CFDPlan& plan, const CFDCase::Summary& summary);

// "Blade rows".
enum class ConvergedMark { converged, notConverged, running, none };
struct BladeRowLine {
    QString name;
    bool selected = false;
    QString blades, pExit, alphaML, alphaCFD, machML, machCFD, massFlow, tplc;
    ConvergedMark converged = ConvergedMark::none;
};
inline const QStringList bladeRowHeaders = {
    QStringLiteral("Row"),          QStringLiteral("Blades CFD / ML"), QStringLiteral("p exit bar"),
    QStringLiteral("α exit ML°"),   QStringLiteral("α exit CFD°"),     QStringLiteral("Mach ML"),
    QStringLiteral("Mach CFD"),     QStringLiteral("ṁ CFD kg/s"),       QStringLiteral("TPLC"),
    QStringLiteral("Converged")};
std::vector<BladeRowLine> bladeRowLines(const CFDModel& model);
QStringList exitAngleLines(const CFDPlan& plan, const std::vector<CFDRowResult>& results);
struct Note {
    QString text;
    bool secondary = false;  // a settled early stop or a raised count; otherwise a warning
};
std::vector<Note> rowNotes(const CFDPlan& plan, const std::vector<CFDRowResult>& results);
extern const QString bladeRowsLegend;

// "Passage".
QString passageCaption(CFDLayout layout);
QString contourHint(bool running);

// "Blade loading": from the selected row's surface table; none without one
// or without its "x", "y" and "Pressure" columns.
struct BladeLoading {
    std::vector<double> positions;  // m
    std::vector<double> pressures;  // Pa
    bool axial = false;
};
std::optional<BladeLoading> bladeLoading(const CFDModel& model);

// "Method".
QStringList methodLines(const CFDPlan& plan);

// Group boxes of the sections.
QGroupBox* comparisonSection(const CFDModel& model);  // null without a summary
QGroupBox* bladeRowsSection(CFDModel& model);
QGroupBox* passageSection(CFDModel& model, CFDContour contour, std::function<void(CFDContour)> chooseContour);
QGroupBox* bladeLoadingSection(const CFDModel& model);  // null without a surface table
QGroupBox* convergenceSection(const CFDModel& model);   // null without residuals
QGroupBox* methodSection(const CFDPlan& plan);

} // namespace CFDSections
