// The Legend's fixed content: components, sections, dictionary and footnote.
#include "Kelvara/Legend/LegendContent.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Pins the Legend's fixed content, so that an accidental change to a count, an order or a quoted
// text fails a test. The tests read the lists returned by legendComponents, legendTermGroups and
// legendFootnotes and share no state of their own. Guide positions are checked in two forms: list
// indexes start at 0 while a component's order starts at 1, so index 19 is order 20. Several tests
// depend on the same section ranges, so inserting or moving a component means updating the order
// limits and indexes throughout.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares bytes, so a symbol such as "·" is found as its whole encoded sequence. An empty part is
// found in every text.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(LegendContentTest, FortySevenComponentsInNineContiguousSections)
{
    const std::vector<LegendComponent>& components = legendComponents();
    ASSERT_EQ(components.size(), 47u);
    // Titles with their run lengths, which add up to 47. Laid end to end they give the order
    // ranges other tests use: bearings 25 to 35, primary heat rejection 36 to 41, trim 42 to 44,
    // heat recovery 45 and night-time 46 to 47.
    const std::vector<std::pair<std::string, int>> sections = {
        {"1 Expanders (turbines)", 6},
        {"2 Compressors and pumps", 4},
        {"3 Heat exchangers (heater, recuperator, cooler)", 10},
        {"4 Generators", 4},
        {"5 Bearings", 11},
        {"6 Cooling - primary heat rejection", 6},
        {"7 Cooling - trim", 3},
        {"8 Cooling - heat recovery", 1},
        {"9 Cooling - night-time option", 2},
    };
    // Runs on across sections without restarting, which is what proves that each section is one
    // unbroken block.
    size_t index = 0;
    for (const auto& [title, count] : sections) {
        for (int k = 0; k < count; ++k, ++index) {
            // Fatal, so that a list that is too short stops the test before the reads below go
            // past its end.
            ASSERT_LT(index, components.size());
            EXPECT_EQ(components[index].order, static_cast<int>(index) + 1);
            EXPECT_EQ(components[index].section, title) << "order " << index + 1;
        }
    }
    EXPECT_EQ(index, components.size());

    std::set<std::string> names;
    for (const LegendComponent& component : components) {
        names.insert(component.name);
        for (const std::string* text : {&component.function, &component.typical, &component.effect,
                                        &component.choose, &component.avoid}) {
            EXPECT_FALSE(text->empty()) << component.name;
            EXPECT_FALSE(contains(*text, "\n")) << component.name;
        }
    }
    // The set drops duplicates, so a size of 47 means no two components share a name.
    EXPECT_EQ(names.size(), 47u);
}

TEST(LegendContentTest, OnlyTheFiredHeaterLacksAPictureAndCarriesAFootnote)
{
    std::set<std::string> pictures;
    for (const LegendComponent& component : legendComponents()) {
        if (component.order == 20) {
            EXPECT_EQ(component.name, "Direct-fired heater (natural gas burner)");
            EXPECT_TRUE(component.image.empty());
            EXPECT_EQ(component.footnote, 1);
        } else {
            EXPECT_FALSE(component.image.empty()) << component.name;
            EXPECT_FALSE(component.footnote.has_value()) << component.name;
            pictures.insert(component.image);
        }
    }
    // 46 cards with a picture, the two night-sky cards sharing one.
    EXPECT_EQ(pictures.size(), 45u);
    // Orders 46 and 47. With 46 pictured cards and 45 distinct names there is exactly one repeat,
    // and this line settles which pair it is.
    EXPECT_EQ(legendComponents()[45].image, legendComponents()[46].image);
}

TEST(LegendContentTest, TextsTheGuideQuotesStandAsWritten)
{
    // Indexes are order minus one: c[19] is the fired heater of order 20, whose text must point to
    // footnote 1.
    const std::vector<LegendComponent>& c = legendComponents();
    EXPECT_EQ(c[0].typical,
              "Isentropic efficiency about 85%. One stage handles a pressure ratio of about 2-3.5 in sCO₂ Brayton "
              "cycles.");
    EXPECT_EQ(c[4].function,
              "Two meshing helical rotors trap CO₂ in pockets that grow as they turn; the trapped gas pushes the "
              "rotors. A positive-displacement machine with a fixed built-in volume ratio (about 5).");
    EXPECT_EQ(c[5].typical, "Efficiency 25-50% (40% used).");
    EXPECT_EQ(c[19].avoid,
              "When a clean waste-heat stream or an indirect thermal-oil or molten-salt loop can supply the heat; "
              "sites without burner-management, emissions-permit or fired-equipment inspection capability. See "
              "footnote 1.");
    EXPECT_EQ(c[35].typical,
              "CO₂ to air approach 8 K (14 F) · air rise 12 K · Water: none · Fit: Data-center Good · Solar Best · "
              "SMR Fair · Prime Best");
    EXPECT_EQ(c[46].avoid, "Humid nights (panels cannot reach chilled-water temperature).");

    EXPECT_TRUE(contains(c[1].function, "(Brenmoor ROT)"));
    EXPECT_TRUE(contains(c[3].function, "(Brenmoor bucket turbine)"));
    EXPECT_TRUE(endsWith(c[12].effect, "about 140 kWe less)"));
}

TEST(LegendContentTest, FiguresFollowTheHouseFormat)
{
    // Cooling items end in the site fit for the four site kinds, in order.
    const std::regex fit(".* · Fit: Data-center (Best|Good|Fair|Poor) · Solar (Best|Good|Fair|Poor) · "
                         "SMR (Best|Good|Fair|Poor) · Prime (Best|Good|Fair|Poor)$");
    for (const LegendComponent& component : legendComponents()) {
        const int order = component.order;
        if (order >= 25 && order <= 35) {
            // Searching backwards from position 0 can only match at the very start, so the result
            // is 0 for the right prefix and npos otherwise.
            EXPECT_EQ(component.typical.rfind("Friction about ", 0), 0u) << component.name;
            EXPECT_TRUE(contains(component.typical, "auxiliaries")) << component.name;
        }
        if (order >= 36 && order <= 45) {
            // The whole text must match, so the leading ".*" takes in the figures before the fit
            // and nothing may follow the Prime rating.
            EXPECT_TRUE(std::regex_match(component.typical, fit)) << component.name;
        }
        // Comparing two booleans checks both directions: orders 36 to 41 must have the water item
        // and all others must not. Order 42, for example, fails if it gains one.
        EXPECT_EQ(contains(component.typical, " · Water: "), order >= 36 && order <= 41) << component.name;
        // The item separator belongs to the cooling and night-sky figures only.
        EXPECT_EQ(contains(component.typical, "·"), order >= 36) << component.name;
    }
}

TEST(LegendContentTest, EightGroupsOfOneHundredTwentyDistinctTerms)
{
    const std::vector<std::pair<std::string, size_t>> groups = {
        {"Thermodynamics and CO₂", 9}, {"Cycle", 13}, {"Design points and designer's terms", 47},
        {"Turbomachinery", 9},         {"Heat exchangers", 16}, {"Combustion and fired heaters", 15},
        {"Mechanical and codes", 6},   {"Plant and files", 5},
    };
    const std::vector<LegendTermGroup>& termGroups = legendTermGroups();
    // Fatal because the loop below indexes termGroups by the length of the expected list.
    ASSERT_EQ(termGroups.size(), groups.size());
    std::set<std::string> terms;
    size_t total = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(termGroups[g].title, groups[g].first);
        EXPECT_EQ(termGroups[g].terms.size(), groups[g].second) << groups[g].first;
        for (const LegendTerm& term : termGroups[g].terms) {
            // One set spans all groups, so a term repeated in two different groups also makes the
            // distinct count fall below the total.
            terms.insert(term.term);
            EXPECT_FALSE(term.meaning.empty()) << term.term;
            ++total;
        }
    }
    EXPECT_EQ(total, 120u);
    EXPECT_EQ(terms.size(), 120u);

    EXPECT_EQ(termGroups[0].terms[0].term, "sCO₂ (supercritical CO₂)");
    EXPECT_EQ(termGroups[1].terms[7].term, "Heat rate");
    // The 3,600 is the number of kilojoules in a kilowatt-hour; an efficiency of 0.40 gives 9,000
    // kJ/kWh.
    EXPECT_EQ(termGroups[1].terms[7].meaning, "Heat (or fuel) input per kWh of output, kJ/kWh; 3,600 divided by efficiency.");
    EXPECT_EQ(termGroups[2].terms.back().term, "Flux factor");
    EXPECT_EQ(termGroups[3].terms[6].meaning, "Brenmoor design with outward flow through several stages on one disc.");
    EXPECT_EQ(termGroups[7].terms.back().term, "STEP / STL / DXF");
}

TEST(LegendContentTest, OneFootnoteWithThirteenPoints)
{
    const std::vector<LegendFootnote>& footnotes = legendFootnotes();
    ASSERT_EQ(footnotes.size(), 1u);
    // The same number that the component of order 20 carries as its footnote.
    EXPECT_EQ(footnotes[0].number, 1);
    EXPECT_EQ(footnotes[0].title, "Front-end direct combustion (a natural-gas burner firing the CO₂ tubes)");
    const std::vector<std::string> headings = {
        "Tube metal temperature and creep",
        "Loss of CO₂ flow",
        "Burner management and codes",
        "Tube rupture inside a firebox",
        "Hot stack in a recuperated cycle",
        "Emissions",
        "Flame impingement and firebox proportions",
        "Flow distribution and turndown",
        "Start-up, thermal cycling and refractory",
        "Draft and fans",
        "Fuel quality and corrosion",
        "Indirect alternative",
        "Limits of this model",
    };
    ASSERT_EQ(footnotes[0].points.size(), headings.size());
    for (size_t k = 0; k < headings.size(); ++k) EXPECT_EQ(footnotes[0].points[k].term, headings[k]);
    // Index 9 is the tenth heading, "Draft and fans".
    EXPECT_EQ(footnotes[0].points[9].meaning,
              "Natural draft needs stack height; an air preheater needs forced and induced draft fans (balanced "
              "draft), which add power, controls and trips.");
}

TEST(LegendContentTest, ListsAreBuiltOnceWhenManyThreadsAskTogether)
{
    // Sized before any thread starts, so the slots never move and each thread can write its own
    // without a lock.
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < seen.size(); ++k) {
        // k is captured by value because the loop goes on changing it while the threads run. Odd
        // threads ask for components and even ones for term groups, four of each.
        threads.emplace_back([&seen, k] {
            seen[k] = k % 2 ? static_cast<const void*>(&legendComponents())
                            : static_cast<const void*>(&legendTermGroups());
        });
    }
    // Joining every thread first makes all their writes visible to the comparisons below.
    for (std::thread& thread : threads) thread.join();
    for (size_t k = 0; k < seen.size(); ++k) {
        // Compares addresses, not contents: a list built twice could hold equal text yet live
        // elsewhere. The void pointers let two list types share one vector.
        EXPECT_EQ(seen[k], k % 2 ? static_cast<const void*>(&legendComponents())
                                 : static_cast<const void*>(&legendTermGroups()));
    }
}
