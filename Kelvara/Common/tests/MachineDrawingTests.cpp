// Shared machine drawings and dimension texts: the meridional sketch (scale,
// frame, layers and halves painted into an image), the velocity triangles
// (common scale, speed line, first four only), the dimension value rule and
// the dimension and check tables.
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/GeometryTable.hpp"
#include "Kelvara/Common/MechanicalTable.hpp"
#include "Kelvara/Common/MeridionalSketch.hpp"
#include "Kelvara/Common/TrianglesView.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class MachineDrawingTest : public AppTest {};

ProfileLine line(std::string layer, std::vector<ZRPoint> points, bool closed)
{
    return ProfileLine{0, std::move(layer), std::move(points), closed};
}

std::vector<ZRPoint> box(double z0, double z1, double r0, double r1)
{
    return {{z0, r0}, {z1, r0}, {z1, r1}, {z0, r1}};
}

QImage paint(const std::vector<ProfileLine>& profile, int width = 300, int height = 300)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MeridionalSketch::draw(painter, QRectF(0, 0, width, height), profile, Qt::black, Qt::gray, QFont());
    painter.end();
    return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

int maxAlphaInRow(const QImage& image, int y, int x0, int x1)
{
    int best = 0;
    for (int x = x0; x <= x1; ++x) best = std::max(best, alphaAt(image, x, y));
    return best;
}

} // namespace

TEST_F(MachineDrawingTest, SketchFrameUsesOneScaleAndTheFirstBarOverSixtyPoints)
{
    // A 300-point-high sketch of rmax 0.2 m and a 0.1 m span: 268 / 0.4 = 670
    // points per metre whenever the width allows it; the bar is 100 mm (67 points).
    const std::vector<ProfileLine> profile{line("ROTOR", box(0, 0.1, 0.1, 0.2), true)};
    struct Case {
        double width;
        double scale;
    };
    for (const Case c : {Case{300, 670}, Case{99, 670}, Case{80, 480}}) {
        const auto frame = MeridionalSketch::frame(profile, c.width, 300);
        ASSERT_TRUE(frame);
        EXPECT_NEAR(frame->scale, c.scale, 1e-9) << c.width;
        EXPECT_DOUBLE_EQ(frame->yc, 150);
        EXPECT_NEAR(frame->x0, 16 + (c.width - 32 - 0.1 * frame->scale) / 2, 1e-9);
    }
    EXPECT_DOUBLE_EQ(MeridionalSketch::scaleBarLength(670), 0.1);
    EXPECT_DOUBLE_EQ(MeridionalSketch::scaleBarLength(70000), 0.001);
    // Even 200 mm spans no more than 60 points: the bar stays 200 mm.
    EXPECT_DOUBLE_EQ(MeridionalSketch::scaleBarLength(250), 0.2);
    // In US customary the bar is a round length in inches, written as every other value.
    struct Bar {
        double scale;
        double length;
        const char* us;
    };
    for (const Bar b : {Bar{670, 0.127, "5 in"}, Bar{70000, 0.00127, "0.05 in"}, Bar{2000, 0.0508, "2 in"},
                        Bar{100, 0.254, "10 in"}}) {
        SCOPED_TRACE(b.us);
        EXPECT_DOUBLE_EQ(MeridionalSketch::scaleBarLength(b.scale, UnitSystem::us), b.length);
        EXPECT_EQ(MeridionalSketch::scaleBarText(b.length, UnitSystem::us), b.us);
    }
    EXPECT_EQ(MeridionalSketch::scaleBarText(0.05, UnitSystem::si), "50 mm");
    EXPECT_EQ(MeridionalSketch::scaleBarText(0.001, UnitSystem::si), "1 mm");
    EXPECT_EQ(MeridionalSketch::scaleBarText(0.2, UnitSystem::si), "200 mm");
    EXPECT_EQ(MeridionalSketch::scaleBarText(0.0127, UnitSystem::us), "0.5 in");

    // No points, or all on one z and at r = 0: no frame, or no division by zero.
    EXPECT_FALSE(MeridionalSketch::frame({}, 300, 300));
    EXPECT_FALSE(MeridionalSketch::frame({line("ROTOR", {}, false)}, 300, 300));
    const auto flat = MeridionalSketch::frame({line("SHAFT", {{0.05, 0}, {0.05, 0}}, false)}, 300, 300);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(std::isfinite(flat->scale));
}

TEST_F(MachineDrawingTest, SketchLayerStylesFollowTheTableWithTheRotorPrefixFirst)
{
    const QColor primary = Qt::black;
    const QColor secondary = Qt::gray;
    using MeridionalSketch::layerStyle;
    const QColor blue = layerStyle("ROTOR", primary, secondary).colour;
    EXPECT_NE(blue, primary);
    for (const char* layer : {"ROTOR-HUB", "ROTOR-BACKFACE", "BUCKETS", "WHEEL-DISK"})
        EXPECT_EQ(layerStyle(layer, primary, secondary).colour, blue) << layer;
    // Names compare exactly: another case is an unknown layer.
    EXPECT_EQ(layerStyle("Rotor", primary, secondary).colour, primary);
    EXPECT_FALSE(layerStyle("NOZZLE", primary, secondary).filled);
    EXPECT_TRUE(layerStyle("STATOR", primary, secondary).filled);
    EXPECT_EQ(layerStyle("NOZZLE", primary, secondary).colour, layerStyle("STATOR", primary, secondary).colour);
    const auto centre = layerStyle("CENTERLINE", primary, secondary);
    EXPECT_EQ(centre.colour, secondary);
    EXPECT_DOUBLE_EQ(centre.width, 1);
    EXPECT_EQ(centre.dashes, (QVector<qreal>{8, 4, 2, 4}));
    EXPECT_FALSE(centre.mirrored);
    EXPECT_DOUBLE_EQ(layerStyle("CASING", primary, secondary).width, 1.6);
}

TEST_F(MachineDrawingTest, SketchPaintsTheLowerHalfFainterNeverFillsTheNozzleAndDrawsTheCentreLineOnce)
{
    // Scale 670, x0 116.5, axis at 150 (see above).
    const std::vector<ProfileLine> profile{
        line("ROTOR", box(0, 0.1, 0.1, 0.2), true),
        line("NOZZLE", box(0, 0.1, 0.02, 0.06), true),
        line("CENTERLINE", {{0, 0.08}, {0.1, 0.08}}, false),
    };
    const QImage image = paint(profile);
    // The rotor's inside: 18 % above the axis, 8 % in the mirror image.
    EXPECT_NEAR(alphaAt(image, 150, 50), 0.18 * 255, 3);
    EXPECT_NEAR(alphaAt(image, 150, 250), 0.08 * 255, 3);
    // The closed nozzle is an outline only.
    EXPECT_EQ(alphaAt(image, 150, 123), 0);
    EXPECT_GT(std::max(maxAlphaInRow(image, 109, 120, 180), maxAlphaInRow(image, 110, 120, 180)), 100);
    // The centre line at r = 0.08 m (y 96.4) is drawn, its mirror (y 203.6) is not.
    EXPECT_GT(maxAlphaInRow(image, 96, 117, 183), 100);
    EXPECT_EQ(maxAlphaInRow(image, 203, 117, 183), 0);
    EXPECT_EQ(maxAlphaInRow(image, 204, 117, 183), 0);
    // The scale bar along the bottom.
    EXPECT_GT(maxAlphaInRow(image, 292, 20, 80), 200);

    // Nothing at all for an empty profile: no lines, no scale bar.
    const QImage blank = paint({line("ROTOR", {}, true)});
    for (int y = 0; y < blank.height(); y += 3) EXPECT_EQ(maxAlphaInRow(blank, y, 0, 299), 0) << y;
}

TEST_F(MachineDrawingTest, TrianglesShareOneScaleAndPrintThreeSignificantDigits)
{
    const VelocityTriangle t{0, "Rotor inlet", 200, 100, 150};
    EXPECT_EQ(Triangles::speedLine(t, UnitSystem::si), "U 200 m/s · c 180 m/s · w 112 m/s");
    EXPECT_EQ(Triangles::speedLine(t, UnitSystem::us), "U 656 ft/s · c 591 ft/s · w 367 ft/s");

    // sx = 0.46 W / max(1, hx), sy = 0.85 H / cmx (or 0.85 H when cmx ≤ 1).
    EXPECT_DOUBLE_EQ(Triangles::scale({t}, 200, 110), std::min(0.46 * 200 / 150, 0.85 * 110 / 100));
    const VelocityTriangle slow{1, "slow", 0.5, 0.5, 0.2};
    EXPECT_DOUBLE_EQ(Triangles::scale({slow}, 200, 110), std::min(0.46 * 200 / 1.0, 0.85 * 110));
    EXPECT_DOUBLE_EQ(Triangles::scale({}, 200, 110), std::min(0.46 * 200, 0.85 * 110));

    std::vector<VelocityTriangle> five;
    for (int i = 0; i < 5; ++i) five.push_back({i, "T" + std::to_string(i), 100, 50, 20.0 * i});
    TrianglesView view;
    view.setTriangles(five, UnitSystem::si);
    EXPECT_EQ(view.cellCount(), 4);
    EXPECT_EQ(view.cellName(3), "T3");
    EXPECT_TRUE(view.noteShown());
    view.setTriangles({five.begin(), five.begin() + 3}, UnitSystem::si);
    EXPECT_EQ(view.cellCount(), 3);
    EXPECT_FALSE(view.noteShown());
}

// In a narrow cell the speeds go onto more lines, broken only between two
// speeds, and are never cut off ("w …").
TEST_F(MachineDrawingTest, TriangleSpeedsStayWholeInANarrowCell)
{
    const std::vector<VelocityTriangle> shown{{0, "Impeller exit", 697, 487, 390}, {1, "Inducer hub", 96.9, 108, 90}};
    for (UnitSystem units : allUnitSystems) {
        for (int width : {240, 320, 700}) {
            SCOPED_TRACE(width);
            TrianglesView view;
            view.setTriangles(shown, units);
            view.resize(width, 600);
            view.show();
            QCoreApplication::processEvents();
            for (int i = 0; i < view.cellCount(); ++i) {
                EXPECT_EQ(view.cellSpeeds(i), Triangles::speedLine(shown[static_cast<std::size_t>(i)], units));
                auto* label = view.findChildren<QLabel*>().at(0);
                for (QLabel* candidate : view.findChildren<QLabel*>()) {
                    if (candidate->text().replace(QChar(0x00A0), QLatin1Char(' ')) == view.cellSpeeds(i)) label = candidate;
                }
                ASSERT_TRUE(label->wordWrap());
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
                // Every speed fits the width on its own line.
                for (const QString& speed : label->text().split(QStringLiteral(" \u00B7 ")))
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(speed), label->width()) << speed.toStdString();
            }
        }
    }
}

TEST_F(MachineDrawingTest, DimensionValuesByKindAndUnitSystem)
{
    struct Case {
        GeometryItem item;
        const char* si;
        const char* us;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{"Rotor", "Tip diameter", 0.25, GeometryKind::length, ""}, "250.0 mm", "9.843 in"},
        {{"Rotor", "Tip diameter", 0.0254, GeometryKind::length, ""}, "25.40 mm", "1.000 in"},
        {{"Rotor", "Gap", 0, GeometryKind::length, ""}, "0 mm", "0 in"},
        {{"Rotor", "Gap", nan, GeometryKind::length, ""}, "— mm", "— in"},
        {{"Nozzle", "Exit angle", 72.26, GeometryKind::angle, ""}, "72.3°", "72.3°"},
        {{"Nozzle", "Throat area", 0.001, GeometryKind::area, ""}, "1000.0 mm²", "1.5500 in²"},
        {{"Nozzle", "Vanes", 17, GeometryKind::count, ""}, "17", "17"},
        {{"Rotor", "Hub/tip", 0.35, GeometryKind::ratio, ""}, "0.350", "0.350"},
        {{"Layout", "Arrangement", 3, GeometryKind::text, "overhung"}, "overhung", "overhung"},
        {{"Layout", "Note", 3, GeometryKind::text, ""}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueText(c.item, UnitSystem::si), QString::fromUtf8(c.si)) << c.item.name;
        EXPECT_EQ(valueText(c.item, UnitSystem::us), QString::fromUtf8(c.us)) << c.item.name;
    }
}

TEST_F(MachineDrawingTest, TablesKeepTheDesignersOrderAndTheirColumnMinimums)
{
    GeometryTable geometry;
    EXPECT_EQ(geometry.columnCount(), 3);
    EXPECT_EQ(geometry.horizontalHeaderItem(1)->text(), "Dimension");
    geometry.setItems({}, UnitSystem::si);
    EXPECT_EQ(geometry.rowCount(), 0);
    geometry.setItems({{"Rotor", "Tip diameter", 0.0254, GeometryKind::length, ""},
                       {"Nozzle", "Vanes", 17, GeometryKind::count, ""}},
                      UnitSystem::us);
    ASSERT_EQ(geometry.rowCount(), 2);
    EXPECT_EQ(geometry.cellText(0, 0), "Rotor");
    EXPECT_EQ(geometry.cellText(0, 2), "1.000 in");
    EXPECT_EQ(geometry.cellText(1, 2), "17");
    EXPECT_GE(geometry.columnWidth(1), 300);  // ideal width to start with
    // A column cannot be dragged below its minimum.
    geometry.horizontalHeader()->resizeSection(1, 20);
    EXPECT_EQ(geometry.columnWidth(1), 200);

    MechanicalTable checks;
    EXPECT_EQ(checks.horizontalHeaderItem(0)->text(), "");
    checks.setChecks({{"Tip speed", "420 m/s", "450 m/s", true, ""},
                      {"Shaft diameter at rotor", "30.0 mm", "torque needs 8.0 mm", false, "Use a between-bearing layout"}});
    ASSERT_EQ(checks.rowCount(), 2);
    EXPECT_EQ(checks.item(0, 0)->data(Qt::AccessibleTextRole).toString(), "passed");
    EXPECT_EQ(checks.item(1, 0)->data(Qt::AccessibleTextRole).toString(), "to review");
    EXPECT_EQ(checks.cellText(1, 1), "Shaft diameter at rotor");
    EXPECT_EQ(checks.cellText(1, 2), "30.0 mm");
    EXPECT_EQ(checks.cellText(1, 4), "Use a between-bearing layout");
    EXPECT_EQ(checks.columnWidth(0), 22);
}
