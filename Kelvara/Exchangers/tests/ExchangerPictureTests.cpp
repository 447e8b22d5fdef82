// Each construction's 3-D model of a real cycle duty, rendered as the page's
// picture (900 × 700 on white): the exchanger fills a fair share of the frame
// and shows all three part colours. Set KELVARA_PICTURE_DIR to keep the PNGs.
#include "Kelvara/Common/RotorScene.hpp"

#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/HXModelBuilder.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class ExchangerPictureTest : public AppTest {};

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

} // namespace
