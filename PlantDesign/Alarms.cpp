// Alarm and trip limits: engineering starting points derived from the design
// point, thirteen rows in every layout.
#include <algorithm>

#include "BraytonCycle/CycleResults.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

constexpr double atmosphere = 101325;
constexpr const char* plusMinusK = "± K from normal";

// A low alarm must lie below its normal value; where the row's rule would put
// it at or above normal it goes 5 K below (temperatures only).
constexpr double lowBelowNormal = 5;

} // namespace

// Builds the rows in a fixed order from the cycle's normal values; each row carries its normal
// value, then low-low, low, high and high-high, with nullopt where a limit does not apply. Without
// state points the result is empty. Tags and wording are shared with the instrument and equipment
// lists, so a renamed tag must change there too.
std::vector<AlarmLimit> alarmLimits(const CycleResults& r, const PlantOptions& options, double HP, double LP) {
    if (!hasStatePoints(r)) return {};
    const auto& st = r.states;
    // The critical-point margins below are used only for this cycle type; otherwise plain
    // percentages and offsets apply.
    const bool brayton = r.cycleType == CycleType::brayton;
    const double P_hi = r.P_hi, P_lo = r.P_lo;
    // HP and LP are gauge pressures while the cycle's are absolute, so the atmosphere is added
    // before the two are subtracted.
    const double HPa = HP + atmosphere, LPa = LP + atmosphere;
    const double T1 = st[0].T, T3 = st[3].T, T4 = st[4].T;

    std::vector<AlarmLimit> rows;

    // High and high-high lie 33 % and 66 % of the way from normal to design pressure. With 250 bar
    // normal and 280 bar design, both absolute, they are 259.9 and 269.8 bar.
    rows.push_back({"PT-102", "High-side pressure", PlantQuantity::pressure, P_hi, std::nullopt, 0.85 * P_hi,
                    P_hi + 0.33 * (HPa - P_hi), P_hi + 0.66 * (HPa - P_hi),
                    "HH: trip XV-101, open turbine bypass PV-103, divert heat source",
                    "Between normal pressure and PSV-101 set (MAWP)"});

    {
        // Keep the suction above the critical pressure with 1 bar to spare
        // where the cycle allows it.
        const double criticalPlusBar = CO2::pc + 100000;
        // At 80 bar suction 0.92 gives 73.6 bar, so the limit is raised to about 74.8 bar, 1 bar
        // above critical.
        const double X = brayton && P_lo > criticalPlusBar ? std::max(criticalPlusBar, 0.92 * P_lo) : 0.9 * P_lo;
        // The low-low limit may not exceed the low alarm. At 75 bar suction X is 74.8 bar, but the
        // low alarm is 71.25 bar, so both limits become 71.25 bar and the critical margin is given
        // up.
        const double lowLow = std::min(0.95 * P_lo, X);
        // The critical-pressure text only where the low-low limit really holds
        // that margin.
        const bool keptAboveCritical = brayton && lowLow >= criticalPlusBar;
        rows.push_back({"PT-101", "Compressor suction pressure", PlantQuantity::pressure, P_lo, lowLow, 0.95 * P_lo,
                        P_lo + 0.4 * (LPa - P_lo), P_lo + 0.7 * (LPa - P_lo),
                        "L: add inventory (PV-101). LL: unload / trip (critical-point margin). H/HH: let down to "
                        "TK-101 (PV-102), then trip",
                        keptAboveCritical ? "LL kept at least 1 bar above the critical pressure 73.8 bar"
                                          : "Percent of normal"});
    }

    {
        double c = T1 - 4;
        // With the inlet more than 1 K above critical, low-low is held at least 0.5 K above the
        // critical temperature instead of simply 4 K below normal.
        if (brayton && T1 > CO2::Tc + 1) c = std::max(CO2::Tc + 0.5, T1 - 4);
        // Keeps the trip at least 1 K below normal. An inlet at 32 °C would get 31.5 °C from the
        // line above but ends at 31.0 °C, still just above critical.
        const double lowLow = std::min(T1 - 1, c);
        // Low is normally 2 K below normal but stays at least 0.25 K above the trip: 31.25 °C for
        // that 32 °C inlet. As the trip is at least 1 K below normal, low can come no closer to
        // normal than 0.75 K.
        const double low = std::max(T1 - 2, lowLow + 0.25);
        const bool keptAboveCritical = brayton && lowLow > CO2::Tc;
        rows.push_back({"TT-101", "Compressor inlet temperature", PlantQuantity::temperature, T1, lowLow, low, T1 + 3,
                        T1 + 6, "L/LL: reduce cooling (TV-101), LL trips compressor. H/HH: more cooling, unload",
                        keptAboveCritical ? "LL kept above the 31.0 °C critical temperature (density jump at the "
                                            "compressor)"
                                          : plusMinusK});
    }

    // High-high is capped at the design temperature, so a small design margin lowers the trip
    // below T3 + 20.
    rows.push_back({"TT-103", "Expander inlet temperature", PlantQuantity::temperature, T3, std::nullopt, T3 - 30,
                    T3 + 10, std::min(T3 + 20, designTemperature(T3, options)),
                    "HH: trip XV-101, open PV-103, divert heat source (TV-102)",
                    "HH not above the design temperature of the hot section"});
    rows.push_back({"TT-104", "Expander outlet temperature", PlantQuantity::temperature, T4, std::nullopt,
                    std::nullopt, T4 + 15, T4 + 30, "HH: trip (recuperator hot-end protection)",
                    "Recuperator hot-end design temperature"});
    rows.push_back({"ST-101", "Shaft speed (% of design)", PlantQuantity::percent, 100, std::nullopt, std::nullopt,
                    105, 110, "HH: overspeed trip - XV-101 closes, PV-103 opens, generator load bank / brake",
                    "Typical API 612/670 practice; confirm with the machine design (Phase 4)"});
    rows.push_back({"VT-101", "Shaft vibration (% of baseline)", PlantQuantity::percent, 100, std::nullopt,
                    std::nullopt, 150, 250, "HH: trip",
                    "Set per machine supplier / API 670 after commissioning baseline"});
    rows.push_back({"TT-111", "Bearing temperature", PlantQuantity::temperature, 353.15, std::nullopt, std::nullopt,
                    383.15, 393.15, "HH: trip", "Oil-lubricated tilting-pad typical; gas/foil bearings per supplier"});

    {
        const double normal = r.T_hot_out;
        const HeatFluid fluid = HeatFluid::named(r.inputsUsed.hotFluidName, 4186.8, 400);
        // Stays empty for constant-cp fluids and when the return is within 5 K of the fluid's
        // minimum, where a trip would sit at or above normal.
        std::optional<double> lowLow;
        double low;
        std::string basis;
        if (fluid.isConstantCp()) {
            low = std::max(normal - 15, 0.0);
            if (low >= normal) low = normal - lowBelowNormal;
            basis = plusMinusK;
        } else {
            const double Tmin = fluid.Tmin;
            if (normal > Tmin + 5) lowLow = Tmin + 5;
            // Example for a minimum of 100 °C and a return of 108 °C: the trip is 105 °C and this
            // rule gives 110 °C, above normal. Going 5 K below gives 103 °C, under the trip, so
            // the midpoint 106.5 °C is used.
            low = std::max(normal - 15, Tmin + 10);
            if (low >= normal) {
                low = normal - lowBelowNormal;
                // Between the trip and the normal value when 5 K would reach the trip.
                if (lowLow && low <= *lowLow) low = (*lowLow + normal) / 2;
            }
            // Claims the fluid limit only when the alarm really respects it; a return 3 K above
            // the minimum puts low 2 K beneath it.
            basis = low >= Tmin ? "Above the fluid's minimum temperature (" + fluid.name + ")" : plusMinusK;
        }
        rows.push_back({"TT-202", "Heat-source return temperature", PlantQuantity::temperature, normal, lowLow, low,
                        normal + 25, std::nullopt,
                        "L: reduce heat extraction (freeze/condensation protection). H: heat not being absorbed",
                        basis});
    }

    rows.push_back({"FT-301", "Cooling flow (% of design)", PlantQuantity::percent, 100, 60, 80, std::nullopt,
                    std::nullopt, "LL: unload and trip (compressor inlet would rise toward the critical point)",
                    "Percent of design flow"});
    rows.push_back({"TT-302", "Cooling return temperature", PlantQuantity::temperature, r.T_cool_out, std::nullopt,
                    std::nullopt, r.T_cool_out + 5, std::nullopt, "H: check cooling supply", "+5 K"});
    rows.push_back({"FT-101", "CO₂ flow (% of design)", PlantQuantity::percent, 100, 50, 65, 110, std::nullopt,
                    "L: anti-surge FV-101 opens (FIC-101). LL: compressor trip",
                    "Preliminary; replaced by the surge line from the compressor map (Phase 5)"});
    rows.push_back({"JT-101", "Generator power (% of rated)", PlantQuantity::percent, 100, std::nullopt, std::nullopt,
                    105, 115, "HH: reduce heat input / trip", "Percent of rated gross output"});
    return rows;
}

} // namespace RunParameterDesign
