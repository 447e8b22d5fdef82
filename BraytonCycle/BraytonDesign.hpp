#pragma once
// The cycle design: from one set of cycle inputs to an optimised, sized
// simple, recuperated or recompression Brayton cycle, or a transcritical
// cycle, including a natural-gas fired heater.
//
// Free functions without hidden state; every one may run on any thread,
// several designs at once. Failures are thrown as CycleError, or as the
// CO2Error of the CO2 state functions.
//
// The steps of one design:
//   inputWarnings -> prepare -> optimize (-> evaluate -> perKg on isobar
//   tables) -> makeResults -> comparison with another layout; with a fired
//   heater all of it inside a loop that settles the burner air temperature.
#include <optional>
#include <string>
#include <vector>

#include "BraytonCycle/CycleError.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "BraytonCycle/CycleResults.hpp"
#include "BraytonCycle/ExpanderCatalogue.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "BraytonCycle/Isobar.hpp"

namespace BraytonDesign {

// One prepared design case: the inputs with fluids, heat source, efficiencies
// (as fractions) and expander resolved. Every later step reads only this.
struct Prep {
    CycleInputs inp;                 // as used; fired: flue gas at the flame temperature
    HeatFluid hot;                   // heat-source fluid (flue gas when fired)
    HeatFluid cool;                  // cooling medium
    double m_hot = 0;                // kg/s
    double Q_avail = 0;              // W
    std::optional<double> T_hot_min; // K, entered return temperature; none when fired
    double eta_t = 0;                // fraction
    double eta_c = 0;                // fraction, main compressor and recompressor
    std::optional<double> Vi;        // built-in volume ratio of the expander
    ExpanderType expander;
    CycleLayout layout = CycleLayout::recuperated;
    std::optional<double> split;     // none: the optimiser chooses it
    bool checkCooler = true;         // search evaluations reject pairs failing the cooler approach

    bool operator==(const Prep&) const = default;
};

// The cycle of one pressure pair per kilogram of expander flow. Enthalpies
// J/kg, pressures Pa, approaches K. Fields a layout does not use are 0.
// State numbers: 1 compressor inlet, 2 compressor outlet, 3 expander inlet,
// 4 expander outlet.
struct PerKg {
    double P_hi = 0;
    double P_lo = 0;
    double pTin = 0;      // expander inlet pressure
    double pTout = 0;     // expander outlet pressure
    double pCoolIn = 0;   // gas-cooler (and recompressor) inlet pressure
    double h1 = 0;
    double h2 = 0;
    double h3 = 0;
    double h4 = 0;
    double hHeaterIn = 0;
    double hCoolerIn = 0;
    double fCool = 1;     // share of the flow through the gas cooler and main compressor
    double qRec = 0;      // total recuperated heat
    double qHT = 0;
    double qLT = 0;
    double dTRec = 0;
    double dTHT = 0;
    double dTLT = 0;
    double x = 0;         // recompression split
    double hRC = 0;       // recompressor outlet
    double hMix = 0;      // after mixing (HT recuperator cold inlet)
    double hMid = 0;      // low-pressure stream between HT and LT recuperator
    double h2b = 0;       // main flow leaving the LT recuperator's cold side
    double wC = 0;        // compression work, both compressors
    double wT = 0;        // expander work
    ExpansionInfo xinfo;
    Isobar isoHi;
    Isobar isoLo;

    bool operator==(const PerKg&) const = default;
};

// The per-kilogram cycle scaled to the heat source. Flows kg/s, powers and
// duties W, conductances W/K, approaches K. The cooling flow, UA values and
// approaches are filled by the detailed evaluation only (else 0).
struct Sized {
    PerKg r;
    double m = 0;             // CO2 through the expander
    double mCool = 0;
    double mCoolRequired = 0;
    bool coolerShort = false;
    double W_t = 0;
    double W_c = 0;
    double Q_htr = 0;
    double Q_rec = 0;
    double Q_clr = 0;
    double UA_htr = 0;
    double UA_clr = 0;
    double UA_rec = 0;
    double UA_HT = 0;
    double UA_LT = 0;
    double dT_htr = 0;
    double dT_clr = 0;

    bool operator==(const Sized&) const = default;
};

// The optimiser's answer: the detailed solution and the prepared case it used
// (which may differ from the argument in split and checkCooler).
struct Optimised {
    Sized solution;
    Prep prep;
};

// Advisory texts for unusual inputs, in order; throws CycleError for inputs
// that cannot give a cycle.
std::vector<UnitMessage> inputWarnings(const CycleInputs& inputs);

// Resolves the inputs into a prepared case; with a fired heater, the result of
// prepareFired. Throws CycleError.
Prep prepare(const CycleInputs& inputs);
Prep prepareFired(const CycleInputs& inputs, const FiredHeaterSpec& burnerSettings);

// The per-kilogram cycle at (P_hi, P_lo); none when the pair gives no cycle.
// Throws only CO2Error.
std::optional<PerKg> perKg(const Prep& prep, const CO2Props& props, double P_hi, double P_lo);

// Heat-source matching (and, when detailed, cooler sizing and conductances)
// at (P_hi, P_lo); none when the pair is unworkable. Throws only CO2Error.
std::optional<Sized> evaluate(const Prep& prep, const CO2Props& props, bool detailed, double P_hi, double P_lo);

// Pressures (and, for recompression without a given split, the split) of the
// most net power, evaluated in detail. Throws CycleError or CO2Error.
Optimised optimize(const Prep& prep);

// Assembles the results of the final solution: state points, flows, powers,
// duties, conductances, volume flows and the results warnings. Throws only
// CO2Error.
CycleResults makeResults(const Prep& prep, const Sized& solution);

// One design without the fired-heater loop: checks, preparation, optimisation,
// results and, when asked, the comparison with another layout.
CycleResults designCore(const CycleInputs& inputs, bool compareAlternative);

// The entry of the cycle design. With a fired heater it iterates the core
// until the burner air temperature settles and attaches the fired summary.
CycleResults design(const CycleInputs& inputs, bool compareAlternative);

} // namespace BraytonDesign
