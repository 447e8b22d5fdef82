// Roles, kinds, the derived values of the records and the settings with their
// defaults, equality and recommendations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "HeatExchangers/HXRecords.hpp"

namespace {

// Fixes the order and text of each role and kind, and that parsing a label gives back its value.
// The tables are compared by index, so a new role or kind must be entered at the same position as
// in its list.
TEST(HXEnums, LabelsRoundTripAndOnlyExactTextMatches) {
    const struct {
        HXRole role;
        const char* label;
    } roles[] = {{HXRole::heater, "Primary heater"},
                 {HXRole::recuperator, "Recuperator"},
                 {HXRole::htRecuperator, "HT recuperator"},
                 {HXRole::ltRecuperator, "LT recuperator"},
                 {HXRole::cooler, "Gas cooler"}};
    // This has to be an ASSERT: the loop runs over the length of allHXRoles and would read past
    // the table if that list were longer.
    ASSERT_EQ(std::size(roles), allHXRoles.size());
    for (std::size_t i = 0; i < allHXRoles.size(); ++i) {
        EXPECT_EQ(allHXRoles[i], roles[i].role);
        EXPECT_EQ(rawValue(roles[i].role), roles[i].label);
        EXPECT_EQ(hxRoleFromRaw(roles[i].label), roles[i].role);
    }

    const struct {
        HXKind kind;
        const char* label;
        const char* shortText;
        bool pche;
    } kinds[] = {{HXKind::pcheZigzag, "PCHE, zigzag channels", "PCHE zigzag", true},
                 {HXKind::pcheStraight, "PCHE, straight channels", "PCHE straight", true},
                 {HXKind::pcheSFin, "PCHE, S-shaped fins", "PCHE S-fin", true},
                 {HXKind::shellTube, "Shell-and-tube", "Shell & tube", false},
                 {HXKind::finnedTube, "Finned tube (gas outside)", "Finned tube", false},
                 {HXKind::firedHeater, "Direct-fired heater (radiant + convection)", "Fired heater", false}};
    ASSERT_EQ(std::size(kinds), allHXKinds.size());
    for (std::size_t i = 0; i < allHXKinds.size(); ++i) {
        EXPECT_EQ(allHXKinds[i], kinds[i].kind);
        EXPECT_EQ(rawValue(kinds[i].kind), kinds[i].label);
        // Short labels are for display only; they do not parse back, as "PCHE zigzag" shows in the
        // list of rejected texts below.
        EXPECT_EQ(shortLabel(kinds[i].kind), kinds[i].shortText);
        EXPECT_EQ(isPCHE(kinds[i].kind), kinds[i].pche);
        EXPECT_EQ(hxKindFromRaw(kinds[i].label), kinds[i].kind);
    }

    // Near misses in letter case, outer and doubled spaces, plus the empty text, short labels and
    // the beginning of a full label. Each goes through both parsers, which must neither trim, fold
    // case nor accept a prefix.
    for (const char* text : {"primary heater", "Gas cooler ", " Recuperator", "HT  recuperator", "", "PCHE zigzag",
                             "shell-and-tube", "Finned tube"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(hxRoleFromRaw(text));
        EXPECT_FALSE(hxKindFromRaw(text));
    }
}

// Checks the values the records compute from their fields, on numbers simple enough to follow by
// hand.
TEST(HXRecords, DerivedValues) {
    HXStream falling{"CO₂ low pressure", HXFluid::co2(), 2.0, 8e6, 500e3, 300e3, 500, 350};
    HXStream rising = falling;
    std::swap(rising.hIn, rising.hOut);
    // Heat is flow times the size of the enthalpy change: 2.0 × (500e3 − 300e3) = 400e3. Swapping
    // inlet and outlet gives the same positive number, so callers need not know whether a stream
    // heats up or cools down.
    EXPECT_DOUBLE_EQ(falling.Q(), 400e3);
    EXPECT_DOUBLE_EQ(rising.Q(), 400e3);

    HXDuty duty;
    duty.hot = rising;
    // Only the hot stream is filled in, so the duty's heat has to come from it.
    EXPECT_DOUBLE_EQ(duty.Q(), 400e3);
    duty.role = HXRole::ltRecuperator;
    EXPECT_EQ(duty.id(), "LT recuperator");

    HXSegment s;
    s.ThIn = 500, s.ThOut = 450, s.TcIn = 440, s.TcOut = 480;
    // The smaller of the differences at the two ends in counterflow: 500 − 480 = 20 where the hot
    // stream enters and 450 − 440 = 10 where it leaves.
    EXPECT_DOUBLE_EQ(s.dTmin(), 10);
    s.TcOut = 505; // crossing inside the slice
    // Now the hot inlet end gives 500 − 505 = −5. The sign is kept and not cut off at zero, so a
    // caller can recognise a temperature crossing.
    EXPECT_DOUBLE_EQ(s.dTmin(), -5);

    HXDesign d;
    EXPECT_FALSE(d.fired);
    d.co2VolumeHot = 0.25, d.co2VolumeCold = 0.5;
    EXPECT_DOUBLE_EQ(d.co2Volume(), 0.75);

    EXPECT_EQ(HXError::invalid("Gas cooler: x").message(), "Gas cooler: x");
    // The text passes through without a prefix, and what() agrees with message(), so a handler for
    // std::exception shows the same words.
    EXPECT_STREQ(HXError::invalid("Gas cooler: x").what(), "Gas cooler: x");
}

// Pins the default of the settings fields. The Recommended test compares against these defaults,
// so a changed default passes there and is caught here.
TEST(HXSettings, Defaults) {
    const HXSettings s;
    EXPECT_EQ(s.kind, HXKind::pcheZigzag);
    EXPECT_EQ(s.materialName, "Auto");
    EXPECT_EQ(s.segments, 40);
    EXPECT_EQ(s.tubePasses, 0);
    EXPECT_EQ(s.shieldRows, 2);
    // Values and expectations are matched by position, and a failure names only the index: "field
    // 7" is zigzagAngle with 32.5. A new field needs an entry at the same place in both arrays.
    const double reals[] = {s.co2DPFraction,   s.liquidDP,          s.gasDP,          s.designPressureFactor,
                            s.channelDiameter, s.channelPitch,      s.plateThickness, s.zigzagAngle,
                            s.blockMaxWidth,   s.blockMaxHeight,    s.tubeOD,         s.tubePitchRatio,
                            s.baffleSpacingRatio, s.maxLengthToDiameter, s.finTubeOD, s.finHeight,
                            s.finPitch,        s.finThickness,      s.finTubeLength,  s.faceVelocity,
                            s.transversePitch, s.longitudinalPitch, s.fanEfficiency,  s.radiantFlux,
                            s.radiantTubeOD,   s.radiantPitchRatio, s.fireboxHeightToDiameter, s.convTubeOD,
                            s.convFinHeight,   s.convFinPitch,      s.convFinThickness, s.convMassVelocity,
                            s.convTubeLength};
    // Lengths are in metres and pressure drops in pascals, so 0.01905 is a 19.05 mm tube and 70000
    // is 0.7 bar.
    const double expected[] = {0.01,   70000,  250,    1.1,    0.002,   0.0026, 0.0016, 32.5,  0.6,
                               0.6,    0.01905, 1.25,  0,      10,      0.0254, 0.0159, 0.00254, 0.0004,
                               6,      3,      0.0603, 0.0524, 0.65,    20000,  0.0603, 2,      2,
                               0.0603, 0.019,  0.00423, 0.0013, 1.5,    0};
    ASSERT_EQ(std::size(reals), std::size(expected));
    for (std::size_t i = 0; i < std::size(reals); ++i) EXPECT_EQ(reals[i], expected[i]) << "field " << i;
}

// Equality has no tolerance and reaches from the material name to the last number. A field left
// out of the comparison would let two different settings pass as the same.
TEST(HXSettings, EqualityIsFieldByField) {
    const HXSettings a;
    HXSettings b;
    EXPECT_EQ(a, b);
    b.materialName = "Alloy 617";
    EXPECT_NE(a, b);
    // Starting again from a leaves the last field as the only difference in the next check.
    b = a;
    b.convTubeLength = 1e-12; // the last field counts too
    EXPECT_NE(a, b);
    HXSettings n1, n2;
    n1.gasDP = n2.gasDP = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(n1, n2);
    // NaN is unequal even to itself, so settings holding one never equal their own copy. A
    // comparison of addresses or raw bytes would wrongly report equality here.
    EXPECT_NE(n1, n1);
}

// Sets the role and the two fluids and leaves everything else at its default, so a recommendation
// tested with it can rest on nothing more.
HXDuty dutyWith(HXRole role, HXFluid hot, HXFluid cold) {
    HXDuty d;
    d.role = role;
    d.hot.fluid = std::move(hot);
    d.cold.fluid = std::move(cold);
    return d;
}

// Flue gas on either side takes precedence over the role: a cooler with flue gets the fired heater
// and 40 segments, where the other coolers here get 60. Otherwise a gas stream leads to finned
// tubes, and liquids or CO2 on both sides to a PCHE.
TEST(HXSettings, Recommended) {
    // The flue fluid is built from a combustion result, so the default burner is computed once and
    // shared by both flue rows.
    const Combustion burner = Combustion::compute(FiredHeaterSpec{});
    const struct {
        const char* name;
        HXDuty duty;
        HXKind kind;
        int segments;
    } cases[] = {
        {"recuperator", dutyWith(HXRole::recuperator, HXFluid::co2(), HXFluid::co2()), HXKind::pcheZigzag, 40},
        {"HT recuperator", dutyWith(HXRole::htRecuperator, HXFluid::co2(), HXFluid::co2()), HXKind::pcheZigzag, 40},
        {"water cooler",
         dutyWith(HXRole::cooler, HXFluid::co2(), HXFluid::other("Pressurized water", 4186.8, 320)),
         HXKind::pcheStraight, 60},
        {"glycol cooler", dutyWith(HXRole::cooler, HXFluid::co2(), HXFluid::other("glycol 50", 0, 320)),
         HXKind::pcheStraight, 60},
        {"air cooler",
         dutyWith(HXRole::cooler, HXFluid::co2(), HXFluid::other("Air / clean flue gas (1 atm)", 1005, 320)),
         HXKind::finnedTube, 60},
        {"oil heater", dutyWith(HXRole::heater, HXFluid::other("Therminol 66", 2300, 588), HXFluid::co2()),
         HXKind::pcheStraight, 40},
        {"steam heater",
         dutyWith(HXRole::heater, HXFluid::other("Steam (atmospheric, superheated)", 2000, 700), HXFluid::co2()),
         HXKind::finnedTube, 40},
        {"air heater", dutyWith(HXRole::heater, HXFluid::other("air", 1005, 700), HXFluid::co2()),
         HXKind::finnedTube, 40},
        {"flue heater", dutyWith(HXRole::heater, HXFluid::flue(burner), HXFluid::co2()), HXKind::firedHeater, 40},
        {"flue on a cooler role", dutyWith(HXRole::cooler, HXFluid::co2(), HXFluid::flue(burner)),
         HXKind::firedHeater, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HXSettings r = HXSettings::recommended(c.duty);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.segments, c.segments);
        // Putting kind and segments back to their defaults lets one comparison cover the remaining
        // fields without listing them.
        HXSettings rest = r;
        rest.kind = HXSettings{}.kind;
        rest.segments = HXSettings{}.segments;
        EXPECT_EQ(rest, HXSettings{}); // only kind and segments differ from the defaults
    }
}

} // namespace
