// What the main window relies on of the page models: the exchanger design
// key and the cycle's stored exchanger volumes.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Checks how a text key made from a cycle's results ties stored exchanger volumes to the cycle
// they were designed for. The cycle model drops its volumes when the key of its results changes,
// and ContentView passes the exchanger model's volumes on only when both models hold the same key.
// The tests build results by hand instead of running the solver, and count plantOptionsChanged
// signals to tell a push from no push. Setup order matters: results go in before volumes, since
// results with a new key would clear them.
class PageModelTest : public AppTest {};

// Only the net work and the layout can vary, so two keys made from these results differ through
// those two alone.
CycleResults solved(double W_net, CycleLayout layout = CycleLayout::recuperated)
{
    CycleResults results;
    results.layout = layout;
    results.W_net = W_net;
    results.Q_heater = 3.25e6;
    results.Q_recuperator = 2187654.321;
    results.P_hi = 2.5e7;
    results.P_lo = 7.8e6;
    return results;
}

const CycleModel::ComponentVolumes someVolumes = {{"E-101", {0.012}}, {"E-102", {0.034, 0.051}}};

} // namespace

TEST_F(PageModelTest, EqualVolumesChangeNothing)
{
    CycleModel cycle;
    QSignalSpy changed(&cycle, &CycleModel::plantOptionsChanged);
    const CycleModel::ComponentVolumes volumes = {{"E-101", {0.012}}, {"E-102", {0.034, 0.051}}};

    cycle.setComponentVolumes(volumes);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(cycle.plantOptions().componentVolumes, volumes);

    cycle.setComponentVolumes(volumes);
    EXPECT_EQ(changed.size(), 1);

    // One volume fewer under the same name already counts as a different table.
    cycle.setComponentVolumes({{"E-101", {0.012}}, {"E-102", {0.034}}});
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(PageModelTest, NanVolumeNeverCountsAsEqual)
{
    CycleModel cycle;
    QSignalSpy changed(&cycle, &CycleModel::plantOptionsChanged);
    const CycleModel::ComponentVolumes volumes = {{"E-104", {std::numeric_limits<double>::quiet_NaN()}}};
    cycle.setComponentVolumes(volumes);
    cycle.setComponentVolumes(volumes);
    // NaN is not equal to itself, so even the identical table compares as different and the second
    // call signals again.
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(PageModelTest, DesignKeyFollowsTheCycleKey)
{
    HeatExchangerModel hx;
    QSignalSpy changed(&hx, &HeatExchangerModel::designKeyChanged);
    EXPECT_EQ(hx.cycleKey(), "");
    EXPECT_EQ(hx.designKey(), "");

    hx.setCycleKey("1.2e+06|3e+06|2e+06|2.5e+07|8e+06|Recuperated");
    EXPECT_EQ(hx.designKey(), "1.2e+06|3e+06|2e+06|2.5e+07|8e+06|Recuperated");
    EXPECT_EQ(changed.size(), 1);
    // Setting the key it already has is silent, so the count stays at 1.
    hx.setCycleKey("1.2e+06|3e+06|2e+06|2.5e+07|8e+06|Recuperated");
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(PageModelTest, NoResultsPushNoVolumes)
{
    AppSettings::instance().setAcceptedAgreementVersion(1);
    ContentView content;
    QSignalSpy changed(&content.cycleModel(), &CycleModel::plantOptionsChanged);
    content.heatExchangerModel().setCycleKey("");
    content.heatExchangerModel().setCycleKey("some cycle");
    // The cycle has no results, so its own key is empty. Neither the empty exchanger key, which
    // equals it, nor a filled one leads to a push, even when the sync is called directly.
    content.syncExchangerVolumes();
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(content.cycleModel().plantOptions().componentVolumes.empty());
}

TEST(CycleLinkKeyTest, SixSignificantDigitsAndTheLayoutWord)
{
    // The fields are net work, heater duty, recuperator duty, high and low pressure, then the
    // layout. Six significant digits turn 2187654.321 into 2.18765e+06, while 950.5 in the next
    // case is short enough to stay as it is.
    EXPECT_EQ(cycleLinkKey(solved(1234567.8)), "1.23457e+06|3.25e+06|2.18765e+06|2.5e+07|7.8e+06|Recuperated");
    EXPECT_EQ(cycleLinkKey(solved(950.5, CycleLayout::simple)), "950.5|3.25e+06|2.18765e+06|2.5e+07|7.8e+06|Simple");
    EXPECT_EQ(cycleLinkKey(solved(0, CycleLayout::recompression)), "0|3.25e+06|2.18765e+06|2.5e+07|7.8e+06|Recompression");
    // Differences beyond six digits are the same cycle.
    EXPECT_EQ(cycleLinkKey(solved(1234567.8)), cycleLinkKey(solved(1234568.1)));
}

TEST_F(PageModelTest, NewCycleIdentityClearsTheExchangerVolumes)
{
    CycleModel cycle;
    cycle.setResults(solved(1.2e6));
    cycle.setComponentVolumes(someVolumes);

    // Recalculated to the same key: the volumes stay.
    CycleResults again = solved(1.2e6);
    // The solve time is not part of the key, so these results differ from the first ones and still
    // count as the same cycle.
    again.solveSeconds = 4.2;
    cycle.setResults(again);
    EXPECT_EQ(cycle.plantOptions().componentVolumes, someVolumes);

    cycle.setResults(solved(1.3e6));
    EXPECT_TRUE(cycle.plantOptions().componentVolumes.empty());
    EXPECT_EQ(cycle.plantLinkKey(), cycleLinkKey(solved(1.3e6)));

    cycle.setComponentVolumes(someVolumes);
    // Taking the results away changes the key to the empty text, so the volumes go as well.
    cycle.setResults(std::nullopt);
    EXPECT_TRUE(cycle.plantOptions().componentVolumes.empty());
    EXPECT_EQ(cycle.plantLinkKey(), "");
}

TEST_F(PageModelTest, VolumesArePushedOnlyForDesignsOfTheCurrentCycle)
{
    AppSettings::instance().setAcceptedAgreementVersion(1);
    ContentView content;
    CycleModel& cycle = content.cycleModel();
    HeatExchangerModel& hx = content.heatExchangerModel();
    cycle.setResults(solved(1.2e6));
    // Volumes stored earlier; the exchanger model has no designs, so a push
    // shows as these volumes being replaced by its empty table.
    cycle.setComponentVolumes(someVolumes);
    // Created after the setup, so the signals of the calls above are not counted.
    QSignalSpy changed(&cycle, &CycleModel::plantOptionsChanged);

    // The net work of 9.9e5 gives a key starting with 990000, against 1.2e+06 for the current
    // results, so nothing is pushed.
    hx.setCycleKey(cycleLinkKey(solved(9.9e5)));  // designs of another cycle
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(cycle.plantOptions().componentVolumes, someVolumes);

    hx.setCycleKey(cycleLinkKey(solved(1.2e6)));  // designs of this cycle
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(cycle.plantOptions().componentVolumes.empty());
}

TEST_F(PageModelTest, LinkKeyHookRunsWhenTheResultsChangeIdentity)
{
    AppSettings::instance().setAcceptedAgreementVersion(1);
    ContentView content;
    CycleModel& cycle = content.cycleModel();
    HeatExchangerModel& hx = content.heatExchangerModel();
    // The exchanger key is set first and matches nothing yet. The results of 1.1e6 keep it
    // unmatched, so the stored volumes survive until the results change below.
    hx.setCycleKey(cycleLinkKey(solved(1.2e6)));
    cycle.setResults(solved(1.1e6));
    cycle.setComponentVolumes(someVolumes);

    // The new results match the exchanger designs: the hook pushes their
    // (empty) volumes, after the cycle model's own rule cleared the old ones.
    QSignalSpy changed(&cycle, &CycleModel::plantOptionsChanged);
    cycle.setResults(solved(1.2e6));
    EXPECT_TRUE(cycle.plantOptions().componentVolumes.empty());

    // The same key again runs neither the rule nor the hook.
    cycle.setComponentVolumes(someVolumes);
    // Storing the volumes has just signalled too, so the count is compared with this value and not
    // with a fixed number.
    const auto before = changed.size();
    cycle.setResults(solved(1.2e6));
    EXPECT_EQ(changed.size(), before);
    EXPECT_EQ(cycle.plantOptions().componentVolumes, someVolumes);
}
