// The flow-area search: the smallest passage count whose pressure drops (and,
// for a shell, whose length over diameter) stay within their limits, on a
// thinned node grid with one full-grid correction, and the two-pass sizing
// run at the pressures of its own profile.
#include <algorithm>
#include <cmath>
#include <string>

#include "HeatExchangers/HXSizingModel.hpp"

namespace HXDesigner {

namespace {

std::string roleText(const HXDuty& duty) { return std::string(rawValue(duty.role)); }

HXError allowanceError(const HXDuty& duty) {
    return HXError::invalid(roleText(duty) + ": cannot meet the pressure-drop allowance");
}

std::optional<Run> evaluateAt(const SearchInputs& in, double m, const std::vector<NodeState>& hot,
                              const std::vector<NodeState>& cold, bool keep, Slices* cache,
                              std::optional<double> trialBaffle = std::nullopt) {
    const Sides sides = sideModels(in.construction, m, in.settings, in.kWall, trialBaffle);
    return evaluate(sides, in.duty, hot, cold, keep, cache);
}

// Drop over allowance of the limited sides.
double dropRatio(const SearchInputs& in, const Run& run) {
    const double rHot = in.hotLimited ? std::max(0.0, (run.dpHot + in.hotNozzleDrop) / in.hotAllowance) : 0.0;
    if (!in.coldLimited) return rHot;
    const double rCold = (run.dpCold + in.coldNozzleDrop) / in.coldAllowance;
    return std::max(rHot, rCold);
}

// The baffle ratio for m chosen by the shell side alone: the widest spacing
// when even that exceeds the allowance, 0.2 when that meets it, else six
// halvings between them. Written back into the inputs. Returns the run at the
// kept ratio, which is the trial the caller would evaluate next; none when a
// trial finds crossing temperatures.
std::optional<Run> chooseBaffles(SearchInputs& in, double m, const std::vector<NodeState>& hot,
                                 const std::vector<NodeState>& cold, Slices* cache) {
    const bool shellIsHot = !in.construction.hotInTubes;
    auto shellRatio = [&](const Run& run) {
        return shellIsHot ? (run.dpHot + in.hotNozzleDrop) / in.hotAllowance
                          : (run.dpCold + in.coldNozzleDrop) / in.coldAllowance;
    };
    auto wide = evaluateAt(in, m, hot, cold, false, cache, 1.0);
    if (!wide) return std::nullopt;
    double kept = 1.0;
    std::optional<Run> keptRun = std::move(wide);
    if (!(shellRatio(*keptRun) > 1)) {
        auto tight = evaluateAt(in, m, hot, cold, false, cache, 0.2);
        if (!tight) return std::nullopt;
        if (shellRatio(*tight) <= 1) {
            kept = 0.2;
            keptRun = std::move(tight);
        } else {
            double lo = 0.2, hi = 1.0;
            for (int i = 0; i < 6; ++i) {
                const double mid = (lo + hi) / 2;
                auto run = evaluateAt(in, m, hot, cold, false, cache, mid);
                if (!run) return std::nullopt;
                if (shellRatio(*run) > 1) lo = mid;
                else {
                    hi = mid;
                    keptRun = std::move(run);
                }
            }
            kept = hi;
        }
    }
    in.construction.baffleRatio = kept;
    return keptRun;
}

} // namespace

HXError crossedError(const HXDuty& duty) {
    return HXError::invalid(roleText(duty) + ": the temperatures cross (no positive pinch)");
}

double correctedCount(double m, double r) { return r > 1.001 ? m * std::pow(r, 5.0 / 12.0) : m; }

int thinningStep(int n) {
    if (n < 40) return 1;
    for (int k = n / 20; k > 1; --k)
        if (n % k == 0) return k;
    return 1;
}

std::vector<NodeState> thinned(const std::vector<NodeState>& nodes, int k) {
    if (k <= 1) return nodes;
    std::vector<NodeState> out;
    out.reserve(nodes.size() / static_cast<std::size_t>(k) + 1);
    for (std::size_t i = 0; i < nodes.size(); i += static_cast<std::size_t>(k)) out.push_back(nodes[i]);
    return out;
}

std::optional<double> trialRatio(SearchInputs& in, double m, const std::vector<NodeState>& hot,
                                 const std::vector<NodeState>& cold, Slices* cache) {
    // With automatic baffles the run at the kept ratio is already at hand.
    const auto run = in.autoBaffles && in.construction.kind == HXKind::shellTube
                         ? chooseBaffles(in, m, hot, cold, cache)
                         : evaluateAt(in, m, hot, cold, false, cache);
    if (!run) return std::nullopt;
    double r = dropRatio(in, *run);
    if (in.construction.kind == HXKind::shellTube) {
        const double Ds = 1.01 * in.settings.tubeOD * std::pow(std::max(1.0, m) / 0.319, 1 / 2.142) + 0.012;
        const double limit = std::max(2.0, in.settings.maxLengthToDiameter);
        r = std::max(r, run->length / Ds / limit);
    }
    return r;
}

SearchResult search(SearchInputs& in, const std::vector<NodeState>& hot, const std::vector<NodeState>& cold) {
    const HXDuty& duty = in.duty;
    const bool shell = in.construction.kind == HXKind::shellTube;
    const int k = thinningStep(in.n);
    const std::vector<NodeState> th = thinned(hot, k), tc = thinned(cold, k);
    // The slices of both grids, formed once for all trials.
    Slices thinSlices = slices(th, tc);
    Slices fullSlices = k == 1 ? Slices{} : slices(hot, cold);
    Slices* fullCache = k == 1 ? &thinSlices : &fullSlices;
    auto ratio = [&](double m) {
        const auto r = trialRatio(in, m, th, tc, &thinSlices);
        if (!r) throw crossedError(duty);
        return *r;
    };

    double m = 1;
    if (!(ratio(1) <= 1)) {
        double lo = 1, hi = 4;
        bool bracketed = ratio(4) <= 1;
        for (int step = 0; !bracketed && step < 40; ++step) {
            lo = hi;
            hi *= 4;
            bracketed = ratio(hi) <= 1;
        }
        if (!bracketed) throw allowanceError(duty);
        const double stop = shell ? 1.01 : 1.004;
        for (int i = 0; i < 40 && !(hi / lo < stop); ++i) {
            const double mid = std::sqrt(lo * hi);
            if (ratio(mid) > 1) lo = mid;
            else hi = mid;
        }
        m = hi;
    }

    const bool autoBaffles = in.autoBaffles && shell;
    if (autoBaffles && !chooseBaffles(in, m, th, tc, &thinSlices)) throw crossedError(duty);

    // One correction on the full grid, which the thinned grid only samples.
    if (const auto full = evaluateAt(in, m, hot, cold, false, fullCache)) {
        double r = dropRatio(in, *full);
        if (shell) {
            const auto rTrial = trialRatio(in, m, th, tc, &thinSlices);
            if (!rTrial) throw crossedError(duty);
            r = std::max(r, *rTrial);
        }
        m = correctedCount(m, r);
    }

    if (autoBaffles && !chooseBaffles(in, m, th, tc, &thinSlices)) throw crossedError(duty);
    auto run = evaluateAt(in, m, hot, cold, true, fullCache);
    if (!run) throw crossedError(duty);
    return SearchResult{m, std::move(*run)};
}

SizingResult sizingRun(bool secondPass, SearchInputs& in, const std::vector<NodeState>& hot,
                       const std::vector<NodeState>& cold) {
    const HXDuty& duty = in.duty;
    const bool hotCO2 = duty.hot.fluid.isCO2(), coldCO2 = duty.cold.fluid.isCO2();
    SearchResult sr = search(in, hot, cold);
    auto profile = pressureProfile(sr.run, duty, in.n, in.hotNozzleDrop, in.coldNozzleDrop);

    // A CO2 side moves to its own profile; another side keeps its inlet
    // pressure, so its nodes stay as they were built.
    auto rebuild = [&](const auto& prof) {
        SizingResult out;
        out.hot = hotCO2 ? hotNodes(duty, in.n, prof.first) : hot;
        out.cold = coldCO2 ? coldNodes(duty, in.n, prof.second) : cold;
        return out;
    };

    SizingResult result;
    if (secondPass && (hotCO2 || coldCO2)) {
        SizingResult second = rebuild(profile);
        sr = search(in, second.hot, second.cold);
        profile = pressureProfile(sr.run, duty, in.n, in.hotNozzleDrop, in.coldNozzleDrop);
    }
    result = rebuild(profile);
    result.m = sr.m;
    result.run = std::move(sr.run);
    return result;
}

} // namespace HXDesigner
