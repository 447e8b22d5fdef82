// The six scenarios on the recuperated example (and the simple one for the
// full-load cases), each run once per test binary at default settings.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "TransientFixtures.hpp"

namespace {

using namespace OffDesignTest;
using namespace TransientSimulator;

const TransientResult& result(TransientScenario scenario, Plant plant = Plant::recuperated) {
    static std::mutex lock;
    static std::map<std::pair<Plant, TransientScenario>, TransientResult> done;
    const OffDesignBasis& B = basis(plant);
    std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(plant, scenario);
    auto it = done.find(key);
    if (it == done.end()) {
        it = done.emplace(key, run(B, loopSections(B.design), scenario, TransientSettings{})).first;
    }
    return it->second;
}

std::vector<const TransientEvent*> eventsStarting(const TransientResult& r, const std::string& prefix) {
    std::vector<const TransientEvent*> found;
    for (const TransientEvent& e : r.events) {
        if (e.text.rfind(prefix, 0) == 0) found.push_back(&e);
    }
    return found;
}

const TransientSample& sampleAt(const TransientResult& r, double t) {
    return *std::min_element(r.samples.begin(), r.samples.end(), [&](const auto& a, const auto& b) {
        return std::abs(a.t - t) < std::abs(b.t - t);
    });
}

TEST(TransientRun, FullLoadCasesStartAtTheDesignPoint) {
    for (Plant plant : {Plant::recuperated, Plant::simple}) {
        const OffDesignPoint& dp = basis(plant).designPoint;
        for (TransientScenario s : {TransientScenario::loadReduction, TransientScenario::generatorTrip,
                                    TransientScenario::coolingLoss, TransientScenario::heatSourceLoss}) {
            SCOPED_TRACE(std::string(rawValue(s)) + (plant == Plant::simple ? " simple" : " recuperated"));
            const TransientResult& r = result(s, plant);
            ASSERT_FALSE(r.samples.empty());
            const TransientSample& first = r.samples.front();
            EXPECT_GE(first.t, 0);
            EXPECT_LT(first.t, 1.0);
            EXPECT_NEAR(first.speed, 1, 0.005);
            EXPECT_NEAR(first.P_hi, dp.P_hi, 0.02 * dp.P_hi);
            EXPECT_NEAR(first.T3, dp.T3, 3);
            // Steady: the generator takes the shaft power less the windage.
            const double net = first.W_turbine - first.W_compressor;
            EXPECT_NEAR(first.W_generator, net - 0.002 * dp.W_net, 0.01 * net);
        }
    }
}

TEST(TransientRun, LoopMassChangesOnlyByTheInventoryFlow) {
    for (TransientScenario s : {TransientScenario::loadReduction, TransientScenario::loadIncrease,
                                TransientScenario::generatorTrip, TransientScenario::heatSourceLoss}) {
        SCOPED_TRACE(std::string(rawValue(s)));
        const TransientResult& r = result(s);
        ASSERT_GT(r.samples.size(), 2u);
        double pumped = 0;
        for (std::size_t i = 1; i < r.samples.size(); ++i) {
            const TransientSample& a = r.samples[i - 1];
            const TransientSample& b = r.samples[i];
            pumped += 0.5 * (a.mInventory + b.mInventory) * (b.t - a.t);
        }
        const double charge = r.samples.front().loopMass;
        EXPECT_NEAR(r.samples.back().loopMass - r.samples.front().loopMass, pumped, 0.01 * charge);
    }
    // Load reduction lets CO2 down into the tank, load increase pumps it back.
    EXPECT_LT(result(TransientScenario::loadReduction).samples.back().loopMass,
              result(TransientScenario::loadReduction).samples.front().loopMass);
    EXPECT_GT(result(TransientScenario::loadIncrease).samples.back().loopMass,
              result(TransientScenario::loadIncrease).samples.front().loopMass);
}

TEST(TransientRun, LoadStepsFollowTheDemand) {
    const double Wref = basis(Plant::recuperated).designPoint.W_net;
    const TransientResult& down = result(TransientScenario::loadReduction);
    EXPECT_FALSE(down.tripped);
    ASSERT_EQ(down.samples.size(), 1500u); // 1500 s at 0.05 s, stride 20
    EXPECT_NEAR(down.samples[1].t - down.samples[0].t, 20 * 0.05, 1e-9);
    const auto steps = eventsStarting(down, "Load demand 100 \u2192 60 %");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0]->t, 10, 0.051);
    EXPECT_EQ(steps[0]->severity, 0);
    const TransientSample& end = down.samples.back();
    EXPECT_NEAR(end.W_generator, 0.6 * Wref, 0.05 * Wref);
    EXPECT_NEAR(end.W_generator, end.W_turbine - end.W_compressor - 0.002 * Wref, 0.01 * end.W_generator);

    const TransientResult& up = result(TransientScenario::loadIncrease);
    ASSERT_FALSE(up.samples.empty());
    EXPECT_LT(up.samples.front().t, 1.01); // samples from t = 0 after the settling time
    ASSERT_FALSE(up.events.empty());
    EXPECT_GE(up.events.front().t, 10 - 0.051); // the settling records nothing
    EXPECT_EQ(up.events.front().text, "Load demand 60 \u2192 100 %");
    EXPECT_NEAR(sampleAt(up, 9).W_generator, 0.6 * Wref, 0.05 * Wref);
    EXPECT_NEAR(up.samples.back().W_generator, Wref, 0.05 * Wref);
}

TEST(TransientRun, GeneratorTripOverspeed) {
    const TransientResult& r = result(TransientScenario::generatorTrip);
    EXPECT_TRUE(r.tripped);
    const auto breaker = eventsStarting(r, "Generator breaker opens");
    ASSERT_EQ(breaker.size(), 1u);
    EXPECT_NEAR(breaker[0]->t, 10, 0.051);
    EXPECT_EQ(breaker[0]->severity, 1);
    const auto trips = eventsStarting(r, "TRIP: ");
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0]->text.rfind("TRIP: overspeed", 0), 0u);
    EXPECT_EQ(trips[0]->severity, 2);
    // Every step is stored (stride 1 for 90 s), each sample the state at the
    // start of the next step: the trip acts on the first step that starts
    // above 1.10.
    const double dt = 0.05;
    EXPECT_GT(sampleAt(r, trips[0]->t).speed, 1.10);
    EXPECT_LE(sampleAt(r, trips[0]->t - dt).speed, 1.10);
    // The trip closes the valve and the shaft runs down.
    EXPECT_LT(r.samples.back().speed, 0.5);
    EXPECT_EQ(r.samples.back().tripValve, 0);
    EXPECT_EQ(r.samples.back().loadDemand, 0);
}

TEST(TransientRun, LossOfCoolingTripsOnTheCompressorInlet) {
    const TransientResult& r = result(TransientScenario::coolingLoss);
    const OffDesignPoint& dp = basis(Plant::recuperated).designPoint;
    const auto lost = eventsStarting(r, "Cooling flow lost");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_GT(sampleAt(r, lost[0]->t).coolingFlow, 0.99); // the step before
    EXPECT_EQ(sampleAt(r, lost[0]->t + 0.05).coolingFlow, 0);
    const auto trips = eventsStarting(r, "TRIP: ");
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_NE(trips[0]->text.find("(TT-101 HH)"), std::string::npos) << trips[0]->text;
    EXPECT_GT(sampleAt(r, trips[0]->t).T1, dp.T1 + 8);
    EXPECT_LE(sampleAt(r, trips[0]->t - 0.05).T1, dp.T1 + 8);
}

TEST(TransientRun, LossOfHeatTripsOnReversePowerAfterFifteenSeconds) {
    const TransientResult& r = result(TransientScenario::heatSourceLoss);
    const auto trips = eventsStarting(r, "TRIP: ");
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0]->text, "TRIP: net power below 5 % with no heat (reverse power) \u2014 trip valve closes, bypass "
                              "and recycle open, heat cut, generator off");
    EXPECT_GT(trips[0]->t, 15);
    const double Wref = basis(Plant::recuperated).designPoint.W_net;
    const TransientSample& before = sampleAt(r, trips[0]->t - 1);
    EXPECT_LT(before.W_turbine - before.W_compressor, 0.1 * Wref);
    EXPECT_LT(r.samples.back().T3, basis(Plant::recuperated).designPoint.T3 - 50);
}

TEST(TransientRun, StartUpSequence) {
    for (Plant plant : {Plant::recuperated, Plant::simple, Plant::fired}) {
        SCOPED_TRACE(plant == Plant::simple ? "simple" : plant == Plant::fired ? "fired" : "recuperated");
        const TransientResult& r = result(TransientScenario::startUp, plant);
        const OffDesignPoint& dp = basis(plant).designPoint;
        const double duration = (dp.T3 - dp.T1) / (3.0 / 60) + 900;
        ASSERT_FALSE(r.samples.empty());
        // dt 0.1 s; about 1500 samples over the duration.
        const double every = 0.1 * std::floor(duration / 0.1 / 1500);
        EXPECT_NEAR(r.samples[1].t - r.samples[0].t, every, 1e-6);
        EXPECT_NEAR(r.samples.back().t, duration, every);
        EXPECT_NEAR(static_cast<double>(r.samples.size()), 1500, 20);
        const std::vector<std::string> order = {"Warm circulation", "Turbine inlet", "Design speed reached",
                                                "Turbine inlet at design", "End: "};
        std::size_t next = 0;
        for (const TransientEvent& e : r.events) {
            if (next < order.size() && e.text.rfind(order[next], 0) == 0) ++next;
        }
        EXPECT_EQ(next, order.size());
        EXPECT_FALSE(r.tripped);
        EXPECT_NEAR(r.samples.front().speed, 0.5, 0.01);
        EXPECT_NEAR(r.samples.back().speed, 1, 0.01);
        EXPECT_NEAR(r.samples.back().T3, dp.T3, 5);
        EXPECT_NEAR(r.samples.back().W_generator, dp.W_net, 0.05 * dp.W_net);
    }
}

TEST(TransientRun, StrideAndSummary) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const std::vector<LoopSection> loop = loopSections(B.design);
    // A step larger than duration / 1500 stores every step, from the one
    // that ends at t = 0 to the one that ends at the duration.
    TransientSettings s;
    s.duration = 10;
    const TransientResult shortRun = run(B, loop, TransientScenario::loadReduction, s);
    ASSERT_EQ(shortRun.samples.size(), 201u);
    EXPECT_NEAR(shortRun.samples.front().t, 0, 1e-9);
    EXPECT_NEAR(shortRun.samples.back().t, 10, 1e-9);

    const TransientResult& r = result(TransientScenario::generatorTrip);
    ASSERT_EQ(r.summary.size(), 6u);
    const char* labels[] = {"Peak speed", "Lowest surge margin", "Peak high-side pressure", "Turbine inlet range",
                            "Shaft inertia constant H", "Metal: heater / recuperator / cooler"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.summary[i].first, labels[i]);
    EXPECT_TRUE(r.summary[0].second.ends_with(" % (trip at 110 %)")) << r.summary[0].second;
    EXPECT_TRUE(r.summary[3].second.ends_with(" \u00b0C (design 296)")) << r.summary[3].second;
    EXPECT_EQ(r.summary[4].second, "0.60 s");
    const TransientDesign d = setUp(B, TransientSettings{});
    EXPECT_EQ(r.summary[5].second, fmt::format("{:.0f} / {:.0f} / {:.0f} kg", d.heaterMetal, d.recuperatorMetal,
                                               d.coolerMetal));
    // The same rows with their quantities, for a page in US customary units.
    ASSERT_EQ(r.summaryValues.size(), r.summary.size());
    const std::string pressures = r.summaryValues[2].text(UnitSystem::us);
    EXPECT_NE(pressures.find(" psia (design "), std::string::npos) << pressures;
    EXPECT_EQ(pressures.find("bar"), std::string::npos) << pressures;
    EXPECT_TRUE(r.summaryValues[3].text(UnitSystem::us).ends_with(" \u00b0F (design 564 \u00b0F)"))
        << r.summaryValues[3].text(UnitSystem::us);
    EXPECT_TRUE(r.summaryValues[5].text(UnitSystem::us).ends_with(" lb")) << r.summaryValues[5].text(UnitSystem::us);
    EXPECT_EQ(r.summaryValues[0].text(UnitSystem::us), r.summary[0].second);
    EXPECT_EQ(r.summaryValues[4].text(UnitSystem::us), "0.60 s");
    const TransientEvent& end = r.events.back();
    EXPECT_EQ(end.text.rfind("End: speed ", 0), 0u);
    EXPECT_EQ(end.t, r.samples.back().t);
    // Every event that speaks of a temperature or a pressure also reads in
    // US customary units.
    for (TransientScenario scenario : allTransientScenarios) {
        for (const TransientEvent& event : result(scenario).events) {
            if (event.text.find("\u00b0C") == std::string::npos && event.text.find(" bar") == std::string::npos) continue;
            ASSERT_TRUE(event.inUnits) << event.text;
            const std::string us = event.inUnits->text(UnitSystem::us);
            EXPECT_EQ(us.find("\u00b0C"), std::string::npos) << us;
            EXPECT_EQ(us.find(" bar"), std::string::npos) << us;
            EXPECT_TRUE(us.find("\u00b0F") != std::string::npos || us.find("psi") != std::string::npos) << us;
        }
    }

    // A plant that leaves the property range at once: the run stops with its
    // event, keeps what it has and shows no statistics.
    OffDesignBasis broken = B;
    broken.designPoint.T1 = 150;
    const TransientResult stopped = run(broken, loop, TransientScenario::loadReduction, TransientSettings{});
    EXPECT_TRUE(stopped.samples.empty());
    ASSERT_EQ(stopped.events.size(), 1u);
    EXPECT_EQ(stopped.events[0].text, "Model left its valid range (property call failed); run stopped");
    EXPECT_EQ(stopped.events[0].severity, 2);
    EXPECT_EQ(stopped.events[0].t, -120);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stopped.summary[i].second, "\u2014");
    EXPECT_EQ(stopped.summary[4].second, "0.60 s");
}

// The charge the run tracks is the CO2 the loop sections hold at the state it
// starts from. A start-up is the hard case: its turbine stands with the
// exhaust at the heater outlet temperature, far from the design's. A charge
// counted at other temperatures shows at the first stored step, before any
// pressure correction, and the corrections then throw the pressures about
// (the fired plant's went to 332 bar and tripped within seconds).
TEST(TransientRun, StartUpTracksTheChargeItStartsWith) {
    for (Plant plant : {Plant::recuperated, Plant::simple, Plant::fired}) {
        SCOPED_TRACE("plant " + std::to_string(static_cast<int>(plant)));
        const OffDesignBasis& B = basis(plant);
        const std::vector<LoopSection> loop = loopSections(B.design);
        const SectionsBySide sides = splitSections(loop);
        TransientSettings settings;
        settings.duration = 5; // every step stored
        const TransientResult r = run(B, loop, TransientScenario::startUp, settings);
        ASSERT_GT(r.samples.size(), 40u);
        const TransientSample& first = r.samples.front();
        ASSERT_LT(first.t, 1);
        TransientState state;
        state.T1 = first.T1;
        state.T3 = first.T3;
        state.T5 = first.T5;
        state.T6 = first.T6;
        const std::array<double, 10> T = stateTemperatures(state, first.T2, first.T4);
        const double held = sideMass(sides.high, T, first.P_hi).first + sideMass(sides.low, T, first.P_lo).first;
        EXPECT_NEAR(first.loopMass, held, 0.005 * held);
        // Warm circulation holds its pressures through the corrections: they
        // only take up the drift of the cooling loop (about 1 % a second),
        // where a miscounted charge moved them by 8 % and more.
        for (std::size_t i = 1; i < r.samples.size(); ++i) {
            const TransientSample& a = r.samples[i - 1];
            const TransientSample& b = r.samples[i];
            ASSERT_NEAR(b.P_hi, a.P_hi, 0.03 * a.P_hi) << "t " << b.t;
            ASSERT_NEAR(b.P_lo, a.P_lo, 0.03 * a.P_lo) << "t " << b.t;
        }
        EXPECT_FALSE(r.tripped);
    }
}

// Heat in less shaft work less heat rejected plus the tank's enthalpy is
// what the loop stored, over every scenario, within 1 % of the heat in; the
// heat the books count is the heat the samples show.
TEST(TransientRun, EnergyBooksCloseOverEveryScenario) {
    for (Plant plant : {Plant::recuperated, Plant::simple, Plant::fired}) {
        for (TransientScenario s : allTransientScenarios) {
            SCOPED_TRACE(std::string(rawValue(s)) + " on plant " + std::to_string(static_cast<int>(plant)));
            const TransientResult& r = result(s, plant);
            const TransientEnergyBooks& books = r.energy;
            ASSERT_GT(books.heatIn, 0);
            EXPECT_GT(books.heatRejected, 0);
            EXPECT_LE(std::abs(books.residual()), 0.01 * books.heatIn)
                << "heat in " << books.heatIn << ", work out " << books.workOut << ", rejected " << books.heatRejected
                << ", tank " << books.tankEnthalpy << ", stored " << books.storedChange;
            double heat = 0;
            double work = 0;
            for (std::size_t i = 1; i < r.samples.size(); ++i) {
                const TransientSample& a = r.samples[i - 1];
                const TransientSample& b = r.samples[i];
                heat += 0.5 * (a.Q_heater + b.Q_heater) * (b.t - a.t);
                work += 0.5 * (a.W_turbine - a.W_compressor + b.W_turbine - b.W_compressor) * (b.t - a.t);
            }
            EXPECT_NEAR(heat, books.heatIn, 0.02 * books.heatIn);
            EXPECT_NEAR(work, books.workOut, 0.02 * books.heatIn);
        }
    }
}

// A settled plant rejects what it takes in less its work, as the steady
// solver's points do: after the settling time at full load, and at 60 % on
// the turbine bypass once the inventory has come to rest.
TEST(TransientRun, SettledStatesBalance) {
    auto balance = [](const TransientSample& s) {
        return (s.Q_heater - (s.W_turbine - s.W_compressor) - s.Q_cooler) / s.Q_heater;
    };
    for (Plant plant : {Plant::recuperated, Plant::simple}) {
        SCOPED_TRACE(plant == Plant::simple ? "simple" : "recuperated");
        EXPECT_LE(std::abs(balance(result(TransientScenario::loadReduction, plant).samples.front())), 0.002);
        TransientSettings bypass;
        bypass.loadFollowing = LoadFollowing::bypass;
        bypass.duration = 3000;
        const OffDesignBasis& B = basis(plant);
        const TransientResult r = run(B, loopSections(B.design), TransientScenario::loadReduction, bypass);
        const TransientSample& end = r.samples.back();
        EXPECT_NEAR(end.W_turbine - end.W_compressor, 0.6 * B.designPoint.W_net, 0.005 * B.designPoint.W_net);
        EXPECT_LE(std::abs(balance(end)), 0.002);
        EXPECT_LE(std::abs(r.energy.residual()), 0.002 * r.energy.heatIn);
    }
}

// The flows a sample shows are those the step integrated: the loop mass
// changes by exactly the inventory flow shown, and a steady plant shows the
// compressor's forward flow leaving through the turbine and the bypass.
TEST(TransientRun, RecordedFlowsAreThoseTheMassBalanceUsed) {
    for (TransientScenario s : {TransientScenario::generatorTrip, TransientScenario::coolingLoss}) {
        SCOPED_TRACE(std::string(rawValue(s)));
        const TransientResult& r = result(s);
        const double m = basis(Plant::recuperated).designPoint.m;
        ASSERT_GT(r.samples.size(), 1000u); // every step stored
        for (std::size_t i = 1; i < r.samples.size(); ++i) {
            const TransientSample& a = r.samples[i - 1];
            const TransientSample& b = r.samples[i];
            ASSERT_NEAR(b.loopMass - a.loopMass, (b.t - a.t) * b.mInventory, 1e-9 * b.loopMass) << "t " << b.t;
            if (b.t < 9.9) {
                ASSERT_NEAR(b.mCompressor - b.mRecycle, b.mTurbine + b.mBypass, 1e-3 * m) << "t " << b.t;
            }
        }
    }
}

// Surge events and the lowest margin come from the steps the run took: with
// every step stored, the summary's lowest margin is the lowest sampled one and
// each surge event quotes the margin of its sample.
TEST(TransientRun, SurgeFromTheStepsTaken) {
    for (TransientScenario s : {TransientScenario::generatorTrip, TransientScenario::coolingLoss,
                                TransientScenario::loadReduction}) {
        SCOPED_TRACE(std::string(rawValue(s)));
        const TransientResult& r = result(s);
        double lowest = 9;
        for (const TransientSample& x : r.samples) lowest = std::min(lowest, x.surgeMargin);
        if (s != TransientScenario::loadReduction) {
            EXPECT_EQ(r.summary[1].second, fmt::format("{:.0f} %", lowest * 100));
        }
        const auto surges = eventsStarting(r, "Compressor surge (margin ");
        if (lowest >= 0) {
            EXPECT_TRUE(surges.empty());
        }
        for (const TransientEvent* e : surges) {
            const TransientSample& at = sampleAt(r, e->t);
            EXPECT_NEAR(at.t, e->t, 1e-9);
            EXPECT_LT(at.surgeMargin, 0);
            EXPECT_EQ(e->text, fmt::format("Compressor surge (margin {:.0f} %): anti-surge recycle opening",
                                           at.surgeMargin * 100));
        }
    }
}

// A side above its design pressure from the run parameters is an event at
// its peak and a warning, naming the side, the peak and the relief valve.
TEST(TransientRun, OverpressureNamesTheReliefValve) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const std::vector<LoopSection> loop = loopSections(B.design);
    const TransientResult& plain = result(TransientScenario::generatorTrip);
    EXPECT_TRUE(plain.warnings.empty()); // no ratings, no check
    const auto peakOf = [&](double TransientSample::*side) {
        return *std::max_element(plain.samples.begin(), plain.samples.end(),
                                 [&](const auto& a, const auto& b) { return a.*side < b.*side; });
    };
    const TransientSample lowPeak = peakOf(&TransientSample::P_lo);
    const TransientSample highPeak = peakOf(&TransientSample::P_hi);
    ASSERT_GT(lowPeak.P_lo, 1.5 * B.designPoint.P_lo);

    struct Case {
        const char* name;
        PressureRatings ratings;
        std::vector<std::string> warnings;
    };
    const double lowRating = std::round((B.designPoint.P_lo * 1.15 - 101325) / 1e5) * 1e5;
    const std::string low = fmt::format("Low side reached {:.1f} bar at {:.1f} s, above its {:.0f} bar g design "
                                        "pressure: PSV-102 would lift",
                                        lowPeak.P_lo / 1e5, lowPeak.t, lowRating / 1e5);
    const std::string high = fmt::format("High side reached {:.1f} bar at {:.1f} s, above its 200 bar g design "
                                         "pressure: PSV-101 would lift",
                                         highPeak.P_hi / 1e5, highPeak.t);
    const Case cases[] = {
        {"both within", {highPeak.P_hi * 2, lowPeak.P_lo * 2}, {}},
        {"low side over", {highPeak.P_hi * 2, lowRating}, {low}},
        {"both over", {200e5, lowRating}, {high, low}},
        // The peak itself, in gauge, is not above the rating.
        {"at the rating", {highPeak.P_hi - 101325, lowPeak.P_lo - 101325}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TransientResult r = run(B, loop, TransientScenario::generatorTrip, TransientSettings{}, c.ratings);
        EXPECT_EQ(r.warnings, c.warnings);
        for (const std::string& w : c.warnings) {
            const auto found = eventsStarting(r, w);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]->severity, 1);
        }
        EXPECT_TRUE(std::is_sorted(r.events.begin(), r.events.end(),
                                   [](const TransientEvent& a, const TransientEvent& b) { return a.t < b.t; }));
    }
}

// Each load-following mode settles on the demand: the last 300 s of a step
// down and of a step up stay within 2 % of it, without the deep undershoot
// of an integral that kept running while the let-down was at its capacity.
TEST(TransientRun, EveryLoadFollowingModeSettlesOnTheDemand) {
    for (Plant plant : {Plant::recuperated, Plant::simple}) {
        const OffDesignBasis& B = basis(plant);
        const std::vector<LoopSection> loop = loopSections(B.design);
        const double Wref = B.designPoint.W_net;
        for (LoadFollowing mode : {LoadFollowing::inventory, LoadFollowing::bypass, LoadFollowing::combined}) {
            for (TransientScenario s : {TransientScenario::loadReduction, TransientScenario::loadIncrease}) {
                SCOPED_TRACE(std::string(rawValue(s)) + ", " + std::string(rawValue(mode)) +
                             (plant == Plant::simple ? ", simple" : ", recuperated"));
                TransientSettings settings;
                settings.loadFollowing = mode;
                const TransientResult r = run(B, loop, s, settings);
                ASSERT_FALSE(r.samples.empty());
                const double demand = r.samples.back().loadDemand;
                double lowest = 9;
                for (const TransientSample& x : r.samples) {
                    lowest = std::min(lowest, (x.W_turbine - x.W_compressor) / Wref);
                    if (x.t > 1200) {
                        ASSERT_NEAR(x.W_generator / Wref, demand, 0.02 * demand) << "t " << x.t;
                    }
                }
                if (s == TransientScenario::loadReduction) {
                    EXPECT_GT(lowest, 0.5);
                }
            }
        }
    }
}

} // namespace
