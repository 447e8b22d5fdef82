#pragma once
// The run-parameter design: one solved cycle and its plant options in, the
// complete plant documentation (RunParameters) out. Pure and synchronous: no
// files, no state between calls, nothing thrown; a CO2 property call that
// fails only leaves out, or marks "—", the piece that needed it.
//
// State points are addressed by their position in CycleResults::states:
// 0 "1" compressor inlet, 1 "2" compressor outlet, 2 "5" heater inlet,
// 3 "3" expander inlet, 4 "4" expander outlet, 5 "6" cooler inlet,
// 6 "7" recompressor outlet, 7 "8" HT recuperator hot outlet.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "PlantDesign/PlantOptions.hpp"
#include "PlantDesign/RunParameters.hpp"

struct CycleResults;
struct CycleInputs;
struct CycleStatePoint;

namespace RunParameterDesign {

// A CO2 stream between two plant items.
struct Stream {
    std::string tag;   // "CO2-101" ...
    std::string from;  // "K-101", "Mix", "Split", ...
    std::string to;
    std::string state; // "1" ... "8", "2b", "2c"
    double P;          // Pa
    double h;          // J/kg
    double flowFactor; // share of the cycle's CO2 mass flow

    bool operator==(const Stream&) const = default;
};

// The complete run parameters of a solved cycle.
RunParameters design(const CycleResults& results, const PlantOptions& options);

// --- shared rules -----------------------------------------------------------

// Whether the results hold the state points the design addresses: six, or
// eight for the recompression layout. The lists below return nothing for
// results without them.
bool hasStatePoints(const CycleResults& results);

// Gauge design pressure of an absolute operating pressure: the larger of
// p·(1 + margin) and p + minimum margin, less one atmosphere, rounded up to
// 5 bar.
double designPressure(double p, const PlantOptions& options);
// Operating temperature plus margin, rounded up to a multiple of 5 °C, in K.
double designTemperature(double T, const PlantOptions& options);

// --- streams and lines ------------------------------------------------------

std::vector<Stream> streams(const CycleResults& results);

// One line per stream that has a state (in stream order), then the four
// utility lines HS-201, HS-202, CW-301, CW-302. LP and HP in Pa gauge.
std::vector<ProcessLine> processLines(const std::vector<Stream>& streams,
                                      const std::map<std::string, CO2Thermo>& states,
                                      const CycleResults& results,
                                      const PlantOptions& options,
                                      const CycleInputs& inputs,
                                      double designPressureLP,
                                      double designPressureHP,
                                      double m_co2);

// Tag of the first stream with the state label, "—" when none has it.
std::string streamTag(const std::vector<Stream>& streams, const std::string& state);

// --- equipment and instruments ----------------------------------------------

std::vector<EquipmentItem> equipmentList(const CycleResults& results,
                                         const PlantOptions& options,
                                         const Inventory& inventory,
                                         double designPressureHP,
                                         double designPressureLP);

std::vector<Instrument> instrumentList(const CycleResults& results,
                                       const std::vector<Stream>& streams);

// --- alarms -----------------------------------------------------------------

std::vector<AlarmLimit> alarmLimits(const CycleResults& results,
                                    const PlantOptions& options,
                                    double designPressureHP,
                                    double designPressureLP);

// --- valves -----------------------------------------------------------------

// Required area and orifice text of a CO2 relief valve (API 520 Part I
// critical-flow gas equation on real-gas properties): relieving pressure Pr
// (Pa absolute), relieving temperature Tr (K), relieving flow W (kg/s).
struct ReliefSizing {
    double area;         // m2, 0 when not computed
    std::string orifice; // "—" when not computed
    bool operator==(const ReliefSizing&) const = default;
};
ReliefSizing reliefSizing(double Pr, double Tr, double W);

// The API 520 area (m2) for given k = cp/cv (limited to 1.001…3) and Z;
// 0 when the inputs give no finite positive area.
double criticalFlowArea(double W, double Pr, double Tr, double k, double Z);

// IEC 60534-2-1 sizing figures of one valve.
struct ValveSizing {
    double cvRequired;
    double cvRecommended;
    bool choked;
    bool operator==(const ValveSizing&) const = default;
};
// Gas form for an inlet pressure P1 (Pa), drop dp (Pa), inlet density rho and
// k = cp/cv; Cv 0 when the drop is not positive or the figures not finite.
ValveSizing gasValveSizing(double W, double P1, double dp, double rho, double k);
// Liquid form (never choked); Cv 0 when the drop or density is not positive.
ValveSizing liquidValveSizing(double W, double rho, double dp);

// The three relief valves PSV-101 … PSV-103.
std::vector<ReliefValve> reliefValves(const CycleResults& results,
                                      const Inventory& inventory,
                                      double designPressureHP,
                                      double designPressureLP);

// Control and shut-off valves in the order PV-103, FV-101, PV-102, PV-101,
// TV-101, TV-102, XV-101; a gas valve whose inlet state fails is left out.
std::vector<ControlValve> controlValves(const CycleResults& results,
                                        const PlantOptions& options,
                                        const Inventory& inventory,
                                        const std::vector<Stream>& streams,
                                        const std::map<std::string, CO2Thermo>& states);

// Flow (kg/s) through a gas valve of the given Cv, open, at the inlet pressure
// P1 (Pa), drop dp (Pa), inlet density rho and k = cp/cv: the inverse of the
// IEC 60534-2-1 gas sizing above. 0 when the figures do not allow a flow.
double gasValveFlow(double cv, double P1, double dp, double rho, double k);

// --- design temperatures that cover the temperature trips --------------------

// The high-high trip of a temperature transmitter on a cycle state.
struct TemperatureTrip {
    std::string instrument; // "TT-104"
    std::string state;      // the state label it measures, "4"
    double highHigh;        // K
};
// The trips of the state transmitters "TT-101" ... among the alarm rows.
std::vector<TemperatureTrip> temperatureTrips(const std::vector<AlarmLimit>& alarms);

// What one trip raised: the tags whose design temperature now covers it.
struct TripCover {
    std::string instrument;
    double designTemperature; // K, the trip rounded up to 5 °C
    std::vector<std::string> tags;
};
// Lines of the measured state whose design temperature lies below a trip are
// raised to it (rounded up to 5 °C), with their pipe choice and material.
std::vector<TripCover> coverTrips(std::vector<ProcessLine>& lines, const std::vector<TemperatureTrip>& trips);
// The same for the equipment the measured stream leaves or enters; their
// notes say which trip they cover.
std::vector<TripCover> coverTrips(std::vector<EquipmentItem>& equipment,
                                  const std::vector<Stream>& streams,
                                  const std::vector<TemperatureTrip>& trips);
// " CO2-106, E-102 raised to 235 °C: covers the TT-104 HH trip." per trip.
std::string tripCoverText(const std::vector<TripCover>& covers);

// Bore, pipe choice, velocity and material of a line whose flow, density,
// target velocity and design conditions are set.
void sizeLinePipe(ProcessLine& line);

// The design-basis warning when the PSV-102 relieving temperature lies above
// the design temperature of low-pressure CO2 lines; none otherwise.
std::optional<std::string> reliefTemperatureWarning(const std::vector<ProcessLine>& lines,
                                                    const std::vector<ReliefValve>& reliefValves,
                                                    double designPressureLP);

// --- inventory --------------------------------------------------------------

Inventory inventory(const CycleResults& results,
                    const std::vector<ProcessLine>& lines,
                    const PlantOptions& options);

// State codes standing for a stream state label ("5" → [2]): the positions
// of the results' state list, and 8 for the main flow leaving the LT
// recuperator ("2b") and 9 for the flow after the mixer ("2c"), which have no
// place in that list.
std::vector<int> stateIndices(const std::string& state);

// Mean of the densities (from p and h) of two state points; a failed state
// counts as 0.
double meanDensity(int a, int b, const std::vector<CycleStatePoint>& states);

struct SettleOutResult {
    double pressure;   // Pa, 0 when not computed
    std::string phase; // lower case, "—" when not computed
    bool operator==(const SettleOutResult&) const = default;
};
// Standstill state of mass M (kg) in volume V (m3) at temperature T (K).
SettleOutResult settleOut(double T, double V, double M);

// The refrigerated storage tank TK-101 for a charge (kg), an optional
// inventory-control mass (kg) with its part load (fraction) and the liquid
// density in the tank (kg/m3).
struct TankSizing {
    double volume;                  // m3, the larger of the two below
    double volumeLetDown;           // m3, whole charge, 20 % margin, 90 % fill
    std::optional<double> volumeControl; // m3, control mass + 10 % heel
    std::string basis;
    bool operator==(const TankSizing&) const = default;
};
TankSizing tankSizing(double totalMass,
                      std::optional<double> controlMass,
                      std::optional<double> controlLoad,
                      double liquidDensity);

// --- loops, sequences, basis ------------------------------------------------

std::vector<ControlLoop> controlLoops(const CycleResults& results,
                                      const std::vector<AlarmLimit>& alarms);

// The five operating sequences. ambientDesign (K) is the design ambient
// quoted with the standstill settle-out pressure in the fill sequence.
std::vector<OperatingSequence> sequences(const CycleResults& results,
                                         const Inventory& inventory,
                                         double designPressureHP,
                                         double designPressureLP,
                                         double ambientDesign = 293.15);

OperatingSequence numberedSteps(const std::string& name, const std::vector<std::string>& steps);

// The ten design-basis notes.
std::vector<std::string> designBasis(const PlantOptions& options,
                                     const Inventory& inventory,
                                     double designPressureHP,
                                     double designPressureLP);

} // namespace RunParameterDesign
