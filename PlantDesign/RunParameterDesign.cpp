// The run-parameter design driver: streams, lines and inventory (with the
// settle-out re-pass), then every list in the order the later ones need.
#include "PlantDesign/RunParameterDesign.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "BraytonCycle/CycleResults.hpp"

namespace RunParameterDesign {

bool hasStatePoints(const CycleResults& results) {
    return results.states.size() >= (results.layout == CycleLayout::recompression ? 8u : 6u);
}

RunParameters design(const CycleResults& results, const PlantOptions& options) {
    RunParameters out{};
    if (!hasStatePoints(results)) {
        const std::size_t needed = results.layout == CycleLayout::recompression ? 8 : 6;
        // Nothing can be placed without the state points; say why instead of
        // showing empty tables silently.
        out.basis.push_back(fmt::format(
            "No run parameters: the cycle results hold {} state points where this layout needs {}.",
            results.states.size(), needed));
        return out;
    }

    const std::vector<Stream> streamList = streams(results);
    std::map<std::string, CO2Thermo> states;
    for (const Stream& s : streamList) {
        try {
            states.emplace(s.tag, CO2::thermoPH(s.P, s.h));
        } catch (const std::exception&) {
            // No state, no line; instruments and valves still find the tag.
        }
    }

    const double HP = designPressure(results.P_hi, options);
    double LP = designPressure(results.P_lo, options);
    const CycleInputs& inputs = results.inputsUsed;

    // Lines and equipment are designed for at least the high-high trip of the
    // temperature transmitter that protects them (the temperature trips do
    // not depend on the design pressures).
    const std::vector<TemperatureTrip> trips = temperatureTrips(alarmLimits(results, options, HP, LP));

    std::vector<ProcessLine> lines =
        processLines(streamList, states, results, options, inputs, LP, HP, results.m_co2);
    std::vector<TripCover> covers = coverTrips(lines, trips);
    Inventory inv = inventory(results, lines, options);

    // The low-pressure side must also hold the standstill settle-out pressure
    // at the highest ambient. Raising LP can change schedules, hence line
    // volumes and the inventory, so both are recomputed once.
    if (inv.settleOutPressureMax + options.designPressureMinMargin > LP + 101325) {
        LP = designPressure(inv.settleOutPressureMax, options);
        lines = processLines(streamList, states, results, options, inputs, LP, HP, results.m_co2);
        covers = coverTrips(lines, trips);
        inv = inventory(results, lines, options);
    }

    out.equipment = equipmentList(results, options, inv, HP, LP);
    for (TripCover& c : coverTrips(out.equipment, streamList, trips)) {
        const auto same = std::find_if(covers.begin(), covers.end(),
                                       [&](const TripCover& x) { return x.instrument == c.instrument; });
        if (same == covers.end()) covers.push_back(std::move(c));
        else same->tags.insert(same->tags.end(), c.tags.begin(), c.tags.end());
    }
    out.lines = std::move(lines);
    out.instruments = instrumentList(results, streamList);
    out.alarms = alarmLimits(results, options, HP, LP);
    out.reliefValves = reliefValves(results, inv, HP, LP);
    out.controlValves = controlValves(results, options, inv, streamList, states);
    out.loops = controlLoops(results, out.alarms);
    out.sequences = sequences(results, inv, HP, LP, options.ambientDesign);
    out.basis = designBasis(options, inv, HP, LP);
    if (!covers.empty() && out.basis.size() > 2) out.basis[2] += tripCoverText(covers);
    if (std::optional<std::string> warning = reliefTemperatureWarning(out.lines, out.reliefValves, LP))
        out.basis.push_back(std::move(*warning));
    out.inventory = std::move(inv);
    out.designPressureHP = HP;
    out.designPressureLP = LP;
    return out;
}

} // namespace RunParameterDesign
