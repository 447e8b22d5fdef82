// The direct-fired heater design: the radiant passes, the convection bank,
// the stack, and the assembly of the design record.
#include "HeatExchangers/FiredHeaterDesigner.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/FiredHeaterConvection.hpp"
#include "HeatExchangers/FiredHeaterCorrelations.hpp"
#include "HeatExchangers/FiredHeaterStack.hpp"

namespace FiredHeaterDesigner {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double fluePressure = 101300; // Pa, the flue side of every slice and its outlet

// Failures surface as an empty optional, so each caller picks its own fallback: radiantPasses
// keeps the default density and viscosity of RadiantSection, and design falls back to fixed
// densities. Exceptions other than CO2Error still pass through.
std::optional<CO2State> co2StatePH(double p, double h) {
    try {
        return CO2::statePH(p, h);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

// A geometry setting that would leave a count or a size undefined.
void requirePositive(double value, std::string_view label) {
    // The negated comparison also refuses NaN, which is not greater than zero; isfinite is there
    // for plus infinity.
    if (!(value > 0) || !std::isfinite(value))
        throw HXError::invalid(fmt::format("Fired heater: the {} must be greater than zero.", label));
}

void requireFinite(double value, std::string_view label) {
    if (!std::isfinite(value))
        throw HXError::invalid(fmt::format("Fired heater: the {} must be a finite number.", label));
}

// Runs before the radiant passes because they divide by the tube OD and build sizes from these
// ratios. The fin height, fin thickness and convection tube length need only be finite, so zero
// gets through here.
void checkSettings(const HXSettings& s) {
    requirePositive(s.radiantFlux, "average radiant flux");
    requirePositive(s.radiantTubeOD, "radiant tube OD");
    requirePositive(s.radiantPitchRatio, "radiant tube pitch / OD");
    requirePositive(s.fireboxHeightToDiameter, "firebox height / diameter");
    requirePositive(s.convTubeOD, "convection tube OD");
    requirePositive(s.convMassVelocity, "flue mass velocity");
    requirePositive(s.convFinPitch, "convection fin pitch");
    requireFinite(s.convFinHeight, "convection fin height");
    requireFinite(s.convFinThickness, "convection fin thickness");
    requireFinite(s.convTubeLength, "convection tube length");
}

// The doubled braces survive fmt::format as plain {} and are the places where UnitMessage puts the
// two lengths. A NaN wall or OD is refused too, since the comparison is negated.
void requireBore(double d_o, double t, std::string_view label) {
    if (!(d_o - 2 * t > 0))
        throw HXError::invalid(UnitMessage(fmt::format("Fired heater: a {{}} wall leaves the {} of {{}} no bore.", label),
                                           {quantityValue(t, Quantity::length), quantityValue(d_o, Quantity::length)}));
}

// Gives an empty view for the cases without a flux message; design tests for that before it adds a
// warning. The radiantOnly case has its own text there.
std::string_view fluxWarning(BridgewallCase c) {
    switch (c) {
    case BridgewallCase::fluxLow:
        return "Radiant flux target is low for this duty; the bridgewall sits at its lower limit.";
    case BridgewallCase::fluxHigh:
        return "Radiant flux target cannot be reached even at the flame temperature; lower the flux.";
    default: return {};
    }
}

} // namespace

const HXMaterial& wallMaterial(const HXSettings& settings, double T_co) {
    // radiantSection keeps the address of the result, so the reference must point to a material
    // that outlives the call, not to a temporary.
    return settings.materialName == "Auto" ? HXMaterial::automatic(T_co + 90) : HXMaterial::named(settings.materialName);
}

int radiantTubeCount(double tubes) {
    // Refuses NaN and counts beyond a million by throwing, so the integer below is well defined.
    const int n = roundedCount(tubes, "radiant tube count",
                               "average radiant flux, radiant tube pitch / OD and firebox height / diameter");
    // Lifts small counts to four: 2.3 rounds to 2 and gives 4, 4.4 gives 4, and 4.5 rounds up to 5
    // and stays 5.
    return n < 5 ? 4 : n;
}

namespace {

// How the wall and film loop of one material ended.
struct RadiantAttempt {
    RadiantSection r;
    // Set at the very end of radiantPasses. While it is false, r may be half updated and only the
    // failure text is meant to be read.
    bool holds = false;
    double T_d = 0;            // K, design metal temperature of the last pass
    UnitMessage failure;       // why the material does not hold
};

MessageValue temperatureValue(double T) { return quantityValue(T, Quantity::temperature, 3); }

// At least the three passes of the radiant design, then on until the wall
// and the film coefficient stop changing.
constexpr int minimumPasses = 3;
// Reaching this cap is not a failure in itself: the values of the last pass are used, provided its
// metal temperature lay within the stress table.
constexpr int maximumPasses = 40;

// A fixed-point loop for one material. The current wall and film coefficient give the resistance
// R; R gives the radiant balance and the bridgewall temperature; these give the tube area and
// count; and from those come a new wall, the parallel passes and a new film coefficient for the
// next round. A material that does not hold is reported through the failure field, while a duty
// that no material could cure throws.
RadiantAttempt radiantPasses(const HXDuty& duty, const HXSettings& settings, const Combustion& flue,
                             const HXMaterial& material) {
    const HXStream& hot = duty.hot;
    const HXStream& cold = duty.cold;
    const double T_co = cold.TOut;
    const double Q = duty.Q();
    const double m_g = hot.m;
    const double m_c = cold.m;

    RadiantAttempt attempt;
    RadiantSection& r = attempt.r;
    r.material = material;
    const double p = cold.pIn;
    const double d_o = settings.radiantTubeOD;
    const double r_p = settings.radiantPitchRatio;
    const double q_t = settings.radiantFlux;
    r.P_d = settings.designPressureFactor * p;
    // Taken once at 60 K above the CO2 outlet and not updated as the metal temperature changes
    // between passes.
    r.k_w = r.material.conductivity(T_co + 60);
    r.h_f = flue.flueEnthalpy(hot.TIn);
    // The bridgewall must stay 60 K above the CO2 outlet and 30 K above the flue outlet. With T_co
    // = 820 K and a flue outlet of 900 K the bounds are 880 and 930, so the search starts at 930
    // K.
    r.T_lo = std::max(T_co + 60, hot.TOut + 30);
    r.T_hi = hot.TIn - 5;
    const std::optional<CO2State> outlet = co2StatePH(p, cold.hOut);
    // Without an outlet state the density and viscosity stay at their defaults, and the film
    // coefficient keeps its starting value through all passes.
    if (outlet) {
        r.rho_out = outlet->rho;
        r.mu_out = outlet->viscosity.value_or(4e-5);
    }
    // Heat the flue gives up in cooling from the flame to T. It falls as T rises, which sets the
    // direction of the bisection below.
    const auto avail = [&](double T) { return (r.h_f - flue.flueEnthalpy(T)) * m_g; };

    // Each pass starts from the wall and film coefficient of the one before.
    // A pass whose design metal temperature lies beyond the end of the
    // material's stress table keeps the wall it started with, so that one
    // poor start of the film coefficient cannot throw the wall off the table.
    r.h_i = 2500;
    r.t = 0.006;
    // The logarithm in the first pass needs a positive bore before any wall has been calculated.
    // With the 6 mm starting wall, an OD of 12 mm or less is refused here.
    requireBore(d_o, r.t, "radiant tube OD");
    bool beyond = false;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        const double d_i = d_o - 2 * r.t;
        // Wall and film in series, both on the outside area. For d_o = 0.1 m, a 6 mm wall, k_w =
        // 25 and h_i = 2500: 2.56e-4 + 4.55e-4 = 7.1e-4 m²·K/W.
        r.R = d_o * std::log(d_o / d_i) / (2 * r.k_w) + d_o / (d_i * r.h_i);
        // An empty search interval, or a NaN bound, ends the design. A flame at 1060 K with CO2
        // leaving at 1000 K gives T_lo of at least 1060 against T_hi = 1055.
        if (!(r.T_lo < r.T_hi))
            throw HXError::invalid("Fired heater: the flame is not hot enough for this turbine inlet temperature");
        const auto balance = [&](double T) {
            return radiantBalance(T, m_g, r.h_f, Q, m_c, p, r.R, flue, duty.cold, settings);
        };
        // Both ends are evaluated first because the choice of case reads both residuals. A failed
        // balance carries a residual of 0 and would otherwise pass for a solved one.
        const RadiantBalance atLo = balance(r.T_lo);
        const RadiantBalance atHi = balance(r.T_hi);
        if (atLo.failed || atHi.failed) throw HXError::invalid("Fired heater: CO₂ state out of range");

        // Holds the balance that all results of the pass are copied from. Where a trial fails, the
        // balance at the lower bound takes its place, so the zeroed fields of a failed one never
        // reach the section.
        RadiantBalance at;
        // Must come before the next branch: a positive residual at the lower bound also fits
        // fluxLow, and what separates the two is that the flue can release the whole duty by T_lo.
        if (avail(r.T_lo) >= Q && atLo.residual >= 0) {
            // The radiant section alone takes the duty: the bridgewall is
            // where the flue has given it all.
            double lo = r.T_lo, hi = r.T_hi;
            for (int k = 0; k < 50; ++k) {
                const double mid = (lo + hi) / 2;
                // Too much heat released means the gas has been cooled too far, so the answer is
                // hotter and the lower end moves up. Fifty halvings shrink a 1000 K interval to
                // about 1e-12 K.
                if (avail(mid) > Q) lo = mid;
                else hi = mid;
            }
            r.T_bw = (lo + hi) / 2;
            at = balance(r.T_bw);
            if (at.failed) at = atLo;
            r.bridgewallCase = BridgewallCase::radiantOnly;
        } else if (atLo.residual > 0) {
            // Even at the lowest allowed gas temperature the tubes would absorb more than the flue
            // releases. The crossing would lie below the bound, so the temperature is held there.
            r.T_bw = r.T_lo;
            at = atLo;
            r.bridgewallCase = BridgewallCase::fluxLow;
        } else if (atHi.residual < 0) {
            // The mirror case: at the hottest allowed gas the absorbed heat still falls short of
            // the released heat, so the crossing would lie above the bound.
            r.T_bw = r.T_hi;
            at = atHi;
            r.bridgewallCase = BridgewallCase::fluxHigh;
        } else {
            double lo = r.T_lo, hi = r.T_hi;
            bool stopped = false;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                const RadiantBalance m = balance(mid);
                if (m.failed) {
                    // The search ends at the trial whose CO2 state failed.
                    r.T_bw = mid;
                    stopped = true;
                    break;
                }
                // The residual rises with temperature, as hotter gas radiates more and has
                // released less. A positive value therefore puts the crossing lower: from 930 to
                // 2000 K, a positive residual at 1465 leaves 930 to 1465.
                if (m.residual > 0) hi = mid;
                else lo = mid;
            }
            if (!stopped) {
                r.T_bw = (lo + hi) / 2;
                // Evaluated once more so that duty, area and geometry belong to the final midpoint
                // and not to the last trial.
                at = balance(r.T_bw);
            }
            if (stopped || at.failed) at = atLo;
            r.bridgewallCase = BridgewallCase::balanced;
        }
        r.Q_r = at.radiantDuty;
        r.h_ri = at.hRadiantIn;
        r.T_ri = at.TRadiantIn;
        r.geometry = at.geometry;
        r.A = at.geometry.area;
        r.emissivity = at.emissivity;
        r.exchangeFactor = at.exchangeFactor;
        r.beamLength = at.geometry.beamLength;

        const int wholeTubes = radiantTubeCount(at.geometry.tubes);

        // Wall at the design metal temperature of the peak flux.
        r.f_pk = interpolate(peakPitchRatio, peakFluxFactor, r_p);
        // CO2 outlet plus 15 K plus the temperature drop across R at 1.15 times the peak flux.
        // With q_t = 40 kW/m², a factor of 1.92 and R = 7.1e-4 the flux is 88.3 kW/m², the drop
        // 62.7 K, and T_d lies 77.7 K above T_co.
        const double T_d = T_co + 15 + r.f_pk * q_t * 1.15 * r.R;
        attempt.T_d = T_d;
        r.T_d = T_d;
        const double S = r.material.allowableStress(T_d);
        // Assigned anew in each pass, so an early excursion beyond the table is forgiven and the
        // last pass decides.
        beyond = !(S > 0);
        const double t = beyond ? r.t : tubeWall(r.P_d, d_o, S);
        if (!(d_o - 2 * t > 0)) {
            attempt.failure = UnitMessage(fmt::format("a {{}} wall of {} at the design metal temperature of {{}} leaves "
                                                      "the radiant tube OD of {{}} no bore",
                                                      r.material.name),
                                          {quantityValue(t, Quantity::length), temperatureValue(T_d),
                                           quantityValue(d_o, Quantity::length)});
            return attempt;
        }
        // Saved before the overwrite; the settling test at the end of the pass compares against
        // it.
        const double previousWall = r.t;
        r.t = t;
        r.d_i = d_o - 2 * r.t;

        // The fewest parallel passes that keep the radiant CO2 drop below
        // 0.6 % of the pressure, each pass of whole tubes: the tube count is
        // rounded up to fill the passes, on the same area (shorter tubes).
        // Holding to the divisors of the count alone would leave a prime
        // count with every tube in parallel, and the film coefficient
        // jumping from one pass to the next.
        const double bore = pi * r.d_i * r.d_i / 4;
        // These values stand when no split meets the pressure-drop limit: every tube is then its
        // own parallel pass.
        r.N_t = wholeTubes;
        r.n_p = wholeTubes;
        for (int j = 1; j <= wholeTubes; ++j) {
            // Integer division rounded up. For 23 tubes, j = 2 gives 12 per pass and 24 tubes, j =
            // 4 gives 6 and 24, and j = 5 gives 5 and 25.
            const int perPass = (wholeTubes + j - 1) / j;
            const double length = r.A / (j * perPass * pi * d_o);
            const double G = m_c / (j * bore);
            const double f = tubeFriction(r.d_i * G / r.mu_out);
            // The extra 1.6 pitches per tube lengthen the flow path but add no heating area, so
            // they count for the drop and not for the length above.
            const double dp = perPass * (1.6 * r_p * d_o + length) * (f / r.d_i) * G * G / (2 * r.rho_out);
            // j rises from 1, so the first split that meets the limit is also the one with the
            // fewest parallel passes.
            if (dp < 0.006 * p) {
                r.n_p = j;
                r.N_t = j * perPass;
                break;
            }
        }
        // Uses the filled-up count so that the area stays r.A: 150 m² of 0.1 m tubes needs 20.8 m
        // with 23 tubes but 19.9 m with 24.
        r.L_t = r.A / (r.N_t * pi * d_o);
        r.L_path = 1.6 * r_p * d_o + r.L_t;
        r.G = m_c / (r.n_p * bore);

        const double previousFilm = r.h_i;
        // All three properties are needed for the Reynolds and Prandtl numbers. If one is absent,
        // the film coefficient stays as it was.
        if (outlet && outlet->cp && outlet->viscosity && outlet->conductivity) {
            const double mu = *outlet->viscosity, k = *outlet->conductivity;
            r.h_i = gnielinskiNusselt(r.d_i * r.G / mu, mu * *outlet->cp / k) * k / r.d_i;
        }
        // Exact equality works for the wall because tubeWall returns whole tenths of a millimetre
        // or its fixed minimum, so a settled wall repeats bit for bit. The film coefficient varies
        // continuously and needs a relative tolerance.
        const bool settled = r.t == previousWall && std::abs(r.h_i - previousFilm) <= 1e-6 * previousFilm;
        // pass counts from zero, so the earliest exit is after the third. A pass beyond the table
        // keeps its old wall and could look settled, hence the separate test on beyond.
        if (pass + 1 >= minimumPasses && settled && !beyond) break;
    }
    if (beyond) {
        attempt.failure = UnitMessage("the design metal temperature reaches {}, beyond the {} end of the stress table of " +
                                          r.material.name,
                                      {temperatureValue(attempt.T_d), temperatureValue(r.material.maxTemperature())});
        return attempt;
    }
    attempt.holds = true;
    return attempt;
}

} // namespace

// Validates the duty and settings, then runs radiantPasses for one candidate material after
// another and returns the first that holds. An HXError thrown inside a pass is not caught here, so
// it ends the search without trying further alloys.
RadiantSection radiantSection(const HXDuty& duty, const HXSettings& settings) {
    const HXStream& hot = duty.hot;
    const HXStream& cold = duty.cold;
    const Combustion* flueRecord = hot.fluid.combustion();
    if (!flueRecord) throw HXError::invalid("Fired heater needs a flue-gas stream");
    const Combustion& flue = *flueRecord;

    const double T_co = cold.TOut;
    const double Q = duty.Q();
    const double m_g = hot.m;
    const double m_c = cold.m;
    // Written as a negation so that a NaN duty or flow is refused as well; the finite check
    // further down catches infinities, which pass this test.
    if (!(Q > 1 && m_g > 0 && m_c > 0)) throw HXError::invalid("Primary heater: no heat duty in this cycle");
    if (!(hot.TOut > cold.TIn)) throw HXError::invalid("Primary heater: flue leaves colder than the CO₂ enters");
    for (double v : {Q, m_g, m_c, hot.TIn, hot.TOut, cold.pIn, cold.hIn, cold.hOut, cold.TIn, T_co})
        if (!std::isfinite(v))
            throw HXError::invalid("Fired heater: the duty's flows, pressure, enthalpies and temperatures must be "
                                   "finite numbers.");
    checkSettings(settings);

    // "Auto" takes the alloy of the outlet temperature when its tubes hold,
    // else the first other material of the table that does; a named material
    // is kept.
    const bool automatic = settings.materialName == "Auto";
    const HXMaterial& first = wallMaterial(settings, T_co);
    std::vector<const HXMaterial*> candidates{&first};
    // A named material stays the only candidate. In automatic mode the rest follow in table order,
    // and the name test keeps the first from being tried twice.
    if (automatic)
        for (const HXMaterial& m : HXMaterial::all())
            if (m.name != first.name) candidates.push_back(&m);
    // The error text reports the first candidate, the one matched to the outlet temperature or
    // named by the user, not the last fallback tried.
    std::optional<RadiantAttempt> firstFailure;
    for (const HXMaterial* material : candidates) {
        RadiantAttempt attempt = radiantPasses(duty, settings, flue, *material);
        // A member of a local is not moved on return by itself, so the move is spelled out to
        // spare copying the section.
        if (attempt.holds) return std::move(attempt.r);
        if (!firstFailure) firstFailure = std::move(attempt);
    }
    // Always set at this point: there is at least one candidate, and each one either returned
    // above or left its failure.
    const UnitMessage& why = firstFailure->failure;
    // The pattern goes in as an argument, so fmt::format leaves its {} untouched, and the outer
    // UnitMessage fills them with the original values.
    if (automatic)
        throw HXError::invalid(UnitMessage(fmt::format("Fired heater: no tube alloy holds the radiant tubes ({}); lower "
                                                       "the average radiant flux or change the radiant tube OD.",
                                                       why.pattern()),
                                           why.values()));
    throw HXError::invalid(UnitMessage(fmt::format("Fired heater: the radiant tubes do not hold ({}); lower the average "
                                                   "radiant flux, change the radiant tube OD or choose a stronger alloy.",
                                                   why.pattern()),
                                       why.values()));
}

// Works from the hot end to the cold end: radiant section, convection bank, then stack, each
// needing the results before it. Only then is the record filled, first the slices, then the totals
// derived from them, then the rows, checks and warnings.
HXDesign design(const HXDuty& duty, const HXSettings& settings) {
    const RadiantSection r = radiantSection(duty, settings);
    const HXStream& hot = duty.hot;
    const HXStream& cold = duty.cold;
    // Not null here, because radiantSection has already thrown for a hot stream without combustion
    // data.
    const Combustion* flue = hot.fluid.combustion();
    const HXMaterial& material = r.material;
    const double Q = duty.Q();
    const double m_g = hot.m;
    const double m_c = cold.m;
    const double T_f = hot.TIn;
    const double T_fo = hot.TOut;
    const double T_ci = cold.TIn;
    const double T_co = cold.TOut;
    const double p = cold.pIn;
    const double h_ci = cold.hIn;
    const double q_t = settings.radiantFlux;
    const double d_o = settings.radiantTubeOD;
    const double r_p = settings.radiantPitchRatio;
    const double P_d = r.P_d;
    const double k_w = r.k_w;
    const double h_f = r.h_f;

    // Peak metal and the wall it needs.
    const double q_pk = r.f_pk * q_t * 1.15;
    // Uses the final bore and film coefficient, whereas r.T_d rests on the resistance the last
    // pass started with. The 15 K margin is left out here and added for the stress lookup below.
    const double T_mpk = T_co + d_o * q_pk / (r.d_i * r.h_i) + d_o * std::log(d_o / r.d_i) * q_pk / (2 * k_w);
    const double S_pk = material.allowableStress(T_mpk + 15);
    std::optional<double> t_min;
    // The bare pressure thickness, without the mill tolerance, rounding and minimum of tubeWall.
    // For 25 MPa, 0.1 m and 100 MPa it is 11.4 mm, where tubeWall gives 12.8 mm. It stays empty
    // when the stress table gives no positive stress.
    if (S_pk > 0) t_min = P_d * d_o / (2 * (S_pk + 0.4 * P_d));

    // The firebox from whole tubes.
    const double D_c = r.N_t * r_p * d_o / pi;
    const double D = D_c + 3 * d_o;

    // Radiant CO2 drop on the mean of the outlet and radiant-inlet densities.
    const std::optional<CO2State> radiantInlet = co2StatePH(p, r.h_ri);
    const double rho_ri = radiantInlet ? radiantInlet->rho : 100;
    const double f_rad = tubeFriction(r.d_i * r.G / r.mu_out);
    // N_t / n_p is the number of tubes in series. The sum of the two densities is twice their
    // mean, so it stands in for the usual 2·rho.
    const double dpRadiant = f_rad * (double(r.N_t) / r.n_p) * (r.L_path / r.d_i) * r.G * r.G / (r.rho_out + rho_ri);

    ConvectionInputs ci;
    // Clamped because the radiant duty can come out slightly above Q when the radiant section
    // takes everything.
    ci.Q_conv = std::max(0.0, Q - r.Q_r);
    ci.T_bw = r.T_bw;
    ci.h_ri = r.h_ri;
    ci.T_ri = r.T_ri;
    ci.D = D;
    ci.P_d = P_d;
    ci.m_g = m_g;
    ci.m_c = m_c;
    ci.p = p;
    ci.h_ci = h_ci;
    ci.combustion = *flue;
    ci.material = material;
    // Needs the inputs above to be filled, and comes before the bank is calculated so that a tube
    // without a bore is reported by its own message.
    requireBore(settings.convTubeOD, convectionTubeWall(ci, settings), "convection tube OD");
    const ConvectionBank bank = convectionBank(ci, settings);
    const BankLayout& b = bank.layout;

    if (!duty.fired) throw HXError::invalid("Fired heater: burner data missing");
    const FiredSummary& burner = *duty.fired;
    const StackDraft stack = stackAndDraft(r, bank, burner, *flue, m_g, T_fo);

    HXDesign d;
    d.duty = duty;
    d.settings = settings;
    // Overrides whatever kind the caller's settings carried, so the stored record matches the
    // design that was made.
    d.settings.kind = HXKind::firedHeater;
    d.material = material;
    d.Q = Q;

    // Slice 0 is the radiant section, then one slice per convection row.
    {
        HXSegment s;
        s.id = 0;
        s.qFrom = 0;
        s.qTo = r.Q_r;
        s.xFrom = 0;
        s.xTo = r.L_t;
        s.ThIn = T_f;
        s.ThOut = r.T_bw;
        s.TcIn = r.T_ri;
        s.TcOut = T_co;
        s.ph = fluePressure;
        s.pc = p;
        const double dT = r.T_bw - (T_co + r.T_ri) / 2;
        const double q_a = r.Q_r / std::max(1e-6, r.A);
        // Below 1 K of driving difference the flux is divided by 1 K in effect, which keeps the
        // coefficient finite and positive. U below follows the same rule with the target flux
        // instead of the achieved one.
        s.hHot = dT > 1 ? q_a / dT : q_a;
        s.U = dT > 1 ? q_t / dT : q_t;
        s.hCold = r.h_i;
        s.UA = r.Q_r / std::max(1.0, dT);
        s.area = r.A;
        s.dpHot = 0;
        s.dpCold = dpRadiant;
        // A well-stirred firebox has no flow Reynolds number on its gas side.
        s.ReHot = s.PrHot = std::numeric_limits<double>::quiet_NaN();
        const std::optional<CO2State> outlet = co2StatePH(p, cold.hOut);
        s.ReCold = r.d_i * r.G / r.mu_out;
        s.PrCold = outlet && outlet->cp && outlet->viscosity && outlet->conductivity
                       ? *outlet->viscosity * *outlet->cp / *outlet->conductivity
                       : std::numeric_limits<double>::quiet_NaN();
        s.TwallHot = T_mpk;
        s.TwallCold = T_mpk;
        s.noteHot = fmt::format("Radiant firebox, ε gas {:.2f}, F {:.2f}", r.emissivity, r.exchangeFactor);
        s.noteCold = "Gnielinski";
        d.segments.push_back(std::move(s));
    }
    for (const Row& row : bank.rows) {
        // A reference into the vector, valid only until the push_back at the end of this round may
        // reallocate it. Slice 0 guarantees that back() exists.
        const HXSegment& prev = d.segments.back();
        HXSegment s;
        s.id = int(d.segments.size());
        s.qFrom = prev.qTo;
        // Duty and position run on from the previous slice, so the slices join without gaps from
        // the flame to the flue outlet.
        s.qTo = prev.qTo + row.Qr;
        s.xFrom = prev.xTo;
        s.xTo = prev.xTo + row.frac * b.S_L;
        s.ThIn = row.Tg1;
        s.ThOut = row.Tg2;
        // Slices are listed in the direction of the gas while the CO2 flows the other way, so its
        // inlet is the row's far end, Tc2.
        s.TcIn = row.Tc2;
        s.TcOut = row.Tc1;
        s.ph = fluePressure;
        s.pc = p;
        s.hHot = row.hg;
        s.hCold = row.hi;
        s.U = row.U;
        s.UA = row.U * row.area;
        s.area = row.area;
        s.dpHot = row.dpG;
        s.dpCold = row.dpC;
        s.ReHot = row.ReG;
        s.PrHot = row.PrG;
        s.ReCold = row.ReC;
        s.PrCold = row.PrC;
        s.TwallHot = row.metal;
        s.TwallCold = row.metal;
        s.noteHot = row.bare ? "Bare shield row (Zukauskas + gas radiation)" : "Finned, " + row.fin + " fins (Briggs & Young)";
        s.noteCold = "Gnielinski";
        d.segments.push_back(std::move(s));
    }

    // The curve starts at the hot end with zero duty, then takes the cold end of each slice,
    // giving one more point than there are slices.
    d.tq.push_back({0, 0, d.segments.front().ThIn, d.segments.front().TcOut});
    for (const HXSegment& s : d.segments) d.tq.push_back({s.id + 1, s.qTo, s.ThOut, s.TcIn});
    {
        // The first of equal minima.
        double smallest = std::numeric_limits<double>::infinity();
        double at = 0;
        for (const TQPoint& pt : d.tq) {
            if (pt.Th - pt.Tc < smallest) {
                smallest = pt.Th - pt.Tc;
                at = pt.Q;
            }
        }
        // The closest approach among the slice ends; temperatures inside a slice are not examined.
        // Its position is stored as a fraction of the total duty.
        d.pinch = smallest;
        d.pinchAt = at / Q;
    }
    for (const HXSegment& s : d.segments) d.UA += s.UA;
    const double dT1 = T_f - T_co;
    const double dT2 = T_fo - T_ci;
    // Equal end differences would give 0/0 in the logarithmic form, whose limit is the difference
    // itself. For 800 K and 100 K the mean is 700 / ln 8 = 337 K.
    d.LMTD = std::abs(dT1 - dT2) < 1e-6 ? dT1 : (dT1 - dT2) / std::log(dT1 / dT2);
    {
        // The most heat that could pass is the smaller of two limits: the flue cooled to the CO2
        // inlet temperature and the CO2 heated to the flame temperature. If the CO2 property call
        // fails, the flue limit stands alone.
        double Q_max = (h_f - flue->flueEnthalpy(T_ci)) * m_g;
        try {
            Q_max = std::min(Q_max, (CO2::thermoTP(T_f, p).h - h_ci) * m_c);
        } catch (const CO2Error&) {
        }
        d.effectiveness = Q_max > 0 ? Q / Q_max : 0;
    }

    d.area = r.A + bank.area;
    d.areaHot = d.area;
    // Counted on the inside surface of the tubes, unlike the hot area, which is on the outside.
    d.areaCold = pi * r.d_i * r.L_t * r.N_t + bank.insideArea;
    d.dpHot = bank.dpFlue;
    d.dpCold = dpRadiant + bank.dpCO2;
    d.dpHotNozzle = 0;
    d.dpColdNozzle = 0;
    d.hotOutletPressure = fluePressure - d.dpHot;
    d.coldOutletPressure = p - d.dpCold;

    // Collects the inputs shared by dimensionRows, checkRows and massAndVolume. It is filled after
    // the totals because it copies the pinch and the CO2 pressure drop from the record.
    FiredSizing z;
    z.T_f = T_f;
    z.T_fo = T_fo;
    z.T_co = T_co;
    z.Q = Q;
    z.p = p;
    z.q_t = q_t;
    z.q_pk = q_pk;
    z.T_mpk = T_mpk;
    z.t_min = t_min;
    z.d_o = d_o;
    z.D_c = D_c;
    z.D = D;
    z.pinch = d.pinch;
    z.dpCold = d.dpCold;
    z.rho_out = r.rho_out;
    z.rho_ri = rho_ri;
    const std::optional<CO2State> inlet = co2StatePH(p, h_ci);
    z.rho_ci = inlet ? inlet->rho : 300;
    z.radiant = r;
    z.bank = bank;
    z.stack = stack;
    z.burner = burner;
    z.flue = *flue;
    z.material = material;
    z.settings = settings;

    d.geometry = dimensionRows(z);
    d.checks = checkRows(z);
    const FiredMass mass = massAndVolume(z);
    d.mass = mass.mass;
    d.co2Inventory = mass.co2Inventory;
    d.envelope = mass.envelope;
    d.fanPower = stack.fanPower;
    d.co2VolumeHot = 0;
    d.co2VolumeCold = mass.co2Volume;

    if (const std::string_view w = fluxWarning(r.bridgewallCase); !w.empty()) d.warnings.emplace_back(w);
    if (bank.shortfall)
        d.warnings.emplace_back("The convection bank did not reach the flue outlet temperature within 80 rows; raise "
                                "the flue mass velocity or the cycle's heater approach.");
    if (stack.draft == Draft::induced)
        d.warnings.push_back(naturalDraftWarning(stack.naturalHeight));
    if (r.bridgewallCase == BridgewallCase::radiantOnly)
        d.warnings.emplace_back("At this flux the radiant section alone carries the whole duty; there is no "
                                "convection bank. Lower the flux or raise the heater approach.");
    // 573.15 K is 300 °C. A furnace efficiency of 0.82 is reported as 18 % of the fuel heat lost.
    if (burner.stackTemperature > 573.15)
        d.warnings.push_back(fmt::format("Stack at {:.0f} °C: {:.0f} % of the fuel heat is lost. Add a combustion-air "
                                         "preheater (cycle page) or recover the flue heat.",
                                         burner.stackTemperature - 273.15, (1 - burner.furnaceEfficiency) * 100));
    // Added to every design, so the warnings list is never empty.
    d.warnings.emplace_back("Front-end direct combustion has specific risks (tube burnout on loss of CO₂ flow, high "
                            "metal temperatures, emissions, burner management): see the Legend, footnote 1.");

    d.shape = HXShapes::Fired{.fireboxD = D,
                              .height = r.L_t,
                              .tubes = r.N_t,
                              .tubeOD = d_o,
                              .tubeCircle = D_c,
                              .convWidth = b.W,
                              .convLength = b.L,
                              .rows = int(bank.rows.size()),
                              .shieldRows = bank.shieldCount,
                              .rowPitch = b.S_L,
                              .finOD = b.D_f,
                              .stackD = stack.stackDiameter,
                              .stackH = stack.stackHeight};

    d.correlationsUsed = {
        "Radiant: well-stirred furnace (Lobo–Evans / Hottel), gray gas, re-radiating refractory",
        "Gas emissivity: single gray gas fitted to Hottel's charts (±20 %)",
        "Bare shield rows: Zukauskas (staggered) + non-luminous gas radiation; Jakob friction",
        "Finned rows: Briggs & Young, Robinson & Briggs, Schmidt fin efficiency",
        "CO₂ side: Gnielinski; wall by ASME VIII-1 UG-27 (elastic)",
        "Combustion: Cengel A-2(c) ideal-gas cp, no dissociation",
    };

    FiredHeaterInfo info;
    info.fuelInput = burner.fuelInput;
    info.fuelFlow = burner.fuelFlow;
    info.furnaceEfficiency = burner.furnaceEfficiency;
    info.flameTemperature = T_f;
    info.bridgewallTemperature = r.T_bw;
    info.stackTemperature = burner.stackTemperature;
    info.airAfterPreheater = burner.airAfterPreheater;
    info.radiantDuty = r.Q_r;
    info.convectionDuty = bank.duty;
    info.radiantArea = r.A;
    info.convectionArea = bank.area;
    info.averageFlux = q_t;
    info.peakFlux = q_pk;
    info.designMetalTemperature = r.T_d;
    // With no convection rows the radiant peak stands alone; otherwise the hotter of the two
    // sections counts.
    info.maxTubeMetal = bank.rows.empty() ? T_mpk : std::max(T_mpk, bank.maxMetal);
    info.maxFinTip = bank.maxTip;
    info.gasEmissivity = r.emissivity;
    info.exchangeFactor = r.exchangeFactor;
    info.oxygenDry = flue->dryO2Fraction();
    info.co2Emission = burner.co2Emission;
    info.draftLoss = stack.draftLoss;
    info.stackHeight = stack.stackHeight;
    info.stackDiameter = stack.stackDiameter;
    info.forcedDraft = stack.fans();
    d.fired = info;
    return d;
}

} // namespace FiredHeaterDesigner
