// CO2 streams by layout and the line list with pipe sizing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/DesignText.hpp"
#include "PlantDesign/PipeSizing.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

// Pa. Serves as the absolute pressure of gas utility lines and as the offset from absolute to
// gauge pressure.
constexpr double atmosphere = 101325;

} // namespace

// Mass flow, density, target velocity and design conditions must be set before the call.
// Continuity gives the bore: 10 kg/s at 500 kg/m3 is 0.02 m3/s, and at 5 m/s that needs about
// 0.071 m. The velocity is then recomputed from the chosen pipe's bore, so it generally differs
// from the target.
void sizeLinePipe(ProcessLine& line) {
    line.volumeFlow = line.massFlow / line.density;
    line.requiredID = std::sqrt(4 * line.volumeFlow / (std::numbers::pi * line.targetVelocity));
    const auto pipe = PipeSizing::choose(line.requiredID, line.designPressure, line.designTemperature);
    line.nps = pipe.nps;
    line.schedule = pipe.schedule;
    line.insideDiameter = pipe.id;
    line.wallCheck = pipe.wallCheck;
    line.wall = pipe.wall;
    line.velocity = line.volumeFlow / (std::numbers::pi * pipe.id * pipe.id / 4);
    line.material = pipe.material;
}

// Each row holds tag, origin, destination, state label, pressure, enthalpy and the share of the
// total CO2 flow. Results without state points give an empty list.
std::vector<Stream> streams(const CycleResults& r) {
    if (!hasStatePoints(r)) return {};
    const auto& st = r.states;
    // These lambdas index without a range check, so they must stay behind the early return above.
    auto P = [&](std::size_t i) { return st[i].p; };
    auto h = [&](std::size_t i) { return st[i].h; };
    // Positions in the state list: 0 "1", 1 "2", 2 "5", 3 "3", 4 "4", 5 "6", 6 "7", 7 "8".
    switch (r.layout) {
    case CycleLayout::simple:
        return {
            {"CO2-101", "K-101", "E-101", "2", P(1), h(1), 1},
            {"CO2-102", "E-101", "X-101", "3", P(3), h(3), 1},
            {"CO2-103", "X-101", "E-104", "4", P(4), h(4), 1},
            {"CO2-104", "E-104", "K-101", "1", P(0), h(0), 1},
        };
    case CycleLayout::recuperated:
        return {
            {"CO2-101", "K-101", "E-102", "2", P(1), h(1), 1},
            {"CO2-102", "E-102", "E-101", "5", P(2), h(2), 1},
            {"CO2-103", "E-101", "X-101", "3", P(3), h(3), 1},
            {"CO2-104", "X-101", "E-102", "4", P(4), h(4), 1},
            {"CO2-105", "E-102", "E-104", "6", P(5), h(5), 1},
            {"CO2-106", "E-104", "K-101", "1", P(0), h(0), 1},
        };
    case CycleLayout::recompression: {
        // The share that bypasses the gas cooler through K-102. With 0.3, the rows of K-101, the
        // high-pressure side of E-103 and E-104 carry 0.7, K-102 carries 0.3, and the two join to
        // 1 at the mixer.
        const double s = r.split;
        // Streams 2b and 2c take the pressure of state 2. Without their own enthalpies they fall
        // back to state 2 and state 5. Three rows share label "6", so a search by label finds
        // CO2-108 first.
        return {
            {"CO2-101", "K-101", "E-103", "2", P(1), h(1), 1 - s},
            {"CO2-102", "E-103", "Mix", "2b", P(1), r.hLTColdOut.value_or(h(1)), 1 - s},
            {"CO2-103", "Mix", "E-102", "2c", P(1), r.hMix.value_or(h(2)), 1},
            {"CO2-104", "E-102", "E-101", "5", P(2), h(2), 1},
            {"CO2-105", "E-101", "X-101", "3", P(3), h(3), 1},
            {"CO2-106", "X-101", "E-102", "4", P(4), h(4), 1},
            {"CO2-107", "E-102", "E-103", "8", P(7), h(7), 1},
            {"CO2-108", "E-103", "Split", "6", P(5), h(5), 1},
            {"CO2-109", "Split", "E-104", "6", P(5), h(5), 1 - s},
            {"CO2-110", "Split", "K-102", "6", P(5), h(5), s},
            {"CO2-111", "K-102", "Mix", "7", P(6), h(6), s},
            {"CO2-112", "E-104", "K-101", "1", P(0), h(0), 1 - s},
        };
    }
    }
    return {};
}

// The first match wins, so the row order in `streams` decides for a label that occurs more than
// once. No match gives a dash.
std::string streamTag(const std::vector<Stream>& streams, const std::string& state) {
    for (const Stream& s : streams)
        if (s.state == state) return s.tag;
    return std::string(text::dash);
}

// Returns the CO2 lines in stream order, followed by four utility lines. `states` is keyed by
// stream tag, not by state label, and a stream without an entry is left out of the result.
std::vector<ProcessLine> processLines(const std::vector<Stream>& streams,
                                      const std::map<std::string, CO2Thermo>& states,
                                      const CycleResults& results,
                                      const PlantOptions& options,
                                      const CycleInputs& inputs,
                                      double designPressureLP,
                                      double designPressureHP,
                                      double m_co2) {
    std::vector<ProcessLine> lines;
    // Dividing line between the two design pressures: with 20 and 8 MPa it is 14 MPa, and a stream
    // exactly on it gets the low-pressure value.
    const double meanPressure = (results.P_hi + results.P_lo) / 2;

    for (const Stream& stream : streams) {
        const auto found = states.find(stream.tag);
        if (found == states.end()) continue;
        const CO2Thermo& state = found->second;

        ProcessLine line{};
        line.tag = stream.tag;
        line.fluid = "CO₂";
        line.from = stream.from;
        line.to = stream.to;
        line.statePoint = stream.state;
        line.pressure = stream.P;
        line.temperature = state.T;
        line.designPressure = stream.P > meanPressure ? designPressureHP : designPressureLP;
        line.designTemperature = designTemperature(state.T, options);
        line.massFlow = stream.flowFactor * m_co2;
        // The density also sets the target velocity: 800 kg/m3 gives sqrt(20000 / 800) = 5 m/s,
        // while below 32 kg/m3 the 25 m/s cap applies. The floor of 1 keeps the divisor under the
        // root above zero.
        line.density = state.rho;
        // rho v² ≤ 20 kPa, at most 25 m/s.
        line.targetVelocity = std::min(25.0, std::sqrt(20000 / std::max(1.0, state.rho)));
        sizeLinePipe(line);
        // Above 600 kg/m3 the density overrides the phase reported by the property call.
        line.phase = state.rho > 600 ? "dense (liquid-like)" : text::phaseText(state.phase);
        lines.push_back(std::move(line));
    }

    struct Utility {
        const char* tag;
        const char* from;
        const char* to;
        bool heatSource;
        double T;
        double massFlow;
    };
    // Each pair is the supply and return of one medium, with equal mass flow but different
    // temperature, so the two lines may need different bores.
    const Utility utilities[] = {
        {"HS-201", "Heat source", "E-101", true, inputs.T_hot_in, results.m_hot},
        {"HS-202", "E-101", "Heat source", true, results.T_hot_out, results.m_hot},
        {"CW-301", "Cooling supply", "E-104", false, inputs.T_cool_in, results.m_cool},
        {"CW-302", "E-104", "Cooling return", false, results.T_cool_out, results.m_cool},
    };
    for (const Utility& u : utilities) {
        const std::string& fluid = u.heatSource ? inputs.hotFluidName : inputs.coolFluidName;
        const bool gas = text::isGasMedium(fluid);
        // Assumed absolute pressure in Pa, chosen by medium and side because the cycle results are
        // not consulted for it.
        double pressure;
        if (gas)
            pressure = atmosphere;
        else if (u.heatSource && text::startsWith(fluid, "Pressurized water"))
            pressure = 3000000;
        else
            pressure = u.heatSource ? 600000 : 400000;

        ProcessLine line{};
        line.tag = u.tag;
        line.fluid = fluid;
        line.from = u.from;
        line.to = u.to;
        line.statePoint = std::string(text::dash);
        line.pressure = pressure;
        line.temperature = u.T;
        // The margin is applied to the absolute pressure, with a floor of 1 MPa, and the result is
        // then turned into gauge. For 600000 Pa, 1.5 times is 900000, so the floor applies and
        // 898675 Pa remains; 3 MPa gives 4398675 Pa.
        line.designPressure = std::max(1000000.0, 1.5 * pressure) - atmosphere;
        line.designTemperature = designTemperature(u.T, options);
        line.massFlow = u.massFlow;
        line.density = PipeSizing::fluidDensity(fluid, u.T);
        line.targetVelocity = gas ? 20 : 2;
        sizeLinePipe(line);
        // A flue-gas or air line beyond the pipe table is a duct; it keeps
        // the bore it needs. So is the flue side of a fired heater, whatever
        // its size.
        if (u.heatSource && results.fired) {
            line.nps = "duct";
            line.schedule = std::string(text::dash);
            line.insideDiameter = line.requiredID;
            line.wall = 0;
            // With the required bore this works out to the target velocity again.
            line.velocity = line.volumeFlow / (std::numbers::pi * line.insideDiameter * line.insideDiameter / 4);
            line.material = "Flue-gas duct";
        }
        // Comes after the duct override so that both kinds of duct get this text in place of the
        // wall check from the pipe choice.
        if (line.nps == "> 24" || line.nps == "duct") line.wallCheck = "duct, size individually";
        line.phase = gas ? "gas" : "liquid";
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace RunParameterDesign
