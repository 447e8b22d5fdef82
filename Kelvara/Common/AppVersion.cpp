/*
 * Builds the version text from two compile-time strings, with defaults for empty ones; the two
 * public functions differ only in the default version they pass.
 */
#include "Kelvara/Common/AppVersion.hpp"

namespace {

// Set by the build: the project version and an optional build number.
std::optional<QString> builtVersion()
{
    return QStringLiteral(KELVARA_VERSION);
}

std::optional<QString> builtBuildNumber()
{
    return QStringLiteral(KELVARA_BUILD_NUMBER);
}

} // namespace

QString composeVersionText(const std::optional<QString>& shortVersion,
                           const std::optional<QString>& build,
                           const QString& defaultShortVersion)
{
    // The optional is tested before isEmpty dereferences it. Version "2.3" with an empty build
    // gives "2.3 (1)".
    const QString version = shortVersion && !shortVersion->isEmpty() ? *shortVersion : defaultShortVersion;
    const QString number = build && !build->isEmpty() ? *build : QStringLiteral("1");
    return version + QStringLiteral(" (") + number + QStringLiteral(")");
}

QString appVersionString()
{
    return composeVersionText(builtVersion(), builtBuildNumber(), QStringLiteral("1.0"));
}

QString aboutVersionText()
{
    return composeVersionText(builtVersion(), builtBuildNumber(), QStringLiteral("0.1"));
}
