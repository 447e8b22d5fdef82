#pragma once
// The identity of a solved cycle as one short text. The exchanger page, the
// cycle model and the main window compare these keys to tell whether
// exchanger designs and plant-option values still belong to the current
// results.
#include "BraytonCycle/CycleResults.hpp"

#include <string>

// "%.6g|%.6g|%.6g|%.6g|%.6g|%s" of W_net, Q_heater, Q_recuperator, P_hi,
// P_lo and the layout ("Simple", "Recuperated", "Recompression"); the number
// text never depends on the locale. Callable from any thread.
std::string cycleLinkKey(const CycleResults& results);
