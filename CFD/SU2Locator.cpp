/*
 * Collects possible solver paths in order of preference and returns the first that passes a file
 * check. homeFolder supplies the base for "~" entries, candidates builds the list without touching
 * the files, and locate tests each entry with isExecutableFile. The environment is read again on
 * each call, so a changed HOME or SU2_RUN takes effect at once.
 */
#include "CFD/SU2Locator.hpp"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace SU2Locator {

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) return fs::path(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && fs::path(pw->pw_dir).is_absolute())
        return fs::path(pw->pw_dir);
    return {};
}

std::vector<fs::path> candidates(const std::optional<std::string>& configured, const std::optional<fs::path>& helpersFolder) {
    std::vector<fs::path> out;
    // Relative paths are dropped silently. This also covers "~" without a home folder, where the
    // path is empty, and "~name/x", which is not expanded.
    auto add = [&out](const fs::path& p) {
        if (p.is_absolute()) out.push_back(p);
    };
    const fs::path home = homeFolder();
    if (configured && !configured->empty()) {
        const std::string& c = *configured;
        if (c == "~")
            add(home);
        else if (c.rfind("~/", 0) == 0)
            add(home.empty() ? fs::path() : home / c.substr(2));
        else
            add(fs::path(c));
    }
    if (helpersFolder && !helpersFolder->empty()) add(*helpersFolder / "SU2_CFD");
    if (const char* run = std::getenv("SU2_RUN"); run && *run) add(fs::path(run) / "SU2_CFD");
    add("/usr/local/bin/SU2_CFD");
    add("/usr/bin/SU2_CFD");
    if (!home.empty()) add(home / "SU2/bin/SU2_CFD");
    return out;
}

bool isExecutableFile(const fs::path& path) {
    if (!path.is_absolute()) return false;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. The type test keeps out
    // directories, which often carry execute permission too.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> locate(const std::optional<std::string>& configured, const std::optional<fs::path>& helpersFolder) {
    for (const fs::path& p : candidates(configured, helpersFolder))
        if (isExecutableFile(p)) return p;
    return std::nullopt;
}

} // namespace SU2Locator
