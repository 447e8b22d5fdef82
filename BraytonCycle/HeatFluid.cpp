/*
 * Turns a typed fluid name into a fluid with a range, a note and an enthalpy model, then converts
 * between temperature and enthalpy with that model. A name is first reduced to a catalogue name,
 * which selects the constant, salt, water or table model; for water the highest temperature also
 * selects the pressure level. The conversions branch on the model held, and the mean cp is built
 * on them. The catalogue names double as keys of the property tables, so the spellings must agree
 * everywhere.
 */
#include "BraytonCycle/HeatFluid.hpp"

#include <cmath>
#include <cstddef>

namespace {

constexpr const char* kConstantCp = "Constant Cp (as entered)";
constexpr const char* kWater = "Pressurized water";
constexpr const char* kSolarSalt = "Solar salt (60/40 nitrate)";
constexpr double kDefaultCp = 4186.8;

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

double tableEnthalpy(const HeatFluidTables::Table& t, double T) {
    const std::vector<double>& h = t.h;
    const std::size_t n = h.size();
    if (n == 0) return 0;
    if (n == 1) return h[0];
    const double x = (T - t.Tmin) / t.dT;
    const double last = static_cast<double>(n - 1);
    // Outside the grid the slope of the nearest interval carries on, so the function stays
    // continuous and can still be inverted there.
    if (x <= 0) return h[0] + x * (h[1] - h[0]);
    if (x >= last) return h[n - 1] + (x - last) * (h[n - 1] - h[n - 2]);
    const auto i = static_cast<std::size_t>(x);
    return h[i] + (x - static_cast<double>(i)) * (h[i + 1] - h[i]);
}

// Inverse of tableEnthalpy; it needs enthalpies that rise strictly with temperature, since it
// bisects on them and divides by their differences. With fewer than two points there is no slope
// to invert and Tmin is returned.
double tableTemperature(const HeatFluidTables::Table& t, double hv) {
    const std::vector<double>& h = t.h;
    const std::size_t n = h.size();
    if (n < 2) return t.Tmin;
    if (hv <= h[0]) return t.Tmin + t.dT * (hv - h[0]) / (h[1] - h[0]);
    if (hv >= h[n - 1])
        return t.Tmin + static_cast<double>(n - 1) * t.dT + (hv - h[n - 1]) * t.dT / (h[n - 1] - h[n - 2]);
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    // Keeps h[lo] <= hv < h[hi] and stops when the two are neighbours, so lo + 1 is a valid index
    // below.
    while (hi - lo >= 2) {
        const std::size_t mid = (lo + hi) / 2;
        if (hv >= h[mid]) lo = mid;
        else hi = mid;
    }
    return t.Tmin + t.dT * (static_cast<double>(lo) + (hv - h[lo]) / (h[lo + 1] - h[lo]));
}

// Solar salt (60 % NaNO3 / 40 % KNO3): cp = 1443 + 0.172 t J/(kg K), t in C
// (Zavoico, Solar Power Tower Design Basis Document, SAND2001-2100).
double saltEnthalpy(double T) {
    const double t = T - 273.15;
    // The integral of cp from 0 C, hence 0.086 as half of 0.172. At 300 C it gives 432900 + 7740 =
    // 440640 J/kg.
    return 1443.0 * t + 0.086 * t * t;
}

// The positive root of the quadratic in saltEnthalpy: 2082249 is 1443 squared and 0.344 is 4 times
// 0.086. For 440640 J/kg the root is 1494.6, and 51.6 / 0.172 gives back 300 C. A change to one
// set of coefficients needs the same change in the other.
double saltTemperature(double h) {
    return (std::sqrt(0.344 * h + 2082249.0) - 1443.0) / 0.172 + 273.15;
}

} // namespace

// The zero point differs by model: 0 K for constant cp, 0 C for the salt. Only differences within
// one fluid have a meaning.
double HeatFluid::enthalpy(double T) const {
    if (const auto* c = std::get_if<Constant>(&model)) return c->cp * T;
    if (const auto* t = std::get_if<Table>(&model)) return tableEnthalpy(*t, T);
    return saltEnthalpy(T);
}

double HeatFluid::temperature(double h) const {
    if (const auto* c = std::get_if<Constant>(&model)) return h / c->cp;
    if (const auto* t = std::get_if<Table>(&model)) return tableTemperature(*t, h);
    return saltTemperature(h);
}

double HeatFluid::meanCp(double T1, double T2) const {
    if (const auto* c = std::get_if<Constant>(&model)) return c->cp;
    // Avoids dividing by a vanishing temperature difference; the 1 K span makes the enthalpy
    // difference itself the cp.
    if (std::abs(T2 - T1) < 1e-6) return enthalpy(T1 + 0.5) - enthalpy(T1 - 0.5);
    return (enthalpy(T2) - enthalpy(T1)) / (T2 - T1);
}

// The two checks are independent, so a span wider than the range at both ends gives both texts. A
// fluid valid from 273.15 K is reported only below 272.65 K.
std::vector<UnitMessage> HeatFluid::rangeWarning(double Tlow, double Thigh) const {
    std::vector<UnitMessage> out;
    if (isConstantCp()) return out;
    const auto temperature = [](double T) { return quantityValue(T, Quantity::temperature, 3); };
    if (Tlow < Tmin - 0.5)
        out.emplace_back(name + ": {} is below its valid range (from {})",
                         std::vector{temperature(Tlow), temperature(Tmin)});
    if (Thigh > Tmax + 0.5)
        out.emplace_back(name + ": {} is above its valid range (up to {})",
                         std::vector{temperature(Thigh), temperature(Tmax)});
    return out;
}

namespace {

// A temperature of a fluid's note (°C given), to `digits` significant digits.
MessageValue noteTemperature(double celsius, int digits = 3) {
    return quantityValue(celsius + 273.15, Quantity::temperature, digits);
}

// "<kind>, <from> to <to>": the service range the maker quotes.
UnitMessage serviceRange(const char* kind, double fromCelsius, double toCelsius) {
    return UnitMessage(std::string(kind) + ", {} to {}", {noteTemperature(fromCelsius), noteTemperature(toCelsius)});
}

// Rounded to two significant digits, as the text only says "about".
UnitMessage freezing(const char* kind, double celsius) {
    return UnitMessage(std::string(kind) + ", freeze about {}", {noteTemperature(celsius, 2)});
}

} // namespace

// Limits are in K while the note helpers take C, and the two are entered separately: changing a
// limit does not change the figure in the note.
const std::vector<HeatFluid::CatalogueEntry>& HeatFluid::catalogue() {
    static const std::vector<CatalogueEntry> all{
        {kConstantCp, 0, 5000, "Cp as entered"},
        {kWater, 274, 613, "Liquid water, pressurized above saturation"},
        {"Steam (atmospheric, superheated)", 374, 1073,
         UnitMessage("Superheated steam at 1 atm; must stay above {}", {noteTemperature(100)})},
        {"Air / clean flue gas (1 atm)", 200, 1500, "Dry air; within a few % of lean combustion exhaust"},
        {"Therminol 66", 273.15, 653.15, serviceRange("Thermal oil", 0, 345)},
        {"Therminol VP-1 / Dowtherm A", 285.15, 670.15, serviceRange("Thermal oil", 12, 400)},
        {"Dowtherm Q", 238.15, 633.15, serviceRange("Thermal oil", -35, 330)},
        {"Syltherm 800", 233.15, 671.15, serviceRange("Silicone oil", -40, 400)},
        {kSolarSalt, 533.15, 873.15, serviceRange("Molten salt", 260, 600)},
        {"Ethylene glycol 30%", 258.15, 373.15, freezing("Water/glycol", -15)},
        {"Ethylene glycol 50%", 238.15, 373.15, freezing("Water/glycol", -35)},
        {"Propylene glycol 30%", 261.15, 373.15, freezing("Food-grade glycol", -13)},
    };
    return all;
}

// The pointer refers to the static catalogue and stays valid after the call.
const HeatFluid::CatalogueEntry* HeatFluid::catalogueEntry(std::string_view name) {
    for (const CatalogueEntry& e : catalogue()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// Each name here and in coolFluidNames must be spelled exactly as in the catalogue, because
// named() dereferences the entry found for it. The order also ranks partial matches.
const std::vector<std::string>& HeatFluid::hotFluidNames() {
    static const std::vector<std::string> names{
        kConstantCp,    kWater,        "Steam (atmospheric, superheated)", "Air / clean flue gas (1 atm)",
        "Therminol 66", "Therminol VP-1 / Dowtherm A", "Dowtherm Q", "Syltherm 800", kSolarSalt,
    };
    return names;
}

const std::vector<std::string>& HeatFluid::coolFluidNames() {
    static const std::vector<std::string> names{
        kConstantCp,           kWater, "Air / clean flue gas (1 atm)", "Ethylene glycol 30%", "Ethylene glycol 50%",
        "Propylene glycol 30%",
    };
    return names;
}

// Limits must rise from entry to entry, since named() takes the first that suffices and falls back
// to the last.
const std::vector<HeatFluid::WaterLevel>& HeatFluid::waterLevels() {
    static const std::vector<WaterLevel> levels{
        {"3", 404, 3e5}, {"20", 478, 20e5}, {"60", 544, 60e5}, {"200", 613, 200e5}};
    return levels;
}

std::string HeatFluid::canonicalName(std::string_view name) {
    if (name.empty()) return kConstantCp;
    if (catalogueEntry(name) != nullptr) return std::string(name);
    const std::string typed = lowerAscii(name);
    // The hot list is searched first: "dowtherm" gives "Therminol VP-1 / Dowtherm A", which stands
    // before "Dowtherm Q", while "glycol" is found only in the cooling list.
    for (const auto* list : {&hotFluidNames(), &coolFluidNames()}) {
        for (const std::string& candidate : *list) {
            if (lowerAscii(candidate).find(typed) != std::string::npos) return candidate;
        }
    }
    return kConstantCp;
}

HeatFluid HeatFluid::named(std::string_view name, double cp, double highestTemperature) {
    const std::string c = canonicalName(name);
    const CatalogueEntry& entry = *catalogueEntry(c);
    // The fields follow the order of HeatFluid, where the note comes before the limits, unlike in
    // the catalogue entry. The constant model and the empty pressure are placeholders for the
    // branches below.
    HeatFluid fluid{entry.name, entry.note, entry.Tmin, entry.Tmax, Constant{}, std::nullopt};
    if (c == kConstantCp) {
        // The comparison is also false for NaN, which therefore takes the default too.
        fluid.model = Constant{cp > 0 ? cp : kDefaultCp};
    } else if (c == kSolarSalt) {
        fluid.model = SolarSalt{};
    } else if (c == kWater) {
        // The lowest pressure whose table covers the highest temperature with
        // 30 K to spare; 200 bar beyond that (and for a non-number).
        const double H = highestTemperature + 30.0;
        // Starting from the last level covers the case where no limit is high enough. For 440 K, H
        // is 470: 404 is too low, 478 suffices, and the 20 bar level is chosen.
        const WaterLevel* chosen = &waterLevels().back();
        for (const WaterLevel& w : waterLevels()) {
            if (w.limit >= H) {
                chosen = &w;
                break;
            }
        }
        const std::string& level = chosen->level;
        fluid.pressure = chosen->pressure;
        // Water tables are keyed by name and level, such as "Pressurized water@20", so the level
        // texts are part of the key.
        fluid.model = *HeatFluidTables::table(std::string(kWater) + "@" + level);
        // One significant digit writes the levels whole: 3, 20, 60 and 200 bar.
        fluid.note = UnitMessage("Liquid water at {}, set automatically",
                                 {quantityValue(chosen->pressure, Quantity::pressure, 1)});
    } else {
        // The remaining catalogue fluids each need a table stored under their exact catalogue
        // name.
        fluid.model = *HeatFluidTables::table(c);
    }
    return fluid;
}
