// The expander page: what the results area shows in each model state, the
// toolbar, the rule that designs when the page comes into view (with and
// without a solved cycle, and after a failed design), the tab kept across
// designs, and the CSV and DXF exports read back by independent readers.
// With KELVARA_SCREENSHOT_DIR set, pictures of every kind and tab in both
// unit systems are written there.
#include "Kelvara/Expander/ExpanderView.hpp"

#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/ExpanderExports.hpp"
#include "Kelvara/Expander/ExpanderInputForm.hpp"
#include "Kelvara/Expander/HeaderKPIs.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <map>

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (done()) return true;
        QTest::qWait(5);
    }
    return done();
}

bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

const TurbineDesign& design(TurbineKind kind)
{
    static std::map<TurbineKind, TurbineDesign> designs;
    auto found = designs.find(kind);
    if (found == designs.end()) {
        TurbineInputs inputs;
        inputs.kind = kind;
        found = designs.emplace(kind, TurbineDesigner::design(inputs)).first;
    }
    return found->second;
}

// A cycle whose expander is an axial machine at another duty.
CycleResults axialCycle()
{
    CycleResults results;
    results.states.push_back({0, "1 Compressor inlet", 308.15, 7.7e6, 0, 0, 0, "supercritical"});
    results.states.push_back({2, "3 Expander inlet", 823.15, 2.0e7, 0, 0, 0, "supercritical"});
    results.P_lo = 7.8e6;
    results.m_co2 = 6.0;
    results.eta_t = 0.85;
    results.W_turbine = 612345.0;
    results.expander.name = "Axial turbine";
    return results;
}

class ExpanderViewTest : public AppTest {
protected:
    void TearDown() override
    {
        setSaveChooser({});
        AppTest::TearDown();
    }

    QString folderPath(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ExpanderViewTest, ScreenshotsOfEveryKindTabAndUnitSystem)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KELVARA_SCREENSHOT_DIR to write pictures";
    QDir().mkpath(out);
    CycleModel cycle;
    TurbineModel model;
    // Held back so that the empty and designing states can be pictured.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    model.setDesigner([released](const TurbineInputs& in) {
        released.wait();
        return TurbineDesigner::design(in);
    });
    ExpanderView page(model, cycle);
    page.resize(1240, 900);
    page.grab().save(out + "/expander-empty.png");
    page.show();
    QCoreApplication::processEvents();
    page.grab().save(out + "/expander-designing.png");
    page.inputForm()->grab().save(out + "/expander-form-radial-inflow-SI.png");
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));

    TurbineInputs broken = model.inputs();
    broken.pExit = broken.p01 * 2;
    model.setInputs(broken);
    model.runDesign();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    QCoreApplication::processEvents();
    page.grab().save(out + "/expander-failed.png");

    for (UnitSystem units : allUnitSystems) {
        AppSettings::instance().setUnitSystemRaw(QString::fromStdString(rawValue(units)));
        const QString unitName = units == UnitSystem::si ? "SI" : "US";
        for (TurbineKind kind : allTurbineKinds) {
            TurbineInputs in;
            in.kind = kind;
            model.setInputs(in);
            model.runDesign();
            ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
            ASSERT_TRUE(model.design()) << model.errorMessage().value_or("").toStdString();
            const QString kindName = expanderExportName(*model.design()).mid(8);
            page.inputForm()->grab().save(out + "/form-" + kindName + "-" + unitName + ".png");
            for (ExpanderView::Tab tab : ExpanderView::allTabs) {
                page.setTab(tab);
                if (tab == ExpanderView::Tab::compare || tab == ExpanderView::Tab::datasheet)
                    waitUntil([&] { return !model.comparing(); });
                QTest::qWait(tab == ExpanderView::Tab::datasheet ? 200 : 20);
                page.grab().save(out + "/" + kindName + "-" + unitName + "-"
                                 + QString::number(static_cast<int>(tab)) + ".png");
            }
            page.setTab(ExpanderView::Tab::overview);
        }
    }
}
