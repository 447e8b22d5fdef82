#pragma once
// The records of the component library: a product entry with its rating
// lines and, optionally, a cycle starting point. Plain values compared field
// by field; their JSON form is LibraryCoding.
//
// A starting point is in SI units (Pa, K, W) with machine and drivetrain
// efficiencies in per cent and the recuperator effectiveness as a fraction.
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct LibraryRating {
    QUuid id;
    QString label;  // what is rated
    QString value;  // free text, units included

    bool operator==(const LibraryRating&) const = default;
};

// The member defaults are the values of a new starting point.
struct CyclePreset {
    QString layout = QStringLiteral("Recuperated"); // "Simple", "Recuperated" or "Recompression"
    double maxPressure = 2e7;                        // Pa
    double turbineInlet = 773.15;                    // K
    double compressorInlet = 308.15;                 // K
    QString expanderName = QStringLiteral("Radial inflow turbine");
    double expanderEfficiency = 80;                  // %
    double compressorEfficiency = 75;                // %
    double recuperatorEffectiveness = 0.9;           // fraction; 0 without a recuperator
    double generatorEfficiency = 96;                 // %
    bool fired = false;                              // heat from a fired heater
    double heaterDuty = 500000;                      // W to the CO2
    std::optional<double> mechanicalLoss;            // W
    std::optional<double> gearEfficiency;            // %; absent: no gear
    std::optional<double> electronicsEfficiency;     // %; absent: 100 %
    std::optional<double> auxiliary;                 // W
    std::optional<QString> lossNote;                 // where the loss figures come from

    bool operator==(const CyclePreset&) const = default;
};

struct LibraryItem {
    QUuid id;
    QString name;         // matches own entries with built-in ones
    QString family;
    QString kind;
    QString status;
    QString offered;
    QString description;
    QList<LibraryRating> ratings;
    QString source;
    std::optional<CyclePreset> preset;
    bool builtIn = false;  // only the entries of the built-in table

    bool operator==(const LibraryItem&) const = default;

    // What "Add product…" starts from: a fresh id, "New product" in the
    // family "My products", nothing else.
    static LibraryItem newProduct();
};

// The products that come with the application, built once per run; their
// ids are made when the table is built, so they are recognised by name.
const QList<LibraryItem>& builtInLibraryItems();

// Names as the library compares them: canonically equivalent texts are
// equal (both normalised to NFC); no case folding, blanks kept.
bool sameLibraryName(const QString& a, const QString& b);
