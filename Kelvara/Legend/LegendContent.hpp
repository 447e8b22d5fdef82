#pragma once
// The Legend's fixed content: the component guide, the dictionary of terms
// and the numbered footnotes. All texts are UTF-8 and compiled in; each list
// is built once, on first use (safe when several threads ask at once), and
// never changes afterwards.
#include <optional>
#include <string>
#include <vector>

// One card of the component guide, identified by `order`.
struct LegendComponent {
    int order = 0;              // 1 to 47, the position in the guide
    std::string section;        // section title, starting with its number ("1 Expanders (turbines)")
    std::string name;
    std::string image;          // base name of the picture resource; empty when there is none
    std::string function;       // what it is and how it works
    std::string typical;        // typical design figures
    std::string effect;         // effect on the cycle and on net power
    std::string choose;         // when to choose it
    std::string avoid;          // when to avoid it
    std::optional<int> footnote;  // number of the footnote the card refers to
};

// A term of the dictionary (or a point of a footnote: heading and text).
struct LegendTerm {
    std::string term;
    std::string meaning;
};

struct LegendTermGroup {
    std::string title;
    std::vector<LegendTerm> terms;
};

struct LegendFootnote {
    int number = 0;
    std::string title;
    std::vector<LegendTerm> points;
};

// The 47 components in guide order; the sections follow in numbered order.
const std::vector<LegendComponent>& legendComponents();

// The eight groups of the dictionary, 120 terms in all.
const std::vector<LegendTermGroup>& legendTermGroups();

// The footnotes; the design report prints the first one for fired cycles.
const std::vector<LegendFootnote>& legendFootnotes();
