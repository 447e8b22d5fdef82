#pragma once
// The application's version text, written into project files, backups,
// exports, the support mail and the design report.
#include <QString>
#include <optional>

// "<version> (<build>)", e.g. "2.3 (45)"; "1.0" and "1" stand in for a
// version or build number the build did not set.
QString appVersionString();

// The About page's version text: as appVersionString, but "0.1" stands in for
// a missing version.
QString aboutVersionText();

// The rule behind both: an absent or empty version or build takes its default.
QString composeVersionText(const std::optional<QString>& shortVersion,
                           const std::optional<QString>& build,
                           const QString& defaultShortVersion);
