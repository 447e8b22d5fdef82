#include "Kelvara/Compressor/CompressorStationTable.hpp"

#include "Kelvara/Common/DisplayText.hpp"

CompressorStationTable::CompressorStationTable(QWidget* parent)
    : ResultTable({{QStringLiteral("Station"), 130, 170},
                   {QStringLiteral("r"), 60, 75},
                   {QStringLiteral("p"), 70, 90},
                   {QStringLiteral("T"), 60, 75},
                   {QStringLiteral("ρ"), 70, 90},
                   {QStringLiteral("c"), 60, 80},
                   {QStringLiteral("U"), 60, 80},
                   {QStringLiteral("w"), 60, 80},
                   {QStringLiteral("a (sound)"), 60, 80},
                   {QStringLiteral("Mach"), 40, 50}},
                  parent)
{
    setObjectName(QStringLiteral("compressorStationTable"));
}

std::vector<std::vector<QString>> CompressorStationTable::rows(const std::vector<TurbineStation>& stations,
                                                               UnitSystem units)
{
    std::vector<std::vector<QString>> out;
    out.reserve(stations.size());
    for (const TurbineStation& s : stations) {
        out.push_back({qtext(s.name), quantityText(s.r, Quantity::length, units, 4),
                       quantityText(s.p, Quantity::pressure, units, 5), quantityText(s.T, Quantity::temperature, units, 4),
                       quantityText(s.rho, Quantity::density, units, 4), quantityText(s.c(), Quantity::speed, units, 4),
                       quantityText(s.U, Quantity::speed, units, 4), quantityText(s.w(), Quantity::speed, units, 4),
                       quantityText(s.a, Quantity::speed, units, 4), fixedText(s.mach(), 3)});
    }
    return out;
}

void CompressorStationTable::setStations(const std::vector<TurbineStation>& stations, UnitSystem units)
{
    std::vector<std::vector<ResultCell>> cells;
    for (const std::vector<QString>& row : rows(stations, units)) {
        std::vector<ResultCell> line(row.begin(), row.end());
        line.front().bold = true;
        cells.push_back(std::move(line));
    }
    setRows(cells);
}
