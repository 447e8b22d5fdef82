/*
 * Turns one exchanger design into an ordered list of label and text pairs and hands it to the
 * header view. The list is built anew for each call and nothing is kept between calls, so a change
 * of design or units needs another call of show.
 */
#include "Kelvara/Exchangers/HXKPIs.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Exchangers/ExchangerTexts.hpp"

namespace HXKPIs {

// The order of the push_back calls is the order of the list. Power is divided by 1000 for kW in
// both unit systems, so a Q of 1234567 reads "1234.6 kW" whatever units says.
std::vector<HeaderKPIs::Figure> figures(const HXDesign& d, UnitSystem units)
{
    std::vector<HeaderKPIs::Figure> out;
    auto temperature = [units](double T) { return quantityText(T, Quantity::temperature, units, 4); };
    const bool fired = d.fired.has_value();
    // d.fired is dereferenced only inside this branch; without the record these lines would read
    // an empty optional.
    if (fired) {
        out.push_back({QStringLiteral("Fuel (LHV)"), fixedText(d.fired->fuelInput / 1000, 0) + QStringLiteral(" kW")});
        out.push_back({QStringLiteral("Heat to CO₂"), fixedText(d.fired->furnaceEfficiency * 100, 1) + QStringLiteral(" %")});
        out.push_back({QStringLiteral("Bridgewall"), temperature(d.fired->bridgewallTemperature)});
        out.push_back({QStringLiteral("Tube metal max"), temperature(d.fired->maxTubeMetal)});
        out.push_back({QStringLiteral("Stack"), temperature(d.fired->stackTemperature)});
    }
    out.push_back({QStringLiteral("Duty"), fixedText(d.Q / 1000, 1) + QStringLiteral(" kW")});
    if (!fired) out.push_back({QStringLiteral("UA"), quantityText(d.UA, Quantity::conductance, units, 4)});
    out.push_back({QStringLiteral("Pinch"), quantityText(d.pinch, Quantity::temperatureDifference, units, 3)});
    if (!fired) out.push_back({QStringLiteral("Effectiveness"), fixedText(d.effectiveness * 100, 1) + QStringLiteral(" %")});
    out.push_back({QStringLiteral("Area"), quantityText(d.area, Quantity::area, units, 4)});
    out.push_back({QStringLiteral("ΔP hot / cold"), pressureDropPairText(d.dpHot, d.dpCold, units)});
    out.push_back({QStringLiteral("Mass (est.)"), quantityText(d.mass, Quantity::mass, units, 4)});
    if (!fired) {
        out.push_back({QStringLiteral("CO₂ inventory"), quantityText(d.co2Inventory, Quantity::mass, units, 4)});
        // Zero fan power leaves the figure out instead of showing "0.0 kW".
        if (d.fanPower > 0) out.push_back({QStringLiteral("Fan power"), fixedText(d.fanPower / 1000, 1) + QStringLiteral(" kW")});
    }
    return out;
}

HeaderKPIs* makeView(QWidget* parent)
{
    return new HeaderKPIs(parent, 0.6);
}

void show(HeaderKPIs* view, const HXDesign& d, UnitSystem units)
{
    view->setFigures(figures(d, units));
}

} // namespace HXKPIs
