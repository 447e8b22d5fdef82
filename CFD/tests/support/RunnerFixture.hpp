#pragma once
// A case folder of its own and a runner on the stand-in solver, for the
// runner tests. The stand-in is built with the tests (KELVARA_SU2_STANDIN);
// its behaviour is picked with KELVARA_STANDIN_MODE.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CFD/CFDRunner.hpp"
#include "Designs.hpp"

namespace RunnerFixture {

namespace fs = std::filesystem;

inline fs::path standIn() { return fs::path(KELVARA_SU2_STANDIN); }

inline void mode(const char* m) { ::setenv("KELVARA_STANDIN_MODE", m, 1); }

struct CaseFolder {
    fs::path path;
    CaseFolder() {
        std::string pattern = (fs::temp_directory_path() / "kelvara-cfd-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path = fs::path(pattern) / "case";
    }
    ~CaseFolder() {
        std::error_code ec;
        fs::remove_all(path.parent_path(), ec);
    }
};

inline std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first stator of a hand-made axial design: exit metal angle 70°, no
// deviation correction, so the stand-in meets the design angle.
inline CFDRow stator(int id = 0, const char* name = "S1 stator") {
    CFDRow row = CFDPlan::build(TestDesigns::multiStage(TurbineKind::axial, 3)).rows[0];
    row.id = id;
    row.name = name;
    row.exitCorrection = 0;
    return row;
}

inline CFDRow rotor() {
    CFDRow row = CFDPlan::build(TestDesigns::multiStage(TurbineKind::axial, 3)).rows[1];
    row.exitCorrection = 0;
    return row;
}

inline CFDRowBoundary inletOf(const CFDRow& row) {
    return {row.meanInletP0, row.meanInletT0, row.meanInletAlpha, row.meanExitP};
}

inline CFDSettings quickSettings() {
    CFDSettings s;
    s.resolution = PassageMesher::Resolution::coarse();
    return s;
}

inline std::unique_ptr<CFDRunner> runner(const CaseFolder& f, const CFDSettings& s = quickSettings(),
                                         fs::path solver = standIn()) {
    auto r = std::make_unique<CFDRunner>(std::move(solver), f.path, s);
    r->pollInterval = 0.02;
    r->startTimeout = 5;
    r->stopGrace = 0.5;
    return r;
}

// Every progress report, from whichever thread it comes.
struct Progress {
    std::mutex mutex;
    std::vector<CFDProgress> reports;
    CFDProgressCallback callback() {
        return [this](const CFDProgress& p) {
            std::lock_guard lock(mutex);
            reports.push_back(p);
        };
    }
    std::vector<std::string> statuses() {
        std::lock_guard lock(mutex);
        std::vector<std::string> s;
        for (const auto& r : reports) s.push_back(r.status);
        return s;
    }
    bool has(const std::string& status) {
        for (const auto& s : statuses())
            if (s == status) return true;
        return false;
    }
};

// The process ids the stand-in printed into a log.
inline std::vector<long> pids(const std::string& log) {
    std::vector<long> out;
    const std::regex re("StandIn: pid (\\d+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(std::stol((*it)[1]));
    return out;
}

// Gone entirely: neither running nor left as a zombie.
inline bool gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

inline std::string logValue(const std::string& log, const std::string& prefix) {
    const auto at = log.find(prefix);
    if (at == std::string::npos) return "";
    const auto end = log.find('\n', at);
    return log.substr(at + prefix.size(), end - at - prefix.size());
}

} // namespace RunnerFixture
