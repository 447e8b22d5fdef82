#pragma once
// The background part of "Apply pressure drops and re-solve": solve the
// cycle, design its exchangers, write their CO₂-side losses into the cycle
// inputs and solve again until the losses settle, at most five design passes.
// A pure function of its arguments, free of Qt, callable from any thread.
#include <map>
#include <vector>

#include "BraytonCycle/CycleInputs.hpp"
#include "BraytonCycle/CycleResults.hpp"
#include "HeatExchangers/HXRecords.hpp"

struct PressureDropLoopOutcome {
    // The cycle to store, always solved with the losses `hp` and `lp` that
    // go into the cycle inputs.
    CycleResults results;
    // The cycle the designs were made for (the one solved with the previous
    // pass's losses; equal to `results` when those were already `hp`, `lp`).
    CycleResults designedFor;
    std::vector<HXDesign> designs; // of the last pass, in duty order
    int passes = 0;                // design passes, 1 to 5
    double hp = 0;                 // high-pressure-side loss fraction of the designs
    double lp = 0;                 // low-pressure-side loss fraction
    bool settled = false;          // the last pass changed the losses by less than 0.0002
    int solves = 0;                // cycle solves made
};

// Sum of the changes of both loss fractions below which the losses count as settled.
inline constexpr double loopSettledChange = 0.0002;

// Throws the first error of a cycle solve (CycleError) or an exchanger design
// (HXError, or a CO₂ property error). Settings missing for a role are the
// duty's recommended ones.
PressureDropLoopOutcome pressureDropLoop(CycleInputs inputs, const std::map<HXRole, HXSettings>& settings,
                                         double settledChange = loopSettledChange);
