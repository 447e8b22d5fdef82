/*
 * Builds the library's fixed product table and the blank record for a new product. makeTable first
 * prepares the cycle starting points with preset, adds the losses that differ per product, and
 * then passes texts, ratings and starting point to entry, which makes a record of them.
 * builtInLibraryItems runs this once and hands out the same list afterwards. Because entry draws
 * random ids, the id of a built-in product holds only for one run of the program; names can be
 * compared across runs, through sameLibraryName.
 */
#include "Kelvara/Common/LibraryRecords.hpp"

// The new id keeps two untouched new products apart though they share name and family; builtIn
// stays false and preset absent through the member defaults.
LibraryItem LibraryItem::newProduct()
{
    LibraryItem item;
    item.id = QUuid::createUuid();
    item.name = QStringLiteral("New product");
    item.family = QStringLiteral("My products");
    return item;
}

bool sameLibraryName(const QString& a, const QString& b)
{
    // Plain equality is tried first and spares the normalising. An é written as one character
    // equals e with a combining accent, while CO₂ and CO2 stay different, since NFC leaves
    // subscripts alone.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

namespace {

struct Line {
    const char* label;
    const char* value;
};

LibraryItem entry(const char* name, const char* family, const char* kind, const char* status, const char* offered,
                  const char* description, std::initializer_list<Line> ratings, const char* source,
                  std::optional<CyclePreset> preset = std::nullopt)
{
    LibraryItem item;
    item.id = QUuid::createUuid();
    // The literals hold signs such as ₂, ° and ε as UTF-8, so a Latin-1 conversion would garble
    // them.
    item.name = QString::fromUtf8(name);
    item.family = QString::fromUtf8(family);
    item.kind = QString::fromUtf8(kind);
    item.status = QString::fromUtf8(status);
    item.offered = QString::fromUtf8(offered);
    item.description = QString::fromUtf8(description);
    for (const Line& line : ratings) {
        item.ratings.push_back({QUuid::createUuid(), QString::fromUtf8(line.label), QString::fromUtf8(line.value)});
    }
    item.source = QString::fromUtf8(source);
    item.preset = std::move(preset);
    item.builtIn = true;
    return item;
}

CyclePreset preset(const char* layout, double maxPressureBar, double turbineInletC, double compressorInletC,
                   double expanderEta, double compressorEta, double effectiveness, double generatorEta,
                   double heaterDutyKW, const char* lossNote)
{
    CyclePreset p;
    p.layout = QString::fromUtf8(layout);
    p.maxPressure = maxPressureBar * 1e5;
    p.turbineInlet = turbineInletC + 273.15;
    p.compressorInlet = compressorInletC + 273.15;
    p.expanderName = QStringLiteral("Radial inflow turbine");
    p.expanderEfficiency = expanderEta;
    p.compressorEfficiency = compressorEta;
    p.recuperatorEffectiveness = effectiveness;
    p.generatorEfficiency = generatorEta;
    p.fired = false;
    p.heaterDuty = heaterDutyKW * 1e3;
    p.lossNote = QString::fromUtf8(lossNote);
    return p;
}

QList<LibraryItem> makeTable()
{
    // The maker's own range, in four families. The figures are design
    // targets of the product sheets, not measured performance.
    CyclePreset hr125 = preset("Recuperated", 200, 480, 35, 82, 76, 0.9, 95, 620,
                               "Bearing and seal loss from the rotor-dynamics model of the HR frame.");
    // Losses have to be set before the list below is built, as entry receives a copy of the
    // preset. This one is in watts; the gear and electronics efficiencies stay absent here, which
    // means no gear and 100 %.
    hr125.mechanicalLoss = 4500;
    CyclePreset hr300 = preset("Recuperated", 220, 520, 34, 84, 78, 0.92, 96, 1350,
                               "Gearbox loss from the gear supplier's rating; converter loss from its data sheet.");
    hr300.gearEfficiency = 98.2;
    hr300.electronicsEfficiency = 97;
    // The simple layout has no recuperator, hence the effectiveness of 0.
    CyclePreset pg1 = preset("Simple", 160, 420, 36, 78, 72, 0, 94, 260,
                             "Converter loss from its data sheet; auxiliary load of the cooling fans and oil system.");
    pg1.electronicsEfficiency = 96.5;
    pg1.auxiliary = 6000;
    CyclePreset pg2 = preset("Recuperated", 200, 500, 35, 83, 77, 0.88, 96, 900,
                             "Converter loss from its data sheet at full load.");
    pg2.electronicsEfficiency = 97.5;

    // Rating lines are free text, not derived from the presets, so a figure such as the 620 kW of
    // HR-125 stands in both places and has to be changed in both. Entries that end with their
    // source text have no starting point.
    return {
        entry("HR-125 heat-recovery module", "HR heat-recovery modules", "Recuperated sCO₂ module, 125 kWe",
              "Released", "Skid-mounted module",
              "Heat-recovery module for exhaust streams of 450 to 550 °C.\nHigh-speed generator on the turbine shaft; "
              "oil-free gas bearings.",
              {{"Net electric power", "125 kW"},
               {"Turbine inlet", "480 °C, 200 bar"},
               {"Heat to CO₂", "620 kW"},
               {"Footprint", "3.2 m × 1.6 m"}},
              "HR-125 product sheet, revision C", hr125),
        entry("HR-300 heat-recovery module", "HR heat-recovery modules", "Recuperated sCO₂ module, 300 kWe",
              "Pilot units", "Skid-mounted module",
              "Larger frame of the HR family with a single-stage gearbox to a four-pole generator.",
              {{"Net electric power", "300 kW"},
               {"Turbine inlet", "520 °C, 220 bar"},
               {"Heat to CO₂", "1.35 MW"},
               {"Gearbox", "Single stage, 98.2 %"},
               {"Footprint", "4.5 m × 2.2 m"}},
              "HR-300 preliminary data sheet", hr300),
        entry("TX-40 radial turboexpander", "TX turboexpanders", "Radial inflow turbine, 40 000 rpm", "Released",
              "Machine only",
              "Radial inflow expander with a shrouded wheel and dry gas seals, for integration by the customer.",
              {{"Shaft power", "up to 450 kW"},
               {"Inlet", "up to 550 °C, 250 bar"},
               {"Speed", "40 000 rpm"}},
              "TX-40 data sheet, revision A"),
        entry("PG-1 compact skid", "PG power skids", "Simple sCO₂ cycle, 50 kWe", "Released", "Packaged skid",
              "Simple cycle without recuperator for low-temperature heat; the smallest unit of the range.",
              {{"Net electric power", "50 kW"},
               {"Turbine inlet", "420 °C, 160 bar"},
               {"Heat to CO₂", "260 kW"}},
              "PG-1 product sheet", pg1),
        entry("PG-2 recuperated skid", "PG power skids", "Recuperated sCO₂ cycle, 200 kWe", "Released",
              "Packaged skid",
              "Recuperated power skid with a printed-circuit recuperator and an air-cooled gas cooler.",
              {{"Net electric power", "200 kW"},
               {"Turbine inlet", "500 °C, 200 bar"},
               {"Heat to CO₂", "900 kW"},
               {"Recuperator", "Printed circuit, ε 0.88"},
               {"Cooling", "Air-cooled, 35 °C compressor inlet"},
               {"Weight", "9.5 t"}},
              "PG-2 product sheet, revision B", pg2),
        entry("PG-5 plant package", "PG power skids", "Recompression sCO₂ plant, 1 MWe", "In development",
              "Engineered package",
              "Recompression plant built from two skids and a separate heater; the cycle is laid out per project.",
              {{"Net electric power", "about 1 MW"},
               {"Turbine inlet", "up to 600 °C"},
               {"Delivery", "Engineered per project"}},
              "PG-5 concept brochure"),
        entry("CX-12 main compressor", "Components", "Centrifugal CO₂ compressor near the critical point",
              "Released", "Machine only",
              "Single-stage centrifugal compressor for compressor inlets just above the critical point.",
              {{"Inlet", "32 to 40 °C, 75 to 85 bar"},
               {"Pressure ratio", "up to 2.8"},
               {"Shaft power", "up to 250 kW"}},
              "CX-12 data sheet"),
    };
}

} // namespace

const QList<LibraryItem>& builtInLibraryItems()
{
    // Built on the first call, with initialisation that C++ makes thread-safe; the returned
    // reference and the ids in the list then stay the same for the rest of the run.
    static const QList<LibraryItem> table = makeTable();
    return table;
}
