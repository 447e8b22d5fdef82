#pragma once
// The one place where the Customer report tab meets the design report: it
// turns the tab's choices and the page models into the report's options and
// content and has the report written.
#include "Kelvara/Projects/ReportTab.hpp"

// Writes the design report of `page` with `sections` to `path`.
ReportTab::WriteOutcome writeReportFromPage(ProjectsView& page, const ReportSections& sections, const QString& path);
