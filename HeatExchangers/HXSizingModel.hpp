#pragma once
// The common sizing model of every exchanger but the direct-fired heater: the
// duty cut into n slices of equal heat in counterflow, node states at the
// slice boundaries (node 0 at the hot inlet, carrying the cold outlet), the
// side models of a construction for a passage count, the film and friction
// correlations of each side, and the search for the passage count that meets
// the pressure-drop allowances.
//
// All functions are pure: no state survives a call, nothing is shared.
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "HeatExchangers/HXRecords.hpp"

namespace HXDesigner {

// ---------------------------------------------------------------------------
// Node states

// The state of one stream at one node.
struct NodeState {
    struct TwoPhase {
        double x = 0;    // vapour quality
        FluidProps liq;  // saturated liquid
        FluidProps vap;  // saturated vapour
    };
    double T = 0; // K
    double p = 0; // Pa
    double h = 0; // J/kg
    FluidProps props;
    std::optional<TwoPhase> twoPhase; // CO2 inside the dome only
};

// The stream's fluid at (p, h). CO2 from the full CO2 state (missing
// transport properties replaced by fixed stand-ins); throws CO2Error.
NodeState nodeState(const HXStream& stream, double p, double h);
// The mean state of a slice; `first` is the node nearer the hot inlet.
NodeState meanState(const NodeState& first, const NodeState& second);
// Enthalpy of the stream's fluid at (T, p); none only when a CO2 state fails.
std::optional<double> enthalpyAt(const HXStream& stream, double T, double p);

// Nodes 0...n of each side at one pressure per node: hot enthalpy falls from
// hot.hIn, cold enthalpy from cold.hOut, in steps of Q/n.
std::vector<NodeState> hotNodes(const HXDuty& duty, int n, const std::vector<double>& pressures);
std::vector<NodeState> coldNodes(const HXDuty& duty, int n, const std::vector<double>& pressures);

// ---------------------------------------------------------------------------
// Side models

enum class ChannelCorr { gnielinski, zigzag, sFin };

// Parallel channels or tubes; pathFactor is the flow-path length per
// metre of flow length (the pass count of a tube side).
struct ChannelPassages {
    ChannelCorr corr = ChannelCorr::gnielinski;
    double lamNu = 0;
    double lamFRe = 0;
    double pathFactor = 1;
};
// Baffled shell: equivalent diameter, shell diameter, baffle spacing (m).
struct KernShell {
    double De = 0;
    double Ds = 0;
    double B = 0;
};
// Gas across a bank of finned tubes.
struct FinBankPassages {
    double Do = 0;              // tube outside diameter
    double Amin = 0;            // minimum free-flow area, m²
    double rowsPerX = 0;        // rows crossed per metre of flow length
    double finAreaFraction = 0; // fin share of the outside area
    double finK = 0;            // W/(m K)
    double finH = 0;
    double finT = 0;
    double finS = 0;            // clear gap between fins
    double pt = 0;              // transverse pitch
    double pd = 0;              // diagonal pitch
};

struct SideModel {
    using Channel = ChannelPassages;
    using ShellKern = KernShell;
    using FinBank = FinBankPassages;

    std::variant<Channel, ShellKern, FinBank> kind;
    double Dh = 0;         // m, diameter of the Reynolds number
    double flowArea = 0;   // m², all passages together
    double perimeter = 0;  // m² of heated surface per metre of flow length
    bool isCO2 = false;
    bool heating = false;  // the cold side
};

struct Sides {
    SideModel hot;
    SideModel cold;
    double wallResistance = 0; // K m/W for all passages together
    bool areaOnHotSide = true; // reference area from the hot perimeter
    double conductanceFactor = 1; // LMTD correction F of a multi-pass shell-and-tube
};

// The fin bank of a finned-tube exchanger, fixed before the solve.
struct FinBankGeometry {
    double tubeOD = 0;
    double tubeID = 0;
    double finOD = 0;
    double finsPerMetre = 0;
    double finThickness = 0;
    double finHeight = 0;
    double finGap = 0;
    double outsideAreaPerMetre = 0; // m²/m of tube
    double finAreaPerMetre = 0;     // m²/m of tube
    double faceArea = 0;            // m²
    double bundleWidth = 0;         // m
    int tubesPerRow = 1;
    double freeFlowFraction = 0;
};

// What a construction needs besides the settings to describe its sides.
struct Construction {
    HXKind kind = HXKind::pcheZigzag; // the effective kind
    bool hotIsCO2 = false;
    bool coldIsCO2 = false;
    // Shell-and-tube
    bool hotInTubes = true;
    double tubeWall = 0;      // m
    double baffleRatio = 0.4; // baffle spacing / shell diameter
    int passes = 1;
    double F = 1;
    // Finned tubes
    std::optional<FinBankGeometry> finBank;
    double finK = 0;          // W/(m K)
    bool gasIsHot = false;
};

// Sides of the construction at passage count m (channels per side, tubes);
// `trialBaffleRatio` replaces the construction's baffle ratio for this call.
Sides sideModels(const Construction& c, double m, const HXSettings& settings, double kWall,
                 std::optional<double> trialBaffleRatio = std::nullopt);

// LMTD correction of one shell pass and an even number of tube passes
// (Bowman, Mueller & Nagle 1940), limited to 0...1.
double bowmanF(const HXDuty& duty);

// Appends the row "Pressure drop, <side word>".
void dropCheck(std::string_view sideWord, const HXStream& stream, std::vector<MechanicalCheck>& checks,
               double drop, double allowance);

// ---------------------------------------------------------------------------
// Correlations

struct SideResult {
    double h = 0;        // W/(m² K)
    double gradient = 0; // Pa per metre of flow length
    double Re = 0;
    double Pr = 0;
    std::string note;
};

// The enthalpy of a CO2 mean state's light state at its own (T, p), which
// the near-critical factor needs: found once and kept with the slice, since
// it does not change with the wall temperature or the passage count.
struct BulkEnthalpy {
    bool known = false;
    std::optional<double> h; // none: the state could not be computed
};

// Film coefficient, friction gradient, Re, Pr and the correlation's note of
// one side at a mean state, mass flow m (kg/s) and wall temperature Tw (K).
// Never throws: a property state that fails only drops the near-critical factor.
SideResult sideCoefficient(const SideModel& side, const NodeState& mean, double m, double Tw,
                           BulkEnthalpy* bulk = nullptr);
// (Nu, Darcy f) of a channel correlation.
std::pair<double, double> channelCorrelation(ChannelCorr corr, double Re, double Pr);
// Pseudo-critical temperature (K) at p (Pa), the fit of the near-critical factor.
double pseudoCriticalTemperature(double p);
bool nearPseudoCritical(const std::vector<HXSegment>& segments); // "Jackson" or "Dang"
bool twoPhaseUsed(const std::vector<HXSegment>& segments);       // "Shah"

// ---------------------------------------------------------------------------
// Segment evaluation

struct Run {
    double length = 0; // m
    double dpHot = 0;  // Pa
    double dpCold = 0; // Pa
    std::vector<HXSegment> segs;
    std::pair<double, double> reHot{std::numeric_limits<double>::infinity(), 0}; // lowest, highest
    std::pair<double, double> reCold{std::numeric_limits<double>::infinity(), 0};
};

// The mean states of the slices of two node lists, formed once for the many
// evaluations of one search.
struct Slices {
    std::vector<NodeState> hot;
    std::vector<NodeState> cold;
    std::vector<BulkEnthalpy> hotBulk;
    std::vector<BulkEnthalpy> coldBulk;
};
Slices slices(const std::vector<NodeState>& hot, const std::vector<NodeState>& cold);

// One geometry over the nodes (both lists equally long); none when hot and
// cold touch or cross (difference not above 0.001 K) at a node. `cache`,
// when given, holds the slices of these same nodes.
std::optional<Run> evaluate(const Sides& sides, const HXDuty& duty, const std::vector<NodeState>& hot,
                            const std::vector<NodeState>& cold, bool keepSegments, Slices* cache = nullptr);

// Pressures at nodes 0...n: each side starts half its nozzle drop below its
// inlet pressure and falls by the slice drops along its own flow direction.
std::pair<std::vector<double>, std::vector<double>> pressureProfile(const Run& run, const HXDuty& duty, int n,
                                                                    double hotNozzleDrop, double coldNozzleDrop);

// ---------------------------------------------------------------------------
// Flow-area search

struct SearchInputs {
    HXDuty duty;
    HXSettings settings;
    int n = 40;
    double kWall = 0;
    double hotNozzleDrop = 0;
    double coldNozzleDrop = 0;
    double hotAllowance = 0;
    double coldAllowance = 0;
    bool hotLimited = true;
    bool coldLimited = true;
    bool autoBaffles = false;
    Construction construction; // its baffle ratio is rewritten with automatic baffles
};

// m × r^(5/12) when the full-grid ratio r is above 1.001, else m.
double correctedCount(double m, double r);

// The node step of the search grid: 1 below 40 slices, else the largest
// divisor of n not above n / 20.
int thinningStep(int n);
// Every k-th node, 0 ... n.
std::vector<NodeState> thinned(const std::vector<NodeState>& nodes, int k);

// The governing ratio (drop over allowance, and length over diameter for a
// shell) at passage count m on the given (thinned) nodes; none when the
// temperatures cross. With automatic baffles the baffle ratio chosen for m is
// written back into `in`.
std::optional<double> trialRatio(SearchInputs& in, double m, const std::vector<NodeState>& hot,
                                 const std::vector<NodeState>& cold, Slices* cache = nullptr);

struct SearchResult {
    double m = 0; // passage count, real
    Run run;      // the final evaluation, with segments
};
// The smallest passage count that meets the allowances; throws HXError.
SearchResult search(SearchInputs& in, const std::vector<NodeState>& hot, const std::vector<NodeState>& cold);

struct SizingResult {
    double m = 0;
    Run run;
    std::vector<NodeState> hot; // final nodes: CO2 sides along the last profile
    std::vector<NodeState> cold;
};
// The search at the given nodes; with secondPass and a CO2 side, again at the
// pressures of the first run's profile. Throws HXError and CO2Error.
SizingResult sizingRun(bool secondPass, SearchInputs& in, const std::vector<NodeState>& hot,
                       const std::vector<NodeState>& cold);

// "<role>: the temperatures cross (no positive pinch)".
HXError crossedError(const HXDuty& duty);

} // namespace HXDesigner
