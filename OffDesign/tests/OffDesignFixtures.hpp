#pragma once
// Solved cycles of the cycle engine and off-design bases on them, each built
// once per test binary, for the tests of the off-design engine.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/CompressorInputs.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignSolver.hpp"

namespace OffDesignTest {

enum class Plant { simple, recuperated, recompression, fired };

inline CycleInputs inputsFor(Plant plant) {
    CycleInputs in = CycleInputs::example();
    switch (plant) {
    case Plant::simple: in.layout = CycleLayout::simple; break;
    case Plant::recuperated: in.layout = CycleLayout::recuperated; break;
    case Plant::recompression: in.layout = CycleLayout::recompression; break;
    case Plant::fired:
        in.layout = CycleLayout::recuperated;
        in.firedHeater = FiredHeaterSpec{};
        in.heatSource = HeatSourceSpec::availableHeat(1.5e6); // fuel heat input
        break;
    }
    return in;
}

// The solved cycle of a plant, designed once.
inline const CycleResults& cycle(Plant plant) {
    static std::mutex lock;
    static std::map<Plant, CycleResults> solved;
    std::lock_guard<std::mutex> guard(lock);
    auto it = solved.find(plant);
    if (it == solved.end()) it = solved.emplace(plant, BraytonDesign::design(inputsFor(plant), false)).first;
    return it->second;
}

// A centrifugal characteristic made by hand for a compressor's duty: head
// coefficient falling with the square of the flow coefficient, efficiency a
// parabola about the design flow, 26 points from 25 % to 160 % of the flow
// scaled with speed, surge at 60 % of it. Only its shape matters: the basis
// calibrates it to the design head and efficiency.
inline std::vector<SpeedLine> handMadeLines(const CompressorInputs& inputs, double eta) {
    const std::vector<double> fractions{0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.05, 1.1, 1.2};
    const double prDesign = inputs.p03 / inputs.p01;
    std::vector<SpeedLine> lines;
    int id = 0;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
        const double f = fractions[k];
        SpeedLine line;
        line.id = static_cast<int>(k);
        line.speedFraction = f;
        for (int i = 0; i < 26; ++i) {
            const double phi = 0.25 + 1.35 * i / 25.0;
            MapPoint p;
            p.id = id++;
            p.speedFraction = f;
            p.massFlow = phi * inputs.massFlow * f;
            const double psi = 1.3 - 0.3 * phi * phi;
            p.pr = 1 + (prDesign - 1) * f * f * psi;
            p.eta = std::max(0.3, eta * (1 - 0.5 * (phi - 1) * (phi - 1)));
            p.stable = phi >= 0.6;
            line.points.push_back(p);
        }
        line.surgeFlow = 0.6 * inputs.massFlow * f;
        line.chokeFlow = line.points.back().massFlow;
        lines.push_back(std::move(line));
    }
    return lines;
}

inline OffDesignBasis::MachineMap handMadeMachine(const CycleResults& R, CompressorInputs::Duty duty) {
    OffDesignBasis::MachineMap machine;
    machine.inputs.takeDuty(R, duty);
    machine.lines = handMadeLines(machine.inputs, R.eta_c);
    return machine;
}

// The basis of a plant with its compressors designed and mapped by the
// compressor designer, built once per shaft arrangement.
inline const OffDesignBasis& basis(Plant plant, ShaftArrangement shafts = ShaftArrangement::single) {
    static std::mutex lock;
    static std::map<std::pair<Plant, ShaftArrangement>, OffDesignBasis> built;
    const CycleResults& R = cycle(plant);
    std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(plant, shafts);
    auto it = built.find(key);
    if (it == built.end()) {
        it = built.emplace(key, OffDesignBasis::make(R, std::nullopt, std::nullopt, shafts)).first;
    }
    return it->second;
}

// The basis of a cycle on hand-made maps.
inline OffDesignBasis handMadeBasis(const CycleResults& R, ShaftArrangement shafts) {
    return OffDesignBasis::assemble(
        R, handMadeMachine(R, CompressorInputs::Duty::main),
        [&] { return handMadeMachine(R, CompressorInputs::Duty::recompressor); }, shafts);
}

// The state of number `prefix` ("1 " … "8 ").
inline const CycleStatePoint& state(const CycleResults& R, const std::string& prefix) {
    static const std::map<std::string, StateRole> roles{
        {"1 ", StateRole::compressorInlet}, {"2 ", StateRole::compressorOutlet}, {"3 ", StateRole::expanderInlet},
        {"4 ", StateRole::expanderOutlet},  {"5 ", StateRole::heaterInlet},      {"6 ", StateRole::coolerInlet},
        {"7 ", StateRole::recompressorOutlet}, {"8 ", StateRole::htRecuperatorHotOutlet}};
    return OffDesignSolver::cycleState(roles.at(prefix), R);
}

inline bool allFinite(const OffDesignPoint& p) {
    const double values[] = {p.x, p.W_net, p.W_turbine, p.W_compressor, p.efficiency, p.m, p.P_hi, p.P_lo, p.T1,
                             p.T2, p.T3, p.T4, p.T5, p.T6, p.Q_heater, p.Q_recuperator, p.Q_cooler,
                             p.etaCompressor, p.etaTurbine, p.surgeMargin, p.chokeMargin, p.heatSourceBypass,
                             p.coolingFlowFraction, p.fuelInput, p.hotOutletTemperature, p.loadFraction,
                             p.controlValue, p.inletVolumeFlow, p.split, p.W_recompressor,
                             p.rcSurgeMargin.value_or(0), p.etaRecompressor, p.T7, p.T8, p.compressorSpeed,
                             p.intermediatePressure, p.W_powerTurbine};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

} // namespace OffDesignTest
