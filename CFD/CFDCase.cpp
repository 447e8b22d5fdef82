/*
 * Condenses the results of the blade rows into figures for the whole machine. summaryBlocker
 * decides first whether the rows can be used at all; summary then takes the inlet state from the
 * first result and the outlet state from the last, so the results must be in flow order.
 * Efficiencies compare the real drop in total enthalpy with isentropic drops from the same inlet
 * entropy.
 */
#include "CFD/CFDCase.hpp"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "CFD/PengRobinsonCO2.hpp"
#include "CO2Properties/CO2.hpp"

namespace CFDCase {

void to_json(nlohmann::json& j, const Summary& s) {
    j = nlohmann::json{{"etaTS", s.etaTS},   {"etaTT", s.etaTT},   {"power", s.power},
                       {"massFlow", s.massFlow}, {"exitP0", s.exitP0}, {"exitT0", s.exitT0},
                       {"specificWork", s.specificWork}, {"prDensityError", s.prDensityError}};
}

// The first row with a problem gives the reason, and divergence is tested before convergence, so a
// row with both faults is reported as diverged.
std::string summaryBlocker(const CFDPlan& plan, const std::vector<CFDRowResult>& results) {
    if (results.empty()) return "no row has been run";
    for (const CFDRowResult& r : results) {
        if (r.diverged) return r.name + " diverged; its results are not valid";
        if (!r.converged) return r.name + " did not converge; its results are not valid";
    }
    // Results are tied to the plan by row id, not by position, because a run may cover just some
    // of the rows.
    const bool rotor = std::any_of(results.begin(), results.end(), [&plan](const CFDRowResult& r) {
        return std::any_of(plan.rows.begin(), plan.rows.end(),
                           [&r](const CFDRow& row) { return row.id == r.rowID && row.isRotor; });
    });
    if (!rotor) return "no rotor among the rows run, so there is no machine work to compare";
    return {};
}

std::optional<Summary> summary(const CFDPlan& plan, const std::vector<CFDRowResult>& results) {
    if (!summaryBlocker(plan, results).empty()) return std::nullopt;
    const CFDRowResult& first = results.front();
    const CFDRowResult& last = results.back();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // pressures.
    if (!(first.p0In > 0) || !(last.p0Out > 0)) return std::nullopt;

    // One gas model, with its ideal gamma taken at the mean of the two total temperatures, serves
    // every state below; enthalpies from models with different gammas could not be subtracted.
    const PengRobinsonCO2 gas(PengRobinsonCO2::idealGamma(0.5 * (first.T0In + last.T0Out)));

    const auto rhoIn = gas.density(first.p0In, first.T0In);
    if (!rhoIn) return std::nullopt;
    const double h0in = gas.enthalpy(*rhoIn, first.T0In);
    const double s0in = gas.entropy(*rhoIn, first.T0In);

    const auto rhoOut = gas.density(last.p0Out, last.T0Out);
    if (!rhoOut) return std::nullopt;
    const double h0out = gas.enthalpy(*rhoOut, last.T0Out);

    // Isentropic expansion to the outlet static and total pressures.
    const double p2 = last.pOut > 0 ? last.pOut : plan.exitP;
    const double T2s = gas.temperaturePS(p2, s0in, last.TOut > 0 ? last.TOut : last.T0Out);
    const auto rho2s = gas.density(p2, T2s);
    if (!rho2s) return std::nullopt;
    const double h2s = gas.enthalpy(*rho2s, T2s);

    const double T02s = gas.temperaturePS(last.p0Out, s0in, last.T0Out);
    const auto rho02s = gas.density(last.p0Out, T02s);
    if (!rho02s) return std::nullopt;
    const double h02s = gas.enthalpy(*rho02s, T02s);

    Summary s;
    s.specificWork = h0in - h0out;
    // The floor of 1 J/kg keeps the division finite when there is no ideal drop. A work of 50
    // kJ/kg over an ideal 60 kJ/kg gives 0.833.
    s.etaTS = s.specificWork / std::max(1.0, h0in - h2s);
    s.etaTT = s.specificWork / std::max(1.0, h0in - h02s);
    s.massFlow = first.massFlowMachine;
    s.power = s.massFlow * s.specificWork;
    s.exitP0 = last.p0Out;
    s.exitT0 = last.T0Out;
    try {
        s.prDensityError = (*rhoIn / CO2::thermoTP(first.T0In, first.p0In).rho - 1.0) * 100.0;
    } catch (const std::exception&) {
        // A failure of the reference model costs this comparison alone; the other figures do not
        // use it.
        s.prDensityError = 0;
    }
    return s;
}

} // namespace CFDCase
