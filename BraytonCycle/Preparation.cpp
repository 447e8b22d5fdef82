// Input checks and the preparation of one design case.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/ExpanderCatalogue.hpp"
#include "EngineeringUnits/NumberText.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "CO2Properties/CO2.hpp"

namespace BraytonDesign {
namespace {

// Inputs and limits are held in kelvin; inputWarnings subtracts this offset first, because its
// thresholds (31, 35 and 700) are in degrees Celsius.
constexpr double kelvinOffset = 273.15;


// Heat-source temperature the checks compare: the entered inlet, or for a
// fired heater the turbine inlet plus the heater approach.
double heatSourceTemperature(const CycleInputs& in) {
    if (in.firedHeater) return in.firedHeater->turbineInletTemperature + in.approachHeater;
    return in.T_hot_in;
}

// One row of the table in inputWarnings. The ends are the usual values, not the permitted ones: a
// value outside them only adds a warning, while percentRange decides what is refused. The name
// stands inside a sentence, so it is lower case.
struct EfficiencyRange {
    std::optional<double> value; // % as entered
    double lowest;
    double highest;
    const char* name;
};

// The allowed range of one numeric input, for its message. Values with a
// quantity read in the page's units; the others (fractions, percentages,
// kW, hours) are the same in both unit systems.
enum class Bound { closed, open };
// The quantity decides how the ends are written: with one they become typed values, without one
// plain text followed by the unit. The initialisers below are positional, so the order of the
// fields matters.
struct Range {
    double lowest;
    Bound low;
    double highest; // +infinity: no upper end
    Bound high;
    std::optional<Quantity> quantity;
    const char* unit = ""; // of a value without a quantity; "" for fractions
};

// A number without a quantity: the shortest "%g" text and its unit.
std::string plainText(double x, const char* unit) {
    const std::string number = fmt::format("{:g}", x);
    if (!*unit) return number;
    // A percent sign follows the number directly and other units after a space: "100%" but "8784
    // h/year".
    return number + (std::string_view(unit) == "%" ? "" : " ") + unit;
}

// One value of a range message: "{}" and its typed value for a quantity, the
// text itself otherwise (braces cannot occur in it).
struct Part {
    // The text holds as many "{}" as there are values, in the same order; join and require must
    // keep it that way.
    std::string text;
    std::vector<MessageValue> values;
};

Part valuePart(double x, const Range& r) {
    if (r.quantity) return {"{}", {quantityValue(x, *r.quantity, 4)}};
    return {plainText(x, r.unit), {}};
}

// Inserted text is not scanned again by fmt, so a "{}" coming from a.text or b.text survives as a
// placeholder of the finished message. The values of a go before those of b, so the format has to
// use a first. Joining two quantities with "from {} to {}" gives that same text back, now with two
// values.
Part join(std::string_view format, const Part& a, const Part& b) {
    Part out{fmt::format(fmt::runtime(format), a.text, b.text), a.values};
    out.values.insert(out.values.end(), b.values.begin(), b.values.end());
    return out;
}

// Only a range closed at both ends reads "from 0 to 1". Half-open ones name each end: percentRange
// gives "above 0% and at most 100%", lossRange "at least 0 and below 1". An empty Part means there
// is no limit to mention. An infinite lower end is expected only together with an infinite upper
// end, as in anyNumber.
Part rangePart(const Range& r) {
    if (std::isinf(r.lowest) && std::isinf(r.highest)) return {};
    const Part lowest = valuePart(r.lowest, r);
    const Part low{(r.low == Bound::closed ? "at least " : "above ") + lowest.text, lowest.values};
    if (std::isinf(r.highest)) return low;
    const Part highest = valuePart(r.highest, r);
    if (r.low == Bound::closed && r.high == Bound::closed) return join("from {} to {}", lowest, highest);
    return join(r.high == Bound::closed ? "{} and at most {}" : "{} and below {}", low, highest);
}

bool inRange(double x, const Range& r) {
    // Tested before the ends, because a closed end at +infinity would otherwise let infinity
    // through. NaN is refused here too.
    if (!std::isfinite(x)) return false;
    const bool lowOk = r.low == Bound::closed ? x >= r.lowest : x > r.lowest;
    const bool highOk = r.high == Bound::closed ? x <= r.highest : x < r.highest;
    return lowOk && highOk;
}

// Returns silently or throws CycleError; nothing is clamped. A compressor efficiency of 120 gives
// "Compressor efficiency 120% is out of range: it must be above 0% and at most 100%". NaN and
// infinity get a message of their own that does not print the value.
void require(double x, const char* field, const Range& r) {
    if (inRange(x, r)) return;
    const Part range = rangePart(r);
    if (!std::isfinite(x))
        throw CycleError(UnitMessage(fmt::format("{} must be a number{}{}", field, range.text.empty() ? "" : " ",
                                                 range.text),
                                     range.values));
    const Part message = join("{} is out of range: it must be {}", valuePart(x, r), range);
    throw CycleError(UnitMessage(std::string(field) + " " + message.text, message.values));
}

constexpr double unbounded = std::numeric_limits<double>::infinity();
// Both ends are infinite, so the finiteness test is the only one that can fail, and the message
// ends at "must be a number".
constexpr Range anyNumber{-unbounded, Bound::open, unbounded, Bound::open, std::nullopt};
// 0 is excluded, so an optional efficiency has to pass through requireOptionalPercent to keep its
// 0.
constexpr Range percentRange{0, Bound::open, 100, Bound::closed, std::nullopt, "%"};
constexpr Range fractionRange{0, Bound::closed, 1, Bound::closed, std::nullopt};
constexpr Range lossRange{0, Bound::closed, 1, Bound::open, std::nullopt};
// A difference converts between temperature units by scale alone, without the offset of a
// temperature, hence its own quantity.
constexpr Range kelvinDifference{0, Bound::closed, unbounded, Bound::closed, Quantity::temperatureDifference};
// The temperatures and pressures the CO2 properties cover.
constexpr Range temperatureRange{CO2::Ttriple, Bound::closed, CO2::Tmax, Bound::closed, Quantity::temperature};
// Flows and heat far beyond any plant, whose products stay finite.
constexpr Range flowRange{0, Bound::closed, 1e6, Bound::closed, Quantity::massFlow};
// Zero passes here and in flowRange. The preparation refuses a zero heat source later with a
// clearer message, and a zero cooling flow lets the sizing choose the flow.
constexpr Range heatRange{0, Bound::closed, 1e13, Bound::closed, Quantity::heatFlow};

// Efficiencies with a default: 0 keeps its stored meaning "not given" (the
// default applies).
void requireOptionalPercent(const std::optional<double>& x, const char* field) {
    // NaN differs from 0, so it reaches require and is refused, as are negative values.
    if (x && *x != 0) require(*x, field, percentRange);
}

// Inputs that no cycle can have, refused before any other check with the
// field and its allowed range; values that are possible but unusual only get
// the input warnings.
void checkRanges(const CycleInputs& in) {
    // With a fired heater the entered inlet is not used: prepareFired replaces it with the flame
    // temperature.
    if (!in.firedHeater) require(in.T_hot_in, "Heat-source inlet temperature", temperatureRange);
    if (in.T_hot_return) require(*in.T_hot_return, "Heat-source return temperature", temperatureRange);
    if (in.heatSource.isFlow()) {
        require(in.heatSource.value, in.firedHeater ? "Fuel flow" : "Heat-source flow", flowRange);
    } else {
        require(in.heatSource.value, in.firedHeater ? "Fuel input" : "Available heat", heatRange);
    }
    require(in.hotFluidCp, "Heat-source heat capacity", anyNumber);
    require(in.T_cool_in, "Cooling inlet temperature", temperatureRange);
    require(in.coolFluidCp, "Cooling heat capacity", anyNumber);
    require(in.m_cool, "Cooling flow", flowRange);
    // Open at 0 because the sizing divides the cooler duty by the enthalpy rise of the medium over
    // this temperature rise.
    require(in.coolRise, "Cooling temperature rise",
            {0, Bound::open, unbounded, Bound::closed, Quantity::temperatureDifference});
    require(in.approachHeater, "Heater approach", kelvinDifference);
    require(in.approachCooler, "Cooler approach", kelvinDifference);
    // Both terms can be in range while their sum is above CO2::Tmax. The sum comes after its
    // terms, so a bad term is reported under its own name.
    require(in.T_cool_in + in.approachCooler, "Compressor inlet temperature (cooling inlet plus approach)",
            temperatureRange);
    require(in.compressorEfficiency, "Compressor efficiency", percentRange);
    requireOptionalPercent(in.expanderEfficiency, "Expander efficiency");
    // Above 1 the effectiveness has its own message (a percentage typed as a fraction).
    if (!(in.recuperatorEffectiveness > 1))
        require(in.recuperatorEffectiveness, "Recuperator effectiveness", fractionRange);
    // Only the ends of the property range are tested here; the distance from the critical pressure
    // is checked in inputWarnings.
    require(in.P_max, "Maximum pressure", {0, Bound::open, CO2::pmax, Bound::closed, Quantity::pressure});
    require(in.pressureLossHP, "High-side pressure loss", lossRange);
    require(in.pressureLossLP, "Low-side pressure loss", lossRange);
    requireOptionalPercent(in.generatorEfficiency, "Generator efficiency");
    require(in.auxiliary_kW, "Auxiliary load", {0, Bound::closed, unbounded, Bound::closed, std::nullopt, "kW"});
    if (in.mechanicalLoss_kW) require(*in.mechanicalLoss_kW, "Mechanical loss", {0, Bound::closed, unbounded, Bound::closed, std::nullopt, "kW"});
    requireOptionalPercent(in.gearEfficiency, "Gear efficiency");
    requireOptionalPercent(in.electronicsEfficiency, "Power electronics efficiency");
    // 8784 hours are the 366 days of a leap year.
    require(in.hoursPerYear, "Operating hours", {0, Bound::closed, 8784, Bound::closed, std::nullopt, "h/year"});
    require(in.pricePerKWh, "Electricity price", anyNumber);
    if (in.firedAirAtBurner) require(*in.firedAirAtBurner, "Burner air temperature", temperatureRange);
    if (in.firedHeater) {
        const FiredHeaterSpec& f = *in.firedHeater;
        const FuelGas& g = f.fuel;
        // Each share is tested alone. Their sum need not be 1, since Combustion normalises the
        // fuel, and six zeros burn as methane.
        for (const auto& [share, name] : {std::pair{g.methane, "Methane share"}, std::pair{g.ethane, "Ethane share"},
                                          std::pair{g.propane, "Propane share"}, std::pair{g.butane, "Butane share"},
                                          std::pair{g.carbonDioxide, "Carbon dioxide share"},
                                          std::pair{g.nitrogen, "Nitrogen share"}})
            require(share, name, fractionRange);
        require(f.excessAir, "Excess air", {0, Bound::closed, unbounded, Bound::closed, std::nullopt});
        require(f.airTemperature, "Combustion air temperature", temperatureRange);
        require(f.airPreheaterEffectiveness, "Air-preheater effectiveness", fractionRange);
        require(f.casingLoss, "Casing loss", lossRange);
        require(f.turbineInletTemperature, "Turbine inlet temperature", temperatureRange);
        require(f.minimumStackTemperature, "Minimum stack temperature", temperatureRange);
    }
}

// Fields the preparation resolves the same way with and without a fired heater.
void resolveMachines(const CycleInputs& in, Prep& prep) {
    // The expander comes first because its type may supply the default efficiency. The order is: a
    // positive entered value, the default of the type, then 80 %. An entered 0 falls through like
    // a missing value, so a type without a default ends with eta_t = 0.8.
    prep.expander = ExpanderType::named(in.expanderName);
    double percent = 80;
    if (in.expanderEfficiency && *in.expanderEfficiency > 0) percent = *in.expanderEfficiency;
    else if (prep.expander.defaultEfficiency) percent = *prep.expander.defaultEfficiency;
    prep.eta_t = percent / 100;
    prep.eta_c = in.compressorEfficiency / 100;
    prep.Vi = prep.expander.builtInVolumeRatio;
    prep.layout = in.layout;
    prep.split = in.recompressionSplit;
    // A split of 0 or 1 leaves one of the two compressors without flow.
    if (in.layout == CycleLayout::recompression && prep.split && !(*prep.split > 0 && *prep.split < 1))
        throw CycleError("Recompression split must be between 0 and 1");
    // Makes the quick, non-detailed evaluate drop pressure pairs whose gas cooler cannot hold 0.9
    // times the cooler approach.
    prep.checkCooler = true;
}

} // namespace

// Impossible combinations throw, unusual values add a text. A throw loses the texts collected so
// far, so the caller gets either one error or the full list. The range checks run first, which
// lets the rest assume finite numbers.
std::vector<UnitMessage> inputWarnings(const CycleInputs& in) {
    checkRanges(in);
    std::vector<UnitMessage> texts;
    const auto temperature = [](double T) { return quantityValue(T, Quantity::temperature, 3); };
    const auto pressure = [](double p) { return quantityValue(p, Quantity::pressure, 3); };
    const double hot = heatSourceTemperature(in);
    const double hotC = hot - kelvinOffset;
    const double coolC = in.T_cool_in - kelvinOffset;

    // The source must exceed the cooling inlet by both approaches plus 10 K. With cooling at 20 C
    // and approaches of 10 and 5 K, 45 C is still refused and 46 C passes.
    if (hotC <= coolC + in.approachHeater + in.approachCooler + 10)
        throw CycleError(UnitMessage(
            "Heat source ({}) is too close to the cooling temperature ({}) for these approach temperatures - raise "
            "the heat-source temperature or lower the cooling temperature",
            {temperature(hot), temperature(in.T_cool_in)}));

    if (in.cycleType == CycleType::brayton) {
        const double inlet = in.T_cool_in + in.approachCooler;
        const double inletC = inlet - kelvinOffset;
        // 31 C is the critical temperature of CO2, rounded. Exactly 31 C falls into the second
        // band, which ends below 35 C; the 4 K in its message is the width of that band.
        if (inletC < 31)
            texts.emplace_back(
                "Input check: compressor inlet {} is below the CO2 critical temperature {}: below {} it can "
                "condense, so the compressor sees dense, liquid-like CO2 - confirm the compressor (pump) is designed "
                "for it",
                std::vector{temperature(inlet), temperature(CO2::Tc), pressure(CO2::pc)});
        else if (inletC < 35)
            texts.emplace_back(
                "Input check: compressor inlet {} is within {} of the critical point ({}, {}): properties change "
                "sharply here; small cooling-temperature changes have large effects on power",
                std::vector{temperature(inlet), quantityValue(4, Quantity::temperatureDifference, 1),
                            temperature(CO2::Tc), pressure(CO2::pc)});
    }

    // 3.0e7 Pa is 30 MPa, and exactly 30 MPa gives no warning. The hard upper limit is CO2::pmax
    // in checkRanges.
    if (in.P_max > 3.0e7)
        texts.emplace_back(
            "Input check: maximum pressure {} is above {} - check casing, heat-exchanger and seal ratings",
            std::vector{pressure(in.P_max), pressure(3.0e7)});

    // 1.2 times the critical pressure.
    if (in.P_max < 8852760)
        throw CycleError(UnitMessage("Maximum pressure must be well above the CO2 critical pressure ({})",
                                     {pressure(CO2::pc)}));

    // The test is on the heat source but the message speaks of the turbine inlet, which lies below
    // the source; hence 700 here and 650 in the text.
    if (hotC > 700)
        texts.emplace_back("Input check: heat source {} - turbine inlet above about {} needs nickel superalloys",
                           std::vector{temperature(hot), temperature(650 + kelvinOffset)});

    // The compressor efficiency is a plain number and so always has a value; the other four may be
    // empty. Rows ending at 100 can only warn at their lower end, since checkRanges refuses more
    // than 100.
    const EfficiencyRange ranges[] = {
        {in.compressorEfficiency, 50, 92, "compressor efficiency"},
        {in.expanderEfficiency, 20, 93, "expander efficiency"},
        {in.generatorEfficiency, 80, 99, "generator efficiency"},
        {in.gearEfficiency, 90, 100, "gear efficiency"},
        {in.electronicsEfficiency, 85, 100, "power electronics efficiency"},
    };
    for (const EfficiencyRange& r : ranges) {
        // An efficiency of 0 or none means the default applies, so there is no entered value to
        // comment on.
        if (!r.value || *r.value <= 0) continue;
        if (*r.value < r.lowest || *r.value > r.highest)
            texts.emplace_back(fmt::format("Input check: {} {:.0f}% is outside the usual {:.0f}-{:.0f}% range", r.name,
                                           *r.value, r.lowest, r.highest));
    }

    // Up to 100 it reads as a percentage typed for a fraction; beyond that no
    // such slip explains it, so the message gives the value and the range.
    if (in.recuperatorEffectiveness > 100)
        throw CycleError("Recuperator effectiveness " + NumberText::shortest(in.recuperatorEffectiveness) +
                         " is not a fraction from 0 to 1");
    if (in.recuperatorEffectiveness > 1)
        throw CycleError("Recuperator effectiveness is a fraction: enter 0.90, not 90");
    if (in.recuperatorEffectiveness > 0.97)
        texts.emplace_back(fmt::format(
            "Input check: recuperator effectiveness {:.2f} is very high - 0.85-0.95 is typical",
            in.recuperatorEffectiveness));
    return texts;
}

// Turns the entered heat source into a hot-stream flow and the heat available from it, the form
// evaluate works with. A fired heater takes its own path, where the hot stream is the flue gas.
Prep prepare(const CycleInputs& in) {
    checkRanges(in);
    if (in.firedHeater) return prepareFired(in, *in.firedHeater);

    Prep prep;
    prep.hot = HeatFluid::named(in.hotFluidName, in.hotFluidCp, in.T_hot_in);
    prep.cool = HeatFluid::named(in.coolFluidName, in.coolFluidCp, in.T_cool_in + 60);

    const double hIn = prep.hot.enthalpy(in.T_hot_in);
    if (in.heatSource.isAvailableHeat()) {
        // The flow is the heat divided by the enthalpy drop, so both end temperatures must be
        // known. 1 MW over a drop of 200 kJ/kg gives 5 kg/s.
        if (!in.T_hot_return)
            throw CycleError("Available-heat mode needs the heat-source return (outlet) temperature");
        const double dh = hIn - prep.hot.enthalpy(*in.T_hot_return);
        // Written as a negation so that NaN is refused together with zero and negative drops,
        // before the division.
        if (!(dh > 0)) throw CycleError("Return temperature must be below the heat-source inlet temperature");
        prep.m_hot = in.heatSource.value / dh;
        prep.Q_avail = in.heatSource.value;
    } else {
        // Without a return temperature the source is taken as coolable down to the compressor
        // inlet temperature, the coldest point of the cycle. Q_avail is then an upper bound on the
        // heat.
        const double T_low = in.T_hot_return ? *in.T_hot_return : in.T_cool_in + in.approachCooler;
        prep.m_hot = in.heatSource.value;
        prep.Q_avail = prep.m_hot * (hIn - prep.hot.enthalpy(T_low));
    }
    if (!(prep.m_hot > 0)) throw CycleError("Heat-source flow (or available heat) must be greater than zero");

    resolveMachines(in, prep);
    // When present, evaluate uses this as the floor of the source outlet temperature; when empty,
    // the cold end of the heater plus its approach sets the outlet.
    prep.T_hot_min = in.T_hot_return;
    prep.inp = in;
    return prep;
}

Prep prepareFired(const CycleInputs& in, const FiredHeaterSpec& burnerSettings) {
    const double airAtBurner = in.firedAirAtBurner ? *in.firedAirAtBurner : burnerSettings.airTemperature;
    const Combustion combustion = Combustion::compute(burnerSettings, airAtBurner);

    // An entered heat in W divided by the heating value in J/kg gives kg/s: 10 MW at 48 MJ/kg is
    // about 0.21 kg/s of fuel.
    const double fuelFlow =
        in.heatSource.isFlow() ? in.heatSource.value : in.heatSource.value / combustion.lhvPerKg();
    if (!(fuelFlow > 0)) throw CycleError("Fuel input must be greater than zero");
    // The flame must be more than 200 K hotter than the turbine inlet: a flame of 2097 K allows
    // inlets below 1897 K.
    if (!(combustion.adiabaticTemperature - 200 > burnerSettings.turbineInletTemperature))
        throw CycleError("Turbine inlet temperature is too close to the flame temperature");

    Prep prep;
    // The copy is changed, not the caller's inputs. evaluate reads the source inlet from prep.inp,
    // so the flame temperature has to be stored there, and an entered return temperature is
    // dropped since it does not describe the flue gas.
    prep.inp = in;
    prep.inp.hotFluidName = "Air / clean flue gas (1 atm)";
    prep.inp.T_hot_in = combustion.adiabaticTemperature;
    prep.inp.T_hot_return.reset();

    prep.hot = combustion.flueGasFluid();
    prep.cool = HeatFluid::named(in.coolFluidName, in.coolFluidCp, in.T_cool_in + 60);
    resolveMachines(in, prep);
    // All fuel and air leave as flue gas: with 18.91 kg of air per kg of fuel, each kg of fuel
    // gives 19.91 kg of hot stream.
    prep.m_hot = fuelFlow * (1 + combustion.airPerFuel);
    // J/mol divided by kg/mol gives J/kg, so this is the full heating value in W. The casing loss
    // is not taken off here; it already lowers the flame temperature.
    prep.Q_avail = fuelFlow * combustion.lhvMolar / combustion.fuelMolarMass;
    prep.T_hot_min.reset();
    return prep;
}

} // namespace BraytonDesign
