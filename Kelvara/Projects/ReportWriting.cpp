/*
 * Collects what the project store and the page models hold at the moment of the call into one
 * ReportContent and has the design report written from it. writeReportFromPage is the default
 * Writer of the report tab and turns the page count into a success or a failure text.
 */
#include "Kelvara/Projects/ReportWriting.hpp"

#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Projects/CompareTab.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"
#include "Kelvara/Report/ReportWriter.hpp"
#include "Kelvara/Common/AppSettings.hpp"

namespace {

ReportIdentity reportIdentity(const ProjectStore& store)
{
    // The leading :: picks the four-argument function outside this anonymous namespace; the one
    // here just unpacks the store for it.
    return ::reportIdentity(store.selectedProject(), store.selectedVariant(), store.loadedRevisionID(),
                            store.allRevisions());
}

} // namespace

ReportContent gatherReportContent(const ProjectsView& page)
{
    const ProjectsView::Models& m = page.models();
    ReportContent content;
    const ReportIdentity identity = reportIdentity(m.store);
    content.project = identity.project;
    content.variant = identity.variant;
    content.revision = identity.revision;
    // Without results the content keeps its default ones, so the pointer is tested before it is
    // copied from.
    if (m.cycle.results()) content.results = *m.cycle.results();
    content.path = m.cycle.path();
    content.plant = m.cycle.plant();
    content.pid = m.cycle.pid();
    content.turbine = m.turbine.design();
    content.compressor = m.compressor.design();
    content.exchangers = reportExchangers(m.hx.roles(), m.hx.designs());
    content.partLoad = m.offDesign.partLoad();
    // The basis is copied into a shared object of its own, so the content does not point into the
    // model.
    if (const OffDesignBasis* basis = m.offDesign.basis()) content.offDesignBasis = std::make_shared<const OffDesignBasis>(*basis);
    return content;
}

ReportTab::WriteOutcome writeReportFromPage(ProjectsView& page, const ReportOptions& options, const QString& path)
{
    ReportOptions copy = options;
    // The options come in const and their preparer is not kept up to date by the tab, so a copy
    // takes the stored setting.
    copy.preparedBy = AppSettings::instance().reportPreparedBy();
    const UnitSystem units = AppSettings::instance().unitSystem();
    QString error;
    const int pages = writeDesignReport(path, gatherReportContent(page), copy, units, &error);
    // A count of zero or less means failure. With an empty error text a general reason stands in,
    // so failure still holds a message to show.
    if (pages <= 0) return {0, error.isEmpty() ? QStringLiteral("the file was not written") : error};
    return {pages, std::nullopt};
}
