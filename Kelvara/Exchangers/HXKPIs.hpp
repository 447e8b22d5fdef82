#pragma once
// The key figures of one exchanger design above its result tabs: duty, UA,
// pinch, effectiveness, area, pressure drops, mass, CO₂ inventory and fan
// power; a direct-fired heater shows its fuel, efficiency and gas and metal
// temperatures instead of UA, effectiveness, inventory and fans.
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "Kelvara/Common/HeaderKPIs.hpp"

#include <vector>

namespace HXKPIs {

// Ten figures for a fired heater (the record's presence decides), eight
// otherwise and a ninth with fans.
std::vector<HeaderKPIs::Figure> figures(const HXDesign& d, UnitSystem units);

// The grid of the figures (columns of at least 128 points, values shrinking
// to 60 % before they are cut).
HeaderKPIs* makeView(QWidget* parent = nullptr);
void show(HeaderKPIs* view, const HXDesign& d, UnitSystem units);

} // namespace HXKPIs
