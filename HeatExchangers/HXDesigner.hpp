#pragma once
// The exchanger sizing: one duty and its construction settings in, one design
// out. Printed-circuit, shell-and-tube and finned-tube exchangers are sized
// segment by segment; a duty heated by natural-gas flue gas goes whole to the
// direct-fired heater.
//
// Free functions without state; designs of several duties may run at once on
// different threads.
#include <optional>
#include <string>
#include <vector>

#include "HeatExchangers/HXMechanical.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "HeatExchangers/HXSizingModel.hpp"

namespace HXDesigner {

// Sizes the exchanger of the duty. Throws HXError with a message that begins
// with the role's label (or the CO2 property error of a state that cannot be
// computed); never returns a partial design.
HXDesign design(const HXDuty& duty, const HXSettings& settings);

// The working values common to every segment-sized construction, formed once
// per design before the solve.
struct Preparation {
    HXSettings settings;             // kind replaced by the effective kind
    int n = 40;                      // segments, 10 ... 200
    double Q = 0;                    // W
    bool hotGas = false;
    bool coldGas = false;
    std::vector<std::string> warnings;
    HXMaterial material;
    double kWall = 0;                // W/(m K) at the mean inlet temperature
    double S = 0;                    // Pa, the material's allowable stress at hot.TIn
    double Sw = 0;                   // Pa, max(S, 20 MPa): the stress of the wall rules
    double designHot = 0;            // Pa
    double designCold = 0;
    double allowHot = 0;             // Pa, pressure-drop allowances
    double allowCold = 0;
    // Tubes of a shell-and-tube or finned-tube exchanger.
    HXMechanical::Wall tubeWall;
    double tubeSidePressure = 0;     // Pa, design pressure of the stream in the tubes
    // Finned tubes.
    double gasDensity = 0;           // kg/m3 at the gas inlet
    bool aluminiumFins = false;
    HXMechanical::Nozzle hotNozzle;
    HXMechanical::Nozzle coldNozzle;
    std::vector<NodeState> hot;      // nodes 0 ... n at the inlet pressures
    std::vector<NodeState> cold;
    SearchInputs search;             // everything the flow-area search needs
};

// Refuses, with an HXError naming the role and the field, stream states that
// are not finite and settings outside their range: design-pressure factor
// below 1, pressure-drop allowances not above 0 (the CO2 fraction also below
// 1), fan efficiencies outside (0, 1]. The construction's geometry (printed-
// circuit plates that must keep a wall under the channel and a ridge beside
// it, tubes, fins) is checked by prepare() after the kind switches.
void checkSettings(const HXDuty& duty, const HXSettings& settings);

// Steps 2 to 11 of a design (kind switches, segments, duty test, material,
// stresses, allowances, construction preparation, nodes and nozzles). Not for
// flue-gas duties. Throws as design() does.
Preparation prepare(const HXDuty& duty, const HXSettings& settings);

} // namespace HXDesigner
