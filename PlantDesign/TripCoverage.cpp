// Design temperatures that cover the high-high trips of the temperature
// transmitters: a line or a piece of equipment is designed for at least the
// trip of the instrument that protects it.
#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "PlantDesign/DesignText.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

// A trip temperature rounded up to a multiple of 5 °C, as the design
// temperatures are.
double roundedUp(double T) { return std::ceil((T - 273.15) / 5) * 5 + 273.15; }

// The state a transmitter "TT-1nn" measures: "n" ("TT-104" → "4"); none for
// the other temperature instruments.
std::optional<std::string> measuredState(const std::string& tag) {
    if (tag.size() != 6 || tag.rfind("TT-1", 0) != 0 || tag[4] != '0') return std::nullopt;
    if (tag[5] < '1' || tag[5] > '9') return std::nullopt;
    return std::string(1, tag[5]);
}

void note(std::vector<TripCover>& covers, const TemperatureTrip& trip, const std::string& tag) {
    for (TripCover& c : covers) {
        if (c.instrument == trip.instrument) {
            c.tags.push_back(tag);
            return;
        }
    }
    covers.push_back({trip.instrument, roundedUp(trip.highHigh), {tag}});
}

} // namespace

std::vector<TemperatureTrip> temperatureTrips(const std::vector<AlarmLimit>& alarms) {
    std::vector<TemperatureTrip> trips;
    for (const AlarmLimit& a : alarms) {
        if (a.quantity != PlantQuantity::temperature || !a.highHigh || !std::isfinite(*a.highHigh)) continue;
        if (const std::optional<std::string> state = measuredState(a.tag))
            trips.push_back({a.tag, *state, *a.highHigh});
    }
    return trips;
}

std::vector<TripCover> coverTrips(std::vector<ProcessLine>& lines, const std::vector<TemperatureTrip>& trips) {
    std::vector<TripCover> covers;
    for (const TemperatureTrip& trip : trips) {
        const double needed = roundedUp(trip.highHigh);
        for (ProcessLine& line : lines) {
            if (line.statePoint != trip.state || !(line.designTemperature < needed)) continue;
            line.designTemperature = needed;
            sizeLinePipe(line); // the material band and the wall check follow
            note(covers, trip, line.tag);
        }
    }
    return covers;
}

std::vector<TripCover> coverTrips(std::vector<EquipmentItem>& equipment,
                                  const std::vector<Stream>& streams,
                                  const std::vector<TemperatureTrip>& trips) {
    std::vector<TripCover> covers;
    for (const TemperatureTrip& trip : trips) {
        // The machines and exchangers the measured stream leaves and enters.
        std::set<std::string> ends;
        for (const Stream& s : streams) {
            if (s.state != trip.state) continue;
            ends.insert(s.from);
            ends.insert(s.to);
        }
        const double needed = roundedUp(trip.highHigh);
        for (EquipmentItem& item : equipment) {
            if (!ends.count(item.tag) || item.designTemperature <= 0 || !(item.designTemperature < needed)) continue;
            item.designTemperature = needed;
            item.notes += fmt::format("; design temperature covers the {} HH trip", trip.instrument);
            note(covers, trip, item.tag);
        }
    }
    return covers;
}

std::string tripCoverText(const std::vector<TripCover>& covers) {
    std::string text;
    for (const TripCover& c : covers) {
        std::string tags;
        for (const std::string& tag : c.tags) tags += (tags.empty() ? "" : ", ") + tag;
        text += fmt::format(" {} raised to {} °C: covers the {} HH trip.", tags,
                            text::fixed(c.designTemperature - 273.15, 0), c.instrument);
    }
    return text;
}

} // namespace RunParameterDesign
