// The child-process layer: exit codes, death by a signal as 128 + N, and no
// signal once the child has been reaped.
#include "CFD/ChildProcess.hpp"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <system_error>
#include <thread>

#include "support/RunnerFixture.hpp"

using namespace RunnerFixture;

namespace {

std::shared_ptr<ChildProcess> standInProcess(const std::string& mode, const CaseFolder& folder) {
    fs::create_directories(folder.path);
    ChildProcess::Options o;
    o.executable = standIn().string();
    o.arguments = {"config.cfg"}; // missing: the stand-in stops with status 2 unless its mode ends it first
    o.workingFolder = folder.path.string();
    o.environment = environmentWith({{"KELVARA_STANDIN_MODE", mode}});
    return ChildProcess::start(o);
}

} // namespace

TEST(ChildProcess, ExitStatusAndSignals) {
    CaseFolder f;
    auto done = standInProcess("converge", f);
    EXPECT_EQ(done->wait(), 2); // no config.cfg in the folder
    EXPECT_FALSE(done->running());
    EXPECT_EQ(done->exitStatus(), 2);
    done->terminate(); // reaped: nothing is signalled
    done->kill();

    // Without a config the stand-in stops at once, so give it one that makes it wait.
    std::ofstream(f.path / "config.cfg") << "SOLVER= EULER\n";
    struct Case {
        const char* mode;
        int signal;
        int status;
    } cases[] = {{"no-history", SIGTERM, 128 + SIGTERM}, {"ignore-term", SIGKILL, 128 + SIGKILL}};
    for (const auto& c : cases) {
        auto p = standInProcess(c.mode, f);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(p->running());
        EXPECT_EQ(p->exitStatus(), -1);
        if (c.signal == SIGTERM)
            p->terminate();
        else
            p->kill();
        EXPECT_EQ(p->wait(), c.status) << c.mode;
        EXPECT_TRUE(gone(p->pid()));
    }
    EXPECT_THROW(
        [] {
            ChildProcess::Options o;
            o.executable = "/nonexistent/solver";
            ChildProcess::start(o);
        }(),
        std::system_error);
}
