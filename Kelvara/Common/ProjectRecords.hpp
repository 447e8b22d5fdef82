#pragma once
// The records of a project file: a project with its variants, each variant
// with numbered revisions, each revision a snapshot of the cycle page (its
// effective cycle inputs, its heat-source settings and a summary of the
// solved cycle). Plain values; reading and writing them is ProjectCoding.
//
// Units as everywhere: SI inside (W, Pa, kg/s, K, W/K), efficiencies of the
// summary as fractions, heatUsedPct in per cent.
#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/CycleInputs.hpp"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

struct CycleResults;

// The cycle page's own heat-source settings, which CycleInputs does not hold.
// Compared field by field; a NaN makes two values unequal.
struct CycleUIState {
    // "Heat-source flow rate" or "Available heat"; kept as text, so a stored
    // value outside the two (older files hold "flow") survives a round trip.
    // Whoever applies it takes every other text as the flow-rate mode.
    QString heatMode = QStringLiteral("Heat-source flow rate");
    double hotFlow = 0;             // kg/s
    double availableHeat = 0;       // W
    bool useReturnTemperature = false;
    double returnTemperature = 0;   // K
    bool useFiredHeater = false;
    FiredHeaterSpec firedSpec;
    double fuelInput = 0;           // W

    bool operator==(const CycleUIState&) const = default;

    // What the tolerant reader takes for a revision whose file lacks them:
    // mode "flow", 2.52 kg/s, no return temperature, no burner, the default
    // burner settings.
    static CycleUIState readerDefaults();
};

// The figures of a solved cycle a revision keeps for the lists and the
// comparison. Compared field by field.
struct RevisionSummary {
    QString layout;                 // "Simple", "Recuperated", "Recompression"
    QString expander;               // expander type name
    double W_net = 0;               // W, net shaft power
    double W_electricNet = 0;       // W, net electric power
    double efficiency = 0;          // fraction
    double efficiencyElectric = 0;  // fraction of the heater duty; 0 without duty
    double P_hi = 0;                // Pa
    double P_lo = 0;                // Pa
    double m_co2 = 0;               // kg/s
    double Q_heater = 0;            // W
    double Q_recuperator = 0;       // W
    double Q_cooler = 0;            // W
    double heatUsedPct = 0;         // %, 100 without available heat
    double T_turbineIn = 0;         // K, 0 when state 3 is missing
    double T_compressorIn = 0;      // K, 0 when state 1 is missing
    std::optional<double> UA_total; // W/K, absent when a conductance is not finite
    std::optional<double> fuelInput;      // W, fired cycles only
    std::optional<double> fuelToElectric; // fraction, fired cycles only
    std::int64_t warnings = 0;      // count

    RevisionSummary() = default;
    // The summary of a solved cycle.
    explicit RevisionSummary(const CycleResults& results);

    bool operator==(const RevisionSummary&) const = default;
};

struct ProjectRevision {
    QUuid id;
    std::int64_t number = 1;   // 1 for a variant's first revision
    QDateTime date;            // UTC
    QString note;
    CycleInputs inputs;        // the effective inputs the solver takes
    CycleUIState ui;
    std::optional<RevisionSummary> summary; // absent when the page had no results

    // Identity, date and note only: the list views notice a new or re-noted
    // revision, never a change of its content.
    bool operator==(const ProjectRevision& other) const
    {
        return id == other.id && date == other.date && note == other.note;
    }
};

struct ProjectVariant {
    QUuid id;
    QString name;
    QList<ProjectRevision> revisions; // in the order added

    bool operator==(const ProjectVariant&) const = default;
};

struct Project {
    QUuid id;                 // its first 8 hex digits also mark the file
    QString name;
    QString customer;
    QString site;
    QString contact;
    QString notes;
    QDateTime created;        // UTC
    QDateTime modified;       // UTC, set by every save
    QList<ProjectVariant> variants;
    std::optional<std::int64_t> formatVersion; // 1 in everything this system writes
    std::optional<QString> appVersion;         // application version of the last write

    bool operator==(const Project&) const = default;

    // Name of the project's file in the projects folder: the name ("Project"
    // when empty) with every user-perceived character that is not a letter,
    // a number, a blank, "-" or "_" replaced by "-", cut at a character
    // boundary so the whole name fits 255 bytes of UTF-8, then a blank, the
    // first 8 characters of the id (upper case) and ".kelvara".
    QString fileName() const;

    // The first 8 characters of the id, upper case: the mark of its files.
    QString fileMark() const;
};

// One line of the flattened list of all revisions; never stored.
struct RevisionEntry {
    Project project;
    ProjectVariant variant;
    ProjectRevision revision;

    const QUuid& id() const { return revision.id; }
};

// `text` with every user-perceived character that is not a letter, a number,
// a blank, "-" or "_" replaced by "-", cut at a character boundary so that it
// fits `maxBytes` bytes of UTF-8: the file-name rule of project files, for
// every name that becomes part of a file name.
QString safeFileStem(const QString& text, qsizetype maxBytes);

// A file name may hold at most this many bytes on the common file systems.
inline constexpr qsizetype maxFileNameBytes = 255;

// The canonical upper-case text of a UUID, 36 characters with hyphens.
QString uuidText(const QUuid& id);
