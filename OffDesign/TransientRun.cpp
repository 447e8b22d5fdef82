// A transient run: scenario sequence or disturbance, trips, actuators with
// their rate limits, Heun integration of the plant, pressure corrections,
// samples, events and summary.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "OffDesign/PropertyCalls.hpp"
#include "OffDesign/TransientSimulator.hpp"

namespace TransientSimulator {

// Appends only, and the event draws its id when it is constructed. Within the time loop the
// callers pass times that never go back, which the sorted insertion of overpressure events relies
// on later.
void addEvent(std::vector<TransientEvent>& events, double t, std::string text, int severity,
              std::optional<UnitMessage> inUnits) {
    TransientEvent e;
    e.t = t;
    e.text = std::move(text);
    e.severity = severity;
    e.inUnits = std::move(inUnits);
    events.push_back(std::move(e));
}

namespace {

// Held as a double so that the step count can be compared before it is ever converted to an
// integer.
constexpr double kMaxSteps = 2'000'000;
constexpr double kAtmosphere = 101325; // Pa, for gauge design pressures
// The shaft's governor acts within about half a second and the bare
// exchanger lags are 2 s: a longer step (doubled for the start-up) would not
// follow them.
constexpr double kLargestTimeStep = 0.25; // s

// Moves a position toward a target by at most rate x dt.
double moveToward(double position, double target, double rate, double dt) {
    // With position 0, target 1, rate 2 per second and dt 0.05 s the move is 0.1. Once the gap is
    // smaller than rate x dt the clamp returns the gap itself, so the position lands on the target
    // without overshoot.
    return position + std::clamp(target - position, -rate * dt, rate * dt);
}

bool finitePositive(double v) { return std::isfinite(v) && v > 0; }

bool finiteAtLeastZero(double v) { return std::isfinite(v) && v >= 0; }

// Settings outside their physical range are refused before any step, naming
// the setting: a NaN would never trip or would poison the state, a time step
// beyond the plant's fastest lags makes the integration run away.
void checkSettings(const TransientSettings& s, TransientScenario scenario) {
    // The limit applies to the setting, not to the doubled step: at 0.25 s a start-up integrates
    // with 0.5 s.
    if (!finitePositive(s.timeStep) || s.timeStep > kLargestTimeStep) {
        throw OffDesignError(fmt::format("Time step must be a finite number above 0 s and at most {:g} s",
                                         kLargestTimeStep));
    }
    // An empty duration passes, since the run then derives one from the scenario.
    if (s.duration && !finitePositive(*s.duration)) {
        throw OffDesignError("Duration must be a finite number above 0 s");
    }
    // Zero is refused only for a start-up without a duration, because only that default divides by
    // the rate. With a given duration a zero rate just holds the set point at its starting value.
    if (!finiteAtLeastZero(s.heatUpRate) ||
        (scenario == TransientScenario::startUp && !s.duration && !finitePositive(s.heatUpRate))) {
        throw OffDesignError("Heat-up rate must be a finite number above 0 K/min");
    }
    if (!finitePositive(s.inertiaH)) throw OffDesignError("Shaft inertia constant H must be a finite number above 0 s");
    if (s.inventoryRate && !finitePositive(*s.inventoryRate)) {
        throw OffDesignError("Inventory rate must be a finite number above 0 kg/s");
    }
    // The table holds pointers to the optionals, so *mass asks whether a value was given and
    // **mass reads it. Zero metal is accepted here, unlike zero inertia above.
    const std::pair<const char*, const std::optional<double>*> metals[] = {
        {"Heater", &s.heaterMetal}, {"Recuperator", &s.recuperatorMetal}, {"Gas cooler", &s.coolerMetal}};
    for (const auto& [name, mass] : metals) {
        if (*mass && !finiteAtLeastZero(**mass)) {
            throw OffDesignError(fmt::format("{} metal mass must be a finite number of 0 kg or more", name));
        }
    }
    // The normal scenarios begin at speed 1, so a limit of 1 or less would sit at or below the
    // ordinary operating point. The same holds for the pressure trip below.
    if (!(std::isfinite(s.overspeedTrip) && s.overspeedTrip > 1)) {
        throw OffDesignError("Overspeed trip must be a finite number above 100 % of design speed");
    }
    if (!(std::isfinite(s.highPressureTrip) && s.highPressureTrip > 1)) {
        throw OffDesignError("High-pressure trip must be a finite number above 100 % of the design high-side pressure");
    }
    if (!finitePositive(s.turbineInletTripMargin)) {
        throw OffDesignError("Turbine-inlet trip margin must be a finite number above 0 K");
    }
    if (!finitePositive(s.compressorInletTripMargin)) {
        throw OffDesignError("Compressor-inlet trip margin must be a finite number above 0 K");
    }
}

// A "{}" inside the cause passes through the concatenation untouched; tripMessage depends on that
// to keep its placeholder.
std::string tripText(const std::string& cause) {
    return "TRIP: " + cause + " \u2014 trip valve closes, bypass and recycle open, heat cut, generator off";
}

// The same for a cause whose "{}" is a value with its quantity.
UnitMessage tripMessage(const std::string& cause, MessageValue value) {
    return UnitMessage(tripText(cause), {value});
}

} // namespace

// Steps the plant from t0 to the duration and gathers samples, events, statistics and energy sums
// on the way. Refused input throws OffDesignError, whereas a plant evaluation that fails during
// the run ends the loop and returns what was collected so far.
TransientResult run(const OffDesignBasis& B, const std::vector<LoopSection>& sections, TransientScenario scenario,
                    const TransientSettings& settings, const PressureRatings& ratings) {
    // Set-up: checks, design quantities, settings, sections by side.
    const TransientDesign d = setUp(B, settings);
    checkSettings(settings, scenario);
    const SectionsBySide sides = splitSections(sections);
    if (sides.high.empty() || sides.low.empty()) {
        throw OffDesignError("Plant volumes missing: open P&ID and Run Parameters once so the inventory is built");
    }

    const OffDesignPoint& dp = B.designPoint;
    const bool startUp = scenario == TransientScenario::startUp;
    // The default 0.05 s becomes 0.1 s for a start-up; everything below counts in this dt, not in
    // the setting.
    const double dt = settings.timeStep * (startUp ? 2 : 1);
    double duration = 0;
    if (settings.duration) {
        duration = *settings.duration;
    } else {
        // A start-up lasts the ramp plus 900 s for what follows it: a rise of 400 K at 3 K/min, or
        // 0.05 K/s, gives 8000 + 900 = 8900 s.
        switch (scenario) {
        case TransientScenario::startUp: duration = (dp.T3 - dp.T1) / (settings.heatUpRate / 60) + 900; break;
        case TransientScenario::loadReduction:
        case TransientScenario::loadIncrease: duration = 1500; break;
        case TransientScenario::generatorTrip:
        case TransientScenario::coolingLoss: duration = 90; break;
        case TransientScenario::heatSourceLoss: duration = 600; break;
        }
    }
    // Negative times are a lead-in in which the plant settles before anything is recorded. The
    // load increase needs the longer one because it starts from the full-load design state with a
    // demand of 60 % and must first reach part load.
    const double t0 = startUp ? 0.0 : (scenario == TransientScenario::loadIncrease ? -1200.0 : -120.0);
    // The lead-in counts too: 1500 s after 1200 s of lead-in at 0.05 s makes 54,000 steps. The
    // finite test also catches a duration so large that the quotient overflows.
    const double stepCount = std::ceil((duration - t0) / dt);
    if (!std::isfinite(stepCount) || stepCount > kMaxSteps) {
        throw OffDesignError(fmt::format("Time step and duration need more than {:.0f} steps: lengthen the time step "
                                         "or shorten the duration",
                                         kMaxSteps));
    }
    // Aims at about 1500 samples. 1500 s at 0.05 s gives a stride of 20, one sample a second; 90 s
    // gives 1800 / 1500, cut to 1, so each step is stored. Because the division is cut, a run can
    // hold nearly twice the target.
    const long stride = std::max(1L, static_cast<long>(duration / dt / 1500));
    // Fraction of design heat input per second: full travel takes 100 s in a start-up and 50 s
    // otherwise.
    const double heatRate = startUp ? 0.01 : 0.02;
    const double Tstart = dp.T1 + 5;
    // With a compressor inlet of 305 K and a turbine inlet of 805 K the ramp starts at 310 K, the
    // turbine rolls at 605 K and load control begins at 803 K.
    const double Troll = dp.T1 + 0.6 * (dp.T3 - dp.T1);
    const double TloadControl = dp.T3 - 2;
    const double reversePower = 0.05 * d.Wref;

    // Initial state and controls.
    TransientState x;
    TransientControls u;
    x.P_lo = dp.P_lo;
    if (startUp) {
        x.speed = 0.5;
        x.P_hi = 1.15 * dp.P_lo;
        x.T1 = dp.T1;
        // The same temperature as Tstart, so the set-point ramp begins at the actual turbine inlet
        // and not with a jump.
        x.T3 = x.T5 = x.T6 = dp.T1 + 5;
        x.heatIntegral = 0;
        u.heatInput = 0;
        u.tripValve = 0;
        u.bypass = 1;
        u.recycle = 1;
        u.speedSetPoint = 0.5;
        u.turbineInletSetPoint = Tstart;
        u.loadDemand = 0.3;
        u.heatLimit = 1.15;
        u.motoring = true;
    } else {
        x.speed = 1;
        x.P_hi = dp.P_hi;
        x.T1 = dp.T1;
        x.T3 = dp.T3;
        x.T5 = dp.T5;
        x.T6 = dp.T6;
        // Equal to the heat input set below, as in the start-up branch where both are 0, so the
        // run begins with integral and actuator in agreement.
        x.heatIntegral = 1;
        u.heatInput = 1;
        u.tripValve = 1;
        u.bypass = 0;
        u.recycle = 0;
        u.speedSetPoint = 1;
        u.turbineInletSetPoint = dp.T3;
        u.loadDemand = scenario == TransientScenario::loadIncrease ? 0.6 : 1.0;
        u.heatLimit = 1;
        u.motoring = false;
    }
    u.generatorConnected = true;
    u.coolingFlow = 1;
    u.coolingLimit = 1.5;
    u.lowPressureSetPoint = dp.P_lo;
    u.compressorInletSetPoint = dp.T1;
    u.tripped = false;

    TransientResult result;
    result.scenario = scenario;
    std::vector<TransientEvent>& events = result.events;
    if (startUp) {
        addEvent(events, 0,
                 "Warm circulation: compressor at 50 % speed on full recycle, trip valve closed, bypass open; "
                 "heat-up starts",
                 0);
    }

    TransientShared shared;
    std::optional<TransientStep> last;
    correctPressures(last, dp, x, sides, shared);
    // The masses the run tracks are those of the initial state at its own
    // machine outlet temperatures, not the design point's: on a start-up the
    // turbine stands with its exhaust at the heater outlet temperature and the
    // compressor barely heats the CO2, and a charge counted at the design's
    // hot exhaust would be short by the dense CO2 that fills those lines, so
    // that the first correction drops the pressures by tens of bar.
    if (const std::optional<TransientStep> initial = plantDerivatives(x, u, B, d, shared)) {
        // Clearing the masses discards the count of the first call, so that this one takes them
        // anew with the outlet temperatures just evaluated. If the evaluation fails, the first
        // count stands.
        x.M_hi = 0;
        x.M_lo = 0;
        correctPressures(initial, dp, x, sides, shared);
    }
    // Has to come after the masses are settled. A charge of 1800 kg gives a default of 2 kg/s.
    shared.inventoryRate = settings.inventoryRate.value_or((x.M_hi + x.M_lo) / 900);

    bool disturbed = false;
    // Kept apart from generatorConnected, which a trip clears as well: this flag records the load
    // rejection only and forces the bypass open in step 4.
    bool breakerOpen = false;
    // Start-up stage: 0 heating towards the roll temperature, 1 rolling and running up, 2 at speed
    // with the inlet still rising, 3 load control. It only moves forward, one stage per time step
    // at most.
    int phase = 0;
    double rollTime = 0;
    // Step 4 copies this to the trip valve on each untripped step, so outside a start-up it must
    // stay at 1 or the turbine would be shut off.
    double sequenceTrip = startUp ? 0.0 : 1.0;
    double sequenceBypass = 1;
    double sequenceRecycle = 1;
    double nextCorrection = t0 + 1;
    long counted = 0;
    double peakSpeed = 0;
    double peakPhi = 0;
    // The highest pressure of each side and when it was reached.
    std::pair<double, double> peakHigh{0, 0};
    std::pair<double, double> peakLow{0, 0};
    // The extremes start beyond plausible values so that the first recorded step replaces them;
    // rows built from them are shown only if samples exist.
    double lowestSurge = 9;
    double lowestT3 = 9e9;
    double highestT3 = 0;

    // Changes limits, demand and flags but no valve positions: step 4 sees result.tripped and
    // drives the actuators at their own rates. The flag is never cleared, so the plant stays
    // tripped to the end of the run.
    auto trip = [&](double t, const std::string& text, std::optional<UnitMessage> inUnits = std::nullopt) {
        addEvent(events, t, text, 2, std::move(inUnits));
        result.tripped = true;
        u.tripped = true;
        u.loadDemand = 0;
        u.heatLimit = 0;
        u.generatorConnected = false;
    };

    // Time is kept as t0 + k dt so that the instants of the sequence do not
    // drift with the step count.
    for (long k = 0;; ++k) {
        // The last step starts before the duration, so its end may lie past it by less than one
        // dt.
        const double t = t0 + static_cast<double>(k) * dt;
        if (!(t < duration)) break;

        // 1. Sequence or disturbance.
        if (startUp) {
            if (phase <= 2) {
                // The rate is given per minute: at 3 K/min the set point stands 30 K above Tstart
                // after 600 s, and it stops at the design value. In phase 3 it is no longer
                // updated and keeps its last value.
                u.turbineInletSetPoint = std::min(dp.T3, Tstart + settings.heatUpRate / 60 * std::max(0.0, t));
            }
            if (phase == 0 && x.T3 >= Troll) {
                addEvent(events, t,
                         fmt::format("Turbine inlet {:.0f} \u00b0C: trip valve XV-101 opens, turbine rolls; bypass "
                                     "closing",
                                     x.T3 - 273.15),
                         0,
                         UnitMessage("Turbine inlet {}: trip valve XV-101 opens, turbine rolls; bypass closing",
                                     {quantityValue(x.T3, Quantity::temperature, 3)}));
                rollTime = t;
                phase = 1;
            }
            if (phase == 1) {
                const double since = t - rollTime;
                // The valve opens over 120 s while the bypass closes in mirror image, so the two
                // openings add up to 1. After 60 s both stand at 0.5.
                sequenceTrip = since <= 0 ? 0.0 : std::min(1.0, since / 120);
                sequenceBypass = 1 - sequenceTrip;
                sequenceRecycle = 1;
                // The speed ramp takes 180 s, longer than the valve: 60 s after the roll the set
                // point is 0.5 + 0.5 x 60/180 = 0.67.
                u.speedSetPoint = since <= 0 ? 0.5 : 0.5 + 0.5 * std::min(1.0, since / 180);
                // The ramp ends at 180 s, so the shaft gets at least 20 s more to settle, and it
                // must also be within 1 % of design speed before the generator takes over.
                if (since > 200 && std::abs(x.speed - 1) < 0.01) {
                    addEvent(events, t, "Design speed reached; generator synchronised, motoring ends", 0);
                    u.motoring = false;
                    phase = 2;
                }
            } else if (phase == 2 && x.T3 >= TloadControl) {
                addEvent(events, t, "Turbine inlet at design: unit in load control", 0);
                // The demand goes from the 30 % set at the beginning straight to full load.
                u.loadDemand = 1.0;
                phase = 3;
            }
        } else if (!disturbed && t >= 10) {
            // Set before the switch so the disturbance strikes once; the values changed below then
            // stay in force unless a trip overrides them.
            disturbed = true;
            switch (scenario) {
            case TransientScenario::loadReduction:
                addEvent(events, t, "Load demand 100 \u2192 60 %", 0);
                u.loadDemand = 0.6;
                break;
            case TransientScenario::loadIncrease:
                addEvent(events, t, "Load demand 60 \u2192 100 %", 0);
                u.loadDemand = 1.0;
                break;
            case TransientScenario::generatorTrip:
                addEvent(events, t, "Generator breaker opens (load rejection); bypass PV-103 opens", 1);
                // Heat and trip valve are left alone here. If the shaft runs away, it is the
                // overspeed test in step 2 that shuts the turbine.
                u.generatorConnected = false;
                breakerOpen = true;
                break;
            case TransientScenario::coolingLoss:
                addEvent(events, t, "Cooling flow lost", 1);
                // The zero limit keeps the flow at zero in step 4; setting the flow as well makes
                // the loss immediate instead of a ramp at the cooling rate.
                u.coolingLimit = 0;
                u.coolingFlow = 0;
                break;
            case TransientScenario::heatSourceLoss:
                addEvent(events, t, "Heat source lost", 1);
                // The heat-input position itself is not set here. It follows the heater command in
                // step 4 at heatRate, so it cannot jump.
                u.heatLimit = 0;
                break;
            case TransientScenario::startUp: break;
            }
        }

        // 2. Trips on the state at the step's start; only the first acts.
        if (!result.tripped && (t > 0 || startUp)) {
            // Tested in this order, so overspeed is the cause reported when several limits are
            // passed in the same step. The lead-in is exempt because the plant is still settling.
            // Speed and pressure limits are factors on design, 1.08 on 250 bar being 270 bar;
            // temperature limits are margins in kelvin.
            if (x.speed > settings.overspeedTrip) {
                trip(t, tripText(fmt::format("overspeed {:.0f} % (ST-101 HH)", x.speed * 100)));
            } else if (x.P_hi > settings.highPressureTrip * dp.P_hi) {
                trip(t, tripText(fmt::format("high-side pressure {:.0f} bar (PT-102 HH)", x.P_hi / 1e5)),
                     tripMessage("high-side pressure {} (PT-102 HH)", quantityValue(x.P_hi, Quantity::pressure)));
            } else if (x.T3 > dp.T3 + settings.turbineInletTripMargin) {
                trip(t, tripText(fmt::format("turbine inlet {:.0f} \u00b0C (TT-103 HH)", x.T3 - 273.15)),
                     tripMessage("turbine inlet {} (TT-103 HH)", quantityValue(x.T3, Quantity::temperature, 3)));
            } else if (x.T1 > dp.T1 + settings.compressorInletTripMargin) {
                trip(t, tripText(fmt::format("compressor inlet {:.1f} \u00b0C (TT-101 HH)", x.T1 - 273.15)),
                     tripMessage("compressor inlet {} (TT-101 HH)", quantityValue(x.T1, Quantity::temperature, 3)));
            }
        }

        // 3. Reverse power after a loss of heat.
        if (scenario == TransientScenario::heatSourceLoss && !result.tripped && t > 15 && last &&
            last->W_turbine - last->W_compressor < reversePower) {
            // The powers are those of the previous step's first evaluation. Waiting until 15 s
            // leaves 5 s after the loss of heat, and result.tripped is tested again because step 2
            // may just have tripped the unit.
            trip(t, tripText("net power below 5 % with no heat (reverse power)"));
        }

        // 4. Actuators from the commands of the last step.
        if (last) {
            // The first step has no commands yet and leaves the actuators as initialised. After a
            // trip the controller is ignored: at these rates per second, full travel takes 0.5 s
            // for bypass and trip valve, 1 s for the recycle and 5 s for the heat.
            if (result.tripped) {
                u.bypass = moveToward(u.bypass, 1, 2, dt);
                u.recycle = moveToward(u.recycle, 1, 1, dt);
                u.heatInput = moveToward(u.heatInput, 0, 0.2, dt);
                u.tripValve = moveToward(u.tripValve, 0, 2, dt);
            } else {
                u.heatInput = moveToward(u.heatInput, last->heaterCommand, heatRate, dt);
                // During heating and roll the sequence places bypass and recycle directly; the
                // controller's demands for them count only from phase 2 on.
                const bool sequenced = startUp && phase <= 1;
                if (breakerOpen) {
                    // Takes precedence over a controller command, so after a load rejection the
                    // bypass goes fully open and stays there.
                    u.bypass = moveToward(u.bypass, 1, 2, dt);
                } else if (sequenced) {
                    u.bypass = sequenceBypass;
                } else if (last->bypassCommand) {
                    // A command moves the valve at full travel in 5 s. Without one it closes four
                    // times more slowly, over 20 s, so that the flow is handed back gently to the
                    // turbine.
                    u.bypass = moveToward(u.bypass, *last->bypassCommand, 0.2, dt);
                } else {
                    u.bypass = moveToward(u.bypass, 0, 0.05, dt);
                }
                if (sequenced) {
                    u.recycle = sequenceRecycle;
                } else {
                    // Opening takes 0.5 s for full travel, closing 20 s: the compressor needs
                    // recycle flow at once when surge threatens, while a quick closing could bring
                    // it straight back.
                    const double rate = last->recycleDemand > u.recycle ? 2.0 : 0.05;
                    u.recycle = moveToward(u.recycle, last->recycleDemand, rate, dt);
                }
                u.tripValve = sequenceTrip;
                // An empty command leaves the earlier set point in force.
                if (last->lowPressureSetPoint) u.lowPressureSetPoint = *last->lowPressureSetPoint;
            }
            if (u.coolingLimit == 0) {
                u.coolingFlow = 0;
            } else {
                u.coolingFlow = moveToward(u.coolingFlow, std::min(u.coolingLimit, last->coolingCommand), 0.05, dt);
            }
        }

        // 5. Heun's method: the mean slope for the physical states, the first
        // slope for the controller integrals.
        const std::optional<TransientStep> k1 = plantDerivatives(x, u, B, d, shared);
        // The state has not been advanced yet, so the samples already stored remain valid; the run
        // ends without being marked as tripped.
        if (!k1) {
            addEvent(events, t, "Model left its valid range (property call failed); run stopped", 2);
            break;
        }
        const TransientState predictor = advance(x, k1->derivative, dt);
        // Uses the same controls as the first evaluation: actuator positions are held over the
        // whole step.
        const std::optional<TransientStep> k2 = plantDerivatives(predictor, u, B, d, shared);
        // The flows, powers and duties the step integrated: the mean of both
        // evaluations, as the masses and temperatures advance.
        TransientStep taken = *k1;
        if (k2) {
            // Starting from a copy is what leaves the controller integrals on the first slope;
            // only the fields assigned below are averaged. A new physical state must be added here
            // or it advances by the first slope alone. Slopes of 4 and 2 average to 3, a change of
            // 0.15 in 0.05 s.
            TransientState slope = k1->derivative;
            const TransientState& a = k1->derivative;
            const TransientState& b = k2->derivative;
            slope.speed = 0.5 * (a.speed + b.speed);
            slope.P_hi = 0.5 * (a.P_hi + b.P_hi);
            slope.P_lo = 0.5 * (a.P_lo + b.P_lo);
            slope.T1 = 0.5 * (a.T1 + b.T1);
            slope.T3 = 0.5 * (a.T3 + b.T3);
            slope.T5 = 0.5 * (a.T5 + b.T5);
            slope.T6 = 0.5 * (a.T6 + b.T6);
            slope.M_hi = 0.5 * (a.M_hi + b.M_hi);
            slope.M_lo = 0.5 * (a.M_lo + b.M_lo);
            x = advance(x, slope, dt);
            // Fields not passed to it, such as the outlet temperatures, the surge margin and the
            // commands, keep the values of the first evaluation.
            auto mean = [](double& into, double other) { into = 0.5 * (into + other); };
            mean(taken.mCompressor, k2->mCompressor);
            mean(taken.mTurbine, k2->mTurbine);
            mean(taken.mBypass, k2->mBypass);
            mean(taken.mRecycle, k2->mRecycle);
            mean(taken.mInventory, k2->mInventory);
            mean(taken.W_turbine, k2->W_turbine);
            mean(taken.W_compressor, k2->W_compressor);
            mean(taken.W_generator, k2->W_generator);
            mean(taken.Q_heater, k2->Q_heater);
            mean(taken.Q_cooler, k2->Q_cooler);
            mean(taken.storedPower, k2->storedPower);
            mean(taken.tankEnthalpyFlow, k2->tankEnthalpyFlow);
        } else {
            // The predicted state could not be evaluated, so the step falls back to the plain
            // first-slope advance and taken stays unaveraged. The next step's first evaluation
            // decides whether the run can go on.
            x = predictor;
        }
        // Keeps the evaluation at the step's start, not the mean: its commands drive the actuators
        // of the next step.
        last = k1;

        // 6. Time and the once-a-second pressure correction.
        const double tNew = t0 + static_cast<double>(k + 1) * dt;
        if (tNew >= nextCorrection) {
            // The tracked masses are the reference here: pressures integrated on their own would
            // slowly drift away from the charge in the loop. It comes before the statistics so
            // that peaks and samples show corrected pressures.
            correctPressures(last, dp, x, sides, shared);
            nextCorrection = tNew + 1;
        }

        // 7. Statistics and samples from t = 0 on.
        if (tNew >= 0) {
            ++counted;
            TransientEnergyBooks& books = result.energy;
            // Power times dt, 10 MW over 0.05 s adding 0.5 MJ. The averaged values are needed
            // because the state advanced by the averaged slopes; the first evaluation alone would
            // leave a false residual.
            books.heatIn += dt * taken.Q_heater;
            books.workOut += dt * (taken.W_turbine - taken.W_compressor);
            books.heatRejected += dt * taken.Q_cooler;
            books.tankEnthalpy += dt * taken.tankEnthalpyFlow;
            books.storedChange += dt * taken.storedPower;
            peakSpeed = std::max(peakSpeed, x.speed);
            peakPhi = std::max(peakPhi, x.P_hi);
            // The strict comparison keeps the time at which the peak was first reached, even if
            // the pressure stays there.
            if (x.P_hi > peakHigh.first) peakHigh = {x.P_hi, tNew};
            if (x.P_lo > peakLow.first) peakLow = {x.P_lo, tNew};
            lowestSurge = std::min(lowestSurge, last->surgeMargin);
            lowestT3 = std::min(lowestT3, x.T3);
            highestT3 = std::max(highestT3, x.T3);
            if (counted % stride == 0) {
                // A sample mixes instants: pressures, shaft speed and state temperatures at the
                // end of the step, flows and powers averaged over it, T2, T4 and surge margin from
                // its start, and valve positions as held throughout.
                TransientSample s;
                s.t = tNew;
                s.speed = x.speed;
                s.P_hi = x.P_hi;
                s.P_lo = x.P_lo;
                s.T1 = x.T1;
                s.T2 = last->T2;
                s.T3 = x.T3;
                s.T4 = last->T4;
                s.T5 = x.T5;
                s.T6 = x.T6;
                s.mCompressor = taken.mCompressor;
                s.mTurbine = taken.mTurbine;
                s.mBypass = taken.mBypass;
                s.mRecycle = taken.mRecycle;
                s.mInventory = taken.mInventory;
                s.W_turbine = taken.W_turbine;
                s.W_compressor = taken.W_compressor;
                s.W_generator = taken.W_generator;
                s.Q_heater = taken.Q_heater;
                s.Q_cooler = taken.Q_cooler;
                s.surgeMargin = last->surgeMargin;
                s.heatInput = u.heatInput;
                s.coolingFlow = u.coolingFlow;
                s.bypass = u.bypass;
                s.recycle = u.recycle;
                s.tripValve = u.tripValve;
                s.loadDemand = u.loadDemand;
                s.loopMass = x.M_hi + x.M_lo;
                result.samples.push_back(s);
            }
        }

        // 8. Surge event, once per surge episode.
        if (last->surgeMargin < 0 && x.speed > 0.3 && tNew > 1 &&
            (events.empty() || events.back().text.rfind("Compressor surge", 0) != 0)) {
            // The rfind test at position 0 asks whether the newest event already begins with this
            // text, which stops a lasting surge from adding an entry at each step. Speeds up to 30
            // % are left out, so a shaft that has nearly run down adds none.
            addEvent(events, tNew,
                     fmt::format("Compressor surge (margin {:.0f} %): anti-surge recycle opening",
                                 last->surgeMargin * 100),
                     1);
        }
    }

    // A side above its design pressure: the event goes in at the time of the
    // peak, among the others in time order.
    auto overpressure = [&](const char* side, const std::pair<double, double>& peak, double rating,
                            const char* valve) {
        // The rating is a gauge pressure and the peak is absolute, hence the atmosphere. For a
        // rating of 250 bar g, 251.0 bar is 249.99 bar g and passes, while 251.1 bar is reported.
        // A rating of zero or NaN switches the check off.
        if (!(rating > 0) || !(peak.first - kAtmosphere > rating)) return;
        const std::string text = fmt::format("{} side reached {:.1f} bar at {:.1f} s, above its {:.0f} bar g design "
                                             "pressure: {} would lift",
                                             side, peak.first / 1e5, peak.second, rating / 1e5, valve);
        result.warnings.push_back(text);
        TransientEvent event;
        event.t = peak.second;
        event.text = text;
        event.severity = 1;
        // The doubled braces come out of fmt as "{}" and are left for the three quantities; the
        // single ones take side and valve now.
        event.inUnits = UnitMessage(fmt::format("{} side reached {{}} at {{}} s, above its {{}} g design pressure: {} "
                                                "would lift",
                                                side, valve),
                                    {quantityValue(peak.first, Quantity::pressure), plainValue(peak.second, 1),
                                     quantityValue(rating, Quantity::pressureDifference)});
        // Finds the first later event, so the entry goes behind others of the same time. The
        // search needs a list sorted by time, which is why both sides are handled before the
        // closing event is appended.
        const auto at = std::upper_bound(events.begin(), events.end(), peak.second,
                                         [](double t, const TransientEvent& e) { return t < e.t; });
        events.insert(at, std::move(event));
    };
    overpressure("High", peakHigh, ratings.highSide, "PSV-101");
    overpressure("Low", peakLow, ratings.lowSide, "PSV-102");

    // False when the run stopped in the lead-in or before the first stride was complete.
    const bool sampled = !result.samples.empty();
    if (sampled) {
        // The figures are those of the last stored sample, which with a stride of 20 can be up to
        // 19 steps older than the final state.
        const TransientSample& s = result.samples.back();
        addEvent(events, s.t,
                 fmt::format("End: speed {:.0f} %, net {:.0f} kW, generator {:.0f} kW, TIT {:.0f} \u00b0C",
                             s.speed * 100, (s.W_turbine - s.W_compressor) / 1000, s.W_generator / 1000,
                             s.T3 - 273.15),
                 0,
                 UnitMessage("End: speed {} %, net {} kW, generator {} kW, TIT {}",
                             {plainValue(s.speed * 100, 0), plainValue((s.W_turbine - s.W_compressor) / 1000, 0),
                              plainValue(s.W_generator / 1000, 0), quantityValue(s.T3, Quantity::temperature, 3)}));
    }
    // A run without samples has no statistics to show.
    const std::string none = "\u2014";
    // The extremes were taken at each step from t = 0 on, so a peak here can exceed every stored
    // sample. The last two rows come from settings and design and are filled even without samples.
    result.summary = {
        {"Peak speed", sampled ? fmt::format("{:.1f} % (trip at {:.0f} %)", peakSpeed * 100,
                                             settings.overspeedTrip * 100)
                               : none},
        {"Lowest surge margin", sampled ? fmt::format("{:.0f} %", lowestSurge * 100) : none},
        {"Peak high-side pressure", sampled ? fmt::format("{:.1f} bar (design {:.1f}, trip {:.1f})", peakPhi / 1e5,
                                                          dp.P_hi / 1e5, dp.P_hi * settings.highPressureTrip / 1e5)
                                            : none},
        {"Turbine inlet range", sampled ? fmt::format("{:.0f} \u2013 {:.0f} \u00b0C (design {:.0f})",
                                                      lowestT3 - 273.15, highestT3 - 273.15, dp.T3 - 273.15)
                                        : none},
        {"Shaft inertia constant H", fmt::format("{:.2f} s", settings.inertiaH)},
        {"Metal: heater / recuperator / cooler",
         fmt::format("{:.0f} / {:.0f} / {:.0f} kg", d.heaterMetal, d.recuperatorMetal, d.coolerMetal)},
    };
    const auto pressure = [](double p) { return quantityValue(p, Quantity::pressure); };
    const auto temperature = [](double T) { return quantityValue(T, Quantity::temperature, 3); };
    const auto mass = [](double m) { return quantityValue(m, Quantity::mass, 3); };
    // Must keep the same rows in the same order as the summary above, including the dash for
    // missing statistics, because the two are matched by position.
    result.summaryValues = {
        sampled ? UnitMessage("{} % (trip at {} %)", {plainValue(peakSpeed * 100, 1), plainValue(settings.overspeedTrip * 100, 0)})
                : UnitMessage(none),
        sampled ? UnitMessage("{} %", {plainValue(lowestSurge * 100, 0)}) : UnitMessage(none),
        sampled ? UnitMessage("{} (design {}, trip {})",
                              {pressure(peakPhi), pressure(dp.P_hi), pressure(dp.P_hi * settings.highPressureTrip)})
                : UnitMessage(none),
        sampled ? UnitMessage("{} \u2013 {} (design {})", {temperature(lowestT3), temperature(highestT3), temperature(dp.T3)})
                : UnitMessage(none),
        UnitMessage("{} s", {plainValue(settings.inertiaH, 2)}),
        UnitMessage("{} / {} / {}", {mass(d.heaterMetal), mass(d.recuperatorMetal), mass(d.coolerMetal)}),
    };
    return result;
}

} // namespace TransientSimulator
