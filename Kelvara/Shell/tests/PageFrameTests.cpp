// The frame every page is built in, over every page: the title, the primary
// action on Ctrl+Return, the units picker that always shows the stored
// choice, the message line, the state a page shows before it has results and
// result tabs of which none is made before there is a result.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/CFD/CFDView.hpp"
#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/PageTabs.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorView.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/CycleView.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerView.hpp"
#include "Kelvara/Expander/ExpanderView.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/OffDesign/OffDesignView.hpp"
#include "Kelvara/PID/PIDView.hpp"
#include "Kelvara/Transients/TransientModel.hpp"
#include "Kelvara/Transients/TransientView.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Models {
    CycleModel cycle;
    CompressorModel compressor;
    TurbineModel turbine;
    HeatExchangerModel exchangers;
    OffDesignModel offDesign;
    TransientModel transients;
    CFDModel cfd;
};

struct Page {
    const char* name;
    std::function<QWidget*(Models&)> make;
    const char* toolbarName;
    const char* primaryName;
    bool unitsPicker;
    bool messageLine;      // the frame's own message line
    const char* emptyName;  // what a page without results shows ("" for none of the frame's)
    bool tabs;              // result tabs on the frame's tab bar
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> all{
        {"Brayton Cycle", [](Models& m) { return new CycleView(m.cycle); }, "cyclePageToolbar", "calculate", true, true,
         "placeholder", false},
        {"P&ID", [](Models& m) { return new PIDView(m.cycle); }, "pidPageToolbar", nullptr, true, false, "placeholder",
         true},
        {"Compressor", [](Models& m) { return new CompressorView(m.compressor, m.cycle); }, "compressorPageToolbar",
         "designAction", true, true, "emptyArea", true},
        {"Expander", [](Models& m) { return new ExpanderView(m.turbine, m.cycle); }, "expanderPageToolbar", "design", true,
         true, "emptyState", true},
        {"Heat Exchangers", [](Models& m) { return new HeatExchangerView(m.exchangers, m.cycle); },
         "exchangerPageToolbar", "designAll", true, false, "noCycle", true},
        {"Off-Design", [](Models& m) { return new OffDesignView(m.offDesign, m.cycle, m.compressor); },
         "offDesignToolbar", "solveOperatingPoint", true, true, "noCycle", true},
        {"Transients", [](Models& m) { return new TransientView(m.transients, m.offDesign, m.cycle, m.compressor); },
         "transientsToolbar", "run", false, true, "noCycle", false},
        {"CFD", [](Models& m) { return new CFDView(m.cfd, m.turbine, [] {}); }, "cfdPageToolbar", "run", false, true,
         "emptyState", false},
    };
    return all;
}

class PageFrameTest : public AppTest {};

} // namespace

TEST_F(PageFrameTest, EveryPageStandsInTheSameFrame)
{
    for (const Page& p : pages()) {
        SCOPED_TRACE(p.name);
        Models models;
        std::unique_ptr<QWidget> page(p.make(models));
        auto* frame = page->findChild<PageFrame*>();
        ASSERT_NE(frame, nullptr);

        // The title names the page, in the toolbar of the page's name.
        EXPECT_EQ(frame->toolbar()->objectName(), QString::fromUtf8(p.toolbarName));
        EXPECT_EQ(frame->titleLabel()->text(), page->windowTitle());
        EXPECT_FALSE(page->windowTitle().isEmpty());

        // The primary action answers Ctrl+Return (and Ctrl+Enter) wherever the
        // focus is in the window.
        if (p.primaryName) {
            QAction* primary = frame->primaryAction();
            ASSERT_NE(primary, nullptr);
            EXPECT_EQ(primary->objectName(), QString::fromUtf8(p.primaryName));
            EXPECT_TRUE(primary->shortcuts().contains(PageFrame::primaryShortcut));
            EXPECT_TRUE(primary->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Enter)));
            EXPECT_EQ(primary->shortcutContext(), Qt::WindowShortcut);
            EXPECT_TRUE(page->actions().contains(primary));
        } else {
            EXPECT_EQ(frame->primaryAction(), nullptr);
        }

        // The empty state before any results.
        if (*p.emptyName) {
            auto* empty = page->findChild<QWidget*>(QString::fromUtf8(p.emptyName));
            ASSERT_NE(empty, nullptr);
            EXPECT_TRUE(empty->isVisibleTo(page.get()));
            // A hint that names the shortcut writes it as this platform does.
            for (QLabel* label : empty->findChildren<QLabel*>()) {
                if (!label->text().contains(QStringLiteral("press Design"))) continue;
                EXPECT_TRUE(label->text().contains(PageFrame::primaryShortcutText())) << label->text().toStdString();
#ifndef Q_OS_MACOS
                EXPECT_FALSE(label->text().contains(QChar(0x2318))) << label->text().toStdString();
#endif
            }
        }

        // The message line shows a text and hides again without one.
        if (p.messageLine) {
            ASSERT_NE(frame->messageLineWidget(), nullptr);
            EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(page.get()));
            frame->setMessage(QStringLiteral("The duty could not be met."));
            EXPECT_TRUE(frame->messageLineWidget()->isVisibleTo(page.get()));
            EXPECT_EQ(frame->messageText()->text(), QStringLiteral("The duty could not be met."));
            frame->setMessage(QString());
            EXPECT_FALSE(frame->messageLineWidget()->isVisibleTo(page.get()));
        }

        // Result tabs: a segment per tab on the bar, nothing of a tab made
        // before there is a result to show.
        auto* tabs = page->findChild<PageTabs*>();
        EXPECT_EQ(tabs != nullptr, p.tabs);
        if (tabs) {
            EXPECT_TRUE(page->isAncestorOf(tabs->bar()));
            EXPECT_EQ(tabs->bar()->objectName(), QStringLiteral("tabBar"));
            ASSERT_GT(tabs->count(), 1);
            for (int tab = 0; tab < tabs->count(); ++tab) {
                SCOPED_TRACE(tab);
                ASSERT_NE(tabs->button(tab), nullptr);
                EXPECT_TRUE(tabs->button(tab)->objectName().startsWith(QStringLiteral("tab ")));
                EXPECT_EQ(tabs->content(tab), nullptr);
            }
        }
    }
}

TEST_F(PageFrameTest, TheShortcutIsNamedAsThePlatformWritesIt)
{
#ifndef Q_OS_MACOS
    EXPECT_EQ(PageFrame::primaryShortcutText(), QStringLiteral("Ctrl+Return"));
#endif
}

TEST_F(PageFrameTest, EveryUnitsPickerShowsTheStoredChoice)
{
    for (const Page& p : pages()) {
        if (!p.unitsPicker) continue;
        SCOPED_TRACE(p.name);
        AppSettings::instance().remove(AppSettings::unitSystemKey);
        Models models;
        std::unique_ptr<QWidget> page(p.make(models));
        auto* frame = page->findChild<PageFrame*>();
        ASSERT_NE(frame, nullptr);
        QAbstractButton* si = frame->unitsSegment(UnitSystem::si);
        QAbstractButton* us = frame->unitsSegment(UnitSystem::us);
        ASSERT_NE(si, nullptr);
        ASSERT_NE(us, nullptr);
        EXPECT_TRUE(si->isChecked());
        EXPECT_FALSE(us->isChecked());

        struct Step {
            std::function<void()> act;
            bool siChecked;
            bool usChecked;
        };
        const std::vector<Step> steps{
            {[us] { us->click(); }, false, true},
            // A click on the chosen segment keeps it chosen.
            {[us] { us->click(); }, false, true},
            // Stored elsewhere: the picker follows; an unknown text selects none.
            {[] { AppSettings::instance().setUnitSystemRaw(QStringLiteral("metric")); }, false, false},
            {[si] { si->click(); }, true, false},
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            steps[i].act();
            EXPECT_EQ(si->isChecked(), steps[i].siChecked);
            EXPECT_EQ(us->isChecked(), steps[i].usChecked);
        }
        EXPECT_EQ(AppSettings::instance().unitSystem(), UnitSystem::si);
    }
}
