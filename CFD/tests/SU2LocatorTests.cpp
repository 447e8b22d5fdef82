// Finding SU2_CFD: the order of the candidates, "~" and SU2_RUN, and only
// absolute paths of executable regular files.
#include "CFD/SU2Locator.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Home {
    fs::path path;
    Home() {
        std::string pattern = (fs::temp_directory_path() / "kelvara-home-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        ::setenv("HOME", path.c_str(), 1);
        ::unsetenv("SU2_RUN");
    }
    ~Home() { fs::remove_all(path); }
};

fs::path file(const fs::path& p, fs::perms perms) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#\n";
    fs::permissions(p, perms);
    return p;
}

constexpr auto executable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

} // namespace

TEST(SU2Locator, CandidatesInOrder) {
    Home home;
    ::setenv("SU2_RUN", "/srv/su2/bin", 1);
    EXPECT_EQ(SU2Locator::candidates("~/tools/SU2_CFD", fs::path("/opt/app/Helpers")),
              (std::vector<fs::path>{home.path / "tools/SU2_CFD", "/opt/app/Helpers/SU2_CFD", "/srv/su2/bin/SU2_CFD",
                                     "/usr/local/bin/SU2_CFD", "/usr/bin/SU2_CFD", home.path / "SU2/bin/SU2_CFD"}));
    // Relative paths never count: not the configured one, not SU2_RUN.
    ::setenv("SU2_RUN", "su2/bin", 1);
    EXPECT_EQ(SU2Locator::candidates("bin/SU2_CFD", std::nullopt),
              (std::vector<fs::path>{"/usr/local/bin/SU2_CFD", "/usr/bin/SU2_CFD", home.path / "SU2/bin/SU2_CFD"}));
    EXPECT_EQ(SU2Locator::candidates("", std::nullopt).size(), 3u);
    EXPECT_EQ(SU2Locator::candidates(std::nullopt, fs::path()).size(), 3u);
}

TEST(SU2Locator, Locate) {
    Home home;
    if (fs::exists("/usr/local/bin/SU2_CFD") || fs::exists("/usr/bin/SU2_CFD")) GTEST_SKIP() << "an SU2 is installed";
    EXPECT_EQ(SU2Locator::locate(std::nullopt, std::nullopt), std::nullopt);

    // The configured path below "~" comes before the helpers folder.
    const fs::path mine = file(home.path / "tools/SU2_CFD", executable);
    const fs::path helpers = home.path / "Helpers";
    file(helpers / "SU2_CFD", executable);
    EXPECT_EQ(SU2Locator::locate("~/tools/SU2_CFD", helpers), mine);
    // Not executable, or not a regular file: the next candidate is tried.
    fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(SU2Locator::locate("~/tools/SU2_CFD", helpers), helpers / "SU2_CFD");
    EXPECT_EQ(SU2Locator::locate(home.path.string(), helpers), helpers / "SU2_CFD");
    fs::permissions(helpers / "SU2_CFD", fs::perms::owner_read);
    // SU2_RUN and then the home folder's SU2.
    const fs::path run = file(home.path / "run/SU2_CFD", executable);
    ::setenv("SU2_RUN", (home.path / "run").c_str(), 1);
    EXPECT_EQ(SU2Locator::locate(std::nullopt, helpers), run);
    ::unsetenv("SU2_RUN");
    const fs::path built = file(home.path / "SU2/bin/SU2_CFD", executable);
    EXPECT_EQ(SU2Locator::locate(std::nullopt, helpers), built);
    EXPECT_FALSE(SU2Locator::isExecutableFile("SU2/bin/SU2_CFD"));
}
