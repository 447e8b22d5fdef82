#pragma once
// The one place where the Customer report tab meets the design report: the
// report content gathered from the project store and the page models, and
// the report written with the tab's options.
#include "Kelvara/Projects/ReportTab.hpp"
#include "Kelvara/Report/ReportContent.hpp"

// The content of a report made now: the project, variant and revision the
// report names, the cycle with its path and plant, and the designs and
// part-load results the other pages hold. Needs solved results.
ReportContent gatherReportContent(const ProjectsView& page);

// Writes the design report of `page` to `path`: a copy of `options` with the
// stored preparer, the stored unit system ("US customary" exactly, else SI).
ReportTab::WriteOutcome writeReportFromPage(ProjectsView& page, const ReportOptions& options, const QString& path);
