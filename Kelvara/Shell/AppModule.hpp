#pragma once
// The twelve pages of the sidebar. The case order is the display order.
#include <QHashFunctions>
#include <QString>
#include <array>
#include <optional>

enum class AppModule {
    properties,
    cycle,
    pid,
    expander,
    compressor,
    heatExchangers,
    offDesign,
    transients,
    reports,
    cfd,
    legend,
    about,
};

// Every page in display order.
inline constexpr std::array<AppModule, 12> allAppModules = {
    AppModule::properties, AppModule::cycle,       AppModule::pid,
    AppModule::expander,   AppModule::compressor,  AppModule::heatExchangers,
    AppModule::offDesign,  AppModule::transients,  AppModule::reports,
    AppModule::cfd,        AppModule::legend,      AppModule::about,
};

// The case name ("properties", "heatExchangers", ...): the page's identity.
QString rawValue(AppModule module);

// The page whose raw value is exactly `text` (case-sensitive); none otherwise.
std::optional<AppModule> appModuleFromRaw(const QString& text);

// The sidebar title ("CO₂ Properties", "Brayton Cycle", ...).
QString title(AppModule module);

// The system symbol name of the page's icon (see Symbols.hpp).
QString symbolName(AppModule module);

inline size_t qHash(AppModule module, size_t seed = 0) noexcept
{
    return qHash(rawValue(module), seed);
}
