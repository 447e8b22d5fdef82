#pragma once
// Meanline model of one single-stage centrifugal CO2 compressor: backswept
// impeller (optionally with splitters), parallel-wall vaneless diffuser and
// volute, on real-gas states. Losses after Oh, Yoon & Chung (1997), slip
// after Wiesner (1967). Pure functions, safe from any thread; a point that
// cannot be evaluated is absent, never an exception.
//
// SI units; angles in radians.
#include <optional>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/CompressorInputs.hpp"
#include "CompressorDesign/CompressorRecords.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

// Inlet total state handed to every stage evaluation.
struct StageInlet {
    double h0 = 0;        // J/kg, inlet total enthalpy
    double s0 = 0;        // J/(kg·K), the isentrope of the whole stage
    double p0 = 0;        // Pa
    double rho0 = 0;      // kg/m³, start of the inducer density iteration
    double mu = 5e-05;    // Pa·s, for every Reynolds number of the stage
    double chokeFlux = 0; // kg/(s·m²), choked flux of the inlet total state

    bool operator==(const StageInlet&) const = default;
};

// One evaluated operating point.
struct StagePoint {
    double massFlow = 0;     // kg/s
    double omega = 0;        // rad/s
    double pr = 0;           // p03/p01
    double etaTT = 0;        // dhIsAchieved/(eulerWork + parasitic)
    double eulerWork = 0;    // J/kg, U2·cθ2
    double parasitic = 0;    // J/kg, recirculation + leakage + disk friction, times L
    double dhIsAchieved = 0; // J/kg, h(p03, s01) − h01
    double cm1 = 0;          // m/s, inducer axial velocity
    double U1s = 0;
    double W1s = 0;
    double W1h = 0;
    double W1m = 0;          // at the inducer rms radius
    double U2 = 0;
    double cm2 = 0;
    double ct2 = 0;
    double W2 = 0;
    double c3m = 0;
    double c3t = 0;
    double h1 = 0;           // inducer static
    double p1 = 0;
    double rho1 = 0;
    double a1 = 0;           // 0 when the state has no speed of sound
    double h2 = 0;           // impeller exit static
    double p2 = 0;
    double p02 = 0;
    double rho2 = 0;
    double a2 = 0;
    double s2 = 0;
    double p3 = 0;           // diffuser exit static
    double h3 = 0;
    double rho3 = 0;
    double p03 = 0;          // volute exit total
    double h03 = 0;          // h01 + eulerWork + parasitic
    double incidence = 0;    // rad, flow minus blade angle at the rms radius
    double diffusion = 0;    // diffusion factor
    double alpha2 = 0;       // rad from meridional
    double slip = 0;
    // Ten entries: five impeller losses, diffuser, volute, three parasitic.
    std::vector<LossItem> losses;

    bool operator==(const StagePoint&) const = default;
};

namespace CompressorDesigner {

struct EvaluatedStage {
    StagePoint point;
    double b2 = 0; // m, the exit width used (sized when a flow coefficient is given)
};

// One operating point of the stage. With an exit flow coefficient cm2/U2 the
// exit width is sized from it, otherwise the geometry's b2 is used. The choke
// check tests the inducer annulus against the inlet's chokeFlux and the throat
// against the relative choke flux (recomputed inside when asked). Absent on
// choke, on no positive exit swirl, on no total-pressure rise, on a CO2 state
// that fails, on any non-finite intermediate and when the impeller-exit or
// diffuser density loop does not settle (its continuity would not hold).
std::optional<EvaluatedStage> evaluateStage(const CompressorGeometry& geometry, const StageInlet& inlet,
                                            const CompressorInputs& inputs,
                                            std::optional<double> exitFlowCoefficient, bool chokeCheck,
                                            double omega, double massFlow, double relativeChokeFlux,
                                            bool recomputeRelativeChoke);

namespace detail {

// The static inducer state of a stage (half-step density iteration from the
// inlet total density, then the full state): a function of the eye annulus,
// the flow and the inlet only, so one design's scan over tip radii and exit
// flow coefficients meets the same one at every point.
struct InducerState {
    double rho1 = 0; // kg/m³
    double cm1 = 0;  // m/s
    double h1 = 0;   // J/kg
    CO2State full1;
};

// Absent when a state of the iteration fails.
std::optional<InducerState> inducerState(const CompressorGeometry& geometry, const StageInlet& inlet,
                                         double massFlow);

// The last inducer state asked for, kept while the eye radii, the flow and
// the inlet stay the same. Not shared between threads.
class InducerStateCache {
public:
    const std::optional<InducerState>& at(const CompressorGeometry& geometry, const StageInlet& inlet,
                                          double massFlow);

private:
    bool filled_ = false;
    double r1s_ = 0, r1h_ = 0, m_ = 0;
    StageInlet inlet_{};
    std::optional<InducerState> state_;
};

// evaluateStage with the inducer state taken from `inducers` (none: formed here).
std::optional<EvaluatedStage> evaluateStage(const CompressorGeometry& geometry, const StageInlet& inlet,
                                            const CompressorInputs& inputs,
                                            std::optional<double> exitFlowCoefficient, bool chokeCheck,
                                            double omega, double massFlow, double relativeChokeFlux,
                                            bool recomputeRelativeChoke, InducerStateCache* inducers);

} // namespace detail

// Largest mass flux ρ·V (kg/(s·m²)) of the isentropic expansion at entropy s
// from total enthalpy h0; 0 when no state on the isentrope can be formed.
double chokedMassFlux(double h0, double s);

} // namespace CompressorDesigner
