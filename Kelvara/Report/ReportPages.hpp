#pragma once
// The views of the design report's pages: the header and footer of every
// page, the cover, the inputs and results pages, the T–s diagram page, the
// relief and control-loop page, the part-load, methods and disclaimer pages.
// Each is built from the report's building blocks for one rendering.
#include "Kelvara/Report/ReportContent.hpp"
#include "Kelvara/Report/ReportLayout.hpp"

#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QDateTime>
#include <QString>

// printf-style text with "." as decimal point and "—" for a value that
// cannot be computed.
QString reportNumber(const char* format, double value);

ReportItemPtr reportHeader(const QString& title, const QString& projectLine);
ReportItemPtr reportFooter(int page, const QDateTime& date);
// "Dec 19, 2026  ·  page 12" (the date in the user's locale).
QString reportFooterText(int page, const QDateTime& date);

ReportItemPtr reportTSDiagram(const CycleResults& results, const std::vector<PathPoint>& path, UnitSystem units);
ReportItemPtr reportReliefAndLoops(const RunParameters& plant, UnitSystem units);
// The relief valve rows (tag, protects, set, case, flow, orifice) with gauge
// set pressures and flows in `units`, as on the P&ID page.
std::vector<std::vector<QString>> reportReliefRows(const RunParameters& plant, UnitSystem units);
// "CO₂ inventory … in …; settle-out pressure … at design ambient; fill/storage tank … (basis)."
QString reportInventoryLine(const Inventory& inventory, UnitSystem units);

ReportItemPtr reportCover(const ReportContent& content, const QString& title, const QString& preparedBy,
                          const QString& notes, UnitSystem units, const QDate& today = QDate::currentDate());
// The cover's one-sentence description of the cycle.
QString reportCycleSentence(const CycleResults& results, UnitSystem units);
// The four tiles of the cover as (label, value).
std::vector<std::pair<QString, QString>> reportCoverTiles(const CycleResults& results, UnitSystem units);
// The identification rows of the cover.
std::vector<std::pair<QString, QString>> reportCoverIdentity(const ReportContent& content, const QString& preparedBy,
                                                             const QDate& today);

ReportItemPtr reportInputs(const CycleResults& results, UnitSystem units);
ReportItemPtr reportResults(const CycleResults& results, UnitSystem units);
// The key–value rows of the inputs page blocks, by block title, for tests.
std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> reportInputBlocks(const CycleResults& results,
                                                                                           UnitSystem units);
std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> reportResultBlocks(const CycleResults& results,
                                                                                            UnitSystem units);

ReportItemPtr reportPartLoad(const PartLoadResults& partLoad, UnitSystem units);
// One table row per point, converted or not: load, net, η, pressures, surge margin.
std::vector<std::vector<QString>> reportPartLoadRows(const std::vector<OffDesignPoint>& points, UnitSystem units);
ReportItemPtr reportAssumptions(bool hasFired);
ReportItemPtr reportDisclaimer();
// "Prepared with Kelvara version 1.0.0 (1), Brenmoor LLC." with the maker's
// web address before the full stop when the build sets one.
QString reportEditionLine();
