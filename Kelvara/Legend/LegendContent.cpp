/*
 * Holds the fixed reference text of the legend: numbered component cards, a glossary sorted into
 * groups, and long footnotes. Three builder functions in the unnamed namespace each return one
 * complete list, and three accessors at the end of the file keep the result in a function-local
 * static and hand out a const reference. A list is therefore built on the first call of its
 * accessor, and the three can be called in any order. Cards are tied to their group by a shared
 * heading string and to a footnote by its number. Nothing is calculated here: the figures are
 * plain text, so a number that occurs in several entries has to be changed in each of them.
 */
#include "Kelvara/Legend/LegendContent.hpp"

// Typical figures are design figures for 10 kW to 1 MW sCO₂ machinery, meant
// for comparing options; the cards say so on the page. The "·" separator
// joins the items of the cooling components' figures.

namespace {

// Each heading is spelled once and used by all cards of its group, so their group texts cannot
// drift apart. Cards 1 to 6 belong here. Their figures are meant to be read against each other: by
// the cards' own rule that a point of efficiency is worth about 1.2-1.5% of net power, a bucket
// wheel at 70% is 15 points below a radial inflow wheel at 85% and gives up roughly 18-22% of net
// power. Whoever changes an efficiency or the rule should check that the other expander cards
// still agree.
const char* const expanders = "1 Expanders (turbines)";
// Cards 7 to 10. The group mixes machines for gas-like, dense and liquid CO₂, so their
// efficiencies cannot be ranked without looking at the inlet state each card asks for. The rule
// for a point of efficiency is smaller than for turbines, 0.5-0.8% of net power, because the
// compressor takes just 30-40% of the turbine work: of 100 units from the turbine about 35 go back
// to the compressor and 65 are left. A piston machine at 70% against a wheel at 78% is 8 points,
// or about 4-6% of net power.
const char* const compressors = "2 Compressors and pumps";
// Cards 11 to 20. Pressure drops are given as a percentage of the pressure on that side, so the
// same figure means different losses: 1% is 0.8 bar at 80 bar but 2.5 bar at 250 bar. Ratings are
// written as a pair, temperature first and then pressure, and a new card should keep that order.
// Card 20, the fired heater, sits in this group too, but it has no second process stream to
// approach; its figures are radiant flux, bridgewall temperature and the share of the fuel heat
// that reaches the CO₂.
const char* const exchangers = "3 Heat exchangers (heater, recuperator, cooler)";
// Cards 21 to 24. The efficiencies are those of the electrical machine alone, and what stands
// between it and the grid or the turbine is stated separately, so the two must be combined before
// cards are compared. A permanent magnet machine at 96% behind a converter that loses 2.5%
// delivers 0.96 x 0.975, about 93.6%. A wound-field machine at 95.5% behind a gearbox of 97.5%
// comes to about 93.1%, before any further loss.
const char* const generators = "4 Generators";
// Cards 25 to 35, the largest group. Each card opens its figures with friction and then
// auxiliaries, and the sum of the two is what makes bearings comparable. The foil journal bearing
// has 0.3% + 0.2% = 0.5%, the hydrostatic one 0.2% + 0.8% = 1.0% and the oil tilting pad 1.0% +
// 0.8% = 1.8%. The hydrostatic bearing shows why both parts are needed: it has lower friction than
// the foil bearing, yet costs twice as much in total. Card 35 is a backup and states zero for
// normal running.
const char* const bearings = "5 Bearings";
// Cards 36 to 41. Temperature differences are given in K with F in brackets. A difference is
// converted by the factor 1.8 alone, without the offset of 32: 8 K is 14.4 and shown as 14 F, 10 K
// is 18 F. The figures also carry a Fit list, which names the same four uses in the same order,
// Data-center, Solar, SMR, Prime, and rates each as Poor, Fair, Good or Best. Keep order and words
// the same in a new card, so that the lists can be read side by side.
const char* const primaryCooling = "6 Cooling - primary heat rejection";
// Cards 42 to 44, which take over just the last few kelvin after a main cooler. Their figures
// allow a quick check of what the trim costs. To remove 100 kW, an electric chiller with a COP of
// 5 draws 100 / 5 = 20 kW, while an absorption chiller with a COP of 0.7 needs 100 / 0.7, about
// 143 kW, of heat. Storing 100 kW for 4 hours is 400 kWh: about 4.7 m³ of ice at 85 kWh per m³, or
// about 33 m³ of water at 1.2 kWh per m³ and K warmed by 10 K.
const char* const trimCooling = "7 Cooling - trim";
// A group with a single card, number 45, so code that walks the groups must not expect several
// cards under each heading. Its cooler is split in two: of 100 kW rejected, 50-70 kW go to the
// hot-water loop and the trim cooler takes the other 30-50 kW. When nobody draws heat the trim
// cooler faces the full 100 kW, which is why the card advises against a widely swinging heat
// demand unless that cooler is sized for it.
const char* const heatRecovery = "8 Cooling - heat recovery";
// Cards 46 and 47 describe the same panels in two uses, so they share the picture name and the
// emissivity and sky view figures; change these in both. They carry no Fit list, unlike the other
// cooling cards, so its presence cannot be assumed. With nine headings the leading number has one
// digit. A tenth, starting with 10, would come before the one starting with 2 if the headings were
// ever sorted as plain text.
const char* const nightCooling = "9 Cooling - night-time option";

// Builds the cards in the order of their numbers, which run from 1 to 47 without a gap, and in the
// order of the group headings, so the cards of one group stand together. A card inserted in the
// middle shifts the numbers of all later cards, so appending within the numbering or renumbering
// is a deliberate choice. A vector filled from a braced list copies its elements, so the call does
// real work; that is acceptable because the accessor calls it for its static alone.
std::vector<LegendComponent> makeComponents()
{
    // The fields are set by position: number, group heading, name, picture name, how it works,
    // typical figures, effect on the plant's power, when to choose it, when not to, and an
    // optional footnote number. The five texts in a row look alike to the compiler, so two swapped
    // ones go unnoticed. Neighbouring literals are joined without anything between them: a wrapped
    // line must end in a space inside the quotes, and a forgotten comma melts two fields into one.
    // The digits in a picture name follow their own numbering; card 1 uses one that begins with
    // 05.
    return {
        // 1 Expanders
        {1, expanders, "Radial inflow turbine", "05_Radial_Inflow_Turbine",
         "CO₂ enters at the rim of the wheel and flows inward to leave axially at the hub. Nozzle vanes accelerate "
         "the gas and the wheel extracts work in one stage, at very high speed (typically 30,000-100,000 rpm for "
         "50 kW-1 MW), so it is direct-coupled to a high-speed generator.",
         "Isentropic efficiency about 85%. One stage handles a pressure ratio of about 2-3.5 in sCO₂ Brayton cycles.",
         "The highest single-stage efficiency in the 50 kW-1 MW range. Each point of turbine efficiency is worth "
         "about 1.2-1.5% more net power.",
         "Most sCO₂ Brayton units from about 50 kW to 1 MW where efficiency matters most.",
         "Very small units (< 20 kW), where the wheel gets tiny and speed extreme, or wet/two-phase expansion.",
         std::nullopt},
        {2, expanders, "Radial outflow turbine (ROT)", "02_Radial_Outflow_Turbine",
         "CO₂ enters near the shaft and flows outward through several rings of blades on one disc, with stationary "
         "rings between them (Brenmoor ROT). The flow area grows with radius as the gas expands, so several stages "
         "fit on a single disc at a moderate speed.",
         "Isentropic efficiency about 83-87%. Three to six stages on one disc handle a pressure ratio of 2.5-4. "
         "Rated about 600 °C / 250 bar.",
         "Close to the radial inflow turbine's efficiency at a lower speed and tip speed, which eases the bearings "
         "and the generator; each point of efficiency is worth about 1.2-1.5% more net power.",
         "Units of about 100 kW-1 MW where a lower shaft speed suits the generator or bearings; pressure ratios "
         "beyond one radial stage.",
         "Very small flows, where the blades get too short; duties a single radial wheel covers more simply.",
         std::nullopt},
        {3, expanders, "Axial turbine", "06_Axial_Turbine",
         "Gas flows parallel to the shaft through alternating rows of stationary nozzles and rotating blades, each "
         "stage taking a share of the enthalpy drop. The standard machine of large power plants.",
         "Isentropic efficiency about 80-88% (over 90% above 10 MW). Two to four stages for sCO₂ pressure ratios; "
         "blades only a few millimetres tall below 1 MW.",
         "Efficient at large flows; at 10 kW-1 MW short blades and tip-clearance leakage cost several points "
         "against a radial wheel, and with them 5-10% of net power.",
         "The top of the range (near 1 MW and above); flows too large for one radial wheel; multi-stage expansion "
         "at moderate speed.",
         "Small units, where blades get too short and leakage dominates; cost-driven single-stage duties.",
         std::nullopt},
        {4, expanders, "Impulse (bucket) turbine", "04_Impulse_Turbine",
         "Fixed nozzles expand the CO₂ to a high velocity and the jets strike cup-shaped buckets on the rim of a "
         "wheel (Brenmoor bucket turbine). Nearly all of the pressure drop takes place in the nozzles, so the "
         "wheel runs at almost constant pressure.",
         "Isentropic efficiency about 65-75%. Works with partial admission; runs at about half the speed of a "
         "radial inflow wheel of the same size.",
         "Lower efficiency costs net power (about 1.2-1.5% per point), but the low speed, simple rotor and "
         "tolerance of partial admission suit small flows and high pressure ratios.",
         "Very small flows or high pressure ratios in one stage; rugged, low-cost units; partial-admission duties.",
         "Plants where efficiency comes first; 100 kW-1 MW duties that a radial turbine serves.",
         std::nullopt},
        {5, expanders, "Screw expander", "01_Screw_Expander",
         "Two meshing helical rotors trap CO₂ in pockets that grow as they turn; the trapped gas pushes the rotors. "
         "A positive-displacement machine with a fixed built-in volume ratio (about 5).",
         "Isentropic efficiency about 70% when the cycle's volume ratio matches the built-in ratio.",
         "If the cycle needs more expansion than the built-in ratio, the remainder is lost as blow-down (the "
         "calculator reports it). Low speed, tolerant of liquid.",
         "Low-temperature, low-pressure-ratio cycles and wet expansion; small units needing low speed.",
         "High pressure ratios (large volume ratios) typical of sCO₂ Brayton cycles.", std::nullopt},
        {6, expanders, "Tesla (disc) turbine", "03_Tesla_Disk_Turbine",
         "Gas spirals inward between closely spaced smooth discs and drags them round by viscous shear; there are "
         "no blades.",
         "Efficiency 25-50% (40% used).",
         "So little work is recovered that the cycle may make little or no net power after the compressor.",
         "Demonstrations and education.", "Any production power plant.", std::nullopt},

        // 2 Compressors and pumps
        {7, compressors, "High-speed radial outflow compressor", "04_High_Speed_Radial_Outflow_CO₂_Compressor",
         "An impeller flings the CO₂ outward and a diffuser turns its velocity into pressure. Near the critical "
         "point the CO₂ is as dense as a liquid, so a small wheel on the turbine or motor shaft compresses it with "
         "little work.",
         "Isentropic efficiency about 75-82%. Pressure ratio about 2.5-3.5 in one stage at 30,000-90,000 rpm "
         "below 1 MW.",
         "Compressing dense CO₂ takes only about 30-40% of the turbine work; each point of compressor efficiency "
         "is worth about 0.5-0.8% more net power.",
         "Main compressor and recompressor of sCO₂ Brayton cycles; inlet close to the critical point (about "
         "32-35 °C, 75-80 bar).",
         "Inlets inside or close to the two-phase dome without margin; flows so small that the wheel becomes tiny.",
         std::nullopt},
        {8, compressors, "CO₂ gas compressor (reciprocating)", "01_CO₂_Gas_Compressor",
         "Pistons draw CO₂ into cylinders through suction valves and push it out through discharge valves. A "
         "positive-displacement machine, as used in CO₂ refrigeration and gas handling.",
         "Isentropic efficiency about 65-75%. Discharge up to about 150 bar in two stages at 500-1,800 rpm.",
         "High pressure ratio per stage at low speed, but more work than a centrifugal wheel for the same duty, "
         "so net power falls; valves and rings need regular service.",
         "Charging and inventory transfer, small test loops, pressure ratios a centrifugal stage cannot reach.",
         "The main compressor of a plant that runs continuously; dense or liquid inlet (liquid breaks valves).",
         std::nullopt},
        {9, compressors, "CO₂ plunger pump", "02_CO₂_Plunger_Pump_Cutaway",
         "Crank-driven plungers pump liquid CO₂ through suction and discharge check valves. Used where the CO₂ is "
         "cold enough to be liquid, as at the pump inlet of a transcritical cycle.",
         "Efficiency about 80-90%. Discharge up to about 400 bar; needs 2-5 K of subcooling at the inlet (NPSH).",
         "Pumping a liquid takes far less work than compressing a gas, so the back-work ratio falls and net power "
         "rises; flow pulsations need dampers.",
         "Transcritical cycles with liquid CO₂ at the pump (cold cooling water); CO₂ transfer and charging.",
         "Inlets above the critical temperature; duties without reliable subcooling (cavitation).", std::nullopt},
        {10, compressors, "Dense-phase CO₂ gear pump", "03_Dense_Phase_CO₂_Gear_Pump_Cutaway",
         "Two meshing gears carry dense CO₂ from inlet to outlet in the gaps between their teeth. A compact "
         "positive-displacement pump for liquid or dense supercritical CO₂.",
         "Efficiency about 60-75%. Pressure rise up to about 100 bar; steady, almost pulse-free flow.",
         "Moves small flows of dense CO₂ with little work; internal leakage grows as viscosity falls, so "
         "efficiency drops near the critical point.",
         "Small transcritical units, test loops, metering and circulation duties.",
         "Large flows or high pressure rises; gas-like CO₂ of low density and viscosity.", std::nullopt},

        // 3 Heat exchangers
        {11, exchangers, "Printed circuit HX (PCHE)", "05_Printed_Circuit_Heat_Exchanger_PCHE",
         "Plates with chemically etched channels are stacked and diffusion-bonded into one solid block. It holds "
         "very high pressures in a compact size and is the usual recuperator of sCO₂ cycles.",
         "Approach 5-10 K, effectiveness 0.90-0.97, pressure drop about 0.5-1.5% per side. Rated about "
         "650 °C / 500 bar.",
         "Close approaches raise recuperation and cycle efficiency; a PCHE is 4-6 times smaller than a shell and "
         "tube of the same duty, which also cuts the CO₂ inventory.",
         "Recuperators; high-pressure heaters and precoolers with clean fluids (water, glycol, thermal oil).",
         "Fouling or particle-laden streams (1-2 mm channels block); flue gas; small budgets for small duties.",
         std::nullopt},
        {12, exchangers, "PCHE - etched channel (cutaway)", "02_Printed_Circuit_Heat_Exchanger_Cutaway",
         "A cut through a PCHE block: semicircular channels, straight, zigzag or with airfoil fins, etched into "
         "alternating hot and cold plates. Diffusion bonding leaves the block about as strong as the parent metal.",
         "Channel diameter about 1.5-2 mm (hydraulic diameter about 1-1.2 mm), plates 1.5-2 mm, zigzag angle "
         "30-45°. Surface density about 1,000-2,500 m²/m³.",
         "Zigzag channels transfer 2-3 times more heat than straight ones at a higher pressure drop; the channel "
         "choice sets the size and the pressure loss of the exchanger.",
         "Zigzag channels for compactness; straight or airfoil-fin channels where the pressure-drop budget is "
         "tight.",
         "Fluids with particles or fouling; duties that need mechanical cleaning.", std::nullopt},
        {13, exchangers, "Shell and tube", "01_Shell_and_Tube_Cutaway",
         "One fluid flows inside a bundle of tubes, the other across the tubes inside a shell, guided by baffles. "
         "Built to TEMA and ASME VIII, familiar and easy to inspect and clean.",
         "Approach 10-20 K, effectiveness 0.80-0.90, pressure drop about 1-2% per side. Rated about "
         "550 °C / 250 bar (thick shells at sCO₂ pressures).",
         "Wider approaches lower recuperation and cycle efficiency, and the large volume adds CO₂ inventory; net "
         "power falls against a PCHE (Brenmoor example module: about 140 kWe less)",
         "Heaters and coolers on fouling or dirty fluids, thermal-oil heaters, duties where inspection and "
         "cleaning matter.",
         "High-effectiveness recuperators; compact skids; plants that must keep the CO₂ inventory small.",
         std::nullopt},
        {14, exchangers, "Micro shell and tube (MSTE)", "07_Micro_Shell_and_Tube_Heat_Exchanger_MSTE",
         "A shell and tube with hundreds to thousands of small tubes (about 1-3 mm bore) welded into thin "
         "tubesheets, giving close to PCHE compactness in a welded, inspectable form.",
         "Approach 6-12 K, effectiveness 0.88-0.94, pressure drop about 1% per side. Rated about 600 °C / 300 bar.",
         "Performs close to a PCHE at lower cost for small duties; net power within about 1-2% of a PCHE design.",
         "Recuperators and coolers of 10 kW-1 MW units where a diffusion-bonded block costs too much; tube sides "
         "that must be cleanable.",
         "Very large duties (the tube count grows fast); dirty shell-side fluids.", std::nullopt},
        {15, exchangers, "Brazed plate", "03_Brazed_Plate_Heat_Exchanger_Cutaway",
         "Corrugated stainless plates brazed together with copper or nickel form alternating channels for the two "
         "fluids. Made in large series for refrigeration, including R744 (CO₂) models.",
         "Approach 3-6 K, effectiveness 0.85-0.95, pressure drop about 1-3% per side. Rated about "
         "200 °C / 130 bar (R744 models up to about 140 bar).",
         "Cheap, compact water or glycol coolers on the low-pressure side; the pressure and temperature limits "
         "keep it out of the hot high-pressure side.",
         "Precoolers and gas coolers on clean water or glycol; low-pressure, low-temperature duties; small skids.",
         "Recuperators and heaters (above about 200 °C or 140 bar); fouling water; ammonia with copper braze.",
         std::nullopt},
        {16, exchangers, "Waste-heat tube bank (finned)",
         "04_Waste_Heat_to_Supercritical_CO₂_Tube_Exchanger_Cutaway",
         "Rows of finned tubes carry the CO₂ across a hot gas duct (engine, gas turbine or kiln exhaust); the fins "
         "make up for the poor heat transfer on the gas side. The tubes are usually serpentine, in counterflow to "
         "the gas.",
         "Pinch 15-30 K gas to CO₂, gas-side pressure drop 1-2.5 kPa, CO₂ pressure drop about 1-2%. Rated about "
         "650 °C / 300 bar with alloy tubes.",
         "Sets the heat recovered from the exhaust and with it the CO₂ flow; a colder stack gives more net power "
         "for more surface and more fan power or back pressure.",
         "Heat recovery from exhaust or flue gas, where a PCHE would foul.",
         "Clean liquid heat sources (a PCHE or shell and tube is smaller); sticky or dusty exhausts without "
         "sootblowers.",
         std::nullopt},
        {17, exchangers, "Plate-fin (PFHE)", "06_Plate_Fin_Heat_Exchanger_PFHE",
         "Corrugated fins between flat parting sheets, brazed in aluminium or stainless steel, form many small "
         "passages; common in cryogenic and gas-to-gas service.",
         "Approach 3-8 K, effectiveness 0.85-0.95, pressure drop about 1-2% per side. Rated about 550 °C / 80 bar "
         "in stainless steel (aluminium about 65 °C / 100 bar).",
         "Very compact for gas-side duties, but its pressure limit keeps it on the low-pressure side; a PCHE takes "
         "the high-pressure side.",
         "Low-pressure CO₂ to air or gas duties, compact coolers, exchangers of several streams.",
         "High-pressure sCO₂ (above about 100 bar); heavy thermal cycling, which cracks brazed joints.",
         std::nullopt},
        {18, exchangers, "Additive manufactured HX (AMHX)", "08_Additive_Manufacturing_Heat_Exchanger_AMHX",
         "The core is printed layer by layer from metal powder (laser powder-bed fusion), so channels, headers "
         "and lattices can take shapes that cannot be machined or etched.",
         "Approach 5-10 K, effectiveness 0.90-0.95, pressure drop about 1% per side. Rated about 700 °C / 250 bar "
         "in Inconel 625 or 718.",
         "Shaped headers and channels give low pressure loss and even flow; cost and printer size confine it "
         "today to small, high-value duties.",
         "Prototypes; compact heaters and recuperators of small units; odd shapes and integrated headers.",
         "Large or cost-driven duties; code-stamped equipment without a qualified print process.", std::nullopt},
        {19, exchangers, "Ceramic composite HX (PDCC)",
         "09_Polymer_Derived_Ceramic_Composite_Heat_Exchanger_PDCC",
         "A polymer-derived ceramic composite: a preceramic polymer is formed around fibres and fired into a "
         "ceramic matrix with flow channels. Ceramics keep their strength where metals creep.",
         "Approach 10-20 K, effectiveness 0.85-0.90. Rated about 1,100 °C / 250 bar (development stage).",
         "Allows turbine inlet temperatures above 700 °C, beyond nickel alloys; cycle efficiency rises by about "
         "1 point per 20-25 K of inlet temperature.",
         "Research; high-temperature solar or fired heaters above the limit of metals.",
         "Commercial plants today (life unproven, brittle under thermal shock); duties below 650 °C, where metals "
         "suffice.",
         std::nullopt},
        {20, exchangers, "Direct-fired heater (natural gas burner)", "",
         "A burner fires natural gas into a refractory-lined firebox. The CO₂ flows inside tubes along the firebox "
         "wall (radiant section), then through a convection bank of bare shield rows and finned rows in the flue "
         "path. The tubes are the pressure boundary between a 200-300 bar CO₂ loop and the flame.",
         "Average radiant flux 15-30 kW/m² (peak about 1.8x), bridgewall 850-1050 °C, 50-65 % of the duty in the "
         "radiant section. 75-80 % of the fuel heat reaches the CO₂ without an air preheater in a recuperated "
         "cycle, 88-92 % with one.",
         "Makes the cycle a stand-alone gas-fired power plant. In a recuperated cycle the CO₂ enters the heater at "
         "350-500 °C, so the flue leaves the heater hot and the fuel-to-power efficiency is well below the cycle "
         "efficiency unless a combustion-air preheater, a bottoming cycle or heat recovery (CHP) uses the flue "
         "heat.",
         "No waste heat or thermal-oil source is available; prime power or backup power from pipeline gas; "
         "turbine inlet up to about 650 °C with nickel-alloy radiant tubes.",
         "When a clean waste-heat stream or an indirect thermal-oil or molten-salt loop can supply the heat; sites "
         "without burner-management, emissions-permit or fired-equipment inspection capability. See footnote 1.",
         1},

        // 4 Generators
        {21, generators, "Permanent magnet high-speed", "01_Permanent_Magnet_High_Speed_Generator",
         "Rare-earth magnets on the rotor, held by a carbon-fibre or alloy sleeve, turn inside a wound stator; the "
         "turbine drives it directly at full speed and a power converter makes grid frequency.",
         "Efficiency about 95-97%, plus about 2-3% loss in the converter. 30,000-100,000 rpm for 50 kW-1 MW.",
         "No gearbox and no excitation losses: the best electrical efficiency at high speed. The magnets must stay "
         "below about 150 °C, so the rotor needs cooling.",
         "Most high-speed turbo-generators of 10 kW-1 MW; direct drive on foil or magnetic bearings.",
         "Hot casings without rotor cooling (the magnets lose strength); grids that want a machine without a "
         "converter.",
         std::nullopt},
        {22, generators, "Axial flux", "04_Axial_Flux_High_Speed_Generator",
         "The magnetic flux runs parallel to the shaft between disc-shaped rotors and stators, giving a short, "
         "flat machine with a high torque density.",
         "Efficiency about 94-96%. Best at moderate speeds up to about 30,000 rpm; large diameter for its length.",
         "The short rotor raises the bending critical speed and eases rotordynamics, but disc stresses limit the "
         "tip speed and so the power at high speed.",
         "Compact skids with short shafts; moderate-speed expanders such as screw or radial outflow machines.",
         "Very high speeds (disc stresses); long, slender rotor layouts.", std::nullopt},
        {23, generators, "Wound field", "03_Wound_Field_High_Speed_Generator",
         "The rotor carries a field winding fed through a brushless exciter, so voltage and reactive power follow "
         "the field current and the machine can run in synchronism with the grid.",
         "Efficiency about 94-97% at 1,500-3,600 rpm; needs a gearbox from turbine speed (about 97-98% efficient).",
         "Connects to the grid without a converter, but the gearbox and the excitation cost about 3-5% of output "
         "against a direct-drive permanent magnet machine.",
         "Units near 1 MW with a gearbox; grids that want reactive-power support; low-speed expanders.",
         "High-speed direct drive (the rotor winding cannot take the stress); small units.", std::nullopt},
        {24, generators, "Switched reluctance", "02_Switched_Reluctance_High_Speed_Generator",
         "A toothed iron rotor with neither windings nor magnets; power electronics switch the stator coils in "
         "sequence as the rotor teeth pass, turning shaft torque into current.",
         "Efficiency about 90-94%. A very robust rotor for up to about 60,000 rpm and high temperatures.",
         "Takes heat and over-speed with no magnets to lose, but torque ripple, noise and the lower efficiency cost "
         "about 2-4% of output.",
         "Hot or harsh surroundings; magnet-free designs; rotors that must survive an over-speed.",
         "Plants where efficiency comes first; installations sensitive to noise and vibration.", std::nullopt},

        // 5 Bearings
        {25, bearings, "Gas foil journal bearing", "01A_CO₂_Gas_Foil_Journal_Bearing",
         "A compliant lining of a smooth top foil on corrugated bump foils surrounds the shaft; at speed the shaft "
         "drags CO₂ into a thin wedge that lifts it clear of the foil. No oil and no external supply.",
         "Friction about 0.3% plus about 0.2% auxiliaries (cooling flow). Load capacity about 1-2 bar on the "
         "projected area; lift-off at a few thousand rpm.",
         "Running oil-free in the process CO₂ removes oil systems and oil contamination; rubbing at each start "
         "and stop limits the number of starts.",
         "Light high-speed rotors (10-300 kW) running in CO₂; hermetic turbo-generators.",
         "Heavy rotors; frequent starts without a wear coating; high shock loads.", std::nullopt},
        {26, bearings, "Gas foil thrust bearing", "01B_CO₂_Gas_Foil_Thrust_Bearing",
         "Tapered foil pads on bump springs face a thrust collar on the shaft; the turning collar builds a CO₂ "
         "film on each pad that carries the axial load.",
         "Friction about 0.3% plus about 0.2% auxiliaries. Load capacity about 0.5-1 bar on the pad area.",
         "Keeps the machine oil-free, but the low load capacity means the wheel thrust must be balanced by the "
         "rotor layout or a balance piston.",
         "Oil-free high-speed rotors on foil journals; back-to-back turbine and compressor wheels.",
         "Large unbalanced thrust; starts against a full pressure difference.", std::nullopt},
        {27, bearings, "Hydrostatic CO₂ gas bearing", "02_Externally_Pressurized_CO₂_Hydrostatic_Gas_Bearing",
         "CO₂ from the high-pressure side is fed through orifices into pockets around the shaft, so the film "
         "carries the rotor even at standstill.",
         "Friction about 0.2% plus about 0.8% auxiliaries (supply flow that bypasses the turbine). Supply 20-60 bar "
         "above casing pressure; high stiffness.",
         "No wear at start and stop and a stiff, precise rotor, but the supply flow is taken from the cycle and "
         "lowers net power.",
         "Frequent starts; heavy rotors; slow roll and turning gear duty.",
         "Plants that cannot spare the supply flow; dirty CO₂ that would block the orifices.", std::nullopt},
        {28, bearings, "Hybrid CO₂ gas bearing", "03_Hybrid_CO₂_Gas_Bearing",
         "Hydrostatic pockets lift the rotor for start-up and low speed, and a hydrodynamic film carries it at "
         "speed, so the external supply can be turned down once the rotor is up to speed.",
         "Friction about 0.3% plus about 0.4% auxiliaries. Higher load capacity than a foil bearing; wear-free "
         "starts.",
         "Wear-free starts with less supply flow than a purely hydrostatic bearing; the controlled supply adds "
         "valves and controls.",
         "Oil-free rotors with many starts; rotors too heavy for foil bearings alone.",
         "The simplest small units, where a foil bearing is enough.", std::nullopt},
        {29, bearings, "Tilting pad gas bearing", "04_CO₂_Tilting_Pad_Gas_Bearing",
         "Several pads pivot freely around the shaft, each forming its own converging CO₂ film; the pivots remove "
         "the cross-coupled forces that drive whirl.",
         "Friction about 0.4% plus about 0.2% auxiliaries. Very stable at high speed; clearances of 10-20 µm.",
         "Excellent rotordynamic stability at high speed; precise clearances and pivots raise the cost and call "
         "for careful control of alignment and thermal growth.",
         "High-speed rotors prone to whirl; dense CO₂, which carries more load than air.",
         "Low-cost units; rotors with large thermal growth or misalignment.", std::nullopt},
        {30, bearings, "Si3N4 hybrid ceramic ball bearing", "05_Si3N4_Hybrid_Ceramic_Angular_Contact_Ball_Bearing",
         "Silicon nitride balls run in steel races with an angular contact; the light, hard balls allow high "
         "speeds with little lubrication (grease or oil mist).",
         "Friction about 0.5% plus about 0.3% auxiliaries (lubrication and cooling). Speed factor (bore in mm "
         "times rpm) up to about 2-3 million; life rated in hours (L10).",
         "Cheap, compact and indifferent to starts and stops, but of finite life; the seal between bearing cavity "
         "and CO₂ adds leakage.",
         "Prototypes and 10-100 kW machines at moderate speed; test rigs.",
         "Continuous duty beyond the rated life; very high speeds; oil-free hermetic designs.", std::nullopt},
        {31, bearings, "Active magnetic bearing (AMB)", "06_Active_Magnetic_Bearing_AMB",
         "Electromagnets hold the shaft in a magnetic field without contact, driven by a digital controller from "
         "position sensors; the controller sets stiffness and damping.",
         "Friction about 0.2% plus about 0.5% auxiliaries (amplifiers and cooling). Air gap 0.3-0.5 mm; needs "
         "catch bearings and an uninterruptible supply.",
         "No wear and no oil, with vibration monitoring built in; controller power and the backup system cost net "
         "power and money.",
         "Hermetic machines of about 200 kW-1 MW; long life, high speed, remote monitoring.",
         "Small low-cost units; sites without a reliable supply for the controller.", std::nullopt},
        {32, bearings, "Oil tilting pad (hydrodynamic)", "07_Oil_Lubricated_Tilting_Pad_Hydrodynamic_Bearing",
         "Pivoting pads run in oil; the turning shaft drags oil into a wedge under each pad. The standard bearing "
         "of industrial turbines and compressors.",
         "Friction about 1.0% plus about 0.8% auxiliaries (oil pumps and coolers). Very high load capacity and "
         "damping; decades of proven life.",
         "Robust and well understood, but friction, oil-system power and the seals that keep oil out of the CO₂ "
         "cost net power, and leaking oil fouls the cycle.",
         "Geared machines near 1 MW; heavy rotors; plants that follow industrial practice.",
         "Hermetic oil-free designs; small high-speed rotors; sites without oil-system maintenance.",
         std::nullopt},
        {33, bearings, "Squeeze-film damped ball bearing", "08_Squeeze_Film_Damped_Ball_Bearing",
         "A rolling bearing sits in a housing with a thin oil film around its outer race; the film, squeezed by "
         "the orbiting rotor, damps the vibration as the shaft passes its critical speeds.",
         "Friction about 0.6% plus about 0.5% auxiliaries. Film 0.1-0.2 mm; cuts the vibration through a critical "
         "speed 3-10 times.",
         "Lets a simple rolling-bearing rotor run through bending critical speeds safely; adds an oil supply.",
         "Rotors that run above a critical speed on rolling bearings, as in aero-derived machines.",
         "Oil-free hermetic designs.", std::nullopt},
        {34, bearings, "Hybrid foil-magnetic bearing", "09_Hybrid_Foil_Magnetic_Bearing",
         "A magnetic bearing and a foil bearing share the load: the magnets carry the rotor at start-up and low "
         "speed and add damping, and the foil film carries it at speed and backs up the magnets.",
         "Friction about 0.3% plus about 0.3% auxiliaries. Wear-free starts with smaller magnets than a pure "
         "magnetic bearing.",
         "Combines the wear-free starts of magnetic bearings with the simplicity of foil bearings, at the price "
         "of more complex controls.",
         "Oil-free rotors with frequent starts that are too heavy for foil bearings alone.",
         "Simple low-cost units; projects that cannot take development risk.", std::nullopt},
        {35, bearings, "Auxiliary catch bearing (backup only)", "10_Auxiliary_Catch_Bearing",
         "Ball bearings or bushings with about half the clearance of the magnetic bearing gap; idle in normal "
         "running, they catch the rotor when the magnetic bearings fail or are overloaded.",
         "Friction about 0% in normal running (no contact) plus no auxiliaries. Rated for a limited number of "
         "full-speed drops (typically 5-20).",
         "None in normal running; protects the rotor, seals and wheels through a power loss or an overload of "
         "the magnetic bearings.",
         "Always, with active magnetic bearings.", "As a running bearing: it is a backup only.", std::nullopt},

        // 6 Cooling - primary heat rejection
        {36, primaryCooling, "Direct air-cooled CO₂ gas cooler", "01_Direct_Air_Cooled_CO₂_Gas_Cooler",
         "CO₂ runs in R744-rated finned tubes; fans blow ambient air across the coil. No water and no intermediate "
         "loop.",
         "CO₂ to air approach 8 K (14 F) · air rise 12 K · Water: none · Fit: Data-center Good · Solar Best · SMR "
         "Fair · Prime Best",
         "Compressor inlet follows the dry bulb (about 8 K above it). Fans cost about 1.5-2.5% of the heat "
         "rejected. On hot afternoons the cycle loses power.",
         "No-water sites, cool climates, mobile skids, prime power.",
         "Hot afternoons (above about 30 °C) unless a trim or adiabatic stage is added.", std::nullopt},
        {37, primaryCooling, "Adiabatic / hybrid direct CO₂ gas cooler", "02_Adiabatic_Hybrid_Direct_CO₂_Gas_Cooler",
         "A direct air-cooled CO₂ coil with wetted pads or sprays in front of it; on hot days water evaporates "
         "into the incoming air and cools it towards the wet bulb.",
         "CO₂ to air approach 8 K (14 F) · air precooled to within 3-5 K (5-9 F) of the wet bulb · Water: hot "
         "days only, about 10-30% of a wet tower · Fit: Data-center Best · Solar Good · SMR Good · Prime Good",
         "Holds the compressor inlet 5-10 K lower than a dry cooler on hot afternoons, recovering most of the "
         "lost power for little water; the pads add about 0.5% fan power.",
         "Hot, dry climates with some water; protection of peak-season output.",
         "Sites with no water at all; humid climates, where evaporation gains little; hard water (scale on the "
         "pads).",
         std::nullopt},
        {38, primaryCooling, "PCHE precooler + wet cooling tower", "03_PCHE_Precooler_and_Wet_Cooling_Tower",
         "A PCHE cools the CO₂ with water from an open evaporative cooling tower, which cools the water towards "
         "the wet bulb.",
         "CO₂ to water approach 5 K (9 F) · range 10 K (18 F) · tower approach 4 K (7 F) to wet bulb · Water: "
         "about 1.5-2 m³ per MWh rejected · Fit: Data-center Good · Solar Fair · SMR Best · Prime Good",
         "The lowest compressor inlet in hot, dry weather (about 10 K above the wet bulb) and so the most net "
         "power; pumps and fans take about 1-1.5% of the heat rejected.",
         "Sites with water; large plants in steady service; hot climates.",
         "Water-scarce sites; freezing climates without winterising; sites that cannot accept a plume or "
         "Legionella control.",
         std::nullopt},
        {39, primaryCooling, "PCHE / brazed plate + closed glycol loop + dry cooler",
         "04_Closed_Glycol_Loop_and_Dry_Cooler",
         "A PCHE or brazed plate exchanger passes the CO₂ heat to a water-glycol loop, which a finned-tube dry "
         "cooler rejects to the air; the CO₂ stays inside the building.",
         "CO₂ to glycol approach 5 K (9 F) · glycol to air approach 8 K (14 F) · Water: none · Fit: Data-center "
         "Good · Solar Good · SMR Fair · Prime Good",
         "Two approaches in series put the compressor inlet about 13 K above the dry bulb, which costs power "
         "against direct air cooling; the glycol pump adds about 0.5%.",
         "Sites that do not want CO₂ piping on the roof; freezing climates; indoor skids.",
         "Hot climates, where the double approach pushes the compressor inlet far above the critical "
         "temperature.",
         std::nullopt},
        {40, primaryCooling, "PCHE + closed-circuit evaporative fluid cooler",
         "05_PCHE_and_Closed_Circuit_Evaporative_Fluid_Cooler",
         "A PCHE passes the CO₂ heat to a clean closed water loop, which runs through a coil sprayed with "
         "recirculated water and swept by air, so the loop water never meets the air.",
         "CO₂ to water approach 5 K (9 F) · coil approach 5-7 K (9-13 F) to wet bulb · Water: about 1.2-1.8 m³ "
         "per MWh rejected · Fit: Data-center Best · Solar Fair · SMR Good · Prime Good",
         "Close to wet-tower performance with a clean loop that keeps the PCHE channels clear; more fan power and "
         "cost than an open tower.",
         "Sites with water that want a clean closed loop; precoolers that must not foul.",
         "Water-scarce sites; freezing climates without a dry mode.", std::nullopt},
        {41, primaryCooling, "Once-through water-cooled PCHE (sea / river / lake)", "06_Once_Through_Water_Cooled_PCHE",
         "Water drawn from the sea, a river or a lake flows once through the PCHE (titanium or duplex steel for "
         "seawater) and returns a few degrees warmer.",
         "CO₂ to water approach 5 K (9 F) · water rise 5-8 K (9-14 F) · Water: large flow, returned to the source "
         "· Fit: Data-center Fair · Solar Poor · SMR Best · Prime Good",
         "Cold, steady water gives the lowest and steadiest compressor inlet, often cold enough for a "
         "transcritical cycle; intake screens and pumps cost about 0.5-1%.",
         "Coastal and riverside plants; marine use; cold water sources.",
         "Inland sites; strict thermal-discharge permits; unfiltered fouling water (the PCHE channels block).",
         std::nullopt},

        // 7 Cooling - trim
        {42, trimCooling, "LiBr absorption chiller trim cooler", "07_LiBr_Absorption_Chiller_Trim_Cooler",
         "A lithium bromide-water absorption chiller, driven by waste heat such as the turbine exhaust or the "
         "flue, makes chilled water that cools the CO₂ the last few kelvin to the compressor inlet.",
         "COP about 0.7 (single effect) · drive heat 80-120 °C · chilled water 7 °C (45 °F) · Fit: Data-center "
         "Good · Solar Good · SMR Fair · Prime Good",
         "Holds the compressor inlet near the critical point on hot days with low-grade heat instead of "
         "electricity, recovering several percent of net power at the peak.",
         "Hot climates with waste heat at 80-120 °C to spare; plants that lose much power on hot afternoons.",
         "No spare low-grade heat; cool climates, where the trim is seldom needed.", std::nullopt},
        {43, trimCooling, "Electric vapor-compression chiller trim", "09_Electric_Vapor_Compression_Chiller_Trim_Cooler",
         "An electric vapour-compression chiller cools water or glycol that trims the CO₂ leaving the main cooler "
         "down to the compressor inlet temperature.",
         "COP about 4-6 · trim 3-8 K (5-14 F) · size for the hot-hour share of the heat rejected · Fit: "
         "Data-center Best · Solar Fair · SMR Fair · Prime Good",
         "The chiller power (heat trimmed divided by the COP) comes off the net output, but on hot days the colder "
         "compressor inlet gains more than it costs.",
         "Short hot periods; sites without waste heat for an absorption chiller; sites with chillers in place.",
         "All-day use in hot climates (a steady power drain); small gains below the chiller power.", std::nullopt},
        {44, trimCooling, "Cold thermal storage trim (chilled water / ice)", "10_Cold_Thermal_Storage_Cooling",
         "A tank of chilled water or ice is charged when cooling is cheap, at night, and discharged to trim the "
         "CO₂ during the hot hours.",
         "Chilled water about 1.2 kWh per m³ and K · ice about 85 kWh per m³ · size for the trim duty times the "
         "hot hours · Fit: Data-center Good · Solar Best · SMR Fair · Prime Fair",
         "Moves the chiller work to the night, when it is cheaper and more efficient, and keeps the afternoon "
         "output; the tank adds space and cost.",
         "Solar plants with an afternoon peak; sites with cheap night power or night-sky cooling.",
         "Round-the-clock duty in hot climates; sites without room for the tank.", std::nullopt},

        // 8 Cooling - heat recovery
        {45, heatRecovery, "Split CHP precooler + trim cooler", "08_Split_CHP_Precooler_and_Trim_Cooler",
         "The heat rejection is split: a first precooler passes the hot part of the CO₂ heat (about 60-90 °C) to a "
         "district-heating or process-water loop, and a trim cooler rejects the rest to ambient.",
         "Heat recovered 50-70% of the heat rejected · hot water 60-80 °C · trim approach 5 K (9 F) · Fit: "
         "Data-center Good · Solar Fair · SMR Good · Prime Best",
         "Turns rejected heat into useful heat and lifts the total efficiency to 70-85%; net power is unchanged "
         "while the trim cooler still reaches the compressor inlet temperature.",
         "Sites with a heat demand: district heating, process water, building heat.",
         "No heat user; heat demand that swings widely without a trim cooler sized to cover it.", std::nullopt},

        // 9 Cooling - night-time option
        {46, nightCooling, "Night-sky radiative panels - night-time precooler", "11_Night_Sky_Radiative_Cooler",
         "Panels facing the clear night sky radiate heat to space through the atmospheric window (8-13 µm) and "
         "cool a water loop that precools the CO₂ at night.",
         "Emissivity 0.95 · reflector sky view 0.92 · net cooling 60-100 W/m² on clear nights · 10-15 m² per kW",
         "Lowers the compressor inlet at night for free, but the area is large and the cooling fades under cloud "
         "or humid skies.",
         "Desert sites with clear, dry nights; support for an air cooler.",
         "Humid or cloudy climates; daytime duty; sites short of area.", std::nullopt},
        {47, nightCooling, "Night-sky radiative panels - charge cold storage", "11_Night_Sky_Radiative_Cooler",
         "The same panels chill the cold-storage tank overnight; the tank trims the CO₂ during the hot hours.",
         "Emissivity 0.95 · reflector sky view 0.92 · 2-4 m² per kW",
         "Free cold for daytime trim when the night sky is clear and dry; feasibility depends on the dew point.",
         "Dry desert sites with cold storage for the afternoon peak.",
         "Humid nights (panels cannot reach chilled-water temperature).", std::nullopt},
    };
}

// Builds the glossary as eight groups, each with a title and a list of terms. Terms stand in order
// of subject and not of the alphabet, so neighbours explain each other, as with pinch and
// approach. Many entries state what the app does, such as rounding the design pressure up to 5 bar
// g steps or sizing the shaft for at least 1.25 times running speed. These are sentences, not
// settings read from the calculation, so a change to the calculation has to be carried into the
// text by hand.
std::vector<LegendTermGroup> makeTermGroups()
{
    // The braces nest as group, then list of terms, then a pair of name and definition. Several
    // figures also stand on cards or in the footnote, for example the 15-30 kW/m² of radiant flux,
    // the zigzag angle of 30-45° and the recuperator effectiveness of 0.90-0.97; change them
    // together. The formulas can be checked with numbers: the heat rate at 40% efficiency is 3,600
    // / 0.40 = 9,000 kJ/kWh, and the cylinder formula with P = 25 MPa, R = 50 mm, S = 150 MPa and
    // E = 1 gives 1,250 / (150 - 15), about 9.3 mm. P and S need the same unit.
    return {
        {"Thermodynamics and CO₂",
         {
             {"sCO₂ (supercritical CO₂)",
              "Carbon dioxide above its critical point (31.0 °C, 73.8 bar): a dense fluid that is neither liquid "
              "nor gas, used as the working fluid of the cycle."},
             {"Critical point",
              "The end of the liquid-vapour line, 30.98 °C and 73.77 bar for CO₂ (density 467.6 kg/m³); above it "
              "liquid and gas can no longer be told apart."},
             {"Pseudo-critical temperature",
              "At a pressure above the critical, the temperature where cp peaks and density falls fastest; about "
              "35 °C at 80 bar and 45 °C at 100 bar. Heat transfer and compressor behaviour change sharply near it."},
             {"Transcritical cycle",
              "A cycle that rejects heat below the critical pressure, condensing the CO₂ so a pump replaces the "
              "compressor, and takes heat above it; it needs cooling water of about 15-20 °C or colder."},
             {"Span & Wagner equation of state",
              "The reference equation of state for CO₂ (Span and Wagner, 1996), a Helmholtz energy function "
              "accurate to about 0.03-0.05 % in density; the app computes every CO₂ property from it."},
             {"Enthalpy (h)",
              "Energy content per unit mass of a flowing fluid, kJ/kg; the difference of h across a machine or "
              "exchanger is its work or heat per kilogram."},
             {"Entropy (s)",
              "A state property in kJ/(kg K) that stays constant in an ideal, loss-free expansion or compression; "
              "losses always raise it."},
             {"Isentropic efficiency",
              "Actual work divided by the ideal (constant-entropy) work, for a turbine; ideal divided by actual for "
              "a compressor."},
             {"Two-phase margin",
              "How far the compressor inlet or any point of the inducer stays from the saturation line, in K or "
              "bar; local acceleration can flash the CO₂ inside the dome, so keep a margin of a few kelvin."},
         }},
        {"Cycle",
         {
             {"Brayton cycle",
              "A gas cycle of compression, heating at constant pressure, expansion and cooling at constant "
              "pressure; the sCO₂ cycle is a closed Brayton cycle."},
             {"Simple cycle",
              "Compressor, heater, turbine and cooler only, without a recuperator; it suits heat sources that can "
              "be cooled far down, such as exhaust gas."},
             {"Recuperated cycle",
              "A simple cycle with a recuperator that heats the compressed CO₂ with the turbine exhaust; it raises "
              "cycle efficiency from about 20-25 % to 30-40 %."},
             {"Recompression cycle",
              "A recuperated cycle with two recuperators and a second compressor that takes part of the flow "
              "before the cooler, avoiding the internal pinch of the low-temperature recuperator; about 3-5 points "
              "more efficient at high turbine inlet temperatures."},
             {"Split fraction",
              "In a recompression cycle, the share of the flow sent to the recompressor, typically 0.25-0.40; the "
              "app optimises it unless you set it."},
             {"Turbine inlet temperature (TIT)",
              "Temperature of the CO₂ entering the turbine, the main lever on cycle efficiency; set by the heat "
              "source and by the heater and turbine materials (about 550-700 °C)."},
             {"Approach temperature",
              "The smallest temperature difference between the two streams of an exchanger at its ends, in K; for "
              "the cooler, the CO₂ outlet minus the coolant inlet."},
             {"Heat rate",
              "Heat (or fuel) input per kWh of output, kJ/kWh; 3,600 divided by efficiency."},
             {"Back-work ratio",
              "Compressor work divided by turbine work; about 0.3-0.4 for sCO₂ Brayton cycles against 0.5-0.6 "
              "for air gas turbines, which makes sCO₂ tolerant of machine losses."},
             {"Specific work",
              "Net work per kilogram of CO₂, kJ/kg; high specific work means less flow and smaller machines and "
              "exchangers for the same power."},
             {"Volume ratio",
              "Inlet over outlet density (outlet over inlet volume) across an expander; decides whether a fixed "
              "built-in ratio machine such as a screw expander fits the cycle."},
             {"Pressure loss (HP / LP side)",
              "Pressure drop in the exchangers between compressor and turbine (high-pressure side) and between "
              "turbine and compressor (low-pressure side), as a fraction of pressure; fed back from the Heat "
              "Exchangers page."},
             {"Fuel-to-shaft efficiency",
              "Turbine shaft power less compressor power, divided by the fuel heat (LHV) of a fired cycle; lower "
              "than the cycle efficiency by the heater's efficiency."},
         }},
        {"Design points and designer's terms",
         {
             {"Design point",
              "The one set of conditions (heat source, ambient, power) for which the plant is sized; all other "
              "conditions are off-design."},
             {"Off-design / part load",
              "Operation away from the design point, at other ambient or heat-source conditions or lower power; "
              "the app predicts it on the Off-Design page with the design's fixed geometry."},
             {"Pinch point",
              "The place inside an exchanger where the two streams come closest in temperature; it limits the "
              "heat transferred and may lie inside the exchanger rather than at an end."},
             {"Pinch vs approach",
              "The approach is the temperature difference at an end of the exchanger, the pinch the smallest "
              "anywhere inside; with CO₂'s changing cp the two differ, and the pinch governs."},
             {"Hot-end / cold-end approach",
              "The temperature differences at the hot and the cold end of an exchanger; for a recuperator the "
              "hot-end approach is turbine outlet minus heated CO₂ outlet."},
             {"Terminal temperature difference (TTD)",
              "The temperature difference between the streams at a terminal (end) of an exchanger; the same idea "
              "as an end approach, used in feedwater-heater and condenser practice."},
             {"Temperature cross",
              "The cold stream leaves hotter than the hot stream leaves; possible in counterflow, impossible in a "
              "single shell pass of a shell-and-tube exchanger."},
             {"Temperature glide",
              "The temperature change of a stream along an exchanger; sensible heat glides, a pure fluid "
              "evaporating or condensing does not."},
             {"Capacity rate (m·cp)",
              "Mass flow times specific heat, W/K; the stream with the smaller capacity rate changes temperature "
              "more."},
             {"C_min / C_max, NTU",
              "The smaller and larger capacity rates and their ratio; NTU = UA / C_min measures exchanger size, and "
              "effectiveness follows from NTU and the ratio."},
             {"Heat-source utilization",
              "The share of the available heat that the cycle takes up, set by how far the heat source is cooled; "
              "net power depends on it as much as on cycle efficiency."},
             {"Optimum pressure ratio",
              "The turbine pressure ratio that gives the most net power (or efficiency) for given temperatures; "
              "the app searches for it, typically 2.5-3.5 for sCO₂."},
             {"Margin",
              "The distance between an operating value and its limit, in the limit's own units or in percent; "
              "designs carry margins for uncertainty and ageing."},
             {"Surge margin",
              "How far the operating flow is above the surge flow at the same speed, usually expressed in percent; "
              "10-20 % is typical."},
             {"Choke margin",
              "How far the operating flow is below the choke (maximum) flow at the same speed, in percent; about "
              "5-10 % is usually kept."},
             {"Turndown",
              "The ratio of maximum to minimum stable output of a machine, burner or plant, for example 4:1."},
             {"Gross vs net power",
              "Gross power is the generator output; net power is gross less the auxiliaries (fans, pumps, bearing "
              "and controls supply)."},
             {"Parasitic (auxiliary) load",
              "Power used by the plant itself: cooling fans, pumps, chillers, bearing supply and controls; "
              "typically 2-5 % of gross output."},
             {"Rated vs design conditions",
              "Rated conditions are those a vendor guarantees; design conditions are the ones the plant was sized "
              "for; they need not match."},
             {"Ambient design temperature",
              "The dry-bulb air temperature used to size the cooler, often the 1 % or 0.4 % summer value of the "
              "site; it sets the compressor inlet of air-cooled plants."},
             {"Wet-bulb, range and approach (cooling towers)",
              "The wet bulb is the lowest temperature evaporation can reach; range is the water's cooling in the "
              "tower and approach the cold water minus the wet bulb, typically 3-5 K."},
             {"Initial temperature difference (ITD)",
              "Hot fluid inlet minus cooling air inlet, the figure by which air coolers and dry coolers are rated; "
              "duty is roughly proportional to it."},
             {"Fouling factor",
              "An added thermal resistance for deposits on a surface, m² K/W (TEMA tables, for example 0.00018 for "
              "treated cooling water); it enlarges the exchanger."},
             {"Mass velocity (G)",
              "Mass flow per unit flow area, kg/(m² s); it sets the heat transfer coefficient and pressure drop of "
              "a channel."},
             {"rho·v² limit",
              "Density times velocity squared at nozzles and inlets (TEMA about 2,230 kg/(m s²)); limits erosion "
              "and tube vibration."},
             {"Wall superheat / film temperature",
              "How much hotter the tube wall is than the bulk fluid, and the mean of wall and bulk temperatures "
              "used for properties; near the pseudo-critical temperature it can spoil heat transfer."},
             {"Widom line",
              "The line above the critical point along which cp peaks (the pseudo-critical line); crossing it, "
              "CO₂ changes from liquid-like to gas-like."},
             {"Compressibility factor (Z)",
              "Z = p v / (R T), 1 for an ideal gas; near the critical point CO₂ has Z of about 0.2-0.4, so "
              "ideal-gas formulas fail."},
             {"Real-gas effects",
              "Departures from ideal-gas behaviour (Z far from 1, cp varying strongly); the app uses real "
              "properties throughout, which matters most in the compressor and the cooler."},
             {"Flow coefficient / loading coefficient",
              "Axial (or meridional) velocity over blade speed, and stage work over blade speed squared; together "
              "they place a stage on a Smith chart of efficiency."},
             {"Degree of reaction",
              "The share of a stage's enthalpy drop taken in the rotor; 0 for a pure impulse stage, about 0.5 for "
              "a typical axial stage."},
             {"Tip speed",
              "Blade speed at the outer radius, m/s; limited by stress to about 500-600 m/s for steel and nickel "
              "wheels, and it sets the work one stage can do."},
             {"Incidence and deviation",
              "The angle between the flow and the blade at inlet (incidence) and at outlet (deviation); incidence "
              "off design raises loss."},
             {"Thrust balance",
              "Arranging wheels, balance pistons and seals so the net axial force on the rotor stays within the "
              "thrust bearing's capacity."},
             {"Campbell diagram",
              "A chart of natural frequencies against running speed with the excitation orders; crossings near "
              "the operating speed show resonances to avoid."},
             {"Inventory control",
              "Changing the CO₂ mass in the loop (with a storage tank) to change pressures and output at part load "
              "while keeping the temperatures and efficiency."},
             {"Bypass and throttle control",
              "Part-load control by passing flow around the turbine or throttling it; simple and fast but "
              "wasteful, as the throttled pressure does no work."},
             {"MAWP",
              "Maximum allowable working pressure: the highest pressure at the top of a vessel at its design "
              "temperature (ASME VIII); the relief valve is set at or below it."},
             {"Design temperature",
              "The metal temperature a pressure part is designed for, at least the highest operating temperature "
              "plus a margin; the app rounds it up to 5 °C steps."},
             {"Corrosion allowance",
              "Extra wall thickness added for metal lost over the design life, often 1.5-3 mm for carbon steel and "
              "0 for stainless steel in dry CO₂."},
             {"Hydrostatic test",
              "Pressure test with water before service, at 1.3 times the MAWP (ASME VIII-1) corrected for "
              "temperature."},
             {"Creep life (Larson-Miller)",
              "Time to rupture under stress at high temperature, estimated from the Larson-Miller parameter "
              "T (C + log t); API 530 uses it to size heater tubes for about 100,000 h."},
             {"NPSH and subcooling",
              "Net positive suction head: the margin of pump inlet pressure above vapour pressure, m; with liquid "
              "CO₂ keep 2-5 K of subcooling to avoid cavitation."},
             {"Exergy",
              "The largest work obtainable from a stream as it comes to ambient conditions, kJ/kg; exergy losses "
              "show where a cycle wastes potential work."},
             {"Heat release",
              "Fuel heat liberated per unit firebox volume or per unit time, kW/m³ or MW; burner and firebox sizes "
              "follow from it."},
             {"Wobbe index",
              "Heating value divided by the square root of the gas's relative density, MJ/m³; gases of equal "
              "Wobbe index give the same heat input through the same burner."},
             {"Flux factor",
              "Ratio of local peak to average radiant heat flux on a tube (API 530), about 1.8 for a single row "
              "against the wall; the peak sets the tube metal temperature."},
         }},
        {"Turbomachinery",
         {
             {"Specific speed (Ns) / specific diameter (Ds)",
              "Dimensionless groups of speed, flow and head (Ns = ω √Q / Δh^0.75) and of size; the Balje chart "
              "shows which machine type is most efficient at a given Ns and Ds."},
             {"Velocity triangle",
              "The vector triangle of absolute, relative and blade velocity at a blade edge; the Euler equation "
              "gives stage work from the change of swirl velocity times blade speed."},
             {"Slip",
              "The flow leaving an impeller lags the blade angle, reducing work; the slip factor, typically "
              "0.85-0.92 (Wiesner), corrects for it."},
             {"Surge",
              "Flow reversal in a compressor when flow falls too low for the pressure it must make; violent and "
              "damaging, so controls keep a surge margin."},
             {"Choke",
              "The flow limit of a compressor or turbine passage where the flow reaches the speed of sound at the "
              "throat; more flow cannot pass."},
             {"Radial inflow turbine (RIT)",
              "A turbine in which gas enters at the rim and leaves near the axis; the usual single-stage expander "
              "of small sCO₂ units, about 85 % efficient."},
             {"Radial outflow turbine (ROT)",
              "Brenmoor design with outward flow through several stages on one disc."},
             {"Disk friction",
              "Power lost to the fluid dragged along the back and front faces of a rotating disc; large in dense "
              "CO₂, often 1-3 % of stage work in small machines."},
             {"Critical speed",
              "Shaft speed at a bending resonance; the shaft is sized for at least 1.25 times running speed."},
         }},
        {"Heat exchangers",
         {
             {"PCHE (printed circuit heat exchanger)",
              "A diffusion-bonded block of plates with chemically etched channels of about 1-2 mm; very compact "
              "(1,000-2,500 m²/m³) and rated to about 500 bar."},
             {"Zigzag channel",
              "A PCHE channel that changes direction every few millimetres (angle 30-45°); it breaks up boundary "
              "layers for 2-3 times the heat transfer of a straight channel at a higher pressure drop."},
             {"Shell-and-tube",
              "Tubes in a cylindrical shell with baffles (TEMA); robust and cleanable but large at sCO₂ "
              "pressures."},
             {"Finned tube",
              "A tube with external fins that multiply the gas-side surface 5-20 times; used for air coolers and "
              "waste-heat exchangers."},
             {"UA",
              "Overall heat transfer coefficient times area, W/K: the exchanger's conductance, equal to the duty "
              "divided by the mean temperature difference."},
             {"LMTD",
              "Log-mean temperature difference of the two end differences, K; duty = UA × LMTD for constant "
              "properties."},
             {"Effectiveness",
              "Heat transferred divided by the most that could be transferred (C_min times the inlet temperature "
              "difference); 0.90-0.97 for sCO₂ recuperators."},
             {"Internal pinch",
              "A pinch that lies inside the exchanger because the cp of CO₂ varies; end temperatures alone miss "
              "it, so the app uses a segment model."},
             {"Segment model",
              "The exchanger is cut into equal-duty slices with real CO₂ properties in each, so the pinch and "
              "local coefficients are found explicitly."},
             {"Gnielinski correlation",
              "Nusselt number for turbulent flow in tubes from the friction factor, Reynolds and Prandtl numbers; "
              "valid for Re from 3,000 to 5 million, used for single-phase CO₂."},
             {"Jackson / Dang & Hihara",
              "Correlations for heat transfer to supercritical CO₂ near the pseudo-critical temperature, which "
              "correct for the property changes across the wall film (Jackson for heating, Dang & Hihara for "
              "cooling)."},
             {"Hydraulic diameter",
              "Four times the flow area divided by the wetted perimeter, m; lets round-tube correlations serve "
              "other channel shapes."},
             {"Reynolds / Prandtl / Nusselt number",
              "Inertia over viscous forces (Re = ρ v D / μ), momentum over thermal diffusivity (Pr = cp μ / k), and "
              "the heat transfer coefficient in dimensionless form (Nu = h D / k)."},
             {"Fin efficiency",
              "Heat the fin actually transfers divided by what it would transfer at base temperature everywhere; "
              "0.7-0.9 for aluminium or steel fins on air coolers."},
             {"Face velocity",
              "Air velocity approaching the face of a coil, m/s; typically 2-3.5 m/s, trading fan power against "
              "coil size."},
             {"LMTD correction (F)",
              "Factor below 1 applied to the counterflow LMTD for cross-flow and multi-pass exchangers; designs "
              "keep F above about 0.8."},
         }},
        {"Combustion and fired heaters",
         {
             {"LHV / HHV",
              "Lower and higher heating value of a fuel, MJ/kg; HHV includes the latent heat of the water formed, "
              "LHV does not. Natural gas: LHV about 50 MJ/kg, HHV about 11 % higher."},
             {"Excess air",
              "Air supplied above the stoichiometric amount, in percent; 10-20 % for gas burners. More excess air "
              "lowers flame temperature and raises stack loss."},
             {"Adiabatic flame temperature",
              "The temperature the flue gas would reach with no heat loss; for natural gas and cold air about "
              "1,950 °C at stoichiometric air and about 1,800 °C with 15 % excess air."},
             {"Radiant section",
              "The firebox part of a fired heater where tubes see the flame and take heat mainly by radiation, "
              "typically 50-65 % of the duty."},
             {"Convection section",
              "The tube bank in the flue path above the firebox, where flue gas heats the tubes by convection; "
              "bare shield rows first, then finned rows."},
             {"Bridgewall temperature",
              "Flue-gas temperature leaving the radiant section, typically 850-1,050 °C; it sets the split of duty "
              "between radiant and convection sections."},
             {"Shield rows",
              "The first two or three bare-tube rows of the convection section, which also see radiation from the "
              "firebox; they carry the highest convection flux."},
             {"Radiant (heat) flux",
              "Heat absorbed per unit outside tube area in the radiant section, kW/m²; kept at about 15-30 kW/m² "
              "for sCO₂ tubes."},
             {"Tube metal temperature",
              "Temperature of the tube wall, fluid temperature plus film and wall rises at the local flux; the "
              "hottest point sets the alloy and the creep life (API 530)."},
             {"Fin tip temperature",
              "Temperature at the outer edge of a convection fin, above the tube wall; limits the fin material "
              "(carbon steel to about 455 °C, stainless steel higher)."},
             {"Air preheater",
              "An exchanger heating the combustion air with the flue gas leaving the heater; it raises fuel "
              "efficiency by 10-15 points at the cost of fans and NOx."},
             {"Stack loss",
              "Heat leaving with the flue gas, in percent of fuel heat; about 1 point per 20-25 K of stack "
              "temperature for natural gas."},
             {"Dew point",
              "Temperature at which water (about 55-60 °C for natural gas) or sulfuric acid condenses from the "
              "flue gas; metal below it corrodes."},
             {"Draft",
              "The pressure difference that moves air and flue gas through the heater, Pa; natural draft from a "
              "hot stack, or forced and induced draft fans."},
             {"Burner management system (BMS)",
              "The safety system that purges, lights, supervises and shuts off the burners (NFPA 85/86, "
              "EN 746-2); it trips the fuel on flame loss or unsafe conditions."},
         }},
        {"Mechanical and codes",
         {
             {"Design pressure",
              "The pressure a part is designed for, at least the highest operating pressure plus a margin (often "
              "10 %); the app rounds it up to 5 bar g steps."},
             {"Allowable stress (S)",
              "The largest stress permitted in a pressure part at its design temperature, MPa, from the code's "
              "material tables (ASME II-D); it falls as temperature rises."},
             {"ASME VIII-1 UG-27",
              "The code formula for the wall thickness of a cylinder under internal pressure: t = P R / (S E − "
              "0.6 P); the app uses it for the mechanical checks."},
             {"API 560 / API 530",
              "API 560 covers the design of fired heaters for general refinery service; API 530 the thickness and "
              "creep life of their heater tubes."},
             {"Creep",
              "Slow, continuing deformation of metal under stress at high temperature (above about 0.4 of the "
              "melting temperature); it governs the design of carbon steel above about 425 °C and of stainless "
              "steels above about 550 °C."},
             {"Settle-out pressure",
              "Pressure of the whole loop when it stops and temperatures equalize; sets relief and casing "
              "ratings."},
         }},
        {"Plant and files",
         {
             {"P&ID",
              "Piping and instrumentation diagram: the drawing of equipment, piping, valves, instruments and "
              "control loops; the app draws it on the P&ID page."},
             {"ISA-5.1",
              "The standard for instrument symbols and tags in P&IDs, for example PT for a pressure transmitter "
              "and TIC for a temperature controller."},
             {"Relief valve (API 520)",
              "A valve that opens at its set pressure to protect equipment from overpressure; API 520 gives its "
              "sizing, API 526 the standard orifice letters (D to T)."},
             {"CO₂ inventory",
              "Mass of CO₂ in the loop; affects fill, settle-out pressure and control."},
             {"STEP / STL / DXF",
              "File formats the app exports: STEP for 3-D solids, STL for triangle meshes and DXF for 2-D "
              "drawings, readable by CAD programs."},
         }},
    };
}

// Builds the list of footnotes, at present one note made of titled paragraphs. Its number is
// written in three places that nothing ties together: here, in the last field of card 20, and in
// the words "See footnote 1." at the end of that card's advice. Renumbering the note means
// changing all three, and removing it would leave the card pointing at nothing. A second note
// needs a number of its own, and a card can refer to just one note, as its last field holds a
// single optional number.
std::vector<LegendFootnote> makeFootnotes()
{
    // Each note has its number, a title and a list of heading and text pairs. The figures hang
    // together and with card 20. An average flux of 20 kW/m² with the peak factor of 1.8 gives 36
    // kW/m² at the hottest place, which is what sets the tube metal temperature. A cycle
    // efficiency of 40% and a heater that passes on 78% of the fuel heat give 0.40 x 0.78, about
    // 31% from fuel to shaft. At 200 kg of CO₂ per MWh of fuel that is about 640 kg per MWh of
    // power, before generator losses and auxiliaries. The paragraph on the limits of the model
    // describes calculations made elsewhere and must follow them.
    return {
        {1,
         "Front-end direct combustion (a natural-gas burner firing the CO₂ tubes)",
         {
             {"Tube metal temperature and creep",
              "The radiant tubes carry 200-300 bar CO₂ at 500-700 °C while facing a flame of 1,800-2,000 °C. The "
              "hottest tube metal, the CO₂ outlet temperature plus the film and wall rise at peak flux, sets the "
              "alloy: 316H up to about 600 °C metal, Alloy 617 or 740H above. On a single row against the "
              "refractory the peak flux is about 1.8 times the average, so the average flux is kept at "
              "15-30 kW/m², lower than in refinery heaters. Creep life must be checked to API 530; the "
              "application's check is an elastic first estimate only."},
             {"Loss of CO₂ flow",
              "When the CO₂ flow stops in a hot firebox the tubes overheat within seconds to minutes, and the "
              "refractory keeps radiating after a burner trip. A low-flow trip, a burner management system and a "
              "way to keep CO₂ circulating (or to vent it safely) after a trip are mandatory."},
             {"Burner management and codes",
              "A burner management system with purge, flame supervision, fuel safety shut-off valves and "
              "interlocks is required (NFPA 85/86 in the USA, EN 746-2 in Europe), with the heater designed to "
              "API 560 and its tubes to API 530. The pressure parts are fired pressure equipment, not an ASME VIII "
              "exchanger, and local inspection and certification rules apply."},
             {"Tube rupture inside a firebox",
              "A tube failure releases high-pressure CO₂ into the firebox, puts out the flame, pressurizes the "
              "casing and can push flue gas and CO₂ out of the openings. Explosion and relief doors, a casing "
              "design pressure and CO₂ detection around the heater (an asphyxiation hazard) are needed."},
             {"Hot stack in a recuperated cycle",
              "The recuperator returns the CO₂ to the heater at 350-500 °C, so the flue cannot be cooled much "
              "below that and 20-30 % of the fuel heat leaves the stack. The options are a combustion-air "
              "preheater (which raises flame temperature and NOx), a bottoming ORC, process heat (CHP) or a "
              "simple layout with a cold heater inlet. The application shows the fuel-to-shaft efficiency "
              "separately from the cycle efficiency."},
             {"Emissions",
              "NOx rises steeply with flame temperature and air preheat; CO and unburned hydrocarbons appear at low "
              "excess air or deep turndown. Low-NOx burners, flue-gas recirculation or SCR may be required by the "
              "permit. CO₂ emissions are about 200 kg per MWh of fuel (LHV); the application reports kg per MWh "
              "of electricity."},
             {"Flame impingement and firebox proportions",
              "Flames that touch the tubes overheat them locally. Burner-to-tube clearance, flame length against "
              "firebox height and the height-to-diameter ratio (API 560: up to 2.75 for vertical cylindrical "
              "heaters) are checked only as guides; burner vendor data govern."},
             {"Flow distribution and turndown",
              "Parallel CO₂ passes must be balanced, with a flow meter and control valve per pass, or one pass runs "
              "hot. Burners turn down only about 4:1 to 10:1, so at low load the CO₂ flow, burner stability and "
              "draft are managed together."},
             {"Start-up, thermal cycling and refractory",
              "Refractory needs controlled dry-out; tubes and supports need ramp-rate limits to avoid thermal "
              "fatigue. Frequent cycling shortens creep-fatigue life."},
             {"Draft and fans",
              "Natural draft needs stack height; an air preheater needs forced and induced draft fans (balanced "
              "draft), which add power, controls and trips."},
             {"Fuel quality and corrosion",
              "Changes in gas composition (Wobbe index) change the heat release and the flame shape. Sulfur raises "
              "the acid dew point, and with an air preheater the stack must stay above it; the application uses a "
              "minimum stack temperature of 120 °C by default."},
             {"Indirect alternative",
              "A thermal-oil loop (to about 400 °C) or a molten-salt loop (to about 565 °C) between burner and CO₂ "
              "keeps the flame away from the high-pressure CO₂, evens out the heat flux and simplifies the CO₂ "
              "heater (PCHE or shell-and-tube), at the cost of a second loop, its pump power and a temperature "
              "limit."},
             {"Limits of this model",
              "The furnace is a well-stirred (one-zone) model with a gray-gas emissivity fitted to Hottel's charts "
              "(about +/-20 %); the flame temperature ignores dissociation; the flue takes air-like transport "
              "properties; the convection bank is treated row by row as counterflow; and the P&ID shows the "
              "heater as a flue-gas exchanger without the burner-management instruments. The results serve "
              "concept sizing and vendor enquiries, not fabrication."},
         }},
    };
}

} // namespace

// Gives access to the cards. The first caller pays for building the list and later calls return
// the stored one, so it can be called wherever a card is needed without keeping a copy. Should the
// building throw, for instance for lack of memory, the static counts as not initialised and the
// next call tries again.
const std::vector<LegendComponent>& legendComponents()
{
    // A function-local static is initialised exactly once, even when several
    // threads reach it together.
    static const std::vector<LegendComponent> components = makeComponents();
    // Returned by reference, so nothing is copied as long as the caller also binds it to a
    // reference; a plain auto would copy all cards. The vector is const and never grows or
    // shrinks, so pointers and iterators to its cards stay valid until the statics are destroyed
    // at program exit.
    return components;
}

// Gives access to the glossary. It has its own static and does not touch the cards or footnotes,
// so a caller that needs just the terms does not build the other lists. A term can be reached only
// through its group: a search has to walk the groups and then the terms in each.
const std::vector<LegendTermGroup>& legendTermGroups()
{
    // Built at the first call and not at program start-up. A list at namespace scope would be
    // initialised in an order that is not fixed between source files, and a static object
    // elsewhere could read it while it was still empty.
    static const std::vector<LegendTermGroup> groups = makeTermGroups();
    // As the list is const once built, several threads can read it at the same time without a
    // lock. Making it editable would end that.
    return groups;
}

// Gives access to the footnotes. Look a note up by its number and not by its position: card 20
// stores 1, while that note stands at index 0. Taken as an index, the 1 would point past the end
// of a list with one element.
const std::vector<LegendFootnote>& legendFootnotes()
{
    // Destroyed at program exit, in reverse order of construction. A static object completed
    // before the first call here outlives this list, so its destructor must not read the
    // footnotes.
    static const std::vector<LegendFootnote> footnotes = makeFootnotes();
    // The reference is to the one shared list, so two calls give the same object and a note's
    // address can serve to recognise it during the run.
    return footnotes;
}
