// Each construction's 3-D model of a real cycle duty, rendered as the page's
// picture (900 × 700 on white): the exchanger fills a fair share of the frame
// and shows all three part colours. The Sheet tab renders that picture on a
// worker thread once per design. Set KELVARA_PICTURE_DIR to keep the PNGs.
#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"

#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/HXModelBuilder.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ExchangerPictureTest : public AppTest {
protected:
    // Two designs with different pictures: a PCHE recuperator and a finned
    // air cooler.
    static const HXDesign& recuperator()
    {
        static const HXDesign d = designed(HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator));
        return d;
    }
    static const HXDesign& airCooler()
    {
        static const HXDesign d = designed(HXFixtures::airCooler());
        return d;
    }

private:
    static HXDesign designed(const HXDuty& duty) { return HXDesigner::design(duty, HXSettings::recommended(duty)); }
};

TEST_F(ExchangerPictureTest, EveryConstructionFillsThePicture)
{
    HXSettings shell = HXSettings::recommended(HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator));
    shell.kind = HXKind::shellTube;
    struct Case {
        const char* name;
        HXDuty duty;
        std::optional<HXSettings> settings;
    };
    const Case cases[] = {
        {"pche", HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator), std::nullopt},
        {"shell-and-tube", HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator), shell},
        {"finned", HXFixtures::duty(HXFixtures::airCooled(), HXRole::cooler), std::nullopt},
        {"fired", HXFixtures::duty(HXFixtures::fired(), HXRole::heater), std::nullopt},
    };
    const QString keep = qEnvironmentVariable("KELVARA_PICTURE_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HXDesign d = HXDesigner::design(c.duty, c.settings.value_or(HXSettings::recommended(c.duty)));
        const RotorMesh mesh = HXModelBuilder::mesh(d, MeshDetail::display);
        EXPECT_EQ(mesh.parts.size(), 3u);
        const auto image = RotorScene::snapshot(mesh, Qt::white, 900, 700);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), QSize(900, 700));
        int drawn = 0;
        for (int y = 0; y < image->height(); y += 4)
            for (int x = 0; x < image->width(); x += 4)
                if (image->pixelColor(x, y) != QColor(Qt::white)) ++drawn;
        const double share = drawn / double((900 / 4) * (700 / 4));
        EXPECT_GT(share, 0.02);  // a long shell seen at an angle fills little
        EXPECT_LT(share, 0.95);
        if (!keep.isEmpty()) image->save(QDir(keep).filePath(QString("%1.png").arg(c.name)));
    }
}

TEST_F(ExchangerPictureTest, TheSheetTabRendersThePictureOncePerDesign)
{
    HXSheetTab tab;
    tab.resize(900, 700);
    QSignalSpy pictures(&tab, &HXSheetTab::imageChanged);
    tab.setContent(recuperator(), UnitSystem::si);
    EXPECT_FALSE(tab.rendering());  // nothing before the tab is shown
    EXPECT_GT(tab.sheet()->sheetHeight(), 0);
    tab.show();
    EXPECT_TRUE(tab.rendering());
    EXPECT_FALSE(tab.image());  // the sheet comes first, the picture after
    const double withoutPicture = tab.sheet()->sheetHeight();
    ASSERT_TRUE(pictures.wait(30000));
    EXPECT_FALSE(tab.rendering());
    ASSERT_EQ(tab.renderCount(), 1);
    ASSERT_TRUE(tab.image());
    EXPECT_EQ(tab.image()->size(), QSize(900, 700));
    // Rendered on a worker thread, the same pixels as on this one.
    EXPECT_EQ(*tab.image(), *HXSheet::picture(recuperator()));
    const double withPicture = tab.sheet()->sheetHeight();
    EXPECT_DOUBLE_EQ(withPicture, withoutPicture);  // the picture row has its height either way

    // Another unit system, or a change the picture does not show: no new render.
    tab.setContent(recuperator(), UnitSystem::us);
    HXDesign renamed = recuperator();
    renamed.warnings.push_back("A warning the picture does not show");
    tab.setContent(renamed, UnitSystem::us);
    EXPECT_FALSE(tab.rendering());
    EXPECT_EQ(tab.renderCount(), 1);
    EXPECT_GT(tab.sheet()->sheetHeight(), withPicture);  // the sheet itself follows at once

    // Another design keeps the old picture until the new one is stored.
    const QImage old = *tab.image();
    tab.setContent(airCooler(), UnitSystem::si);
    EXPECT_TRUE(tab.rendering());
    ASSERT_TRUE(tab.image());
    EXPECT_EQ(*tab.image(), old);
    ASSERT_TRUE(pictures.wait(30000));
    EXPECT_EQ(tab.renderCount(), 2);
    EXPECT_EQ(tab.renderedKey(), HXSheetTab::pictureKey(airCooler()));
    EXPECT_EQ(*tab.image(), *HXSheet::picture(airCooler()));
    EXPECT_NE(*tab.image(), old);
}

TEST_F(ExchangerPictureTest, ThePictureOfADesignNoLongerShownIsDropped)
{
    HXSheetTab tab;
    tab.resize(900, 700);
    QSignalSpy pictures(&tab, &HXSheetTab::imageChanged);
    tab.setContent(recuperator(), UnitSystem::si);
    tab.show();
    // A second design while the first picture renders: only its picture lands.
    tab.setContent(airCooler(), UnitSystem::si);
    ASSERT_TRUE(pictures.wait(30000));
    EXPECT_FALSE(tab.rendering());
    EXPECT_EQ(pictures.count(), 1);
    EXPECT_EQ(tab.renderCount(), 1);
    EXPECT_EQ(tab.renderedKey(), HXSheetTab::pictureKey(airCooler()));
    EXPECT_EQ(*tab.image(), *HXSheet::picture(airCooler()));

    // Away and back to the stored design while another renders: the stored
    // picture stays and the render is dropped.
    QSignalSpy finished(&tab, &HXSheetTab::renderingFinished);
    tab.setContent(recuperator(), UnitSystem::si);
    tab.setContent(airCooler(), UnitSystem::si);
    ASSERT_TRUE(tab.rendering());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(pictures.count(), 1);
    EXPECT_EQ(tab.renderCount(), 1);
    EXPECT_EQ(tab.renderedKey(), HXSheetTab::pictureKey(airCooler()));
}

} // namespace
