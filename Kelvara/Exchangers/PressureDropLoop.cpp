/*
 * Alternates between designing the exchangers of a solved cycle and solving the cycle again with
 * the losses of those designs, until a pass hardly moves the losses or the pass limit ends the
 * loop. A pass compares its losses with the ones its cycle was solved with, so hp0, lp0 and cycle
 * must move on together.
 */
#include "Kelvara/Exchangers/PressureDropLoop.hpp"

#include <cmath>

#include "BraytonCycle/BraytonDesign.hpp"
#include "HeatExchangers/HXCycleLink.hpp"
#include "HeatExchangers/HXDesigner.hpp"

namespace {

constexpr int maxPasses = 5;

} // namespace

PressureDropLoopOutcome pressureDropLoop(CycleInputs inputs, const std::map<HXRole, HXSettings>& settings,
                                         double settledChange)
{
    PressureDropLoopOutcome out;
    CycleResults cycle = BraytonDesign::design(inputs, true);
    out.solves = 1;
    double hp0 = inputs.pressureLossHP;
    double lp0 = inputs.pressureLossLP;
    for (int pass = 1;; ++pass) {
        std::vector<HXDesign> designs;
        for (const HXDuty& duty : HXCycleLink::duties(cycle)) {
            const auto it = settings.find(duty.role);
            designs.push_back(HXDesigner::design(duty, it != settings.end() ? it->second : HXSettings::recommended(duty)));
        }
        const HXCycleLink::Losses losses = HXCycleLink::pressureLosses(designs, cycle);
        inputs.pressureLossHP = losses.hp;
        inputs.pressureLossLP = losses.lp;
        out.passes = pass;
        out.hp = losses.hp;
        out.lp = losses.lp;
        out.designs = std::move(designs);
        // The changes are added without their signs, so a rise on one side cannot hide a fall on
        // the other: 0.0100 to 0.0103 and 0.0150 to 0.0147 count as 0.0006, not as zero.
        if (std::abs(losses.hp - hp0) + std::abs(losses.lp - lp0) < settledChange) {
            out.settled = true;
            // A copy, because the branch below may move the cycle into the results.
            out.designedFor = cycle;
            // The cycle that is stored must be the one solved with the losses
            // written into the inputs, or it no longer belongs to them.
            if (losses.hp == cycle.inputsUsed.pressureLossHP && losses.lp == cycle.inputsUsed.pressureLossLP) {
                out.results = std::move(cycle);
            } else {
                out.results = BraytonDesign::design(inputs, true);
                ++out.solves;
            }
            return out;
        }
        CycleResults next = BraytonDesign::design(inputs, true);
        ++out.solves;
        hp0 = losses.hp;
        lp0 = losses.lp;
        // An unsettled last pass leaves settled false and has cost six solves, the first one and
        // one per pass.
        if (pass == maxPasses) {
            out.designedFor = std::move(cycle);
            out.results = std::move(next);
            return out;
        }
        cycle = std::move(next);
    }
}
