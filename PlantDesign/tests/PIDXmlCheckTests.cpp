// The well-formedness checker the P&ID golden tests rely on: it must reject
// what would break a real XML parser and accept what the SVG writer writes.
#include "PIDXmlCheck.hpp"

#include "PlantDesign/PIDDrawing.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PIDXmlCheck, RejectsMalformedFixtures) {
    const char* broken[] = {
        "",                                         // no root
        "<svg>",                                    // unclosed
        "<svg></g>",                                // mismatched end tag
        "<svg><a></svg></a>",                       // crossed nesting
        "<svg/><svg/>",                             // two roots
        "<svg x=1/>",                               // unquoted value
        "<svg x=\"1\"y=\"2\"/>",                    // no blank between attributes
        "<svg x=\"1\" x=\"2\"/>",                   // repeated attribute
        "<svg x=\"a<b\"/>",                         // '<' in a value
        "<svg><text>P&ID</text></svg>",             // bare ampersand
        "<svg><text>a &nbsp; b</text></svg>",       // entity XML does not define
        "<svg><text>a\x01</text></svg>",            // forbidden control
        "<svg><text>\xE2\x82</text></svg>",         // cut UTF-8 sequence
        "<svg><text>1 < 2</text></svg>",            // '<' in text
        "text<svg/>",                               // text before the root
        "<?xml version=\"1.0\"<svg/>",              // unterminated declaration
    };
    for (const char* text : broken) EXPECT_NE(PIDXmlCheck::problem(text), "") << text;
}

TEST(PIDXmlCheck, AcceptsWhatTheWriterWrites) {
    PIDDrawing d{1600, 1260,
                 {{PIDElement::Text{"P&ID <1> \"CO₂\" \x02 &lt;", {1, 2}, 12, true, PIDInk::ink,
                                    PIDAnchor::middle, -90}},
                  {PIDElement::Polyline{{{1, 2}, {3, 4}}, PIDInk::hp, 4, true, true}}}};
    const std::string svg = d.svgText();
    EXPECT_EQ(PIDXmlCheck::problem(svg), "");
    EXPECT_EQ(PIDXmlCheck::problem("<a><!-- note --><b c='1'>x &#233; &#x41;</b></a>\n"), "");
    bool ran = false;
    EXPECT_EQ(PIDXmlCheck::xmllintProblem(svg, ran), "");
    if (ran) {
        EXPECT_NE(PIDXmlCheck::xmllintProblem("<svg><text>P&ID</text></svg>", ran), "");
    }
}

} // namespace
