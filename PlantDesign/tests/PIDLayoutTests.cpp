// The P&ID layout on hand-built results and run parameters, so each value on
// the sheet can be traced to one input.
#include "PIDXmlCheck.hpp"

#include "PlantDesign/PIDLayout.hpp"

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

using Text = PIDElement::Text;
using Rect = PIDElement::Rect;
using Circle = PIDElement::Circle;
using Line = PIDElement::Polyline;
using Poly = PIDElement::Polygon;

// T is in kelvin, p in pascal and h in J/kg: 305.15, 8000000 and 300000 mean 32 °C, 80 bar and 300
// kJ/kg. Entropy, density and phase get the same filler for each point, and no test here checks
// them. The position goes into id, and it must equal the index at which the caller stores the
// point in r.states.
CycleStatePoint point(int position, const char* name, double T, double p, double h) {
    CycleStatePoint s;
    s.id = position;
    s.name = name;
    s.T = T;
    s.p = p;
    s.h = h;
    s.s = 0;
    s.rho = 100;
    s.phase = "supercritical";
    return s;
}

// Round figures for every value the sheet prints. Enthalpies are chosen so the
// derived duties are easy: m = 10 kg/s, split 0.3.
CycleResults fixtureResults(CycleLayout layout) {
    // The scales are mixed, as the expected texts show: generatorEfficiency is a percentage (96),
    // while eta_t, eta_c, efficiency and split are fractions. Temperatures are in kelvin,
    // pressures in pascal, powers in watt and flows in kg/s, so a change here must keep the unit
    // of its field.
    CycleResults r;
    r.inputsUsed.project = "Demo";
    r.inputsUsed.customer = "Acme";
    r.inputsUsed.hotFluidName = "Therminol 66";
    r.inputsUsed.T_hot_in = 588.15;   // 315 °C, 599 °F
    r.inputsUsed.coolFluidName = "Pressurized water";
    r.inputsUsed.T_cool_in = 300;     // 26.9 °C, 80 °F
    r.inputsUsed.generatorEfficiency = 96;
    r.layout = layout;
    r.cycleType = CycleType::brayton;
    r.expander.name = "Radial inflow turbine";
    r.eta_t = 0.85;
    r.eta_c = 0.8;
    r.P_hi = 25000000;
    r.P_lo = 8000000;
    // Positions hold points 1, 2, 5, 3, 4, 6, 7, 8.
    r.states = {
        point(0, "1 Compressor inlet", 305.15, 8000000, 300000),
        point(1, "2 Compressor outlet", 350.15, 25000000, 320000),
        point(2, "5 Heater inlet", 450.15, 24900000, 450000),
        point(3, "3 Expander inlet", 573.15, 24800000, 700000),
        point(4, "4 Expander outlet", 480.15, 8100000, 620000),
        point(5, "6 Cooler inlet", 370.15, 8050000, 480000),
    };
    // States 7 and 8 belong to the recompression layout alone. State 8 must stay last, because the
    // dash test removes it with resize(7). States 5 and 6 are filled in even for the simple
    // layout, whose expected boxes leave them out, so the sheet has to choose its boxes by layout
    // and not by the points it finds.
    if (layout == CycleLayout::recompression) {
        r.states.push_back(point(6, "7 Recompressor outlet", 440.15, 25000000, 530000));
        r.states.push_back(point(7, "8 HT recuperator hot outlet (to LT recuperator)", 400.15, 8060000, 520000));
    }
    // Flows are per second here but per hour on the sheet: 10 kg/s prints as 36,000 kg/h, 2.5 as
    // 9,000 and 20 as 72,000.
    r.m_co2 = 10;
    r.m_hot = 2.5;
    r.m_cool = 20;
    r.split = layout == CycleLayout::recompression ? 0.3 : 0;
    // The figures balance: 800 − 300 = 500 kW net, 500 / 2000 = 0.25 efficiency, and 2000 − 1500 =
    // 500 kW between heater and cooler. A test that overwrites one of them does not update the
    // others, so it sees which field each text is made from.
    r.W_turbine = 800000;
    r.W_compressor = 300000;
    r.W_net = 500000;
    r.Q_heater = 2000000;
    // This is not the 1400 kW that states 4 and 6 would give, (620 − 480) kJ/kg · 10 kg/s. The
    // recuperated sheet is expected to print 1500.0 kW and so must take this field, while the two
    // recompression duties come from the enthalpies.
    r.Q_recuperator = 1500000;
    r.Q_cooler = 1500000;
    r.Q_available = 2500000;
    r.efficiency = 0.25;
    r.T_hot_out = 473.15;
    r.T_cool_out = 310.15;
    r.UA_heater = 50000;
    r.UA_cooler = 80000;
    r.UA_recuperator = 120000;
    return r;
}

// Value-initialised, so members that are not set here start out as zero or empty. All five
// arguments have the same type, so the compiler will not notice a swap: state comes before nps,
// and in the first line of the fixture both are "3".
ProcessLine line(const char* tag, const char* fluid, const char* state, const char* nps, const char* schedule) {
    ProcessLine l{};
    l.tag = tag;
    l.fluid = fluid;
    l.statePoint = state;
    l.nps = nps;
    l.schedule = schedule;
    return l;
}

// The set pressure is in pascal and prints in bar: 27000000 gives "set 270 bar g".
ReliefValve relief(const char* tag, double setPressure) {
    ReliefValve v{};
    v.tag = tag;
    v.setPressure = setPressure;
    return v;
}

// The gaps in this data are used by the tests: state 5 has no line, so its label is empty, and
// PSV-103 has no relief valve. Adding either here changes what those tests check. The order of the
// lines matters too, since the first CO₂ line of a state gives the label.
RunParameters fixtureRunParameters() {
    RunParameters rp{};
    rp.lines = {
        line("HS-201", "Therminol 66", "3", "3", "40"), // a utility line carrying a CO₂ state label
        line("CO2-101", "CO₂", "2", "2", "160"),
        line("CO2-102", "CO₂", "3", "2-1/2", "160"),
        line("CO2-103", "CO₂", "4", "4", "80"),
        line("CO2-109", "CO₂", "4", "6", "80"), // a second line of state 4: the first one counts
        line("CO2-104", "CO₂", "1", "3", "80"),
    };
    // The second pressure is one pascal below 95 bar. The expected text is still "set 95 bar g",
    // so the figure must be rounded; cutting off the decimals would give 94.
    rp.reliefValves = {relief("PSV-101", 27000000), relief("PSV-102", 9499999)};
    rp.inventory.tankVolume = 1.234;
    rp.inventory.totalMass = 812.4;
    rp.inventory.settleOutPressureDesign = 5600000;
    rp.designPressureHP = 27000000;
    rp.designPressureLP = 9500000;
    return rp;
}

// Collects the elements of one kind in drawing order. The pointers lead into d.elements, so the
// drawing must outlive the result and must not be changed while the result is in use.
template <class T>
std::vector<const T*> all(const PIDDrawing& d) {
    std::vector<const T*> out;
    for (const auto& e : d.elements)
        if (const T* p = std::get_if<T>(&e.value)) out.push_back(p);
    return out;
}

std::vector<std::string> texts(const PIDDrawing& d) {
    std::vector<std::string> out;
    for (const Text* t : all<Text>(d)) out.push_back(t->text);
    return out;
}

// Needs the exact text, including double spaces as in "E-101  HEATER", and returns the first match
// in drawing order. It throws when there is none, which ends the test with the missing text in the
// message. The reference is valid as long as the drawing.
const Text& textNamed(const PIDDrawing& d, std::string_view s) {
    for (const Text* t : all<Text>(d))
        if (t->text == s) return *t;
    throw std::runtime_error("no text " + std::string(s));
}

// Texts whose anchor point is (x, y).
const Text& textAt(const PIDDrawing& d, double x, double y) {
    // Coordinates are compared exactly, without a tolerance, and the first text drawn at the point
    // wins. Many tests find a text this way, so moving a label makes them fail with "no text at"
    // even when its wording is still right.
    for (const Text* t : all<Text>(d))
        if (t->at == PIDPoint{x, y}) return *t;
    throw std::runtime_error("no text at " + std::to_string(x) + "," + std::to_string(y));
}

// Instrument tags, letters and number joined back, in drawing order.
std::vector<std::string> bubbleTags(const PIDDrawing& d) {
    // Reads each bubble from the order in which its elements are drawn: circle, bar for a
    // controller, letters, number. For SIC-101 with its circle at i, the bar is at i + 1, "SIC" at
    // i + 2 and "101" at i + 3. Radius and ink tell a bubble from other circles. If that order
    // changes, std::get throws because it meets another kind of element.
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < d.elements.size(); ++i) {
        const auto* c = std::get_if<Circle>(&d.elements[i].value);
        if (!c || c->radius != 21 || c->stroke != PIDInk::instrument) continue;
        std::size_t k = i + 1;
        if (std::holds_alternative<Line>(d.elements[k].value)) ++k; // controller bar
        tags.push_back(std::get<Text>(d.elements[k].value).text + "-" +
                       std::get<Text>(d.elements[k + 1].value).text);
    }
    return tags;
}

// Walks the elements as bubbleTags does, but stops at the first bubble whose two texts match and
// returns its centre. Letters and number are passed apart, as they are drawn: "PIC" and "102" for
// PIC-102.
PIDPoint bubbleCentre(const PIDDrawing& d, std::string_view letters, std::string_view number) {
    for (std::size_t i = 0; i + 2 < d.elements.size(); ++i) {
        const auto* c = std::get_if<Circle>(&d.elements[i].value);
        if (!c || c->radius != 21) continue;
        std::size_t k = i + 1;
        if (std::holds_alternative<Line>(d.elements[k].value)) ++k;
        if (std::get<Text>(d.elements[k].value).text == letters &&
            std::get<Text>(d.elements[k + 1].value).text == number)
            return c->center;
    }
    throw std::runtime_error("no bubble");
}

// Titles of the state boxes ("3 · ..."), in drawing order.
std::vector<std::string> stateBoxTitles(const PIDDrawing& d) {
    // The separator " · " is four bytes in UTF-8, since the middle dot takes two; hence substr(1,
    // 4). The size 14.5 keeps out other texts that begin with a digit. A title without a line
    // label, "2 · ", still counts as a box.
    std::vector<std::string> out;
    for (const Text* t : all<Text>(d))
        if (t->size == 14.5 && t->text.size() > 1 && t->text[0] >= '1' && t->text[0] <= '8' &&
            t->text.substr(1, 4) == " · ")
            out.push_back(t->text.substr(0, 1));
    return out;
}

// The order is the drawing order and is compared element by element, so a new instrument must be
// entered at the place where it is drawn. The lists of the smaller layouts are derived from this
// one.
const std::vector<std::string> allBubbles = {
    "PT-101", "TT-101", "PT-102", "TT-102", "FT-101", "PT-103", "TT-103", "PT-104", "TT-104",
    "PT-105", "TT-105", "PT-106", "TT-106", "PT-107", "TT-107", "ST-101", "VT-101", "TT-111",
    "JT-101", "SIC-101", "TT-201", "FT-201", "TIC-102", "TT-202", "TT-301", "FT-301", "TIC-101",
    "TT-302", "FIC-101", "PIC-101", "PIC-102", "PT-401"};

// Takes the list by value, so allBubbles itself stays unchanged, and keeps the order of what
// remains. The simple layout ends up with 32 − 6 = 26 tags and the recuperated one with 30. A name
// that is not in the list is ignored without an error.
std::vector<std::string> without(std::vector<std::string> tags, std::initializer_list<const char*> gone) {
    for (const char* g : gone) tags.erase(std::remove(tags.begin(), tags.end(), g), tags.end());
    return tags;
}

// Checks what moves with the layout (two pipe heights, the state boxes, the instruments) together
// with what must stay put, such as PV-103 and PIC-102. The two heights are not compared directly
// but through the points of the pipes and bubbles that depend on them.
TEST(PIDLayout, LayoutDependentHeightsBoxesAndBubbles) {
    struct Case {
        CycleLayout layout;
        double dischargeHeaderY, exhaustReturnY;
        std::vector<std::string> boxes;
        std::vector<std::string> bubbles;
    };
    // Box numbers are listed in drawing order, not in cycle order, so sorting them would break the
    // comparison.
    const Case cases[] = {
        {CycleLayout::simple, 545, 650, {"3", "4", "1", "2"},
         without(allBubbles, {"PT-105", "TT-105", "PT-106", "TT-106", "PT-107", "TT-107"})},
        {CycleLayout::recuperated, 545, 540, {"3", "4", "6", "1", "2", "5"},
         without(allBubbles, {"PT-107", "TT-107"})},
        {CycleLayout::recompression, 565, 620, {"3", "4", "6", "1", "2", "5", "8", "7"}, allBubbles},
    };
    ASSERT_EQ(allBubbles.size(), 32u); // the recompression sheet shows every instrument
    for (const Case& c : cases) {
        // Adds the layout name to each failure in this pass; without it the three cases could not
        // be told apart in the output.
        SCOPED_TRACE(std::string(rawValue(c.layout)));
        const PIDDrawing d = PIDLayout::build(fixtureResults(c.layout), fixtureRunParameters());
        EXPECT_EQ(d.width, 1600);
        EXPECT_EQ(d.height, 1260);
        EXPECT_EQ(stateBoxTitles(d), c.boxes);
        EXPECT_EQ(bubbleTags(d), c.bubbles);

        // Bypass valve PV-103 above the expander in every layout, its
        // controller level with it and clear of the machine.
        const Text& pv103 = textNamed(d, "PV-103");
        EXPECT_EQ(pv103.at, (PIDPoint{1134, 305}));
        EXPECT_EQ(pv103.anchor, PIDAnchor::end);
        EXPECT_EQ(bubbleCentre(d, "PIC", "102"), (PIDPoint{1215, 300}));
        // The flow transmitter sits 50 units above the discharge header and moves with it: y is
        // 495 for a header at 545 and 515 for one at 565.
        EXPECT_EQ(bubbleCentre(d, "FT", "101"), (PIDPoint{290, c.dischargeHeaderY - 50}));

        // The checks in the loop run only for a line that is recognised by its fixed end. If such
        // a line disappeared, they would be skipped without a failure; the two flags, tested after
        // the loop, catch that.
        bool bypass = false, antiSurge = false;
        for (const Line* l : all<Line>(d)) {
            // The bypass is recognised by its first point, the same in the three layouts. Its last
            // point must lie 2 units above the exhaust return, for example at y = 648 for 650.
            if (l->points.front() == PIDPoint{1150, 197}) {
                bypass = true;
                EXPECT_EQ(l->points.back(), (PIDPoint{1150, c.exhaustReturnY - 2}));
                EXPECT_FALSE(l->arrow);
            }
            // The anti-surge line is recognised by its four points and its last one. It has to
            // start on the discharge header at x = 290, the x of FT-101, so its first point
            // changes with the layout.
            if (l->points.size() == 4 && l->points.back() == PIDPoint{1040, 788}) {
                antiSurge = true;
                EXPECT_EQ(l->points.front(), (PIDPoint{290, c.dischargeHeaderY}));
                EXPECT_TRUE(l->arrow);
            }
        }
        EXPECT_TRUE(bypass && antiSurge);

        // Arrow heads only on the four inks that own a marker besides "ink".
        for (const Line* l : all<Line>(d)) {
            if (l->arrow) {
                EXPECT_THAT((std::vector{PIDInk::hp, PIDInk::lp, PIDInk::hot, PIDInk::cool}), Contains(l->stroke));
            }
        }

        std::string problem = PIDXmlCheck::problem(d.svgText());
        EXPECT_EQ(problem, "");
    }
}

TEST(PIDLayout, EquipmentPerLayout) {
    // Recuperators are counted by the ink of their rectangle, so another rectangle drawn in that
    // ink would count as one. The comparison yields a bool, which adds 0 or 1.
    auto recuperators = [](const PIDDrawing& d) {
        std::size_t n = 0;
        for (const Rect* r : all<Rect>(d)) n += r->stroke == PIDInk::recup;
        return n;
    };
    auto pointCircles = [](const PIDDrawing& d) {
        std::size_t n = 0;
        for (const Circle* c : all<Circle>(d)) n += c->radius == 5;
        return n;
    };

    const PIDDrawing simple = PIDLayout::build(fixtureResults(CycleLayout::simple), fixtureRunParameters());
    EXPECT_EQ(recuperators(simple), 0u);
    EXPECT_EQ(pointCircles(simple), 0u);
    EXPECT_THAT(texts(simple), Not(Contains("K-102")));
    // With a single compressor the text shows the whole W_compressor, 300 kW. On the recompression
    // sheet the same place shows 150.0 kW: the 300 less the 150 of the recompressor.
    EXPECT_EQ(textAt(simple, 168, 612).text, "300.0 kW · 80 %");

    const PIDDrawing recuperated =
        PIDLayout::build(fixtureResults(CycleLayout::recuperated), fixtureRunParameters());
    EXPECT_EQ(recuperators(recuperated), 1u);
    EXPECT_EQ(pointCircles(recuperated), 0u);
    const Text& name = textNamed(recuperated, "E-102 RECUPERATOR");
    EXPECT_EQ(name.rotation, -90);
    EXPECT_EQ(name.at, (PIDPoint{368, 385}));
    const Text& duty = textAt(recuperated, 395, 385);
    EXPECT_EQ(duty.text, "1500.0 kW · UA 120.0 kW/K");
    EXPECT_EQ(duty.rotation, -90);

    const PIDDrawing recompression =
        PIDLayout::build(fixtureResults(CycleLayout::recompression), fixtureRunParameters());
    EXPECT_EQ(recuperators(recompression), 2u);
    EXPECT_EQ(pointCircles(recompression), 2u);
    // W_rc = (h7 − h6)·m·split = 50 kJ/kg · 10 kg/s · 0.3 = 150 kW.
    EXPECT_EQ(textAt(recompression, 168, 612).text, "150.0 kW · 80 %");
    EXPECT_EQ(textAt(recompression, 700, 492).text, "150.0 kW · split 30 %");
    // Q_HT = (h4 − h8)·m = 1000 kW; Q_LT = (h8 − h6)·m = 400 kW.
    EXPECT_EQ(textAt(recompression, 395, 290).text, "1000.0 kW");
    EXPECT_EQ(textAt(recompression, 395, 470).text, "400.0 kW");
    EXPECT_EQ(textNamed(recompression, "E-102 HT").rotation, -90);
}

// Painting order of the sheet's first steps: title, subtitle, then the common
// equipment (heater, turbine with shaft and generator, compressor, cooler),
// then the recuperator of the recuperated layout.
TEST(PIDLayout, EquipmentIsPaintedInOrder) {
    const PIDDrawing d = PIDLayout::build(fixtureResults(CycleLayout::recuperated), fixtureRunParameters());
    // Each group is one item, and its length fixes the indexes used below: 2 for the titles, 3 for
    // the heater, 9 for the turbine, 3 for the compressor. The cooler therefore starts at 2 + 3 +
    // 9 + 3 = 17, the recuperator at 20 and the tank at 23. One more element in a group shifts all
    // later indexes.
    const std::string expected = "TT" "RTT" "PTLCTTTTT" "PTT" "RTT" "RTT" "RTT";
    std::string kinds;
    // The letter is picked by the index of the variant's active alternative, so "RLPCT" must
    // follow the order in which the element type lists its kinds. Reordering them there changes
    // the letters although the drawing stays the same. at() throws if the drawing has too few
    // elements.
    for (std::size_t i = 0; i < expected.size(); ++i)
        kinds += "RLPCT"[d.elements.at(i).value.index()];
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(std::get<Rect>(d.elements[2].value).stroke, PIDInk::hot);
    EXPECT_EQ(std::get<Rect>(d.elements[17].value).stroke, PIDInk::cool);
    EXPECT_EQ(std::get<Rect>(d.elements[20].value).stroke, PIDInk::recup);
    EXPECT_EQ(std::get<Rect>(d.elements[23].value).w, 80); // the tank
    // One SVG line per element besides the eleven of the frame.
    const std::string svg = d.svgText();
    EXPECT_EQ(static_cast<std::size_t>(std::count(svg.begin(), svg.end(), '\n')), d.elements.size() + 11);
}

// One text per printed unit and rounding: watts become kW with one decimal, UA goes from W/K to
// kW/K, and 1.234 m³ is cut to two decimals. The heater and cooler texts have two spaces on each
// side of the dot, the recuperator text only one.
TEST(PIDLayout, CommonEquipmentTexts) {
    CycleResults r = fixtureResults(CycleLayout::recuperated);
    r.inputsUsed.mechanicalLoss_kW = 10; // gross = (500 − 10) kW · 0.96
    const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
    EXPECT_EQ(textAt(d, 800, 196).text, "2000.0 kW  ·  UA 50.0 kW/K");
    EXPECT_EQ(textAt(d, 800, 826).text, "1500.0 kW  ·  UA 80.0 kW/K");
    EXPECT_EQ(textAt(d, 1585, 486).text, "Radial inflow turbine");
    EXPECT_EQ(textAt(d, 1585, 506).text, "85 % · 800.0 kW");
    EXPECT_EQ(textAt(d, 1585, 526).text, "470.4 kWe gross");
    EXPECT_EQ(textAt(d, 100, 954).text, "1.23 m³");
    const Text& heater = textNamed(d, "E-101  HEATER");
    EXPECT_EQ(heater.size, 22);
    EXPECT_TRUE(heater.bold);
    EXPECT_EQ(heater.anchor, PIDAnchor::middle);
}

TEST(PIDLayout, TitleAndSubtitle) {
    struct Case {
        std::string project, customer, title;
    };
    const std::string s44(44, 'x');
    // "é" as e + combining acute: 45 letters, 90 code points.
    std::string accented45;
    for (int i = 0; i < 45; ++i) accented45 += "e\u0301";
    std::string accented43;
    for (int i = 0; i < 43; ++i) accented43 += "e\u0301";
    // The title holds at most 44 letters. A longer one keeps its first 43 and gets an ellipsis, so
    // it is again 44 long. The joined string is what counts, separator included: 20 + 3 + 21 = 44
    // fits, 20 + 3 + 22 = 45 is cut. Accented letters count once although they are two code
    // points, so neither bytes nor code points may be used for the limit.
    const Case cases[] = {
        {"", "", "sCO₂ Brayton cycle"},
        {"A", "", "A"},
        {"", "B", "B"},
        {"A", "B", "A · B"},
        {s44, "", s44},
        {s44 + "y", "", std::string(43, 'x') + "…"},
        {std::string(20, 'p'), std::string(21, 'c'), std::string(20, 'p') + " · " + std::string(21, 'c')},
        {std::string(20, 'p'), std::string(22, 'c'), std::string(20, 'p') + " · " + std::string(20, 'c') + "…"},
        {accented45, "", accented43 + "…"},
        {std::string(43, 'x') + "°C", "", std::string(43, 'x') + "…"},
    };
    for (const Case& c : cases) {
        CycleResults r = fixtureResults(CycleLayout::simple);
        r.inputsUsed.project = c.project;
        r.inputsUsed.customer = c.customer;
        const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
        EXPECT_EQ(textAt(d, 24, 38).text, c.title);
    }

    // Layout and cycle type are set apart from each other, so this shows that the subtitle takes
    // one word from each field. Title and subtitle are the first two texts of the drawing, hence
    // at(0) and at(1).
    CycleResults r = fixtureResults(CycleLayout::recompression);
    r.cycleType = CycleType::transcritical;
    const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
    const Text& title = *all<Text>(d).at(0);
    EXPECT_EQ(title.at, (PIDPoint{24, 38}));
    EXPECT_EQ(title.size, 24);
    const Text& subtitle = *all<Text>(d).at(1);
    EXPECT_EQ(subtitle.text, "Recompression transcritical cycle · P&ID (preliminary) · Brenmoor Kelvara");
    EXPECT_EQ(subtitle.at, (PIDPoint{24, 64}));
    EXPECT_FALSE(subtitle.bold);
    EXPECT_EQ(subtitle.color, PIDInk::muted);
    // textAt returns a reference into a temporary drawing, which lives until the end of this
    // statement. Comparing it here is fine; keeping the reference for a later line would leave it
    // dangling.
    EXPECT_EQ(textAt(PIDLayout::build(fixtureResults(CycleLayout::simple), fixtureRunParameters()), 24, 64).text,
              "Simple brayton cycle · P&ID (preliminary) · Brenmoor Kelvara");
}

TEST(PIDLayout, UserTextCannotBreakTheSvg) {
    CycleResults r = fixtureResults(CycleLayout::recuperated);
    // XML 1.0 does not allow these control characters even in escaped form, so they have to be
    // dropped, while the printable rest "[31m" stays. A hex escape in C++ takes in all hex digits
    // that follow it, so take care with the character after one when editing these strings.
    r.inputsUsed.project = "P&ID <1>\x01\x1b[31m";
    r.inputsUsed.customer = "\"Quoted\" & Co";
    r.inputsUsed.hotFluidName = "Oil\x07 <hot>";
    r.inputsUsed.coolFluidName = "Water\x0b";
    r.expander.name = "Turbine & <co>";
    const std::string svg = PIDLayout::build(r, fixtureRunParameters()).svgText();
    EXPECT_EQ(PIDXmlCheck::problem(svg), "");
    // The flag tells whether xmllint was run. It is not used here: without xmllint the result is
    // expected to be empty as well, and the built-in check above still applies.
    bool ran = false;
    EXPECT_EQ(PIDXmlCheck::xmllintProblem(svg, ran), "");
    // Also fixes the order of steps: the title must be cut before it is escaped. It has 28 letters
    // as entered but 52 once escaped, so a cut at 44 after escaping would shorten it or split an
    // entity such as &quot;.
    EXPECT_NE(svg.find("P&amp;ID &lt;1&gt;[31m · &quot;Quoted&quot; &amp; Co"), std::string::npos);
}

// Long fluid names are cut without an ellipsis, unlike the title, and even inside a word: 34
// letters of the hot name are shown and 30 of the cooling one. The en dash counts as one letter
// although it takes three bytes in UTF-8.
TEST(PIDLayout, UtilityBoxes) {
    CycleResults r = fixtureResults(CycleLayout::simple);
    r.inputsUsed.hotFluidName = "Heat transfer oil with a very long name indeed"; // 46 letters
    r.inputsUsed.coolFluidName = "Glycol–water 40 % with a longer name";            // en dash
    const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
    EXPECT_EQ(textAt(d, 1272, 29).text, "Heat source in");
    EXPECT_EQ(textAt(d, 1272, 29).color, PIDInk::hot);
    EXPECT_EQ(textAt(d, 1272, 51).text, "Heat transfer oil with a very long");
    EXPECT_EQ(textAt(d, 1272, 72).text, "315 °C  |  599 °F");
    // 2.5 kg/s · 3600 = 9,000 kg/h, and 9,000 · 2.20462 = 19,842 lb/h after rounding.
    EXPECT_EQ(textAt(d, 1272, 93).text, "9,000 kg/h  |  19,842 lb/h");
    EXPECT_EQ(textAt(d, 770, 29).text, "Heat source out");
    EXPECT_EQ(textAt(d, 770, 51).text, "200 °C  |  392 °F");
    EXPECT_EQ(textAt(d, 310, 1013).text, "Cooling in");
    EXPECT_EQ(textAt(d, 310, 1035).text, "Glycol–water 40 % with a longe");
    EXPECT_EQ(textAt(d, 310, 1056).text, "26.9 °C  |  80 °F");
    EXPECT_EQ(textAt(d, 310, 1077).text, "72,000 kg/h  |  158,733 lb/h");
    // The Celsius figure has one decimal on the cooling side and none on the heat source side.
    // 310.15 K gives 37.0 °C and 98.6 °F, which rounds to 99.
    EXPECT_EQ(textAt(d, 1270, 938).text, "37.0 °C  |  99 °F");
    const Text& line = textAt(d, 1272, 51);
    EXPECT_EQ(line.size, 14);
    EXPECT_TRUE(line.bold);
    EXPECT_EQ(line.color, PIDInk::ink);
}

TEST(PIDLayout, StateBoxesAndLineLabels) {
    CycleResults r = fixtureResults(CycleLayout::simple);
    // The index is the position in the states list, not the state number; the two agree for state
    // 3 but not for state 1 at index 0.
    r.states[0].T = 300;       // state 1
    r.states[0].p = 8000000;
    const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
    // State 1 box at (290, 800).
    EXPECT_EQ(textAt(d, 300, 822).text, "1 · CO2-104 · 3\" S80");
    // The title has the ink of its pressure side, the values below it plain ink. Text starts 10
    // units right of the box corner, with the title 22 units below it: (290, 800) leads to (300,
    // 822).
    EXPECT_EQ(textAt(d, 300, 822).color, PIDInk::lp);
    EXPECT_EQ(textAt(d, 300, 844).text, "26.9 °C  |  80 °F");
    EXPECT_EQ(textAt(d, 300, 864).text, "80.0 bar  |  1,160 psia");
    EXPECT_EQ(textAt(d, 300, 864).color, PIDInk::ink);
    // State 3: the utility line with the same label is skipped.
    EXPECT_EQ(textAt(d, 1320, 150).text, "3 · CO2-102 · 2-1/2\" S160");
    // State 4: the first of two CO₂ lines.
    EXPECT_EQ(textAt(d, 1340, 662).text, "4 · CO2-103 · 4\" S80");

    // Without lines the box is still drawn and its title keeps the separator with nothing after
    // it.
    RunParameters none = fixtureRunParameters();
    none.lines.clear();
    EXPECT_EQ(textAt(PIDLayout::build(r, none), 20, 412).text, "2 · ");

    // Calls the lookup directly. It returns the first CO₂ line of the state and an empty string
    // for a state without one; a utility line with the same label is not used as a substitute.
    const RunParameters rp = fixtureRunParameters();
    EXPECT_EQ(PIDLayout::lineLabel("3", rp), "CO2-102 · 2-1/2\" S160");
    EXPECT_EQ(PIDLayout::lineLabel("5", rp), "");
    RunParameters utilityOnly{};
    utilityOnly.lines = {line("HS-201", "Therminol 66", "3", "3", "40")};
    EXPECT_EQ(PIDLayout::lineLabel("3", utilityOnly), "");
}

TEST(PIDLayout, ReliefValvesAndSetTexts) {
    // The transparent comparator std::less<> is part of the map's type, so the map has to be
    // declared in this form to match the parameter. It also permits lookups by string view without
    // building a std::string.
    std::map<std::string, ReliefValve, std::less<>> byTag{{"PSV-101", relief("PSV-101", 27000000)},
                                                          {"PSV-103", relief("PSV-103", 2500000)}};
    EXPECT_EQ(PIDLayout::reliefSetText("PSV-101", byTag), "set 270 bar g");
    EXPECT_EQ(PIDLayout::reliefSetText("PSV-103", byTag), "set 25 bar g");
    EXPECT_EQ(PIDLayout::reliefSetText("PSV-102", byTag), "");

    // PSV-103 is not in the fixture: its set text is empty, and it is still drawn.
    const PIDDrawing d = PIDLayout::build(fixtureResults(CycleLayout::simple), fixtureRunParameters());
    EXPECT_EQ(textAt(d, 482, 141).text, "PSV-101");
    EXPECT_EQ(textAt(d, 482, 157).text, "set 270 bar g");
    EXPECT_EQ(textAt(d, 1132, 686).text, "PSV-102");
    EXPECT_EQ(textAt(d, 1132, 702).text, "set 95 bar g");
    EXPECT_EQ(textAt(d, 127, 818).text, "PSV-103");
    EXPECT_EQ(textAt(d, 127, 834).text, "");
}

TEST(PIDLayout, SummaryPanelAndLegend) {
    struct Case {
        double efficiency, Q_heater;
        std::vector<std::string> values;
    };
    // Net electric = 500 kW · 0.96 = 480 kW.
    const Case cases[] = {
        {0.25, 2000000,
         {"500.0 kW | 480.0 kWe", "25.0 % | 24.0 %", "14,400 kJ/kWh | 13,649 Btu/kWh", "36,000 kg/h | 79,366 lb/h",
          "250.0 / 80.0 bar", "270 / 95 bar g", "812 kg | settle-out 56 bar", "2000 of 2500 kW"}},
        {0, 0,
         {"500.0 kW | 480.0 kWe", "0.0 % | 0.0 %", "0 kJ/kWh | 0 Btu/kWh", "36,000 kg/h | 79,366 lb/h",
          "250.0 / 80.0 bar", "270 / 95 bar g", "812 kg | settle-out 56 bar", "0 of 2500 kW"}},
    };
    const char* labels[] = {"Net power (shaft) | electric", "Efficiency, cycle | electric", "Heat rate, cycle",
                            "CO₂ flow", "High / low pressure", "MAWP HP / LP (PSV set)", "CO₂ charge (estimate)",
                            "Heat used of available"};
    for (const Case& c : cases) {
        CycleResults r = fixtureResults(CycleLayout::recuperated);
        r.efficiency = c.efficiency;
        r.Q_heater = c.Q_heater;
        const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
        for (int i = 0; i < 8; ++i) {
            // Four columns 396 units apart and two rows 52 apart; i / 4 is an integer division and
            // gives the row. Entry 5 is in column 1, row 1, so its label is at (414, 1194) and its
            // value 22 units lower, at 1216.
            const double x = 18 + 396 * (i % 4), y = 1142 + 52 * (i / 4);
            const Text& label = textAt(d, x, y);
            EXPECT_EQ(label.text, labels[i]);
            EXPECT_EQ(label.color, PIDInk::muted);
            EXPECT_FALSE(label.bold);
            const Text& value = textAt(d, x, y + 22);
            EXPECT_EQ(value.text, c.values[static_cast<std::size_t>(i)]);
            EXPECT_EQ(value.size, 17);
            EXPECT_TRUE(value.bold);
        }
    }

    const PIDDrawing d = PIDLayout::build(fixtureResults(CycleLayout::simple), fixtureRunParameters());
    // The legend closes the drawing: four swatches and their texts.
    ASSERT_GE(d.elements.size(), 8u);
    const char* legend[] = {"CO₂ high pressure", "CO₂ low pressure", "Heat source", "Cooling"};
    const PIDInk inks[] = {PIDInk::hp, PIDInk::lp, PIDInk::hot, PIDInk::cool};
    for (std::size_t j = 0; j < 4; ++j) {
        // Swatches and texts alternate over the last eight elements, so swatch j is at size − 8 +
        // 2j and its text right after it. Anything painted after the legend would shift these
        // indexes. The size check above keeps the unsigned subtraction from wrapping around.
        const auto& swatch = std::get<Line>(d.elements[d.elements.size() - 8 + 2 * j].value);
        const double x = 800 + 190 * static_cast<double>(j);
        EXPECT_EQ(swatch.points, (std::vector<PIDPoint>{{x, 1091}, {x + 34, 1091}}));
        EXPECT_EQ(swatch.stroke, inks[j]);
        EXPECT_EQ(swatch.dashed, j >= 2);
        EXPECT_FALSE(swatch.arrow);
        const auto& text = std::get<Text>(d.elements[d.elements.size() - 7 + 2 * j].value);
        EXPECT_EQ(text.text, legend[j]);
        EXPECT_EQ(text.at, (PIDPoint{x + 42, 1096}));
    }
}

// One missing value must spoil only the figures that need it. The turbine power becomes a dash,
// but the gross output stays at 480.0 kWe because it is made from W_net. For state 3 just the
// temperatures are dashes, and without state 8 the HT duty cannot be formed. The sheet must still
// be well-formed XML.
TEST(PIDLayout, ValuesThatCannotBeComputedShowADash) {
    CycleResults r = fixtureResults(CycleLayout::recompression);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    r.W_turbine = nan;
    r.m_hot = nan;
    r.states[3].T = nan; // state 3
    r.states.resize(7);  // state 8 missing: its box is skipped and the duties need it
    const PIDDrawing d = PIDLayout::build(r, fixtureRunParameters());
    EXPECT_EQ(textAt(d, 1585, 506).text, "85 % · — kW");
    EXPECT_EQ(textAt(d, 1585, 526).text, "480.0 kWe gross");
    EXPECT_EQ(textAt(d, 1272, 93).text, "— kg/h  |  — lb/h");
    EXPECT_EQ(textAt(d, 1320, 172).text, "— °C  |  — °F");
    EXPECT_EQ(textAt(d, 395, 290).text, "— kW");
    EXPECT_THAT(stateBoxTitles(d), ElementsAre("3", "4", "6", "1", "2", "5", "7"));
    EXPECT_EQ(PIDXmlCheck::problem(d.svgText()), "");
}

} // namespace
