#pragma once
// The pieces of the one-page machine datasheets (expander, compressor,
// exchangers): label–value rows, titled sections, the header, the figure
// row, warning lines, and the page skeleton of the machine sheets. Each
// piece paints at a point with a width and returns its height; given no
// painter it only measures, so a sheet is measured and drawn by the same
// code on screen, in the PDF (as vector text) and in the report.
//
// Sheet units are points; fonts are sized in device units so that the
// layout is the same on a 72-dpi PDF page and on screen.
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace DatasheetParts {

struct Row {
    QString label;
    QString value;
    bool operator==(const Row&) const = default;
};

struct Section {
    QString title;
    std::vector<Row> rows;  // shown in this order, equal labels included
};

// Content width of a sheet and the PDF margin around it.
constexpr double sheetWidth = 760;
constexpr double pageMargin = 28;
constexpr double blockSpacing = 10;
constexpr std::size_t maximumDimensionRows = 18;

enum class Style { caption, captionBold, callout, body, headline, title2 };
QFont font(Style style);

// The sheet's colours: dark text on white, whatever the desktop's scheme.
inline const QColor primaryColour{0, 0, 0};
inline const QColor secondaryColour{100, 100, 106};
inline const QColor warningColour{200, 95, 0};

// Label (secondary) at the left, value at the right, callout font.
double datasheetRow(QPainter* painter, QPointF at, double width, const Row& row);
// The title in the headline font, then the rows, 3 points apart.
double datasheetSection(QPainter* painter, QPointF at, double width, const Section& section);
// Maker line, title and subtitle on the left, the date on the right.
double datasheetHeader(QPainter* painter, QPointF at, double width, const QString& title, const QString& subtitle,
                       const QDate& date);
// The meridional sketch 240 high, and the image (240 high, aspect kept) when given.
double datasheetFigureRow(QPainter* painter, QPointF at, double width, const std::vector<ProfileLine>& profile,
                          const std::optional<QImage>& image, UnitSystem units = UnitSystem::si);
// "⚠︎ " and the warning, callout font, orange.
double datasheetWarningLine(QPainter* painter, QPointF at, double width, const QString& warning);
// Wrapped text in a font and colour.
double paragraph(QPainter* painter, QPointF at, double width, const QString& text, const QFont& font,
                 const QColor& colour);

// "group: name" and the value text of the first 18 items.
std::vector<Row> dimensionRows(const std::vector<GeometryItem>& items, UnitSystem units);
// "✓ name" or "⚠︎ name" and the check's value, every check in order.
std::vector<Row> checkRows(const std::vector<MechanicalCheck>& checks, UnitSystem units = UnitSystem::si);

// The expander and compressor sheets: header, divider, the two sections
// side by side, the figure row, dimensions, checks, an optional line, the
// warnings and the footnote, 10 points apart.
struct MachineSheet {
    QString title;
    QString subtitle;
    Section left;   // "Duty"
    Section right;  // "Performance"
    std::vector<ProfileLine> profile;
    std::optional<QImage> image;
    UnitSystem units = UnitSystem::si; // of the sketch's scale bar
    std::vector<Row> dimensions;
    QString checksTitle;
    std::vector<Row> checks;
    std::optional<QString> note;
    std::vector<QString> warnings;
    QString footnote;
    QDate date;
};

// Paints (or, without a painter, measures) the sheet; returns its height,
// rounded up to whole points.
double machineSheet(QPainter* painter, const MachineSheet& sheet, double width = sheetWidth);

// Something that paints a sheet of a width at the painter's origin and
// returns its height (measures only when the painter is null).
using SheetPainter = std::function<double(QPainter* painter, double width)>;

// The datasheet PDF export of every machine page: asks where to save
// (cancel: nothing happens), builds the sheet (its picture is rendered only
// then), and writes one page of 816 points wide and the sheet's height plus
// 56, on white. Returns the page's message when the file could not be
// written.
std::optional<QString> exportDatasheetPDF(QWidget* parent, const QString& suggestedName,
                                          const std::function<SheetPainter()>& buildSheet);

} // namespace DatasheetParts

// A sheet on screen: white paper at 760 points wide, as tall as the sheet.
class DatasheetView : public QWidget {
    Q_OBJECT
public:
    explicit DatasheetView(QWidget* parent = nullptr);
    void setSheet(DatasheetParts::SheetPainter sheet);
    double sheetHeight() const { return m_height; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DatasheetParts::SheetPainter m_sheet;
    double m_height = 0;
};
