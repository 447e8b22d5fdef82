// What the main window relies on of the page models: the exchanger design
// key and the cycle's stored exchanger volumes.
#include "TestSupport.hpp"

#include "Kelvara/ContentView.hpp"
#include "Kelvara/CycleModel.hpp"
#include "Kelvara/HeatExchangerModel.hpp"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

class PageModelTest : public AppTest {};

} // namespace

TEST_F(PageModelTest, EqualVolumesChangeNothing)
{
    CycleModel cycle;
    QSignalSpy changed(&cycle, &CycleModel::plantOptionsChanged);
    const CycleModel::ComponentVolumes volumes = {{"E-101", {0.012}}, {"E-102", {0.034, 0.051}}};

    cycle.setComponentVolumes(volumes);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(cycle.plantOptions().componentVolumes, volumes);

    // Setting an equal map again must stay silent, so the count holds at 1.
    cycle.setComponentVolumes(volumes);
    EXPECT_EQ(changed.size(), 1);

    // Dropping E-102's second volume, from {0.034, 0.051} to {0.034}, leaves vectors of different
    // length, which counts as a change.
    cycle.setComponentVolumes({{"E-101", {0.012}}, {"E-102", {0.034}}});
    EXPECT_EQ(changed.size(), 2);
}

// NaN compares unequal to itself, so the second call sees a difference from the stored map
// although the argument is the same: two calls, two signals.
TEST_F(PageModelTest, NanVolumeNeverCountsAsEqual)
{
    CycleModel cycle;
    QSignalSpy changed(&cycle, &CycleModel::plantOptionsChanged);
    const CycleModel::ComponentVolumes volumes = {{"E-104", {std::numeric_limits<double>::quiet_NaN()}}};
    cycle.setComponentVolumes(volumes);
    cycle.setComponentVolumes(volumes);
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
    // Repeating the current key must not signal again.
    hx.setCycleKey("1.2e+06|3e+06|2e+06|2.5e+07|8e+06|Recuperated");
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(PageModelTest, NoResultsPushNoVolumes)
{
    AppSettings::instance().setAcceptedAgreementVersion(1);
    ContentView content;
    // The spy is attached after the view is built, so signals sent during construction are not
    // counted.
    QSignalSpy changed(&content.cycleModel(), &CycleModel::plantOptionsChanged);
    // Starting from an empty key makes the next call a real change, whatever key the new view
    // already held.
    content.heatExchangerModel().setCycleKey("");
    content.heatExchangerModel().setCycleKey("some cycle");
    // Asks for the sync directly as well, so the test does not depend on the key change triggering
    // one.
    content.syncExchangerVolumes();
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(content.cycleModel().plantOptions().componentVolumes.empty());
}
