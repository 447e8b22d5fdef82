// The machine pages after the cycle under them changed: a design whose duty
// was taken from other cycle results says so on the page's message line,
// with a button that takes the current cycle's duty; the compressor page
// also says when the chosen compressor's duty was not taken yet. The CFD
// page's case is the expander design's and says the same of it.
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Compressor/tests/CompressorFixtures.hpp"

#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/CFD/CFDView.hpp"
#include "Kelvara/Common/DutyNotice.hpp"
#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorView.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/ExpanderView.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Common/ProjectRecords.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <functional>
#include <memory>

namespace {

using TestSupport::waitUntil;

struct Models {
    CycleModel cycle;
    CompressorModel compressor;
    TurbineModel turbine;
    CFDModel cfd;
};

struct MachinePage {
    const char* name;
    std::function<QWidget*(Models&)> make;
    std::function<bool(const Models&)> designed;  // a design stands and no run is under way
    std::function<double(const Models&)> dutyFlow;
};

const std::vector<MachinePage>& machinePages()
{
    static const std::vector<MachinePage> all{
        {"Compressor", [](Models& m) { return new CompressorView(m.compressor, m.cycle); },
         [](const Models& m) { return m.compressor.design() && !m.compressor.running(); },
         [](const Models& m) { return m.compressor.inputs().massFlow; }},
        {"Expander", [](Models& m) { return new ExpanderView(m.turbine, m.cycle); },
         [](const Models& m) { return m.turbine.design() && !m.turbine.running(); },
         [](const Models& m) { return m.turbine.inputs().massFlow; }},
        // The CFD page takes no duty itself: its case follows the expander's.
        {"CFD",
         [](Models& m) {
             m.turbine.takeDuty(m.cycle.results());
             return new CFDView(m.cfd, m.turbine, m.cycle, [] {});
         },
         [](const Models& m) { return m.turbine.design() && !m.turbine.running() && m.cfd.plan(); },
         [](const Models& m) { return m.cfd.plan() ? m.cfd.plan()->massFlow : 0.0; }},
    };
    return all;
}

bool solve(CycleModel& cycle)
{
    return waitUntil([&] { return !cycle.running() && cycle.results().has_value(); });
}

// A stored revision of the page's cycle at another top pressure.
ProjectRevision otherRevision(const CycleModel& cycle, double P_max)
{
    ProjectRevision revision;
    revision.inputs = cycle.inputs();
    revision.inputs.P_max = P_max;
    revision.ui = cycle.uiState();
    return revision;
}

class StaleDutyTest : public AppTest {};

} // namespace

TEST_F(StaleDutyTest, APageDesignedForAnotherRevisionSaysSoAndTakesTheNewDutyInOneClick)
{
    for (const MachinePage& p : machinePages()) {
        SCOPED_TRACE(p.name);
        Models m;
        m.cycle.calculate();
        ASSERT_TRUE(solve(m.cycle));
        std::unique_ptr<QWidget> page(p.make(m));
        page->resize(1230, 860);
        page->show();  // takes the cycle's duty and designs it
        ASSERT_TRUE(waitUntil([&] { return p.designed(m); }));
        auto* frame = page->findChild<PageFrame*>();
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(page.get()));
        const double takenFlow = p.dutyFlow(m);
        EXPECT_DOUBLE_EQ(takenFlow, m.cycle.results()->m_co2);

        m.cycle.loadRevision(otherRevision(m.cycle, 0.85 * m.cycle.inputs().P_max));
        ASSERT_TRUE(solve(m.cycle));
        const double newFlow = m.cycle.results()->m_co2;
        ASSERT_NE(newFlow, takenFlow);
        // The page still holds the old duty, and says so.
        EXPECT_DOUBLE_EQ(p.dutyFlow(m), takenFlow);
        EXPECT_TRUE(frame->messageLineWidget()->isVisibleTo(page.get()));
        EXPECT_EQ(frame->messageText()->text(), DutyNotice::otherCycleText);
        QAbstractButton* take = frame->messageAction();
        ASSERT_NE(take, nullptr);
        EXPECT_TRUE(take->isVisibleTo(page.get()));
        EXPECT_EQ(take->text(), DutyNotice::takeDutyText);

        take->click();
        ASSERT_TRUE(waitUntil([&] { return p.designed(m); }));
        EXPECT_DOUBLE_EQ(p.dutyFlow(m), newFlow);
        EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(page.get()));

        // Calculating the same cycle again gives the same results: no notice.
        m.cycle.calculate();
        ASSERT_TRUE(solve(m.cycle));
        EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(page.get()));
    }
}

TEST_F(StaleDutyTest, ChoosingTheOtherCompressorSaysItsDutyIsNotTakenYet)
{
    Models m;
    m.cycle.updateInputs([](CycleInputs& in) { in.layout = CycleLayout::recompression; });
    m.cycle.calculate();
    ASSERT_TRUE(solve(m.cycle));
    // The notice is the point here, not the impeller: the designs are the
    // default one carrying the inputs they were asked for.
    m.compressor.setDesigner([](const CompressorInputs& in) {
        CompressorDesign design = CompressorFixtures::designed();
        design.inputs = in;
        return design;
    });
    m.compressor.setMapper([](const CompressorDesign&) { return std::vector<SpeedLine>{}; });
    CompressorView page(m.compressor, m.cycle);
    page.resize(1230, 860);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return (m.compressor.design() || m.compressor.errorMessage()) && !m.compressor.running(); }));
    ASSERT_FALSE(m.compressor.errorMessage()) << m.compressor.errorMessage()->toStdString();
    auto* frame = page.findChild<PageFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(&page));

    struct Step {
        CompressorModel::Duty chosen;
        QString notice;
        double flowShare;  // of the cycle's CO2 flow once taken
    };
    const CycleResults results = *m.cycle.results();
    for (const Step& step : {Step{CompressorModel::Duty::recompressor, CompressorModel::stillMainText, results.split},
                             Step{CompressorModel::Duty::main, CompressorModel::stillRecompressorText, 1 - results.split}}) {
        m.compressor.setDuty(step.chosen);
        EXPECT_TRUE(frame->messageLineWidget()->isVisibleTo(&page));
        EXPECT_EQ(frame->messageText()->text(), step.notice);
        ASSERT_TRUE(frame->messageAction()->isVisibleTo(&page));
        frame->messageAction()->click();
        ASSERT_TRUE(waitUntil([&] { return m.compressor.design() && !m.compressor.running(); }));
        EXPECT_DOUBLE_EQ(m.compressor.inputs().massFlow, results.m_co2 * step.flowShare);
        EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(&page));
    }
}
