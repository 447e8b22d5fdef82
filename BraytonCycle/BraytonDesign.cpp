// The design driver: one design core (checks, preparation, optimisation,
// results, comparison with another layout) and, for a natural-gas fired
// heater, the loop that settles the burner air temperature.
#include "BraytonCycle/BraytonDesign.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <string>

#include <fmt/format.h>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/DesignDriver.hpp"

namespace BraytonDesign {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// never scanned.
bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The cast to unsigned char matters because std::tolower is undefined for negative char values.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Bounds the settling loop in design() to 8 core solutions, counting the one made before the loop;
// a requested comparison adds one more.
constexpr int firedPassLimit = 8;

} // namespace

// Recuperated is measured against simple and every other layout against recuperated, so the result
// always differs from the argument.
CycleLayout comparisonLayout(CycleLayout layout) {
    return layout == CycleLayout::recuperated ? CycleLayout::simple : CycleLayout::recuperated;
}

// Needs a gain above 2 %: against 1000 kW here, 1019 kW stays silent and 1021 kW is reported. The
// negated comparison also gives no text when a power is NaN.
std::optional<std::string> comparisonWarning(double W_net, const CycleResults::Alternative& other) {
    if (!(other.W_net > 1.02 * W_net)) return std::nullopt;
    return fmt::format("A {} cycle would make more power here: {:.1f} kW at {:.1f}% (it uses {:.0f} kW of the heat)",
                       lowerCase(rawValue(other.layout)), other.W_net / 1000, other.efficiency * 100,
                       other.Q_heater / 1000);
}

// The filter works on wording: rephrasing "critical temperature" in the input texts or "Compressor
// inlet is" in the results texts would silently bring the second text back.
std::vector<UnitMessage> mergeWarnings(const std::vector<UnitMessage>& inputTexts,
                                       const std::vector<UnitMessage>& resultsTexts,
                                       const std::optional<std::string>& comparison) {
    // A compressor inlet already flagged below the critical temperature needs
    // no second text about its phase.
    const bool belowCritical = std::any_of(inputTexts.begin(), inputTexts.end(),
                                           [](const UnitMessage& t) { return t.mentions("critical temperature"); });
    std::vector<UnitMessage> warnings = inputTexts;
    for (const UnitMessage& text : resultsTexts)
        if (!(belowCritical && startsWith(text.pattern(), "Compressor inlet is"))) warnings.push_back(text);
    if (comparison) warnings.push_back(*comparison);
    return warnings;
}

// The fired-heater figures of one solution: its flue flow and temperature,
// the combustion-air preheater and the furnace figures.
FiredSummary firedFigures(const FiredHeaterSpec& burnerSettings, double airAtBurner, const CycleResults& R) {
    FiredSummary f;
    f.combustion = Combustion::compute(burnerSettings, airAtBurner);
    const Combustion& c = f.combustion;
    f.flueFlow = R.m_hot;
    f.flueLeavingHeater = R.T_hot_out;
    // Flue is fuel plus air, so 1 kg of fuel makes 1 + airPerFuel kg of flue: 20 kg/s of flue at
    // airPerFuel 19 is 1 kg/s of fuel and 19 kg/s of air.
    f.fuelFlow = f.flueFlow / (1 + c.airPerFuel);
    f.airFlow = c.airPerFuel * f.fuelFlow;

    const double T_air = burnerSettings.airTemperature;
    const double eps = std::min(burnerSettings.airPreheaterEffectiveness, 0.95);
    const double T_f = f.flueLeavingHeater;
    // With air at 288 K, flue at 588 K and eps 0.8, the air reaches 528 K. Without a preheater, or
    // with flue no warmer than the air, no heat is exchanged and both temperatures pass through
    // unchanged.
    if (burnerSettings.airPreheaterEffectiveness > 0 && T_f > T_air) {
        f.airAfterPreheater = T_air + eps * (T_f - T_air);
        const double Q_pre =
            f.airFlow * (Combustion::airEnthalpy(f.airAfterPreheater) - Combustion::airEnthalpy(T_air));
        // The flue side follows from the heat balance, not from eps: the heat gained by the air is
        // taken off per kilogram of flue, because the two streams differ in flow and heat
        // capacity.
        f.stackTemperature = c.flueTemperature(c.flueEnthalpy(T_f) - Q_pre / f.flueFlow);
    } else {
        f.airAfterPreheater = T_air;
        f.stackTemperature = T_f;
    }
    f.fuelInput = f.fuelFlow * c.lhvMolar / c.fuelMolarMass;
    f.furnaceEfficiency = R.Q_heater / f.fuelInput;
    // Moles of CO2 per mole of fuel, turned into kg per kg of fuel; this includes CO2 that was
    // already in the fuel.
    f.co2Emission = c.flueMoles[0] * 0.04401 / c.fuelMolarMass * f.fuelFlow;
    return f;
}

// The first text is always issued, the two stack texts only past their limits. f and R must
// describe the same solution, since the fuel-to-shaft efficiency divides R.W_net by f.fuelInput.
std::vector<UnitMessage> firedWarnings(const FiredHeaterSpec& burnerSettings, const FiredSummary& f, const CycleResults& R) {
    const auto temperature = [](double T) { return quantityValue(T, Quantity::temperature, 3); };
    const Combustion& c = f.combustion;
    std::vector<UnitMessage> texts;
    texts.emplace_back(
        "Fired heater: flame {}, flue leaves the heater at {} and the stack at {}; {} % of the fuel heat reaches "
        "the CO2, so the fuel-to-shaft efficiency is {} % (cycle {} %)",
        std::vector{temperature(c.adiabaticTemperature), temperature(f.flueLeavingHeater),
                    temperature(f.stackTemperature), plainValue(f.furnaceEfficiency * 100, 1),
                    plainValue(R.W_net / f.fuelInput * 100, 1), plainValue(R.efficiency * 100, 1)});
    if (burnerSettings.minimumStackTemperature > f.stackTemperature)
        texts.emplace_back(
            "Stack {} is below the {} minimum (water dew point {}): lower the air-preheater effectiveness",
            std::vector{temperature(f.stackTemperature), temperature(burnerSettings.minimumStackTemperature),
                        temperature(c.waterDewPoint())});
    if (f.stackTemperature > 573.15)
        texts.emplace_back(
            "Stack at {} wastes {} % of the fuel: add a combustion-air preheater, a bottoming cycle or heat "
            "recovery (CHP)",
            std::vector{temperature(f.stackTemperature), plainValue((1 - f.furnaceEfficiency) * 100, 0)});
    return texts;
}

CycleResults designCore(const CycleInputs& inputs, bool compareAlternative) {
    const Clock::time_point start = Clock::now();

    const std::vector<UnitMessage> inputTexts = inputWarnings(inputs);
    const Prep prep = prepare(inputs);

    // The other layout is solved beside this one; it shares nothing with it.
    const bool compare = compareAlternative && inputs.cycleType == CycleType::brayton;
    CycleInputs other = inputs;
    other.layout = comparisonLayout(inputs.layout);
    std::future<Optimised> alternative;
    // The task owns a copy of the inputs and prepares them itself, so a failure in either step
    // surfaces at get(). With both launch flags the library may defer the work, which then runs
    // inside get(). If optimize below throws, destroying the future waits for a task already
    // running.
    if (compare) alternative = std::async(std::launch::async | std::launch::deferred, [other] { return optimize(prepare(other)); });

    const Optimised best = optimize(prep);
    // Takes best.prep, not prep: the optimiser may have changed the split or checkCooler, and the
    // results must match the case it solved.
    CycleResults R = makeResults(best.prep, best.solution);

    std::optional<std::string> comparisonText;
    if (compare) {
        try {
            const Sized s = alternative.get().solution;
            const double W_alt = s.W_t - s.W_c;
            const double Q_alt = s.Q_htr;
            R.alternative = CycleResults::Alternative{other.layout, W_alt, Q_alt > 0 ? W_alt / Q_alt : 0.0, Q_alt,
                                                      s.r.P_hi, s.r.P_lo};
            comparisonText = comparisonWarning(R.W_net, *R.alternative);
        } catch (const std::exception&) {
            // The other layout does not solve here: no comparison.
        }
    }
    R.warnings = mergeWarnings(inputTexts, R.warnings, comparisonText);

    R.solveSeconds = secondsSince(start);
    return R;
}

CycleResults design(const CycleInputs& inputs, bool compareAlternative) {
    if (!inputs.firedHeater) return designCore(inputs, compareAlternative);

    const Clock::time_point start = Clock::now();
    const FiredHeaterSpec burnerSettings = *inputs.firedHeater;

    CycleInputs current = inputs;
    current.firedAirAtBurner = burnerSettings.airTemperature;
    // The first solution assumes unpreheated air. Comparison stays off while settling, because a
    // later pass would discard its result.
    CycleResults R = designCore(current, false);

    FiredSummary pass;
    bool settled = true;
    double lastChange = 0;
    for (int k = 1;; ++k) {
        const double T_prev = *current.firedAirAtBurner;
        // Must come before the new temperature is stored: R was solved with air at T_prev, so its
        // flue figures need the same value.
        pass = firedFigures(burnerSettings, T_prev, R);
        current.firedAirAtBurner = pass.airAfterPreheater;
        lastChange = std::abs(pass.airAfterPreheater - T_prev);
        // Without a preheater the air temperature cannot change, so the first solution is final;
        // otherwise a change below 1 K counts as settled.
        if (burnerSettings.airPreheaterEffectiveness <= 0 || lastChange < 1) break;
        if (k >= firedPassLimit) {
            settled = false;
            break;
        }
        R = designCore(current, false);
    }

    if (compareAlternative) {
        R = designCore(current, true);
        // The summary describes the solution that is returned.
        pass = firedFigures(burnerSettings, *current.firedAirAtBurner, R);
    }
    R.fired = pass;

    for (UnitMessage& text : firedWarnings(burnerSettings, pass, R)) R.warnings.push_back(std::move(text));
    // The doubled braces survive fmt::format as a plain {} placeholder, which the UnitMessage
    // fills with the last change in the reader's units.
    if (!settled)
        R.warnings.emplace_back(
            fmt::format("Fired heater: the burner air temperature had not settled after {} passes (last change {{}}); "
                        "the results are those of the last pass",
                        firedPassLimit),
            std::vector{quantityValue(lastChange, Quantity::temperatureDifference, 3)});

    // Replaces the time designCore recorded for its own run with the total over all passes.
    R.solveSeconds = secondsSince(start);
    return R;
}

} // namespace BraytonDesign
