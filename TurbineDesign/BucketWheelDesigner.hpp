#pragma once
// Impulse (bucket) wheel: a ring of circular nozzles expands the whole drop to
// the exit pressure, and one row of symmetric buckets turns the jets at
// constant static pressure. Meanline at the pitch radius with partial
// admission; ventilation loss after Suter & Traupel, tip leakage and
// Daily–Nece disk friction on both faces.
#include "TurbineDesign/TurbineRecords.hpp"

// Designs at the inputs' shaft speed, or, in automatic speed mode, at the
// speed of best total-to-static efficiency (golden section on ln rpm).
TurbineDesign designBucketTurbine(const TurbineInputs& inputs);

// Designs the wheel for the shaft speed held in the inputs (speed mode ignored).
TurbineDesign designBucketAtSpeed(const TurbineInputs& inputs);
