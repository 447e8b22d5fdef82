#pragma once
// The construction-specific finish of a segment-sized design: whole passages
// from the real count of the flow-area search, the final evaluation, and the
// dimension rows, checks, warnings, notes, mass, envelope and shape of
// printed-circuit blocks, shell-and-tube exchangers and finned-tube banks.
#include <array>
#include <string>
#include <vector>

#include "HeatExchangers/HXDesigner.hpp"

namespace HXDesigner {

// What a construction hands back to the common part of the designer.
struct KindResult {
    Run run;                    // final evaluation with segments
    Sides sides;                // side models of the whole passage count
    std::vector<NodeState> hot; // final nodes
    std::vector<NodeState> cold;
    std::vector<GeometryItem> geometry;
    std::vector<MechanicalCheck> checks;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    double mass = 0;
    std::array<double, 3> envelope{};
    HXShape shape;
    double fanPower = 0;
};

// A real value as a whole count; HXError naming the count when it is not
// finite or beyond any exchanger.
int wholeCount(double x, const HXDuty& duty, std::string_view what);

// The laminar and Ngo-range warnings of one side ("hot", "cold") from its
// lowest and highest Reynolds numbers.
void reynoldsWarnings(std::vector<std::string>& warnings, std::string_view word, const SideModel& side,
                      std::pair<double, double> re);

// The direct-fired heater's design of a flue-gas duty, passed through unchanged.
HXDesign designFired(const HXDuty& duty, const HXSettings& settings);

// Printed-circuit blocks.
struct PCHELayout {
    int across = 0;          // channels that fit across a block
    int squareCount = 0;     // channels per plate of a square core face
    int perPlate = 0;
    int platesPerSide = 0;
    int channelsPerSide = 0;
};
PCHELayout pcheLayout(double N, const HXSettings& s, const HXDuty& duty);
struct PCHEBlocks {
    int platesPerBlockHeight = 0;
    int parallel = 0;
    int platesPerBlock = 0;
    int series = 0;
    double length = 0; // m, with headers
    double width = 0;
    double height = 0;
};
PCHEBlocks pcheBlocks(double L, const PCHELayout& layout, const HXSettings& s, const HXDuty& duty);
KindResult finishPCHE(const Preparation& prep, const HXDuty& duty, const SizingResult& solved);

// Shell-and-tube.
// A later pass count replaces the best only when it saves more than 3 % of area / F.
bool replacesBest(double score, double bestScore);
std::vector<std::string> shellTubeWarnings(double L, double Ds);
KindResult sizeShellTube(const Preparation& prep, const HXDuty& duty);

// Finned tubes.
bool aluminiumFins(double hotTIn);                   // at or below 523 K
int fanCount(double tubeLength, double bundleWidth); // ceil(L / max(1.5, width)), at least 1
KindResult finishFinned(const Preparation& prep, const HXDuty& duty, const SizingResult& solved);

} // namespace HXDesigner
