#include "Kelvara/Projects/ReportWriting.hpp"

ReportTab::WriteOutcome writeReportFromPage(ProjectsView&, const ReportSections&, const QString&)
{
    return {0, QStringLiteral("this build has no design report writer")};
}
