#pragma once
// The expander design as comma-separated text: title, key figures and the
// sections "Geometry", "Stations" and "Losses". Lines end with a line feed;
// text fields are quoted (inner quotes doubled), numbers never are.
#include <string>

#include "TurbineDesign/TurbineRecords.hpp"

std::string csvReport(const TurbineDesign& design);
