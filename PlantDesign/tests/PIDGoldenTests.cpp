// The whole SVG text of the P&ID of the built-in example, one file per cycle
// layout, compared with the reviewed files under tests/golden.
//
// After a deliberate change of the drawing, regenerate with
//   KELVARA_UPDATE_GOLDEN=1 ./PlantDesign_PIDGoldenTests
// then render the files (rsvg-convert -o out.png file.svg), look at them, and
// commit them with the change.
#include "PIDXmlCheck.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "PlantDesign/PIDLayout.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

const std::filesystem::path goldenDir = std::filesystem::path(KELVARA_SOURCE_DIR) / "PlantDesign/tests/golden";

struct GoldenCase {
    const char* file;
    CycleLayout layout;
    CycleType type;
    bool fired = false; // a 700 °C natural-gas fired heater at 250 bar, 12 MW fuel
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.file; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// First line where the two texts differ, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "texts differ only in the final line break";
        if (la != lb || moreA != moreB)
            return "line " + std::to_string(n) + "\n  golden: " + (moreA ? la : "<end>") +
                   "\n  now:    " + (moreB ? lb : "<end>");
    }
}

// One line cut into text pieces and numbers ("1,160" and "-0.5" are numbers).
struct Tokens {
    std::vector<std::string> text; // text before each number, and the tail
    std::vector<double> numbers;
    std::vector<double> units;     // one unit of the last printed digit
};

Tokens tokenize(const std::string& line) {
    Tokens t;
    std::string piece;
    std::size_t i = 0;
    auto digit = [&](std::size_t k) { return k < line.size() && line[k] >= '0' && line[k] <= '9'; };
    while (i < line.size()) {
        const bool sign = line[i] == '-' && digit(i + 1) && (i == 0 || !digit(i - 1));
        if (!digit(i) && !sign) {
            piece += line[i++];
            continue;
        }
        std::string number;
        if (sign) number += line[i++];
        int decimals = 0;
        bool point = false;
        while (digit(i) || (line[i] == ',' && digit(i + 1) && !point) || (line[i] == '.' && digit(i + 1) && !point)) {
            if (line[i] == '.') point = true;
            else if (point) ++decimals;
            if (line[i] != ',') number += line[i];
            ++i;
        }
        t.text.push_back(piece);
        piece.clear();
        t.numbers.push_back(std::stod(number));
        t.units.push_back(std::pow(10.0, -decimals));
    }
    t.text.push_back(piece);
    return t;
}

// The optimiser's warm starts make results repeat only within its
// tolerance, which can move a printed figure by one in its last digit. Every
// text piece must match exactly; each number may differ by one unit of its
// last digit. Empty when the texts agree so.
std::string differenceBeyondRounding(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "";
        const std::string where = "line " + std::to_string(n) + "\n  golden: " + (moreA ? la : "<end>") +
                                  "\n  now:    " + (moreB ? lb : "<end>");
        if (moreA != moreB) return where;
        if (la == lb) continue;
        const Tokens ta = tokenize(la), tb = tokenize(lb);
        if (ta.text != tb.text) return where;
        for (std::size_t k = 0; k < ta.numbers.size(); ++k)
            if (std::abs(ta.numbers[k] - tb.numbers[k]) > 1.001 * ta.units[k] || ta.units[k] != tb.units[k])
                return where;
    }
}

std::string exampleSvg(const GoldenCase& c) {
    CycleInputs inputs = CycleInputs::example();
    inputs.layout = c.layout;
    inputs.cycleType = c.type;
    if (c.type == CycleType::transcritical) inputs.T_cool_in = 288.15; // condensing needs 15 °C cooling
    if (c.fired) {
        inputs.P_max = 25e6;
        inputs.firedHeater = FiredHeaterSpec{};
        inputs.firedHeater->turbineInletTemperature = 973.15;
        inputs.heatSource = HeatSourceSpec::availableHeat(12e6);
    }
    const CycleResults results = BraytonDesign::design(inputs, true);
    const RunParameters runParameters = RunParameterDesign::design(results, PlantOptions{});
    return PIDLayout::build(results, runParameters).svgText();
}

class PIDGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(PIDGolden, ExampleDrawingMatchesTheReviewedFile) {
    const GoldenCase& c = GetParam();
    const std::string svg = exampleSvg(c);
    const std::filesystem::path path = goldenDir / c.file;

    const char* update = std::getenv("KELVARA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(goldenDir);
        std::ofstream(path, std::ios::binary) << svg;
        GTEST_SKIP() << "rewrote " << path;
    }

    ASSERT_TRUE(std::filesystem::exists(path))
        << path << " is missing; run with KELVARA_UPDATE_GOLDEN=1 to create it";
    const std::string golden = readFile(path);

    // The reviewed file itself must be well-formed XML.
    EXPECT_EQ(PIDXmlCheck::problem(golden), "") << path;
    bool ran = false;
    EXPECT_EQ(PIDXmlCheck::xmllintProblem(golden, ran), "") << path;
    if (!ran) std::cout << "xmllint not installed; checked with the built-in checker only\n";

    if (svg == golden) return;
    std::cout << c.file << " differs from the golden file (accepted only when every difference is one unit in a last digit): " << firstDifference(golden, svg)
              << "\n";
    EXPECT_EQ(differenceBeyondRounding(golden, svg), "")
        << c.file << " (regenerate with KELVARA_UPDATE_GOLDEN=1 after a deliberate change)";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PIDGolden,
    ::testing::Values(GoldenCase{"pid-simple.svg", CycleLayout::simple, CycleType::brayton},
                      GoldenCase{"pid-recuperated.svg", CycleLayout::recuperated, CycleType::brayton},
                      GoldenCase{"pid-recompression.svg", CycleLayout::recompression, CycleType::brayton},
                      GoldenCase{"pid-transcritical.svg", CycleLayout::recuperated, CycleType::transcritical},
                      GoldenCase{"pid-fired.svg", CycleLayout::recompression, CycleType::brayton, true}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
        std::string name = info.param.file;
        name = name.substr(4, name.size() - 8); // "pid-simple.svg" -> "simple"
        return name;
    });

} // namespace
