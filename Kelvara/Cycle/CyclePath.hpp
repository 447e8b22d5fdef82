#pragma once
// The T–s path of a solved cycle: a closed line through its state points.
// Compressions and the expansion are straight lines between their end states;
// every heat exchange follows its isobar, sampled by enthalpy, so the line
// bends through the near-critical region as the CO₂ does.
#include "BraytonCycle/CycleResults.hpp"

#include <vector>

struct PathPoint {
    int id = 0;      // position in the path, consecutive from 0
    int segment = 0; // leg of the cycle, see buildPath
    double T = 0;    // K
    double s = 0;    // J/(kg K)

    bool operator==(const PathPoint&) const = default;
};

// Samples taken along each isobar, both end states included.
inline constexpr int pathIsobarSamples = 31;

// The path of `results`, in the direction of flow, by segment:
//   0 main compression (1st → 2nd state, straight),
//   1 high-pressure side to the heater inlet (2nd → 3rd, isobar),
//   2 heater (3rd → 4th, isobar),
//   3 expansion (4th → 5th, straight),
//   4 low-pressure side to the cooler inlet (5th → 6th, isobar),
//   5 cooler (6th → 1st, isobar),
//   6 recompressor (6th → 7th, straight; recompression with 8 or more states).
// States are taken by their position in `states`. Each isobar lies at its
// first state's pressure. An isobar sample whose CO₂ state cannot be formed is
// left out (the ids stay consecutive). Fewer than six states give an empty
// path. A complete path has 128 points, 130 for recompression. Never throws;
// callable from any thread.
std::vector<PathPoint> buildPath(const CycleResults& results);
