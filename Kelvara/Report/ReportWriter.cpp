/*
 * Turns a design's results into a paginated Letter PDF. Page planning comes first: it yields an
 * ordered list of titles, layout widths and deferred body builders, and registers the 3-D pictures
 * that the datasheets will need. The writer then starts the picture renders in the background and
 * walks the list, laying out each page's header, body and footer and scaling them into fixed
 * regions of the page. Planning without a picture store gives just the titles, so a page list can
 * be shown without rendering anything. The plans refer to the caller's content and options, which
 * must outlive them.
 */
#include "Kelvara/Report/ReportWriter.hpp"

#include "Kelvara/Common/DatasheetParts.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Compressor/CompressorSheet.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Expander/Datasheet.hpp"
#include "Kelvara/Common/PIDCanvas.hpp"
#include "Kelvara/Common/PlantFormat.hpp"
#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Report/ReportDuties.hpp"
#include "Kelvara/Report/ReportPages.hpp"

#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "HeatExchangers/HXEnums.hpp"
#include "TurbineDesign/RotorModelBuilder.hpp"

#include "EngineeringUnits/ParallelFor.hpp"

#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <fmt/printf.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <memory>

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
// A string_view need not end in a null character, so the length is passed explicitly; both
// overloads read the bytes as UTF-8.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString roleLabel(HXRole role) { return q(rawValue(role)); }

// A page's own datasheet, which measures itself when given no painter.
class SheetItem : public ReportItem {
public:
    explicit SheetItem(DatasheetParts::SheetPainter sheet) : m_sheet(std::move(sheet)) {}
    QSizeF layout(double width) override
    {
        // The width is kept because draw receives none. The layout call must come before draw, or
        // the sheet would be painted at width 0.
        m_width = width;
        // With a null painter the sheet paints nothing and just returns the height it needs at
        // this width.
        return {width, m_sheet(nullptr, width)};
    }
    void draw(QPainter& painter, QPointF topLeft) const override
    {
        // The sheet paints from its own origin, so the painter is moved to the item's corner and
        // restored afterwards for whatever is drawn next.
        painter.save();
        painter.translate(topLeft);
        m_sheet(&painter, m_width);
        painter.restore();
    }

private:
    DatasheetParts::SheetPainter m_sheet;
    double m_width = 0;
};

std::optional<QImage> snapshotOf(const std::optional<RotorMesh>& mesh)
{
    // A design without a mesh gives no picture, and the datasheet painter receives an empty
    // optional instead of an image.
    if (!mesh) return std::nullopt;
    return RotorScene::snapshot(*mesh, Qt::white, 900, 700);
}

// The report's 3-D pictures, each a mesh made and rendered into a QImage
// (which, unlike a QPixmap, may be made on any thread). They all start on
// the worker threads before the first page is drawn, in page order, so they
// render side by side while the pages without pictures are painted; a page
// that needs one waits only for its own, and makes it itself when no worker
// has begun it (the thread pool may be taken by other background work). The
// pictures are the same pixels as rendered one at a time: every render is the
// same whatever thread runs it.
class ReportPictures {
public:
    using Make = std::function<std::optional<QImage>()>;

    ReportPictures() = default;
    // Copying is ruled out because the background task and the page closures made by picture()
    // hold this object's address.
    ReportPictures(const ReportPictures&) = delete;
    ReportPictures& operator=(const ReportPictures&) = delete;
    // Pictures not yet begun are skipped; the ones under way are waited for,
    // as they read the content the writer was given.
    ~ReportPictures()
    {
        // The flag is set before the wait, so jobs still unclaimed finish at once with an empty
        // picture and the wait covers just the renders already running. This body runs before the
        // members are destroyed, so the task never sees a dead job list.
        m_cancelled = true;
        m_running.waitForFinished();
    }

    // The slot of a picture to make; only before `start`.
    std::size_t add(Make make)
    {
        // The job list must not grow once the task is running, since pool threads index it without
        // a lock.
        m_jobs.push_back(std::make_unique<Job>(std::move(make)));
        return m_jobs.size() - 1;
    }

    void start()
    {
        if (m_jobs.empty()) return;
        // One background task hands the pictures to the shared pool; each
        // render's own bands go there too, so the cores stay busy without
        // starting more threads than there are cores.
        m_running = QtConcurrent::run([this] {
            Parallel::forEachIndex(m_jobs.size(), [this](std::size_t i) {
                Job& job = *m_jobs[i];
                // Exchanging the flag lets exactly one thread own a job: the first caller sees
                // false and runs it, a later one sees true and leaves. This matters because a
                // promise may be fulfilled only once. The return ends this index, not the whole
                // loop.
                if (job.claimed.exchange(true)) return;
                // Even a cancelled job fulfils its promise, so its future always becomes ready.
                if (m_cancelled) job.result.set_value(std::nullopt);
                else job.run();
            });
        });
    }

    // The picture of a slot, once it is made.
    std::optional<QImage> take(std::size_t slot) const
    {
        Job& job = *m_jobs[slot];
        // If no worker has claimed the job, the calling thread renders it here; otherwise get()
        // below blocks until the worker's result arrives. Waiting without this claim could hang
        // when the pool has no free thread. A second call for the same slot finds the job claimed
        // and returns the same picture.
        if (!job.claimed.exchange(true)) job.run();
        return job.made.get();
    }

private:
    struct Job {
        // The future is obtained from result, so result must stay declared before made: members
        // are initialised in declaration order, not in the order written here.
        explicit Job(Make m) : make(std::move(m)), made(result.get_future().share()) {}
        void run()
        {
            try {
                // An exception from the render is stored in the promise instead of escaping on a
                // pool thread; get() in take() rethrows it on the thread that paints the page.
                result.set_value(make());
            } catch (...) {
                result.set_exception(std::current_exception());
            }
        }
        Make make;
        std::promise<std::optional<QImage>> result;
        std::shared_future<std::optional<QImage>> made;
        std::atomic<bool> claimed{false};
    };

    // Jobs sit behind unique_ptr because a Job holds an atomic and so can't be moved when the
    // vector grows.
    std::vector<std::unique_ptr<Job>> m_jobs;
    // Atomic because the destructor sets it while pool threads may be reading it.
    std::atomic<bool> m_cancelled{false};
    QFuture<void> m_running;
};

// A page's picture: from the writer's background renders, or made on the
// spot when the pages are only planned (and never drawn).
std::function<std::optional<QImage>()> picture(ReportPictures* pictures, ReportPictures::Make make)
{
    // Without a store the maker itself is returned, so nothing is rendered unless a page body is
    // actually built.
    if (!pictures) return make;
    // Slots are handed out while pages are planned, which must therefore finish before start() is
    // called.
    const std::size_t slot = pictures->add(std::move(make));
    return [pictures, slot] { return pictures->take(slot); };
}

// A datasheet page: the duty it was designed for above the sheet.
ReportItemPtr withDuty(const DatasheetDuty& duty, ReportItemPtr sheet)
{
    std::vector<ReportItemPtr> parts;
    // The duty line is set in bold when the duty is marked as coming from an earlier cycle, so the
    // reader notices that the sheet and the current results differ in origin.
    parts.push_back(reportText(duty.text(), reportFont(9, duty.earlierCycle ? QFont::Bold : QFont::Normal)));
    parts.push_back(std::move(sheet));
    return reportColumn(std::move(parts), 6);
}

// The body is a function so that listing pages costs no layout. The width is what the body is laid
// out at, not its size on paper: a 760-wide datasheet put in a region 532 wide shrinks by 532/760
// = 0.7, and its text with it.
struct PagePlan {
    QString title;
    double width = 532;
    std::function<ReportItemPtr()> body;
};

QString valueOrDash(const std::optional<double>& value, PlantQuantity kind, UnitSystem units)
{
    return value ? q(formatPlantQuantity(kind, units, *value)) : QStringLiteral("\u2014");
}

void addTablePages(std::vector<PagePlan>& pages, const QString& title, const QString& continued,
                   const std::vector<QString>& headers, const std::vector<std::vector<QString>>& rows, int perPage,
                   const std::vector<double>& widths)
{
    // Rows are split now because the number of pages must be known before any is drawn. An empty
    // table still yields one slice, so it gets a page with its headers alone.
    const auto slices = chunkRows(rows, perPage);
    for (std::size_t k = 0; k < slices.size(); ++k) {
        // Headers, slice and widths are captured by value, since the body runs after this
        // function's locals are gone.
        pages.push_back({k == 0 ? title : continued, 532, [headers, slice = slices[k], widths] {
                             return reportTable(headers, slice, widths);
                         }});
    }
}

// The complete-list pages of one design's dimensions, when it has more rows
// than its datasheet shows.
void addDimensionPages(std::vector<PagePlan>& pages, const QString& name, const std::vector<DimensionRow>& rows, std::size_t threshold)
{
    // A design with exactly the threshold number of rows adds no page. Above it the list starts
    // again from the first row rather than continuing the datasheet: 100 rows make pages of 48, 48
    // and 4.
    if (rows.size() <= threshold) return;
    const auto slices = chunkRows(rows, 48);
    for (std::size_t k = 0; k < slices.size(); ++k) {
        const QString title = name + QStringLiteral(" dimensions") + (k == 0 ? QStringLiteral(" (complete list)") : QStringLiteral(" (continued)"));
        pages.push_back({title, 532, [slice = slices[k]] {
                             return reportTable({QStringLiteral("Group"), QStringLiteral("Dimension"), QStringLiteral("Value")},
                                                slice, {130, 280, 122});
                         }});
    }
}

// The order of the push_back calls is the page order, and so sets the page numbers. Summary and
// disclaimer are always present; the other pages depend on their option, and many also on their
// data being there. Bodies capture content and options by reference, so both must outlive the
// returned plans.
std::vector<PagePlan> planPages(const ReportContent& c, const ReportOptions& o, UnitSystem units,
                                ReportPictures* pictures = nullptr)
{
    std::vector<PagePlan> pages;
    pages.push_back({QStringLiteral("Summary"), 532, [&c, &o, units] {
                         return reportCover(c, o.reportTitle, o.preparedBy, o.notes, units);
                     }});
    if (o.inputs) pages.push_back({QStringLiteral("Design basis and inputs"), 532, [&c, units] { return reportInputs(c.results, units); }});
    if (o.cycle) pages.push_back({QStringLiteral("Cycle results"), 532, [&c, units] { return reportResults(c.results, units); }});
    if (o.tsDiagram && !c.path.empty())
        pages.push_back({QStringLiteral("Temperature \u2013 entropy diagram"), 532,
                         [&c, units] { return reportTSDiagram(c.results, c.path, units); }});
    if (o.pid && c.pid) {
        // The page is laid out at the drawing's own width, so the drawing keeps its coordinates
        // and is scaled as a whole when it is put on the page.
        pages.push_back({QStringLiteral("Piping and instrumentation diagram (P&ID)"), c.pid->width, [&c] {
                             const PIDDrawing drawing = *c.pid;
                             return reportCanvas(QSizeF(drawing.width, drawing.height), [drawing](QPainter& painter, const QRectF& target) {
                                 PIDCanvas::paint(painter, drawing, target);
                             });
                         }});
    }
    if (o.runParameters && c.plant) {
        const RunParameters& plant = *c.plant;
        // Table text is formatted during planning, unlike most page bodies, because the row count
        // decides how many pages follow. The six column widths add up to the page's 532.
        const std::vector<std::vector<QString>> equipment = equipmentRows(plant, c.turbine, units);
        addTablePages(pages, QStringLiteral("Equipment list"), QStringLiteral("Equipment list (cont.)"),
                      {QStringLiteral("Tag"), QStringLiteral("Equipment"), QStringLiteral("Service"), QStringLiteral("Rating"),
                       QStringLiteral("Design p"), QStringLiteral("Design T")},
                      equipment, 26, {44, 110, 160, 70, 74, 74});
        std::vector<std::vector<QString>> alarms;
        for (const AlarmLimit& alarm : plant.alarms)
            alarms.push_back({q(alarm.tag), q(alarm.variable), q(formatPlantQuantity(alarm.quantity, units, alarm.normal)),
                              valueOrDash(alarm.lowLow, alarm.quantity, units), valueOrDash(alarm.low, alarm.quantity, units),
                              valueOrDash(alarm.high, alarm.quantity, units), valueOrDash(alarm.highHigh, alarm.quantity, units),
                              q(alarm.action)});
        addTablePages(pages, QStringLiteral("Alarm and trip limits"), QStringLiteral("Alarm and trip limits (cont.)"),
                      {QStringLiteral("Tag"), QStringLiteral("Variable"), QStringLiteral("Normal"), QStringLiteral("LL"),
                       QStringLiteral("L"), QStringLiteral("H"), QStringLiteral("HH"), QStringLiteral("Action")},
                      alarms, 24, {40, 122, 52, 48, 48, 48, 48, 126});
        pages.push_back({QStringLiteral("Relief protection and control loops"), 532, [&c, units] { return reportReliefAndLoops(*c.plant, units); }});
    }
    if (o.turbine && c.turbine) {
        // Registered here, ahead of the body that uses it, so that the render can begin before the
        // page is reached.
        auto image = picture(pictures, [&c] { return snapshotOf(displayMesh(*c.turbine)); });
        pages.push_back({QStringLiteral("Expander datasheet"), 760, [&c, units, image] {
                             return withDuty(expanderDuty(*c.turbine, c.results, units),
                                             reportSheets().expander(*c.turbine, units, image()));
                         }});
        addDimensionPages(pages, QStringLiteral("Expander"), expanderDimensionRows(*c.turbine, units), 18);
    }
    if (o.compressor && c.compressor) {
        auto image = picture(pictures, [&c] {
            return snapshotOf(ImpellerModelBuilder::build(c.compressor->impeller, MeshDetail::display));
        });
        pages.push_back({QStringLiteral("Compressor datasheet"), 760, [&c, units, image] {
                             return withDuty(compressorDuty(*c.compressor, c.results, units),
                                             reportSheets().compressor(*c.compressor, units, image()));
                         }});
        addDimensionPages(pages, QStringLiteral("Compressor"), compressorDimensionRows(*c.compressor, units), 18);
    }
    if (o.heatExchangers) {
        // The closures below keep a reference to the element inside c.exchangers. The loop
        // variable must stay a reference: a by-value copy would be gone by the time a picture or
        // page is made.
        for (const HXDesign& design : c.exchangers) {
            const QString role = roleLabel(design.duty.role);
            auto image = picture(pictures, [&design]() -> std::optional<QImage> {
                // The picture maker is optional; without one the datasheet is drawn with no image.
                if (!reportSheets().exchangerImage) return std::nullopt;
                return reportSheets().exchangerImage(design);
            });
            pages.push_back({QStringLiteral("Heat exchanger datasheet \u2014 ") + role, 760, [&c, &design, units, image] {
                                 return withDuty(exchangerDuty(design, c.results, units),
                                                 reportSheets().exchanger(design, units, image()));
                             }});
            addDimensionPages(pages, role, exchangerDimensionRows(design, units), 20);
        }
    }
    if (o.offDesign && !c.partLoad.empty())
        pages.push_back({QStringLiteral("Off-design: part-load control strategies"), 532, [&c, units] { return reportPartLoad(c.partLoad, units); }});
    if (o.assumptions)
        pages.push_back({QStringLiteral("Methods, assumptions and notes"), 532,
                         [&c] { return reportAssumptions(c.results.fired.has_value()); }});
    pages.push_back({QStringLiteral("Disclaimer and limitation of liability"), 532, [] { return reportDisclaimer(); }});
    return pages;
}

void drawRegion(QPainter& painter, ReportItem& item, double width, const QRectF& region)
{
    // Layout has to run before draw, both to get the size to fit and because items may remember
    // the width they were given. Upscaling is off, so a short page keeps its natural size at the
    // top left.
    const QSizeF size = item.layout(width);
    drawFitted([&item](QPainter& p) { item.draw(p, QPointF(0, 0)); }, false, painter, size, region);
}

} // namespace

void drawFitted(const std::function<void(QPainter&)>& draw, bool allowUpscale, QPainter& painter, QSizeF size,
                const QRectF& target)
{
    const double w = size.width(), h = size.height();
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes,
    // before the divisions below.
    if (!(w > 0) || !(h > 0)) return;
    // The smaller ratio keeps the proportions and fits both directions. A 760 × 900 item in a 532
    // × 650 target gives min(650/900, 532/760) = 0.7, so it covers 532 × 630 and leaves 20 free
    // below, as it is placed at the top left and not centred.
    double s = std::min(target.height() / h, target.width() / w);
    if (s > 1 && !allowUpscale) s = 1;
    painter.save();
    painter.translate(target.left(), target.top());
    painter.scale(s, s);
    draw(painter);
    painter.restore();
}

std::vector<std::vector<std::vector<QString>>> chunkRows(const std::vector<std::vector<QString>>& rows, int size)
{
    std::vector<std::vector<std::vector<QString>>> slices;
    // A size of zero or less counts as 1, so the loop always advances.
    const std::size_t step = static_cast<std::size_t>(std::max(1, size));
    // The bound is at least 1, so empty input still passes once and gives one empty slice. With 53
    // rows and a size of 26 the starts are 0, 26 and 52, giving slices of 26, 26 and 1.
    for (std::size_t start = 0; start < std::max<std::size_t>(rows.size(), 1); start += step) {
        const std::size_t end = std::min(rows.size(), start + step);
        slices.emplace_back(rows.begin() + static_cast<std::ptrdiff_t>(std::min(start, rows.size())),
                            rows.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return slices;
}

std::vector<DimensionRow> expanderDimensionRows(const TurbineDesign& design, UnitSystem units)
{
    std::vector<DimensionRow> rows;
    for (const GeometryItem& item : design.geometry) rows.push_back({q(item.group), q(item.name), valueText(item, units)});
    return rows;
}

std::vector<DimensionRow> compressorDimensionRows(const CompressorDesign& design, UnitSystem units)
{
    std::vector<DimensionRow> rows;
    // Text items are left out here, unlike in the expander and exchanger lists, so they don't
    // count towards the threshold for extra pages either.
    for (const GeometryItem& item : design.geometryItems)
        if (item.kind != GeometryKind::text) rows.push_back({q(item.group), q(item.name), valueText(item, units)});
    return rows;
}

QString exchangerLengthText(double metres, UnitSystem units)
{
    const bool us = units == UnitSystem::us;
    // Lengths under 0.1 m use the small unit: 0.0254 m reads "25.40 mm" or "1.0000 in", while
    // 2.4384 m reads "2.438 m" or "8.00 ft". The limit is tested in metres, so both unit systems
    // switch at the same length.
    if (metres < 0.1) return us ? reportNumber("%.4f in", metres / 0.0254) : reportNumber("%.2f mm", metres * 1000);
    return us ? reportNumber("%.2f ft", metres / 0.3048) : reportNumber("%.3f m", metres);
}

std::vector<DimensionRow> exchangerDimensionRows(const HXDesign& design, UnitSystem units)
{
    std::vector<DimensionRow> rows;
    for (const GeometryItem& item : design.geometry) {
        // Only lengths take the exchanger's own format; other kinds use the shared one.
        const QString value = item.kind == GeometryKind::length ? exchangerLengthText(item.value, units) : valueText(item, units);
        rows.push_back({q(item.group), q(item.name), value});
    }
    return rows;
}

ReportSheets& reportSheets()
{
    // One shared table, returned by mutable reference so that entries can be replaced. Replace
    // them only while no report is being written, since background renders read exchangerImage
    // from other threads.
    static ReportSheets sheets{
        [](const TurbineDesign& d, UnitSystem units, const std::optional<QImage>& image) -> ReportItemPtr {
            return std::make_unique<SheetItem>(Datasheet::painter(d, units, image));
        },
        [](const CompressorDesign& d, UnitSystem units, const std::optional<QImage>& image) -> ReportItemPtr {
            return std::make_unique<SheetItem>(CompressorSheet::painter(d, units, image));
        },
        [](const HXDesign& d, UnitSystem units, const std::optional<QImage>& image) -> ReportItemPtr {
            // The design and image are captured by value because the sheet is painted after this
            // call returns, once to measure and again to draw.
            return std::make_unique<SheetItem>([d, units, image](QPainter* painter, double width) {
                return HXSheet::paint(painter, d, units, image, width);
            });
        },
        [](const HXDesign& d) { return HXSheet::picture(d); },
    };
    return sheets;
}

std::vector<QString> reportPageTitles(const ReportContent& content, const ReportOptions& options)
{
    std::vector<QString> titles;
    // The unit system is arbitrary here, as no title contains a value or a unit. No picture store
    // is passed and no body is called, so nothing is rendered.
    for (const PagePlan& page : planPages(content, options, UnitSystem::si)) titles.push_back(page.title);
    return titles;
}

// Returns the number of pages written, or 0 on failure with the reason in error when that isn't
// null.
int writeDesignReport(const QString& path, const ReportContent& content, const ReportOptions& options, UnitSystem units,
                      QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return 0;
    };
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed report
    // leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // Declared before pages, and so destroyed after them, because the page closures point into it.
    // Its destructor also makes early returns wait for running renders that still read the
    // content.
    ReportPictures pictures;
    const std::vector<PagePlan> pages = planPages(content, options, units, &pictures);
    pictures.start();
    const QString projectLine = reportProjectLine(content);
    int page = 0;
    {
        // The inner block ends the painter and the writer before the file is checked and
        // committed, so nothing writes to it after that.
        QPdfWriter writer(&file);
        // At 72 dots per inch one painter unit is one point, so the layout widths and regions are
        // in points on a 612 × 792 page. It has to be set before the painter begins.
        writer.setResolution(72);
        writer.setCreator(QString());
        writer.setTitle(QString());
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return fail(QStringLiteral("The PDF document could not be started."));
        }
        painter.setRenderHint(QPainter::Antialiasing);
        for (const PagePlan& plan : pages) {
            // The document already starts with one page, so a new one is asked for only from the
            // second plan on.
            if (page > 0 && !writer.newPage()) {
                painter.end();
                file.cancelWriting();
                return fail(QStringLiteral("A page could not be added to the PDF document."));
            }
            ++page;
            auto header = reportHeader(plan.title, projectLine);
            // Header and footer are laid out at 532 whatever the body's width, so their text stays
            // the same size on the wide datasheet pages.
            drawRegion(painter, *header, 532, ReportGeometry::header);
            // Building the body may wait here for that page's picture, while the renders for later
            // pages carry on.
            auto body = plan.body();
            drawRegion(painter, *body, plan.width, ReportGeometry::body);
            auto footer = reportFooter(page, QDateTime::currentDateTime());
            drawRegion(painter, *footer, 532, ReportGeometry::footer);
        }
        if (!painter.end()) {
            file.cancelWriting();
            return fail(QStringLiteral("The PDF document could not be completed."));
        }
    }
    // Device errors such as a full disk are kept by the file and checked separately from the
    // painter's result. The reason is copied before cancelWriting so that cancelling can't change
    // it.
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit()) return fail(file.errorString());
    return page;
}
