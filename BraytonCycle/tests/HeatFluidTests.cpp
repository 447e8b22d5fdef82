/*
 * Checks heat-transfer fluids from their enthalpy tables up to the messages shown for them.
 * HeatFluid::named turns typed text, an entered cp and the highest temperature into a fluid whose
 * model is a constant cp, an enthalpy table or the solar salt formula. The tests compare the
 * tables with reference points, then check that temperature() undoes enthalpy(), that meanCp()
 * follows from enthalpy differences, and that leaving the valid range gives warnings in either
 * unit system. Temperatures are in kelvin and enthalpies in J/kg throughout, except in message
 * texts.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BraytonCycle/HeatFluid.hpp"

namespace {

// Reference enthalpies per table: first point, one middle point, last point
// (J/kg). Water and steam: IAPWS-95; air: Lemmon et al. (2000), shifted to
// h(200 K) = 325709.4 J/kg; oils and glycols: the points the cp fits pass through.
// Values of a million and more are quoted to seven significant digits, the
// others to 0.1 J/kg; `relative` marks the fitted liquids, held to 0.5 %.
struct TellingRow {
    const char* key;
    double Tmin;
    // Number of table points at 2 K spacing, which ties Tmin to lastT: 66 points from 274 K end at
    // 274 + 2 * 65 = 404 K.
    std::size_t points;
    double lastT;
    double h0;
    // Has to lie on a grid point, since hmid is compared with a stored value and not an
    // interpolated one.
    double Tmid;
    double hmid;
    double hlast;
    bool relative;
};

const TellingRow kTelling[] = {
    {"Pressurized water@3", 274, 66, 404, 3847.8, 340, 280090.5, 550026.6, false},
    {"Pressurized water@20", 274, 103, 478, 5569.8, 376, 432599.9, 874306.9, false},
    {"Pressurized water@60", 274, 136, 544, 9604.3, 410, 579402.4, 1189451.0, false},
    {"Pressurized water@200", 274, 170, 612, 23543.1, 444, 733546.6, 1563679.0, false},
    {"Steam (atmospheric, superheated)", 374, 350, 1072, 2677349.0, 724, 3384610.0, 4157507.0, false},
    {"Air / clean flue gas (1 atm)", 200, 651, 1500, 325709.4, 850, 1003627.0, 1762380.0, false},
    {"Therminol 66", 273.15, 191, 653.15, -28228.8, 463.15, 317676.1, 794113.9, true},
    {"Therminol VP-1 / Dowtherm A", 285.15, 193, 669.15, -10134.0, 477.15, 334076.0, 776130.7, true},
    {"Dowtherm Q", 238.15, 198, 632.15, -83945.9, 436.15, 270466.6, 737654.9, true},
    {"Syltherm 800", 233.15, 220, 671.15, -91187.1, 453.15, 280941.1, 726248.9, true},
    {"Ethylene glycol 30%", 258.15, 58, 372.15, -128116.3, 316.15, 86438.0, 302270.0, true},
    {"Ethylene glycol 50%", 238.15, 68, 372.15, -173519.2, 306.15, 43647.3, 276099.8, true},
    {"Propylene glycol 30%", 261.15, 57, 373.15, -121843.7, 317.15, 93494.9, 317016.1, true},
};

// Half a unit of the last quoted digit.
double quotedTolerance(double h, bool relative) {
    // The allowance shrinks with the enthalpy itself: -10134.0 J/kg is held to about 50.7 J/kg,
    // and a reference near zero would be held almost exactly.
    if (relative) return 0.005 * std::abs(h);
    // From a million up the last quoted digit is 1 J/kg, below that 0.1 J/kg. The extra 1e-9
    // absorbs floating-point rounding when a difference lands right on the half unit.
    return std::abs(h) >= 1e6 ? 0.5 : 0.05 + 1e-9;
}

// Wraps the tables directly instead of going through named(), so that all four water pressure
// levels are covered without choosing a highest temperature for each. The salt is appended because
// it has a formula and no table.
std::vector<HeatFluid> everyTableFluid() {
    std::vector<HeatFluid> out;
    for (const auto& [name, table] : HeatFluidTables::tables()) {
        // The upper limit here is the last grid point, not the catalogue's limit, which can lie
        // beyond it. The table must not be empty, or the unsigned size() - 1 would wrap around.
        out.push_back(HeatFluid{name, "", table.Tmin, table.Tmin + table.dT * (table.h.size() - 1), table, std::nullopt});
    }
    out.push_back(HeatFluid::named("Solar salt (60/40 nitrate)", 0, 700));
    return out;
}

} // namespace

TEST(HeatFluidTables, TellingValuesAndShape) {
    // Four water levels, steam, air and seven fitted liquids, matching the rows of kTelling.
    EXPECT_EQ(HeatFluidTables::tables().size(), 13u);
    for (const TellingRow& row : kTelling) {
        SCOPED_TRACE(row.key);
        const HeatFluidTables::Table* t = HeatFluidTables::table(row.key);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->Tmin, row.Tmin);
        EXPECT_DOUBLE_EQ(t->dT, 2.0);
        // Guards the indexing below: with fewer points than expected, mid could run past the end.
        ASSERT_EQ(t->h.size(), row.points);
        EXPECT_NEAR(t->Tmin + t->dT * (row.points - 1), row.lastT, 1e-9);
        // Index of the middle point, (340 - 274) / 2 = 33 for water at 3 bar. Rounding matters
        // because a difference of fractional temperatures can come out just under a whole number,
        // and truncation would then pick the point before.
        const auto mid = static_cast<std::size_t>(std::lround((row.Tmid - row.Tmin) / 2.0));
        EXPECT_NEAR(t->h.front(), row.h0, quotedTolerance(row.h0, row.relative));
        EXPECT_NEAR(t->h[mid], row.hmid, quotedTolerance(row.hmid, row.relative));
        EXPECT_NEAR(t->h.back(), row.hlast, quotedTolerance(row.hlast, row.relative));
    }
}

TEST(HeatFluidTables, EveryTableRisesStrictly) {
    for (const auto& [name, t] : HeatFluidTables::tables()) {
        for (std::size_t i = 1; i < t.h.size(); ++i) {
            // Finding a temperature from an enthalpy needs a strict rise: a flat interval would
            // fit many temperatures and a falling one would give two answers.
            ASSERT_GT(t.h[i], t.h[i - 1]) << name << " at index " << i;
        }
    }
    EXPECT_EQ(HeatFluidTables::table("Pressurized water"), nullptr); // only the levels are tables
}

TEST(HeatFluid, CatalogueAndPickerLists) {
    const auto& cat = HeatFluid::catalogue();
    // Water is one entry here but four tables, so the 13 tables account for 9 entries besides
    // water; constant cp, water and salt make 12.
    ASSERT_EQ(cat.size(), 12u);
    EXPECT_EQ(cat.front().name, "Constant Cp (as entered)");
    EXPECT_EQ(HeatFluid::hotFluidNames().size(), 9u);
    EXPECT_EQ(HeatFluid::coolFluidNames().size(), 6u);
    // Every picker name is a catalogue name, and every catalogue fluid but the
    // constant-cp, water and salt entries has a table of the same name.
    for (const auto* list : {&HeatFluid::hotFluidNames(), &HeatFluid::coolFluidNames()}) {
        for (const std::string& n : *list) EXPECT_NE(HeatFluid::catalogueEntry(n), nullptr) << n;
    }
    for (const auto& e : cat) {
        if (e.name == "Constant Cp (as entered)" || e.name == "Pressurized water" ||
            e.name == "Solar salt (60/40 nitrate)")
            continue;
        EXPECT_NE(HeatFluidTables::table(e.name), nullptr) << e.name;
    }
    const auto* steam = HeatFluid::catalogueEntry("Steam (atmospheric, superheated)");
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(steam->Tmin, 374);
    // One kelvin past the last table point, 374 + 2 * 349 = 1072 K, so the end of the range relies
    // on extending the last interval.
    EXPECT_EQ(steam->Tmax, 1073);
    // The notes' temperatures read in the page's units.
    EXPECT_EQ(steam->note.text(UnitSystem::si), "Superheated steam at 1 atm; must stay above 100 °C");
    EXPECT_EQ(steam->note.text(UnitSystem::us), "Superheated steam at 1 atm; must stay above 212 °F");
    const auto* glycol = HeatFluid::catalogueEntry("Ethylene glycol 30%");
    ASSERT_NE(glycol, nullptr);
    EXPECT_EQ(glycol->note.text(UnitSystem::si), "Water/glycol, freeze about -15 °C");
    // The note's temperature is converted, not just relabelled: -15 * 1.8 + 32 = 5.0.
    EXPECT_EQ(glycol->note.text(UnitSystem::us), "Water/glycol, freeze about 5.0 °F");
}

TEST(HeatFluid, CanonicalNameResolvesLeniently) {
    struct Case {
        const char* typed;
        const char* canonical;
    };
    // Part of a name is enough and case is ignored. "therm" fits several names and gives Therminol
    // 66, while "oil" occurs in no name and falls back to constant cp, as empty text does.
    const Case cases[] = {
        {"water", "Pressurized water"},
        {"air", "Air / clean flue gas (1 atm)"},
        {"therm", "Therminol 66"},
        {"glycol", "Ethylene glycol 30%"},
        {"oil", "Constant Cp (as entered)"},
        {"", "Constant Cp (as entered)"},
        {"Dowtherm Q", "Dowtherm Q"},
        {"Ethylene glycol 50%", "Ethylene glycol 50%"},
        {"STEAM", "Steam (atmospheric, superheated)"},
        {"propylene", "Propylene glycol 30%"},
        {"dowtherm", "Therminol VP-1 / Dowtherm A"}, // first in the hot list
        {"salt", "Solar salt (60/40 nitrate)"},
        {"Therminol 66 ", "Constant Cp (as entered)"}, // no trimming
    };
    for (const Case& c : cases) EXPECT_EQ(HeatFluid::canonicalName(c.typed), c.canonical) << '"' << c.typed << '"';
}

TEST(HeatFluid, NamedConstantCp) {
    const HeatFluid zero = HeatFluid::named("Constant Cp (as entered)", 0, 400);
    ASSERT_TRUE(zero.isConstantCp());
    // An entered cp of zero is replaced by 4186.8 J/(kg K), and the last check below shows the
    // same for a negative one. Otherwise enthalpy would not rise with temperature and could not be
    // inverted.
    EXPECT_EQ(std::get<HeatFluid::Constant>(zero.model).cp, 4186.8);
    EXPECT_EQ(zero.note, "Cp as entered");
    const HeatFluid oil = HeatFluid::named("oil", 2300, 400);
    ASSERT_TRUE(oil.isConstantCp());
    EXPECT_EQ(oil.name, "Constant Cp (as entered)");
    EXPECT_EQ(std::get<HeatFluid::Constant>(oil.model).cp, 2300);
    // Constant-cp enthalpy counts from 0 K, here 2300 * 400 = 920000 J/kg. Other models use other
    // zero points, so enthalpies are comparable only within one fluid.
    EXPECT_DOUBLE_EQ(oil.enthalpy(400), 2300 * 400.0);
    EXPECT_DOUBLE_EQ(oil.temperature(2300 * 400.0), 400);
    EXPECT_EQ(oil.meanCp(300, 500), 2300);
    EXPECT_EQ(HeatFluid::named("", -5, 400).model, HeatFluid::Model{HeatFluid::Constant{4186.8}});
}

TEST(HeatFluid, WaterLevelFollowsHighestTemperature) {
    struct Case {
        double highest;
        const char* level;
    };
    // The pressure level rises with the highest temperature. The largest value tested for 3, 20
    // and 60 bar (374, 448 and 514 K) lies 30 K below the end of that level's table, at 404, 478
    // and 544 K. Anything hotter gets 200 bar, and so does NaN.
    const Case cases[] = {
        {300, "3"}, {374, "3"}, {374.01, "20"}, {448, "20"}, {448.5, "60"}, {514, "60"},
        {514.5, "200"}, {583, "200"}, {700, "200"}, {std::numeric_limits<double>::quiet_NaN(), "200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        const HeatFluid w = HeatFluid::named("water", 4186.8, c.highest);
        EXPECT_EQ(w.name, "Pressurized water");
        EXPECT_EQ(w.Tmin, 274);
        // The stated range is the same at every level, so it can reach beyond the chosen table: at
        // 3 bar the points stop at 404 K.
        EXPECT_EQ(w.Tmax, 613);
        EXPECT_EQ(w.note.text(UnitSystem::si), std::string("Liquid water at ") + c.level + " bar, set automatically");
        EXPECT_EQ(std::get<HeatFluid::Table>(w.model), *HeatFluidTables::table(std::string("Pressurized water@") + c.level));
    }
}

TEST(HeatFluid, TableInterpolationAndExtension) {
    const HeatFluid vp1 = HeatFluid::named("Therminol VP-1 / Dowtherm A", 0, 600);
    const auto& h = std::get<HeatFluid::Table>(vp1.model).h;
    EXPECT_EQ(vp1.Tmax, 670.15);
    // On grid points the table value, between them the chord.
    EXPECT_DOUBLE_EQ(vp1.enthalpy(285.15), h[0]);
    // 288.15 K is 3 K, or one and a half steps, above the first point, hence halfway between h[1]
    // and h[2].
    EXPECT_NEAR(vp1.enthalpy(288.15), 0.5 * (h[1] + h[2]), 1e-6);
    // The catalogue range ends 1 K past the last point: the last interval goes on.
    const std::size_t n = h.size();
    EXPECT_NEAR(vp1.enthalpy(670.15), h[n - 1] + 0.5 * (h[n - 1] - h[n - 2]), 1e-6);
    // Two whole steps below the first point, continued along the slope of the first interval.
    EXPECT_NEAR(vp1.enthalpy(281.15), h[0] - 2 * (h[1] - h[0]), 1e-6);
}

TEST(HeatFluid, TemperatureInvertsEnthalpyInsideAndOutsideTheRange) {
    for (const HeatFluid& f : everyTableFluid()) {
        SCOPED_TRACE(f.name);
        // Runs 60 K past both ends, where the inverse must extend the same end intervals as
        // enthalpy() does. The 0.73 K step does not divide the 2 K grid, so samples fall at
        // varying places within the intervals.
        for (double T = f.Tmin - 60; T <= f.Tmax + 60; T += 0.73) {
            EXPECT_NEAR(f.temperature(f.enthalpy(T)), T, 1e-9 * T);
        }
    }
}

TEST(HeatFluid, SolarSalt) {
    const HeatFluid salt = HeatFluid::named("Solar salt (60/40 nitrate)", 1000, 800);
    ASSERT_TRUE(std::holds_alternative<HeatFluid::SolarSalt>(salt.model));
    EXPECT_EQ(salt.Tmin, 533.15);
    EXPECT_EQ(salt.Tmax, 873.15);
    // The salt formula works in degrees Celsius and is zero at 0 °C. That lies far below the valid
    // range, which starts at 260 °C, so this also shows that the range does not clamp the results.
    EXPECT_DOUBLE_EQ(salt.enthalpy(273.15), 0);
    EXPECT_NEAR(salt.temperature(0), 273.15, 1e-9);
    // 600 C: 1443 * 600 + 0.086 * 600^2.
    EXPECT_NEAR(salt.enthalpy(873.15), 896760, 1e-6);
    EXPECT_NEAR(salt.temperature(896760), 873.15, 1e-9);
    // cp at 400 C from the centred mean: 1443 + 0.172 * 400.
    EXPECT_NEAR(salt.meanCp(673.15, 673.15), 1511.8, 1e-6);
}

TEST(HeatFluid, MeanCp) {
    const HeatFluid t66 = HeatFluid::named("Therminol 66", 0, 600);
    // Equal temperatures would give 0 / 0, so the mean is taken over a 1 K window centred on them;
    // dividing by 1 K leaves the plain difference.
    EXPECT_DOUBLE_EQ(t66.meanCp(500, 500), t66.enthalpy(500.5) - t66.enthalpy(499.5));
    EXPECT_DOUBLE_EQ(t66.meanCp(400, 500), (t66.enthalpy(500) - t66.enthalpy(400)) / 100);
    // Swapping the ends changes the sign of both differences, so the quotient stays the same.
    EXPECT_DOUBLE_EQ(t66.meanCp(500, 400), t66.meanCp(400, 500));
    // Published Therminol 66 cp near 200 C is about 2.2 kJ/(kg K).
    EXPECT_NEAR(t66.meanCp(473.15, 473.15), 2200, 100);
}

TEST(HeatFluid, RangeWarnings) {
    const HeatFluid t66 = HeatFluid::named("Therminol 66", 0, 600);
    // Small excursions are tolerated: 272.9 K is 0.25 K under the 0 °C limit and 653.5 K is 0.35 K
    // over the 380 °C one. The next check, 1.15 K under, does warn.
    EXPECT_TRUE(t66.rangeWarning(272.9, 653.5).empty());
    // Messages hold their values until a unit system is given, so one set of warnings can be
    // rendered and compared in both.
    const auto texts = [](UnitSystem units, const std::vector<UnitMessage>& messages) {
        std::vector<std::string> out;
        for (const UnitMessage& m : messages) out.push_back(m.text(units));
        return out;
    };
    EXPECT_EQ(texts(UnitSystem::si, t66.rangeWarning(272.0, 600)),
              std::vector<std::string>{"Therminol 66: -1.15 °C is below its valid range (from 0 °C)"});
    // With both limits crossed the low warning comes first. Values are rounded for display: 700 K
    // is 426.85 °C and reads 427.
    EXPECT_EQ(texts(UnitSystem::si, t66.rangeWarning(260, 700)),
              (std::vector<std::string>{
                  "Therminol 66: -13.1 °C is below its valid range (from 0 °C)",
                  "Therminol 66: 427 °C is above its valid range (up to 380 °C)",
              }));
    // The same temperatures in Fahrenheit: 260 * 1.8 - 459.67 = 8.33, and 700 K gives 800.33,
    // shown as 800.
    EXPECT_EQ(texts(UnitSystem::us, t66.rangeWarning(260, 700)),
              (std::vector<std::string>{
                  "Therminol 66: 8.33 °F is below its valid range (from 32.0 °F)",
                  "Therminol 66: 800 °F is above its valid range (up to 716 °F)",
              }));
    // A constant cp has no range to leave, so even 1 K and 10000 K pass without a warning.
    EXPECT_TRUE(HeatFluid::named("", 1000, 400).rangeWarning(1, 10000).empty());
}
