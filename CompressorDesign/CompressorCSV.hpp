#pragma once
// The compressor design as comma-separated text: title, key figures and the
// sections "Geometry", "Stations", "Losses" and, once computed, "Map". Lines
// end with a line feed; text fields are quoted (inner quotes doubled),
// numbers never are, and a value that could not be computed reads "—".
#include <string>

#include "CompressorDesign/CompressorDesignRecord.hpp"

std::string csvReport(const CompressorDesign& design);
