#pragma once
// What the design report shows: the options the user sets on the Customer
// report tab, and the content gathered from the project store and every page
// model when a report is made. Both are plain values handed whole to the
// writer and the page views.
#include "BraytonCycle/CycleResults.hpp"
#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "Kelvara/Cycle/CyclePath.hpp"
#include "Kelvara/Common/ProjectRecords.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"
#include "PlantDesign/PIDDrawing.hpp"
#include "PlantDesign/RunParameters.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QList>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct ReportOptions {
    QString preparedBy = QStringLiteral("Brenmoor LLC");
    QString reportTitle = QStringLiteral("Supercritical CO\u2082 Power Cycle \u2014 Design Report");
    QString notes;
    bool inputs = true;
    bool cycle = true;
    bool tsDiagram = true;
    bool pid = true;
    bool runParameters = true;
    bool turbine = true;
    bool compressor = true;
    bool heatExchangers = true;
    bool offDesign = true;
    bool assumptions = true;

    bool operator==(const ReportOptions&) const = default;
};

using PartLoadResults = std::map<ControlStrategy, std::vector<OffDesignPoint>>;

struct ReportContent {
    std::optional<Project> project;
    std::optional<ProjectVariant> variant;
    std::optional<ProjectRevision> revision;
    CycleResults results;
    std::vector<PathPoint> path;
    std::optional<RunParameters> plant;
    std::optional<PIDDrawing> pid;
    std::optional<TurbineDesign> turbine;
    std::optional<CompressorDesign> compressor;
    std::vector<HXDesign> exchangers;
    PartLoadResults partLoad;
    std::shared_ptr<const OffDesignBasis> offDesignBasis;  // carried to the part-load page, not drawn
};

// The project, variant and revision a report names: the store's selection,
// else the project and variant of the loaded revision; the revision only when
// it belongs to that project and variant (a report never pairs a project with
// another project's revision).
struct ReportIdentity {
    std::optional<Project> project;
    std::optional<ProjectVariant> variant;
    std::optional<ProjectRevision> revision;
};
ReportIdentity reportIdentity(const std::optional<Project>& selectedProject,
                              const std::optional<ProjectVariant>& selectedVariant,
                              const std::optional<QUuid>& loadedRevisionID, const QList<RevisionEntry>& revisions);

// The designs of `roles` in that order, each when `designs` holds one for it.
std::vector<HXDesign> reportExchangers(const std::vector<HXRole>& roles, const std::map<HXRole, HXDesign>& designs);

// "Plant A · Base case · Rev 3": project name, customer, variant name and
// revision number, the absent and empty ones left out.
QString reportProjectLine(const ReportContent& content);
