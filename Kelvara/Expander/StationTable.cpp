/*
 * Turns stations into rows of text for ResultTable, one row per station in the given order. The
 * texts from cells and the columns in the constructor are tied together by position alone, so a
 * column added, removed or moved in one must be changed likewise in the other.
 */
#include "Kelvara/Expander/StationTable.hpp"

#include "Kelvara/Common/DisplayText.hpp"

std::vector<QString> StationTable::cells(const TurbineStation& s, UnitSystem units)
{
    // The unit system reaches only the quantityText cells; angles and Mach numbers read the same
    // in every system. The last two cells each join an absolute value and its relative
    // counterpart.
    return {
        qtext(s.name),
        quantityText(s.r, Quantity::length, units, 4),
        quantityText(s.p, Quantity::pressure, units, 5),
        quantityText(s.T, Quantity::temperature, units, 4),
        quantityText(s.rho, Quantity::density, units, 4),
        quantityText(s.c(), Quantity::speed, units, 4),
        quantityText(s.U, Quantity::speed, units, 4),
        quantityText(s.w(), Quantity::speed, units, 4),
        fixedText(s.alpha(), 1) + QStringLiteral("° · ") + fixedText(s.beta(), 1) + QStringLiteral("°"),
        fixedText(s.mach(), 2) + QStringLiteral(" · ") + fixedText(s.machRel(), 2),
    };
}

StationTable::StationTable(QWidget* parent)
    : ResultTable({{QStringLiteral("Station"), 130, 170},
                   {QStringLiteral("r"), 60, 75},
                   {QStringLiteral("p"), 70, 90},
                   {QStringLiteral("T"), 60, 75},
                   {QStringLiteral("ρ"), 70, 90},
                   {QStringLiteral("c"), 60, 80},
                   {QStringLiteral("U"), 60, 80},
                   {QStringLiteral("w"), 60, 80},
                   {QStringLiteral("α · β"), 80, 100},
                   {QStringLiteral("Mach abs · rel"), 80, 100}},
                  parent)
{
    setObjectName(QStringLiteral("stationTable"));
}

void StationTable::setStations(const std::vector<TurbineStation>& stations, UnitSystem units)
{
    std::vector<std::vector<ResultCell>> rows;
    rows.reserve(stations.size());
    for (const TurbineStation& station : stations) {
        std::vector<ResultCell> row;
        // The loop keeps the temporary vector alive until it ends, and the non-const reference
        // lets each text be moved into its cell.
        for (QString& text : cells(station, units)) row.push_back(ResultCell{std::move(text)});
        // The first cell is the station name. It is there for every station, since cells returns a
        // fixed list.
        row.front().bold = true;
        rows.push_back(std::move(row));
    }
    setRows(rows);
}
