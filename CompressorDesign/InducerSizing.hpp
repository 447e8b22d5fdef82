#pragma once
// Shroud radius of the impeller eye for one speed and flow: the least
// relative velocity at the shroud, enlarged near the critical point until the
// suction peak keeps the required enthalpy margin to the two-phase dome, or
// the least local pressure drop when no eye size can. Pure; never throws.
#include <optional>
#include <string>
#include <unordered_map>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/CompressorInputs.hpp"
#include "CompressorDesign/NearCritical.hpp"

struct InducerSizing {
    double r1s = 0;          // m
    std::string rule;        // which rule decided the size
    bool marginMet = true;   // false only when no eye reaches the margin

    bool operator==(const InducerSizing&) const = default;
};

namespace CompressorDesigner {

// The inducer axial velocity at a trial eye radius depends on the inlet and
// the flow only, not on the speed: one design sizes its inducer at many
// speeds with the same radii, so it keeps them here, apart for the two
// density iterations the sizing uses. Not shared between threads; one per
// design call.
class InducerFlowCache {
public:
    // reference: the half-step iteration the margins are judged with;
    // converged: the secant iteration the searches use.
    enum class Iteration { reference, converged };
    struct Entry {
        double cm = 0;       // m/s, last of the density iteration
        bool failed = false; // a state of the iteration could not be formed
    };
    const Entry* find(double r, Iteration iteration) const;
    void store(double r, Iteration iteration, Entry entry);
    std::size_t size() const { return reference_.size() + converged_.size(); }

private:
    std::unordered_map<double, Entry> reference_;
    std::unordered_map<double, Entry> converged_;
};

// inlet: the inlet total state (its density starts the iteration); dome: the
// crossing of the inlet isentrope, if any; nu: hub-to-tip ratio; g: the
// golden-section factor; dhRequired: the margin as an enthalpy (J/kg);
// cache: the inducer velocities of earlier sizings of the same inlet and flow.
InducerSizing sizeInducer(const CO2State& inlet, const std::optional<DomeCrossing>& dome,
                          const CompressorInputs& inputs, double omega, double nu, double massFlow,
                          double h01, double s01, double g, double dhRequired,
                          InducerFlowCache* cache = nullptr);

// sizeInducer(...).marginMet, without sizing an enlarged eye: whether the
// margin is met is known before the eye is enlarged to it.
bool inducerMarginMet(const CO2State& inlet, const std::optional<DomeCrossing>& dome,
                      const CompressorInputs& inputs, double omega, double nu, double massFlow, double h01,
                      double s01, double g, double dhRequired, InducerFlowCache* cache = nullptr);

} // namespace CompressorDesigner
