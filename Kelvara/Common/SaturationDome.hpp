#pragma once
// The CO₂ saturation dome that every chart of the application draws: 90
// saturation points from the triple point to just below the critical point,
// computed once per process and shared read-only.
#include "CO2Properties/CO2.hpp"

#include <vector>

// The dome, built at the first call (a second caller on another thread waits
// for the first) and never rebuilt or released. Rising temperature, as
// CO2::saturationDome(90) returns it; points whose solve failed are missing.
const std::vector<CO2Saturation>& sharedSaturationDome();
