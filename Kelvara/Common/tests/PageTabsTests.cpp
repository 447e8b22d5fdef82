// A page's result tabs: nothing of a tab exists before its first showing
// with a result; a new result refreshes the tab shown at once and every other
// tab only when it is next shown.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Common/PageTabs.hpp"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Records what the tabs ask of their page.
struct FakePage {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    bool ready = false;
    bool canMake = true;
    QStringList log;  // "make 1", "refresh 1", …
    PageTabs* tabs = nullptr;

    FakePage()
    {
        tabs = new PageTabs(widget.get(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                            {[this] { return ready; },
                             [this](int tab) -> QWidget* {
                                 if (!canMake) return nullptr;
                                 log << QStringLiteral("make %1").arg(tab);
                                 auto* content = new QWidget;
                                 content->setObjectName(QStringLiteral("content %1").arg(tab));
                                 return content;
                             },
                             [this](int tab) { log << QStringLiteral("refresh %1").arg(tab); }});
        tabs->widget()->setParent(widget.get());
    }

    QStringList take() { return std::exchange(log, {}); }
};

class PageTabsTest : public AppTest {};

} // namespace

TEST_F(PageTabsTest, TheBarNamesItsSegmentsAndStartsOnTheFirst)
{
    FakePage page;
    EXPECT_EQ(page.tabs->bar()->objectName(), QStringLiteral("tabBar"));
    EXPECT_EQ(page.tabs->count(), 3);
    for (const char* title : {"A", "B", "C"})
        EXPECT_NE(page.widget->findChild<QAbstractButton*>(QStringLiteral("tab ") + title), nullptr) << title;
    EXPECT_EQ(page.tabs->current(), 0);
    EXPECT_TRUE(page.tabs->button(0)->isChecked());
}

TEST_F(PageTabsTest, ATabIsMadeOnlyOnItsFirstShowingWithAResult)
{
    FakePage page;
    // Without a result a choice moves the segment, but nothing is made.
    page.tabs->setCurrent(1);
    page.tabs->markStale();
    EXPECT_EQ(page.tabs->current(), 1);
    EXPECT_TRUE(page.tabs->button(1)->isChecked());
    EXPECT_TRUE(page.take().isEmpty());
    for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(page.tabs->content(tab), nullptr) << tab;

    // The result comes: only the tab shown is made, and filled.
    page.ready = true;
    page.tabs->markStale();
    EXPECT_EQ(page.take(), QStringList({"make 1", "refresh 1"}));
    ASSERT_NE(page.tabs->content(1), nullptr);
    EXPECT_EQ(page.tabs->content(1)->objectName(), QStringLiteral("content 1"));
    EXPECT_TRUE(page.tabs->widget()->isAncestorOf(page.tabs->content(1)));
    EXPECT_EQ(page.tabs->content(0), nullptr);
    EXPECT_EQ(page.tabs->content(2), nullptr);
    EXPECT_EQ(page.widget->findChild<QWidget*>(QStringLiteral("content 0")), nullptr);

    // A tab that cannot be made yet keeps its stand-in and is tried again.
    page.canMake = false;
    page.tabs->setCurrent(2);
    EXPECT_EQ(page.tabs->content(2), nullptr);
    page.canMake = true;
    page.tabs->setCurrent(2);
    EXPECT_EQ(page.take(), QStringList({"make 2", "refresh 2"}));
    EXPECT_NE(page.tabs->content(2), nullptr);
}

TEST_F(PageTabsTest, ANewResultRefreshesTheShownTabNowAndTheOthersWhenNextShown)
{
    FakePage page;
    page.ready = true;
    page.tabs->setCurrent(0);
    page.tabs->setCurrent(1);
    page.take();
    QSignalSpy shown(page.tabs, &PageTabs::currentChanged);

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList asked;
    };
    const std::vector<Step> steps{
        {"new result", [&] { page.tabs->markStale(); }, {"refresh 1"}},
        {"back to a stale tab", [&] { page.tabs->setCurrent(0); }, {"refresh 0"}},
        {"to the tab refreshed with the result", [&] { page.tabs->setCurrent(1); }, {}},
        {"the shown tab chosen again", [&] { page.tabs->setCurrent(1); }, {}},
        {"one other tab changed", [&] { page.tabs->markStale(0); }, {}},
        {"the shown tab changed", [&] { page.tabs->markStale(1); }, {"refresh 1"}},
        {"a click on a segment never shown", [&] { page.tabs->button(2)->click(); }, {"make 2", "refresh 2"}},
        {"the tab changed while hidden", [&] { page.tabs->setCurrent(0); }, {"refresh 0"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(page.take(), step.asked);
    }
    EXPECT_FALSE(page.tabs->isStale(0));
    EXPECT_FALSE(page.tabs->isStale(1));
    EXPECT_EQ(page.tabs->current(), 0);
    EXPECT_TRUE(page.tabs->button(0)->isChecked());
    // Told of each change of tab, not of a choice of the tab already shown.
    ASSERT_EQ(shown.count(), 4);
    EXPECT_EQ(shown.at(2).at(0).toInt(), 2);
}
