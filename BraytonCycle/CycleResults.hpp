#pragma once
// The solved cycle: the one record every later page and designer reads
// (plant design, expander, compressor, exchangers, off-design, projects,
// report). SI units inside: K, Pa, J/kg, J/(kg K), kg/s, W, W/K, m3/s.
//
// A conductance (UA) is +infinity where an exchanger's temperature profiles
// touch or cross; the results then carry a warning saying so, and displays
// show such a value as "—".
#include <optional>
#include <string>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "BraytonCycle/ExpanderCatalogue.hpp"
#include "EngineeringUnits/UnitMessage.hpp"

// What a state point is in the cycle. Libraries find states by their role;
// the name is for people.
enum class StateRole {
    compressorInlet,        // 1
    compressorOutlet,       // 2
    heaterInlet,            // 5
    expanderInlet,          // 3
    expanderOutlet,         // 4
    coolerInlet,            // 6, also the recompressor's inlet
    recompressorOutlet,     // 7, recompression only
    htRecuperatorHotOutlet, // 8, recompression only
};

// The state number of the role, as names and drawings write it.
int stateNumber(StateRole role);

// One numbered state point of a solved cycle; the name begins with the state
// number ("1 Compressor inlet", "3 Expander inlet").
struct CycleStatePoint {
    int id = 0;         // position in CycleResults::states, from 0
    std::string name;
    double T = 0;       // K
    double p = 0;       // Pa
    double h = 0;       // J/kg
    double s = 0;       // J/(kg K)
    double rho = 0;     // kg/m3
    std::string phase;  // "supercritical", "two-phase (quality 0.42)", ...
    std::optional<StateRole> role;

    bool operator==(const CycleStatePoint&) const = default;
};

struct CycleResults {
    // The other layout solved by the comparison of the design driver.
    struct Alternative {
        CycleLayout layout = CycleLayout::recuperated;
        double W_net = 0;      // W
        double efficiency = 0; // fraction
        double Q_heater = 0;   // W
        double P_hi = 0;       // Pa
        double P_lo = 0;       // Pa

        bool operator==(const Alternative&) const = default;
    };

    CycleInputs inputsUsed;              // inputs of the solved case (fired: flue gas as the hot fluid)
    CycleLayout layout = CycleLayout::recuperated;
    CycleType cycleType = CycleType::brayton;
    ExpanderType expander;               // catalogue entry used
    double eta_t = 0;                    // expander isentropic efficiency, fraction
    double eta_c = 0;                    // compressor and recompressor isentropic efficiency, fraction
    double P_hi = 0;                     // Pa, compressor outlet
    double P_lo = 0;                     // Pa, compressor inlet
    // Points in the order of state numbers 1, 2, 5, 3, 4, 6 and, for
    // recompression, 7, 8. Plant code addresses them by position.
    std::vector<CycleStatePoint> states;
    // The first state of the role; nullptr when the layout has none.
    const CycleStatePoint* state(StateRole role) const;
    double m_co2 = 0;                    // kg/s through the expander
    double m_hot = 0;                    // kg/s heat-source fluid (flue gas when fired)
    double m_cool = 0;                   // kg/s cooling medium used
    double m_cool_required = 0;          // kg/s that holds the cooler approach; 0 when none was found
    double split = 0;                    // recompression split; 0 for the other layouts
    double W_turbine = 0;                // W
    double W_compressor = 0;             // W, both compressors
    double W_net = 0;                    // W
    double Q_heater = 0;                 // W
    double Q_recuperator = 0;            // W, HT + LT for recompression
    double Q_cooler = 0;                 // W
    double Q_available = 0;              // W the source can deliver
    double efficiency = 0;               // W_net / Q_heater
    double T_hot_out = 0;                // K, heat-source fluid leaving the heater
    double T_cool_out = 0;               // K, cooling medium leaving the cooler
    double UA_heater = 0;                // W/K
    double UA_cooler = 0;                // W/K
    double UA_recuperator = 0;           // W/K, HT + LT for recompression
    double UA_HT = 0;                    // W/K, recompression only
    double UA_LT = 0;                    // W/K, recompression only
    double dTmin_heater = 0;             // K
    double dTmin_cooler = 0;             // K
    double dTmin_recuperator = 0;        // K
    double compressorInletVolumeFlow = 0; // m3/s, main compressor
    double expanderInletVolumeFlow = 0;  // m3/s
    double expanderOutletVolumeFlow = 0; // m3/s
    double volumeRatioNeeded = 0;
    std::optional<double> volumeRatioBuiltIn;
    double underExpansionLossPct = 0;    // % of ideal expander work
    double energyBalance = 0;            // W, Q_heater - Q_cooler - W_net
    std::vector<UnitMessage> warnings;   // input checks, results texts, comparison, fired heater
    std::optional<Alternative> alternative;
    double solveSeconds = 0;             // s, wall clock
    std::optional<double> hLTColdOut;    // J/kg, main flow leaving the LT recuperator (recompression)
    std::optional<double> hMix;          // J/kg, after mixing (recompression)
    std::optional<FiredSummary> fired;

    bool operator==(const CycleResults&) const = default;

    // Derived figures. Efficiencies of inputsUsed are percentages; a division
    // by a quantity that is not positive gives 0 unless stated.
    double heatUsedPercent() const;              // 100 when Q_available <= 0
    double generatorEfficiencyPercent() const;   // 96 when not positive
    double mechanicalLoss() const;               // W
    double gearEfficiencyPercent() const;        // 100 when absent or not positive
    double electronicsEfficiencyPercent() const; // 100 when absent or not positive
    double shaftPowerAfterMechanicalLoss() const; // W
    double grossElectricPower() const;           // W
    double electricConversionEfficiency() const;
    double netElectricPower() const;             // W, may be negative
    double netElectricEfficiency() const;
    double heatRateKJPerKWh() const;
    double heatRateBtuPerKWh() const;
    double heatRateKcalPerKWh() const;
    double specificWork() const;                 // J/kg
    double backWorkRatio() const;
    double carnotEfficiency() const;
    double secondLawEfficiency() const;
    double co2FlowPerKW() const;                 // kg/kWh
    double annualEnergyMWh() const;              // MWh per year
    double annualRevenue() const;                // currency per year
};
