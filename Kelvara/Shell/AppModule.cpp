/*
 * Turns a page into its fixed texts by indexing one table with the enum value, and turns raw text
 * back into a page by searching allAppModules.
 */
#include "Kelvara/Shell/AppModule.hpp"

namespace {

struct ModuleInfo {
    const char* raw;
    const char* title;   // UTF-8
    const char* symbol;
};

// Rows must stand in the order of AppModule: pid has the value 2 and reads the third row. A new
// page needs a row here, an entry in allAppModules and both array sizes raised.
constexpr std::array<ModuleInfo, 12> moduleInfo = {{
    {"properties", "CO₂ Properties", "drop.halffull"},
    {"cycle", "Brayton Cycle", "arrow.triangle.2.circlepath"},
    {"pid", "P&ID and Run Parameters", "point.3.connected.trianglepath.dotted"},
    {"expander", "Expander (Turbine)", "fanblades"},
    {"compressor", "Compressor", "tornado"},
    {"heatExchangers", "Heat Exchangers", "thermometer.variable.and.figure"},
    {"offDesign", "Off-Design", "chart.xyaxis.line"},
    {"transients", "Transients", "waveform.path.ecg"},
    {"reports", "Projects and Reports", "doc.richtext"},
    {"cfd", "CFD Verification", "wind"},
    {"legend", "Legend", "book.closed"},
    {"about", "About and Licenses", "info.circle"},
}};

const ModuleInfo& info(AppModule module)
{
    return moduleInfo[static_cast<size_t>(module)];
}

} // namespace

QString rawValue(AppModule module)
{
    return QString::fromUtf8(info(module).raw);
}

std::optional<AppModule> appModuleFromRaw(const QString& text)
{
    // No raw name is empty, so empty text finds no page.
    for (AppModule module : allAppModules) {
        if (rawValue(module) == text) return module;
    }
    return std::nullopt;
}

QString title(AppModule module)
{
    return QString::fromUtf8(info(module).title);
}

QString symbolName(AppModule module)
{
    return QString::fromUtf8(info(module).symbol);
}
