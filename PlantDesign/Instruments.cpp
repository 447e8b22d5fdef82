// Instrument list.
#include <cmath>

#include <fmt/format.h>

#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

// Normal plus 100 K, rounded up to a multiple of 50 °C.
double temperatureRangeHigh(double T) { return std::ceil((T - 273.15 + 100) / 50) * 50 + 273.15; }

} // namespace

// Lists a pressure and a temperature transmitter for each CO₂ state the layout measures, then the
// fixed instruments, each with its range and normal value. The result is empty without state
// points. The alarm rows refer to these tags, so the numbering must stay in step with them.
std::vector<Instrument> instrumentList(const CycleResults& r, const std::vector<Stream>& streams) {
    if (!hasStatePoints(r)) return {};
    struct Point {
        int number;        // state number, also the tag digits
        std::size_t index; // position in the state list
        const char* service;
    };
    // Number and index are kept apart because the state list is not in number order: state 5 is
    // stored at index 2, ahead of state 3.
    std::vector<Point> points = {
        {1, 0, "Compressor inlet (state 1)"},
        {2, 1, "Compressor discharge (state 2)"},
        {3, 3, "Expander inlet (state 3)"},
        {4, 4, "Expander outlet (state 4)"},
    };
    // Without a recuperator the heater inlet is the compressor discharge and the cooler inlet is
    // the expander outlet, so states 5 and 6 would only repeat 2 and 4.
    if (r.layout != CycleLayout::simple) {
        points.push_back({5, 2, "Heater inlet (state 5)"});
        points.push_back({6, 5, "Cooler inlet (state 6)"});
    }
    if (r.layout == CycleLayout::recompression) points.push_back({7, 6, "Recompressor discharge (state 7)"});

    std::vector<Instrument> list;
    for (const Point& point : points) {
        const auto& state = r.states[point.index];
        // The stream list is searched by state number, not by index, to find the line the
        // instrument sits on.
        const std::string location = streamTag(streams, std::to_string(point.number));
        // 1.5 times the normal pressure, rounded up to 50 bar.
        list.push_back({fmt::format("PT-1{:02d}", point.number), "Pressure transmitter", point.service, location,
                        PlantQuantity::pressure, 0, std::ceil(1.5 * state.p / 5000000) * 5000000, state.p});
        // The number is padded to two digits, so state 3 becomes TT-103. A normal value of 546 °C
        // gives a range from -20 °C up to 650 °C.
        list.push_back({fmt::format("TT-1{:02d}", point.number), "Temperature transmitter (RTD/TC)", point.service,
                        location, PlantQuantity::temperature, 253.15, temperatureRangeHigh(state.T), state.T});
    }

    // FT-101 measures the main compressor's flow only. With 10 kg/s in total and a split of 0.3 it
    // reads 7 kg/s, and its range ends at 10.5 kg/s.
    const double F = r.layout == CycleLayout::recompression ? (1 - r.split) * r.m_co2 : r.m_co2;
    const double gross = r.grossElectricPower();
    const double T_hot_in = r.inputsUsed.T_hot_in;
    // Supply and return transmitters share the range derived from the supply temperature.
    const double hotHigh = temperatureRangeHigh(T_hot_in);
    // Ranges must reach past the highest alarm on the same tag: speed goes to 120 % for a trip at
    // 110 %, vibration to 300 % for 250 %, bearings to 150 °C for 120 °C and power to 130 % for
    // 115 %. The bearing temperature has no normal value here.
    const std::vector<Instrument> fixedInstruments = {
        {"FT-101", "Flow transmitter (Coriolis)", "CO₂ flow, compressor discharge", "CO2-101", PlantQuantity::massFlow,
         0, 1.5 * F, F},
        {"ST-101", "Speed transmitter", "Expander / generator shaft", "X-101", PlantQuantity::percent, 0, 120, 100},
        {"VT-101", "Vibration transmitter (proximity)", "Expander / generator bearings", "X-101",
         PlantQuantity::percent, 0, 300, 100},
        {"TT-111", "Bearing temperature", "Expander / generator bearings", "X-101", PlantQuantity::temperature,
         273.15, 423.15, std::nullopt},
        {"JT-101", "Power transmitter", "Generator output", "G-101", PlantQuantity::power, 0, 1.3 * gross, gross},
        {"TT-201", "Temperature transmitter", "Heat source supply", "HS-201", PlantQuantity::temperature, 273.15,
         hotHigh, T_hot_in},
        {"TT-202", "Temperature transmitter", "Heat source return", "HS-202", PlantQuantity::temperature, 273.15,
         hotHigh, r.T_hot_out},
        {"FT-201", "Flow transmitter", "Heat source flow", "HS-201", PlantQuantity::massFlow, 0, 1.5 * r.m_hot,
         r.m_hot},
        {"TT-301", "Temperature transmitter", "Cooling supply", "CW-301", PlantQuantity::temperature, 253.15, 373.15,
         r.inputsUsed.T_cool_in},
        {"TT-302", "Temperature transmitter", "Cooling return", "CW-302", PlantQuantity::temperature, 253.15, 373.15,
         r.T_cool_out},
        {"FT-301", "Flow transmitter", "Cooling flow", "CW-301", PlantQuantity::massFlow, 0, 1.5 * r.m_cool,
         r.m_cool},
        {"PT-401", "Pressure transmitter", "Inventory tank", "TK-101", PlantQuantity::pressure, 0, 4000000, 2000000},
    };
    list.insert(list.end(), fixedInstruments.begin(), fixedInstruments.end());
    return list;
}

} // namespace RunParameterDesign
