#pragma once
// The compressor characteristic away from the design point: for a shaft speed
// and an inlet volume flow, the isentropic head, the isentropic efficiency and
// the distances to surge and choke.
//
// The map works in inlet volume flow so that one set of lines serves every
// inlet state: the design map's mass flows become volume flows at the design
// inlet density, and a lookup at another speed moves along the fan laws
// (volume flow proportional to speed, head to speed squared).
#include <cstddef>
#include <vector>

#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "CompressorDesign/CompressorInputs.hpp"
#include "CompressorDesign/CompressorRecords.hpp"

struct CompMap {
    // One speed line; the three lists have the same length, at least three.
    struct Line {
        double N = 0;            // fraction of design speed
        std::vector<double> Q;   // m3/s, inlet volume flow, ascending
        std::vector<double> dhs; // J/kg, isentropic total-to-total head, never rising
        std::vector<double> eta; // isentropic efficiency, at least 0.05
        double Qsurge = 0;       // m3/s
        double Qchoke = 0;       // m3/s

        bool operator==(const Line&) const = default;
    };

    // What one lookup answers. Margins are fractions of flow, positive on the
    // stable side.
    struct Reading {
        double head = 0;        // J/kg; may be 0 or negative far outside a line
        double eta = 0;
        double surgeMargin = 0;
        double chokeMargin = 0;
    };

    std::vector<Line> lines; // at least two, N ascending
    double calHead = 1;      // factor on the looked-up head
    double calEta = 1;       // factor on the looked-up efficiency

    bool operator==(const CompMap&) const = default;

    // The map of a design's speed lines with both factors 1. Points are taken
    // in rising mass flow; those at a pressure ratio of 1.001 or less, or whose
    // isentropic end state cannot be computed, are left out, and a line left
    // with two points or fewer is dropped. A line without a surge (choke) flow
    // takes the mass flow of its first (last) point as given in the line.
    // Mass flows become volume flows at the inlet total state (T01, p01) of
    // the compressor's inputs. Throws OffDesignError "The compressor map has
    // too few speed lines" when fewer than two lines remain, and passes on
    // the CO2Error of the inlet state.
    static CompMap init(const CompressorInputs& inputs, const std::vector<SpeedLine>& speedLines);
    static CompMap init(const CompressorDesign& design, const std::vector<SpeedLine>& speedLines) {
        return init(design.inputs, speedLines);
    }

    // Head, efficiency and margins at speed fraction N (> 0) and inlet volume
    // flow Q (m3/s), blended between the two bracketing lines, extrapolating
    // at most half a line spacing beyond the outer lines. Allocates nothing.
    Reading lookup(double N, double Q) const;

    // The head of lookup(N, Q) alone at one speed, the bracketing lines found
    // once and each line's flow segment searched from the last one: for
    // searches along the flow at a fixed speed. Refers to the map.
    struct HeadAtSpeed {
        const Line* lo = nullptr;
        const Line* up = nullptr;
        double N = 0;
        double w = 0;
        double calHead = 1;
        std::size_t jlo = 0; // flow segments of the last call
        std::size_t jup = 0;
        double operator()(double Q);
    };
    HeadAtSpeed headAtSpeed(double N) const;
};
