#pragma once
// What the user sets for the design report on the Customer report tab: the
// title, the notes for the customer and the ten section switches, with the
// switches' labels in tab order.
#include <QString>

#include <array>

struct ReportSections {
    QString reportTitle = QStringLiteral("Supercritical CO₂ Power Cycle — Design Report");
    QString notes;
    bool inputs = true;
    bool cycle = true;
    bool tsDiagram = true;
    bool pid = true;
    bool runParameters = true;
    bool turbine = true;
    bool compressor = true;
    bool heatExchangers = true;
    bool offDesign = true;
    bool assumptions = true;

    bool operator==(const ReportSections&) const = default;

    struct Switch {
        const char* label;
        bool ReportSections::*flag;
    };
    static constexpr std::array<Switch, 10> switches{{
        {"Design basis and inputs", &ReportSections::inputs},
        {"Cycle results and state points", &ReportSections::cycle},
        {"T–s diagram", &ReportSections::tsDiagram},
        {"P&ID", &ReportSections::pid},
        {"Equipment, alarms, relief and control loops", &ReportSections::runParameters},
        {"Expander datasheet", &ReportSections::turbine},
        {"Compressor datasheet", &ReportSections::compressor},
        {"Heat-exchanger datasheets", &ReportSections::heatExchangers},
        {"Off-design part load", &ReportSections::offDesign},
        {"Methods, assumptions (and the direct-combustion footnote if fired)", &ReportSections::assumptions},
    }};
};
