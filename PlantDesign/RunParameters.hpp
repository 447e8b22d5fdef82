#pragma once
// The plant documentation derived from one solved cycle: equipment, lines,
// instruments, alarm and trip limits, relief and control valves, control
// loops, CO2 inventory with its storage tank, operating sequences and the
// design-basis notes.
//
// SI units throughout. Pressures are absolute Pa except design pressures and
// relief set pressures, which are gauge Pa (above 101 325 Pa). A text field
// without a value holds "—" (one em dash).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kind of a measured or limited value.
enum class PlantQuantity {
    pressure,    // Pa (absolute)
    temperature, // K
    massFlow,    // kg/s
    speed,       // not produced by the design
    vibration,   // not produced by the design
    percent,     // % (100 means 100 %)
    power,       // W
};

// The case name ("pressure", "massFlow", ...).
std::string_view rawValue(PlantQuantity quantity);
// Exactly the seven case names; anything else gives no value.
std::optional<PlantQuantity> plantQuantityFromRaw(std::string_view text);

template <>
struct std::hash<PlantQuantity> {
    std::size_t operator()(PlantQuantity quantity) const noexcept {
        return std::hash<std::string_view>{}(rawValue(quantity));
    }
};

struct EquipmentItem {
    std::string tag;             // "K-101"
    std::string name;            // "Main compressor"
    std::string service;
    std::string rating;          // formatted duty or size
    double operatingPressure;    // Pa, 0 where not applicable
    double operatingTemperature; // K, 0 where not applicable
    double designPressure;       // Pa gauge, 0 where not applicable
    double designTemperature;    // K, 0 where not applicable
    std::string notes;

    bool operator==(const EquipmentItem&) const = default;
};

struct ProcessLine {
    std::string tag;          // "CO2-101", "HS-201", "CW-301", ...
    std::string fluid;        // "CO₂" or the heat-source or cooling fluid name
    std::string from;
    std::string to;
    std::string statePoint;   // cycle state label ("1", "2b", ...) or "—"
    double pressure;          // operating pressure, Pa
    double temperature;       // operating temperature, K
    double designPressure;    // Pa gauge
    double designTemperature; // K
    double massFlow;          // kg/s
    double density;           // kg/m3
    double volumeFlow;        // m3/s
    double targetVelocity;    // m/s
    double requiredID;        // m
    std::string nps;          // "4", "1-1/2", "> 24", or "duct" for the flue of a fired heater
    std::string schedule;     // "80", "160" or "—" (a calculated wall, or sized individually)
    double insideDiameter;    // m, of the chosen pipe
    double velocity;          // m/s, in the chosen pipe
    std::string material;
    std::string wallCheck;
    std::string phase;        // lower case
    double wall;              // m, nominal wall of the chosen pipe; 0 for a line sized individually

    bool operator==(const ProcessLine&) const = default;
};

struct Instrument {
    std::string tag;      // "PT-101"
    std::string function; // "Pressure transmitter"
    std::string service;
    std::string location; // line or equipment tag
    PlantQuantity quantity;
    double rangeLow;      // in the quantity's unit
    double rangeHigh;
    std::optional<double> normal;

    bool operator==(const Instrument&) const = default;
};

struct AlarmLimit {
    std::string tag;
    std::string variable;
    PlantQuantity quantity;
    double normal;
    std::optional<double> lowLow;   // trip
    std::optional<double> low;
    std::optional<double> high;
    std::optional<double> highHigh; // trip
    std::string action;
    std::string basis;

    bool operator==(const AlarmLimit&) const = default;
};

struct ReliefValve {
    std::string tag; // "PSV-101"
    std::string protects;
    double setPressure;          // Pa gauge
    double relievingPressure;    // Pa absolute
    std::string reliefCase;
    double requiredFlow;         // kg/s
    double relievingTemperature; // K
    double requiredArea;         // m2, 0 where not computed
    std::string orifice;
    std::string notes;

    bool operator==(const ReliefValve&) const = default;
};

struct ControlValve {
    std::string tag; // "PV-101"
    std::string service;
    std::string fluid;
    double massFlow;       // kg/s
    double inletPressure;  // Pa
    double pressureDrop;   // Pa
    double inletDensity;   // kg/m3
    double cvRequired;     // US gal/min at 1 psi, for the design flow
    double cvRecommended;
    bool choked;
    std::string notes;

    bool operator==(const ControlValve&) const = default;
};

struct ControlLoop {
    std::string tag;
    std::string controlled;  // measured variable with its transmitter
    std::string setpoint;    // formatted
    std::string manipulated;
    std::string action;
    double gain;             // controller gain
    double integralTime;     // s
    std::string notes;

    bool operator==(const ControlLoop&) const = default;
};

struct InventoryItem {
    std::string section;
    double volume;  // m3
    double density; // kg/m3
    double mass;    // kg
    std::string basis;
    // Positions (from 0) in the cycle results' state list of the state points
    // whose mean density stands for the section.
    std::vector<int> states;

    bool operator==(const InventoryItem&) const = default;
};

struct Inventory {
    std::vector<InventoryItem> items;
    double totalVolume;             // m3
    double totalMass;               // kg
    double settleOutPressureDesign; // Pa, standstill at ambientDesign
    double settleOutPressureMax;    // Pa, standstill at ambientMax
    std::string settleOutPhaseMax;  // lower case
    double tankVolume;              // m3, selected
    std::string tankBasis;
    double tankVolumeLetDown;       // m3, whole-charge let-down
    std::optional<double> tankVolumeControl; // m3, absent without a control mass
    double designedVolumeShare;     // fraction of totalVolume from exchanger designs

    bool operator==(const Inventory&) const = default;
};

struct SequenceStep {
    int id; // from 1
    std::string text;

    bool operator==(const SequenceStep&) const = default;
};

struct OperatingSequence {
    std::string name;
    std::vector<SequenceStep> steps;

    bool operator==(const OperatingSequence&) const = default;
};

struct RunParameters {
    std::vector<EquipmentItem> equipment;
    std::vector<ProcessLine> lines;
    std::vector<Instrument> instruments;
    std::vector<AlarmLimit> alarms;
    std::vector<ReliefValve> reliefValves;
    std::vector<ControlValve> controlValves;
    std::vector<ControlLoop> loops;
    Inventory inventory;
    std::vector<OperatingSequence> sequences;
    std::vector<std::string> basis; // design-basis notes, one paragraph each
    double designPressureHP;        // Pa gauge
    double designPressureLP;        // Pa gauge

    bool operator==(const RunParameters&) const = default;
};
