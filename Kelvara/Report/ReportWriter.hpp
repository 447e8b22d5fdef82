#pragma once
// The design report as a multi-page US Letter PDF: which pages exist and in
// which order, long tables split over pages, the 3-D pictures of the
// datasheets, and every page assembled from its header, body and footer, each
// laid out at its width, measured and drawn as vectors into its region,
// shrunk to fit and never enlarged.
#include "Kelvara/Report/ReportContent.hpp"
#include "Kelvara/Report/ReportLayout.hpp"

#include "EngineeringUnits/UnitSystem.hpp"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace ReportGeometry {
inline constexpr double pageWidth = 612;
inline constexpr double pageHeight = 792;
// In the painter's coordinates (y down from the top of the page).
inline const QRectF header{40, 26, 532, 44};
inline const QRectF body{40, 76, 532, 670};
inline const QRectF footer{40, 754, 532, 22};
} // namespace ReportGeometry

// Draws content of natural size `size` into `target`, anchored at its top
// left, shrunk to fit both ways and never enlarged unless allowed. An empty or
// not-a-number size draws nothing.
void drawFitted(const std::function<void(QPainter&)>& draw, bool allowUpscale, QPainter& painter, QSizeF size,
                const QRectF& target);

// Consecutive slices of `size` rows; an empty list gives one empty slice.
std::vector<std::vector<std::vector<QString>>> chunkRows(const std::vector<std::vector<QString>>& rows, int size);

// One dimension row: group, name and value text.
using DimensionRow = std::vector<QString>;
std::vector<DimensionRow> expanderDimensionRows(const TurbineDesign& design, UnitSystem units);
std::vector<DimensionRow> compressorDimensionRows(const CompressorDesign& design, UnitSystem units);
std::vector<DimensionRow> exchangerDimensionRows(const HXDesign& design, UnitSystem units);
// An exchanger length: below 0.1 m in mm (in), else in m (ft).
QString exchangerLengthText(double metres, UnitSystem units);

// The datasheet bodies, laid out at 760 points. Replaceable so the report
// can show the pages' own sheets. `exchangerImage` is called on worker
// threads, several at once, while the pages are drawn.
struct ReportSheets {
    std::function<ReportItemPtr(const TurbineDesign&, UnitSystem, const std::optional<QImage>&)> expander;
    std::function<ReportItemPtr(const CompressorDesign&, UnitSystem, const std::optional<QImage>&)> compressor;
    std::function<ReportItemPtr(const HXDesign&, UnitSystem, const std::optional<QImage>&)> exchanger;
    std::function<std::optional<QImage>(const HXDesign&)> exchangerImage;
};
ReportSheets& reportSheets();

// The titles of the pages a report of this content has, in order.
std::vector<QString> reportPageTitles(const ReportContent& content, const ReportOptions& options);

// Writes the whole report to `path` (replacing any file there only once the
// new one is complete) and returns the number of pages. The 3-D pictures of
// the datasheets render in parallel on worker threads while the pages are
// drawn on the calling thread. Returns 0, with the
// reason in `error`, when the file cannot be written; an old file then stays.
int writeDesignReport(const QString& path, const ReportContent& content, const ReportOptions& options, UnitSystem units,
                      QString* error = nullptr);
