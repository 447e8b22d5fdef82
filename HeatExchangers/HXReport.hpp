#pragma once
// One exchanger design as comma-separated text: title, key values, dimension
// rows, one row per equal-duty segment and the mechanical checks. Numbers
// always use a point; a value that could not be computed is written "—".
// Fields holding a comma, quote or line break are quoted with inner quotes
// doubled; the correlation names and the check texts are always quoted.
#include <string>

#include "HeatExchangers/HXRecords.hpp"

// Never fails.
std::string csvReport(const HXDesign& design);
