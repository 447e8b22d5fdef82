#pragma once
// Turbine designs for the CFD tests: small hand-made ones whose stations are
// chosen to show one rule at a time, and the real meanline designs of the
// three kinds the passage check covers.
#include <cmath>
#include <numbers>
#include <vector>

#include "CFD/CFDPlan.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

namespace TestDesigns {

// A station with the absolute angle alpha and the relative angle from U.
inline TurbineStation station(double r, double p, double cm, double ctheta, double U = 0, double a = 300,
                              double rho = 150, double p0 = 0, double T0 = 600) {
    TurbineStation s;
    s.r = r;
    s.p = p;
    s.rho = rho;
    s.p0 = p0 > 0 ? p0 : p * 1.1;
    s.T0 = T0;
    s.cm = cm;
    s.ctheta = ctheta;
    s.U = U;
    s.a = a;
    return s;
}

inline TurbineDesign radialInflow() {
    TurbineDesign d;
    d.inputs.kind = TurbineKind::radialInflow;
    d.inputs.p01 = 20e6;
    d.inputs.T01 = 650;
    d.inputs.pExit = 8e6;
    d.inputs.massFlow = 5;
    d.rpm = 50000;
    d.etaTS = 0.8;
    d.etaTT = 0.85;
    d.shaftPower = 1e6;
    d.stations = {station(0.08, 19.5e6, 40, 0, 0, 300, 200, 20e6, 650),
                  station(0.05, 15e6, 60, 200, 0, 290, 170, 19.8e6, 650),
                  station(0.03, 8e6, 90, 0, 0, 280, 90, 8.5e6, 600)};
    return d;
}

// An axial or radial-outflow design with the given station count; each stage
// turns the flow to 70° in the stator and back in the rotor.
inline TurbineDesign multiStage(TurbineKind kind, int stationCount) {
    TurbineDesign d;
    d.inputs.kind = kind;
    d.inputs.p01 = 20e6;
    d.inputs.T01 = 650;
    d.inputs.pExit = 8e6;
    d.inputs.massFlow = 5;
    d.rpm = 30000;
    d.etaTS = 0.82;
    d.etaTT = 0.86;
    d.shaftPower = 2e6;
    const double omega = std::numbers::pi * d.rpm / 30.0;
    double p = 20e6;
    for (int k = 0; k < stationCount; ++k) {
        const double r = kind == TurbineKind::axial ? 0.1 : 0.06 * (1.0 + 0.15 * k);
        const bool statorExit = k % 2 == 1;
        const double U = k == 0 ? 0 : omega * r;
        const double cm = 80;
        const double ctheta = statorExit ? cm * std::tan(70.0 * std::numbers::pi / 180.0) : (k == 0 ? 0 : 20);
        d.stations.push_back(station(r, p, cm, ctheta, U, 280, 150 - 5 * k, p * 1.08, 650 - 8 * k));
        p *= 0.9;
    }
    return d;
}

// Meanline designs of the default inputs of a kind.
inline TurbineDesign designed(TurbineKind kind) {
    TurbineInputs in;
    in.kind = kind;
    return TurbineDesigner::design(in);
}

// Rows of every kind the plan covers, from real designs and a hand-made
// centripetal rotor (the plan makes none, the writer and mesher take it).
inline std::vector<CFDRow> exampleRows() {
    std::vector<CFDRow> rows;
    for (TurbineKind kind : {TurbineKind::radialInflow, TurbineKind::axial, TurbineKind::radialOutflow})
        for (const CFDRow& r : CFDPlan::build(designed(kind)).rows) rows.push_back(r);
    CFDRow centripetalRotor = CFDPlan::build(designed(TurbineKind::radialInflow)).rows.front();
    centripetalRotor.name = "R1 rotor";
    centripetalRotor.isRotor = true;
    centripetalRotor.omega = 5000;
    centripetalRotor.metalIn = -20;
    centripetalRotor.metalOut = -60;
    rows.push_back(centripetalRotor);
    return rows;
}

} // namespace TestDesigns
