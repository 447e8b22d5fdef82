// The newest-run rule every page model runs its background work by: over
// orders in which held-back runs end, only the newest run's outcome arrives,
// the running flag stays up until that run has ended, and a drop keeps the
// outcomes of the runs started before it.
#include "Kelvara/Common/LatestRun.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QObject>
#include <QTest>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A run that waits until its gate opens, then returns its number.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

struct Recorder {
    QObject owner;
    LatestRun<int> runs{&owner};
    std::vector<int> delivered;
    std::vector<bool> runningSeen;
    std::vector<std::optional<QString>> errorsSeen;

    Recorder()
    {
        runs.onRunningChanged([this] { runningSeen.push_back(runs.running()); });
        runs.onErrorChanged([this] { errorsSeen.push_back(runs.error()); });
    }

    void start(int number, const std::shared_ptr<Gate>& gate)
    {
        runs.start(
            [number, opened = gate->opened] {
                opened.wait();
                return number;
            },
            [this](int& outcome) { delivered.push_back(outcome); });
    }
};

void waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 4000 && !done(); ++i) QTest::qWait(2);
}

} // namespace

class LatestRunTest : public AppTest {};

TEST_F(LatestRunTest, OnlyTheNewestRunDeliversWhateverOrderTheRunsEnd)
{
    struct Case {
        const char* name;
        int runs;
        std::vector<int> endOrder;  // the runs, by index, in the order their gates open
    };
    const std::vector<Case> cases{
        {"one run", 1, {0}},
        {"older ends first", 2, {0, 1}},
        {"newer ends first", 2, {1, 0}},
        {"newest ends in the middle", 3, {0, 2, 1}},
        {"newest ends last of three", 3, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        std::vector<std::shared_ptr<Gate>> gates;
        for (int i = 0; i < c.runs; ++i) {
            gates.push_back(std::make_shared<Gate>());
            recorder.start(i, gates.back());
        }
        EXPECT_TRUE(recorder.runs.running());
        const int newest = c.runs - 1;
        bool newestEnded = false;
        for (int index : c.endOrder) {
            gates[static_cast<std::size_t>(index)]->open.set_value();
            if (index == newest) waitUntil([&] { return !recorder.runs.running(); });
            else QTest::qWait(20);
            newestEnded = newestEnded || index == newest;
            // Older runs end without the flag falling; once the newest has
            // ended it stays down.
            EXPECT_EQ(recorder.runs.running(), !newestEnded) << index;
        }
        waitUntil([&] { return !recorder.runs.running(); });
        EXPECT_FALSE(recorder.runs.running());
        QTest::qWait(20);
        EXPECT_EQ(recorder.delivered, std::vector<int>{newest});
        // Up once and down once, however many runs overlapped.
        EXPECT_EQ(recorder.runningSeen, (std::vector<bool>{true, false}));
    }
}

TEST_F(LatestRunTest, ADropKeepsTheOutcomesOfRunsStartedBeforeIt)
{
    Recorder recorder;
    auto first = std::make_shared<Gate>();
    recorder.start(1, first);
    recorder.runs.dropStarted();
    first->open.set_value();
    waitUntil([&] { return !recorder.runs.running(); });
    EXPECT_FALSE(recorder.runs.running());  // the flag still clears
    EXPECT_TRUE(recorder.delivered.empty());

    // A run started after the drop delivers again.
    auto second = std::make_shared<Gate>();
    recorder.start(2, second);
    second->open.set_value();
    waitUntil([&] { return !recorder.runs.running(); });
    EXPECT_EQ(recorder.delivered, std::vector<int>{2});
}

TEST_F(LatestRunTest, AStartClearsTheMessageAndARunStartedOnDeliveryKeepsTheFlagUp)
{
    QObject owner;
    LatestRun<std::string, std::string> runs(&owner);
    std::vector<bool> runningSeen;
    int errorChanges = 0;
    runs.onRunningChanged([&] { runningSeen.push_back(runs.running()); });
    runs.onErrorChanged([&] { ++errorChanges; });

    // The first outcome is a failure; on delivery it queues one more run,
    // as a model does for a request that came in while it ran.
    bool again = true;
    std::vector<std::string> delivered;
    std::function<void()> start = [&] {
        runs.start([n = delivered.size()] { return n == 0 ? std::string("failed") : std::string("solved"); },
                   [&](std::string& outcome) {
                       delivered.push_back(outcome);
                       if (outcome == "failed") runs.setError(outcome);
                       if (again) {
                           again = false;
                           start();
                       }
                   });
    };
    start();
    waitUntil([&] { return !runs.running(); });
    EXPECT_EQ(delivered, (std::vector<std::string>{"failed", "solved"}));
    EXPECT_EQ(runningSeen, (std::vector<bool>{true, false}));
    // Set by the first delivery, cleared when the second run started.
    EXPECT_EQ(errorChanges, 2);
    EXPECT_FALSE(runs.error().has_value());
}
