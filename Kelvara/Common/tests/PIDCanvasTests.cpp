// The P&ID painter: fitting, dashes, arrow heads, texts and inks, checked on
// the pixels of small drawings, and the whole example P&IDs against an
// independent SVG renderer (rsvg-convert) given the same drawing's SVG text.
//
// With KELVARA_RENDER_DIR set, the example renderings are saved there side by
// side (ours left, rsvg-convert's right) for a look.
#include "Kelvara/Common/PIDCanvas.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <variant>

namespace {

class PIDCanvasTest : public AppTest {};

PIDElement element(auto value)
{
    return PIDElement{value};
}

// The drawing painted at `scale` into a white image of the scaled sheet, in
// the painter's default font or the given family.
QImage render(const PIDDrawing& drawing, double scale = 1.0, const QString& family = QString())
{
    QImage image(static_cast<int>(std::lround(drawing.width * scale)), static_cast<int>(std::lround(drawing.height * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!family.isEmpty()) painter.setFont(QFont(family));
    PIDCanvas::paint(painter, drawing, QRectF(0, 0, image.width(), image.height()));
    return image;
}

// The application's bundled fonts, copied into `folder`/fonts, with a
// fontconfig file that offers rsvg-convert those fonts and nothing else, so
// whatever family the SVG asks for it draws with the same faces as our
// painter, whichever fonts the machine has. The family name, or an empty
// text when the fonts could not be set up.
QString bundledFontFor(const QTemporaryDir& folder, QString& fontconfigFile)
{
    const QString fonts = folder.filePath(QStringLiteral("fonts"));
    if (!QDir().mkpath(fonts)) return {};
    QString family;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString source = QStringLiteral(KELVARA_SOURCE_DIR "/Kelvara/resources/fonts/") + QLatin1String(name);
        const QString copy = QDir(fonts).filePath(QLatin1String(name));
        if (!QFile::exists(copy) && !QFile::copy(source, copy)) return {};
        const int id = QFontDatabase::addApplicationFont(copy);
        if (id < 0) return {};
        if (family.isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            family = QFontDatabase::applicationFontFamilies(id).constFirst();
    }
    fontconfigFile = folder.filePath(QStringLiteral("fonts.conf"));
    QFile conf(fontconfigFile);
    if (!conf.open(QIODevice::WriteOnly)) return {};
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                              "  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n</fontconfig>\n")
                   .arg(fonts.toHtmlEscaped(), folder.filePath(QStringLiteral("fontcache")).toHtmlEscaped())
                   .toUtf8());
    return family;
}

bool inked(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() < 200 || c.green() < 200 || c.blue() < 200;
}

// The box of all inked pixels.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inked(image, x, y)) box = box.united(QRect(x, y, 1, 1));
    return box;
}

PIDElement::Text text(const std::string& content, double x, double y, PIDAnchor anchor, double rotation = 0)
{
    PIDElement::Text t;
    t.text = content;
    t.at = {x, y};
    t.size = 20;
    t.anchor = anchor;
    t.rotation = rotation;
    return t;
}

TEST_F(PIDCanvasTest, FitsTheSheetUndistortedAndPaintsItWhite)
{
    PIDDrawing drawing{1600, 1260, {}};
    EXPECT_DOUBLE_EQ(PIDCanvas::scale(drawing, QSizeF(1100, 1000)), 0.6875);
    const QRectF sheet = PIDCanvas::sheetRect(drawing, QRectF(0, 0, 1100, 1000));
    EXPECT_DOUBLE_EQ(sheet.width(), 1100);
    EXPECT_DOUBLE_EQ(sheet.height(), 866.25);
    EXPECT_DOUBLE_EQ(sheet.top(), (1000 - 866.25) / 2);
    EXPECT_TRUE(PIDCanvas::sheetRect(PIDDrawing{}, QRectF(0, 0, 100, 100)).isEmpty());

    // The white sheet covers exactly the fitted rectangle.
    QImage image(1100, 1000, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    PIDCanvas::paint(painter, drawing, QRectF(0, 0, 1100, 1000));
    painter.end();
    EXPECT_EQ(image.pixelColor(550, 60), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(550, 70), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(550, 930), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(550, 940), QColor(Qt::darkGray));

    PIDCanvas canvas(drawing);
    EXPECT_EQ(canvas.heightForWidth(1500), 1181);
}

TEST_F(PIDCanvasTest, DashesAreTenOnSixOffInDrawingUnitsAtAnyScale)
{
    PIDElement::Polyline line;
    line.points = {{0, 10}, {200, 10}};
    line.width = 2;
    line.dashed = true;
    const PIDDrawing drawing{200, 20, {element(line)}};
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage image = render(drawing, scale);
        const int y = static_cast<int>(10 * scale);
        // Dash k covers [16k, 16k + 10), the gap [16k + 10, 16k + 16).
        for (int k = 0; k < 12; ++k) {
            EXPECT_TRUE(inked(image, static_cast<int>((16 * k + 5) * scale), y)) << k;
            EXPECT_FALSE(inked(image, static_cast<int>((16 * k + 13) * scale), y)) << k;
        }
        // Width 2 units: ink one unit either side of the line, none beyond.
        EXPECT_TRUE(inked(image, static_cast<int>(5 * scale), static_cast<int>(9.5 * scale)));
        EXPECT_FALSE(inked(image, static_cast<int>(5 * scale), static_cast<int>(12.5 * scale)));
    }
}

TEST_F(PIDCanvasTest, ArrowHeadIsTheTriangleAtTheLastPoint)
{
    PIDElement::Polyline line;
    line.points = {{10, 50}, {40, 50}, {100, 50}};
    line.width = 5;
    line.stroke = PIDInk::hp;
    line.arrow = true;
    const QImage image = render(PIDDrawing{120, 100, {element(line)}});
    // Head length 4w = 20, half width 2w = 10: tip (100, 50), base x = 80.
    const QColor hp = colorFromHex(PIDInk::hp);
    EXPECT_EQ(image.pixelColor(84, 45), hp);   // inside the head, above the line
    EXPECT_EQ(image.pixelColor(84, 55), hp);   // and below it
    EXPECT_FALSE(inked(image, 84, 40));        // outside the head
    EXPECT_FALSE(inked(image, 77, 43));        // behind its base
    EXPECT_FALSE(inked(image, 103, 50));       // nothing past the tip
    EXPECT_EQ(image.pixelColor(60, 50), hp);   // the line itself

    // Coinciding last points: the head collapses, the line is still drawn.
    line.points = {{10, 50}, {100, 50}, {100, 50}};
    const QImage collapsed = render(PIDDrawing{120, 100, {element(line)}});
    EXPECT_EQ(collapsed.pixelColor(60, 50), hp);
    EXPECT_FALSE(inked(collapsed, 95, 43));

    // One point paints nothing, arrow or not.
    line.points = {{50, 50}};
    EXPECT_TRUE(inkBox(render(PIDDrawing{120, 100, {element(line)}})).isEmpty());
}

TEST_F(PIDCanvasTest, TextsAnchorAtTheirPointAndTurnAboutIt)
{
    const struct {
        PIDAnchor anchor;
        double left, right;  // expected ink edges (± 2 pixels of side bearing)
    } anchors[] = {{PIDAnchor::end, -1, 500}, {PIDAnchor::middle, -1, -1}, {PIDAnchor::start, 500, -1}};
    for (const auto& a : anchors) {
        SCOPED_TRACE(std::string(rawValue(a.anchor)));
        const QImage image = render(PIDDrawing{1000, 100, {element(text("HHHH", 500, 60, a.anchor))}});
        const QRect box = inkBox(image);
        ASSERT_FALSE(box.isEmpty());
        if (a.right > 0) {
            EXPECT_NEAR(box.right(), a.right, 3);
        }
        if (a.left > 0) {
            EXPECT_NEAR(box.left(), a.left, 3);
        }
        if (a.anchor == PIDAnchor::middle) {
            EXPECT_NEAR((box.left() + box.right()) / 2.0, 500, 2);
        }
        // "H" stands on the baseline, one descent above the box bottom at y + 0.22·size.
        QFont font;
        font.setPointSizeF(20 * 72.0 / image.logicalDpiY());
        font.setWeight(QFont::DemiBold);
        const double baseline = 60 + 0.22 * 20 - QFontMetricsF(font, &image).descent();
        EXPECT_NEAR(box.bottom() + 1, baseline, 1.5);
    }

    // Rotated 270°: reads bottom to top from its point; the next text is level.
    const QImage turned = render(PIDDrawing{
        600, 600, {element(text("HHHHHH", 100, 300, PIDAnchor::start, 270)), element(text("HHHHHH", 300, 500, PIDAnchor::start))}});
    QImage left = turned.copy(0, 0, 200, 600);
    const QRect up = inkBox(left);
    EXPECT_GT(up.height(), 2 * up.width());
    EXPECT_NEAR(up.bottom(), 300, 3);
    EXPECT_LT(up.left(), 100);
    const QRect level = inkBox(turned.copy(200, 0, 400, 600));
    EXPECT_GT(level.width(), 2 * level.height());
}

TEST_F(PIDCanvasTest, OutlinedShapesLetTheSheetShowThrough)
{
    PIDElement::Rect outlined;
    outlined.x = 10;
    outlined.y = 10;
    outlined.w = 80;
    outlined.h = 40;
    outlined.width = 2;
    PIDElement::Circle filled;
    filled.center = {150, 30};
    filled.radius = 20;
    filled.fill = PIDInk::hotFill;
    filled.stroke = PIDInk::hot;
    const QImage image = render(PIDDrawing{200, 60, {element(outlined), element(filled)}});
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 10), colorFromHex(PIDInk::ink));
    EXPECT_EQ(image.pixelColor(150, 30), colorFromHex(PIDInk::hotFill));
}

TEST(PIDInks, EachInkIsItsHexColourAndUnreadableTextIsBlack)
{
    for (PIDInk ink : allPIDInks) {
        const std::string text(hex(ink));
        ASSERT_EQ(text.size(), 7u);
        const int r = std::stoi(text.substr(1, 2), nullptr, 16);
        const int g = std::stoi(text.substr(3, 2), nullptr, 16);
        const int b = std::stoi(text.substr(5, 2), nullptr, 16);
        EXPECT_EQ(colorFromHex(ink), QColor(r, g, b)) << rawValue(ink);
        EXPECT_EQ(colorFromHex(ink).alpha(), 255);
    }
    EXPECT_EQ(colorFromHex(PIDInk::hp), QColor(179, 38, 30));
    const struct {
        const char* text;
        QColor color;
    } cases[] = {
        {"", Qt::black},
        {"#", Qt::black},
        {"#zz0000", Qt::black},
        {"#12345g", Qt::black},
        {"#-", Qt::black},
        {"#+00ff00", QColor(0, 255, 0)},
        {"#1234567", QColor(0x23, 0x45, 0x67)},  // only the low 24 bits count
        {"#-0000ff", QColor(255, 255, 1)},      // -255 in two's complement
    };
    for (const auto& c : cases) EXPECT_EQ(colorFromHexText(c.text), c.color) << c.text;
}

// Share of the inked pixels of `a` (every second row and column) with no
// pixel of nearly their colour within two pixels in `b`.
double differingShare(const QImage& a, const QImage& b)
{
    auto near = [&b](int x, int y, QColor c) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor o = b.pixelColor(std::clamp(x + dx, 0, b.width() - 1), std::clamp(y + dy, 0, b.height() - 1));
                if (std::abs(o.red() - c.red()) + std::abs(o.green() - c.green()) + std::abs(o.blue() - c.blue()) < 90)
                    return true;
            }
        return false;
    };
    long differing = 0;
    long inkedPixels = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            if (!inked(a, x, y)) continue;
            ++inkedPixels;
            if (!near(x, y, a.pixelColor(x, y))) ++differing;
        }
    }
    EXPECT_GT(inkedPixels, 10000);
    return inkedPixels ? static_cast<double>(differing) / inkedPixels : 1.0;
}

// The three example layouts solved and laid out by the cycle model.
std::vector<std::pair<std::string, PIDDrawing>> exampleDrawings()
{
    std::vector<std::pair<std::string, PIDDrawing>> drawings;
    for (CycleLayout layout : {CycleLayout::simple, CycleLayout::recuperated, CycleLayout::recompression}) {
        CycleInputs inputs = CycleInputs::example();
        inputs.layout = layout;
        CycleModel model;
        model.setResults(BraytonDesign::design(inputs, false));
        if (model.pid()) drawings.emplace_back(std::string(rawValue(layout)), *model.pid());
    }
    return drawings;
}

TEST_F(PIDCanvasTest, ExampleDrawingsMatchAnIndependentSvgRenderer)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty()) GTEST_SKIP() << "rsvg-convert is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Both renderers draw the texts in the bundled font, so the comparison
    // does not depend on which other fonts the machine has.
    QString fontconfigFile;
    const QString family = bundledFontFor(folder, fontconfigFile);
    ASSERT_FALSE(family.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontconfigFile);
    const auto drawings = exampleDrawings();
    ASSERT_EQ(drawings.size(), 3u);
    for (const auto& [name, whole] : drawings) {
        // Once the shapes alone, which must agree closely, once with the
        // texts (whose runs of blanks SVG collapses, and whose glyphs the two
        // rasterisers smooth differently).
        PIDDrawing shapes = whole;
        std::erase_if(shapes.elements, [](const PIDElement& e) { return std::holds_alternative<PIDElement::Text>(e.value); });
        const QImage ours = render(whole, 1.0, family);
        QImage theirs;
        using Part = std::tuple<const char*, const PIDDrawing*, double>;
        for (const auto& [part, drawing, limit] : {Part{"shapes", &shapes, 0.01}, Part{"all", &whole, 0.1}}) {
            SCOPED_TRACE(name + " " + std::string(part));
            const QString base = folder.filePath(QString::fromStdString(name) + part);
            QFile svg(base + ".svg");
            ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
            svg.write(QByteArray::fromStdString(drawing->svgText()));
            svg.close();
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(rsvg, {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), base + ".png",
                                 base + ".svg"});
            ASSERT_TRUE(process.waitForFinished(120000));
            ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            theirs = QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
            const QImage mine = render(*drawing, 1.0, family);
            ASSERT_EQ(mine.size(), theirs.size());
            // A pixel counts as different when no pixel within two of it in
            // the other picture has nearly its colour.
            const double share = differingShare(mine, theirs);
            EXPECT_LT(share, limit);
        }
        const QString keep = qEnvironmentVariable("KELVARA_RENDER_DIR");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QImage both(ours.width() * 2, ours.height(), QImage::Format_RGB32);
            QPainter painter(&both);
            painter.drawImage(0, 0, ours);
            painter.drawImage(ours.width(), 0, theirs);
            painter.end();
            both.save(QDir(keep).filePath(QStringLiteral("PID-%1-ours-and-rsvg.png").arg(QString::fromStdString(name))));
        }
    }
}

// Where the P&ID paints one thing over another: a text over a text, a shape
// painted over a text (a filled one covers it, an outline or a line strikes
// through it). A text inside a shape painted before it (a tag in its box) is
// in its place, and so is a leader line that ends at its bubble's edge.
std::vector<std::string> overlaps(const PIDDrawing& drawing, const QFont& font)
{
    struct Placed {
        std::size_t index;
        QRectF box;
        std::string text;
    };
    std::vector<Placed> texts;
    for (std::size_t i = 0; i < drawing.elements.size(); ++i)
        if (const auto* t = std::get_if<PIDElement::Text>(&drawing.elements[i].value); t && !t->text.empty())
            texts.push_back({i, PIDCanvas::textBox(*t, font), t->text});
    std::vector<std::string> found;
    for (std::size_t a = 0; a < texts.size(); ++a)
        for (std::size_t b = a + 1; b < texts.size(); ++b)
            if (texts[a].box.intersects(texts[b].box)) found.push_back("\"" + texts[a].text + "\" and \"" + texts[b].text + "\"");
    // A controller's bubble has a line across it between its letters and number.
    auto acrossItsBubble = [&](const PIDElement::Polyline& line, const QRectF& box) {
        for (const PIDElement& e : drawing.elements) {
            const auto* c = std::get_if<PIDElement::Circle>(&e.value);
            if (!c) continue;
            auto inside = [c](QPointF p) { return std::hypot(p.x() - c->center.x, p.y() - c->center.y) <= c->radius + 0.5; };
            if (inside(box.center()) && std::all_of(line.points.begin(), line.points.end(),
                                                    [&](const PIDPoint& p) { return inside(QPointF(p.x, p.y)); }))
                return true;
        }
        return false;
    };
    QPainterPathStroker stroker;
    for (std::size_t i = 0; i < drawing.elements.size(); ++i) {
        const auto* line = std::get_if<PIDElement::Polyline>(&drawing.elements[i].value);
        QPainterPath area;     // what a fill covers
        QPainterPath outline;  // where the outline or line runs
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                QPainterPath path;
                QPainterPath head;  // an arrow's
                bool filled = false;
                if constexpr (std::is_same_v<E, PIDElement::Rect>) {
                    path.addRoundedRect(QRectF(e.x, e.y, e.w, e.h), e.radius, e.radius);
                    filled = e.fill.has_value();
                    stroker.setWidth(e.width);
                } else if constexpr (std::is_same_v<E, PIDElement::Circle>) {
                    path.addEllipse(QPointF(e.center.x, e.center.y), e.radius, e.radius);
                    filled = e.fill.has_value();
                    stroker.setWidth(e.width);
                } else if constexpr (std::is_same_v<E, PIDElement::Polygon>) {
                    if (e.points.empty()) return;
                    path.moveTo(e.points[0].x, e.points[0].y);
                    for (const PIDPoint& p : e.points) path.lineTo(p.x, p.y);
                    path.closeSubpath();
                    filled = e.fill.has_value();
                    stroker.setWidth(e.width);
                } else if constexpr (std::is_same_v<E, PIDElement::Polyline>) {
                    if (e.points.size() < 2) return;
                    path.moveTo(e.points[0].x, e.points[0].y);
                    for (const PIDPoint& p : e.points) path.lineTo(p.x, p.y);
                    stroker.setWidth(e.width);
                    if (e.arrow) {
                        // The head: 4 widths long, 2 either side of the line.
                        const PIDPoint& from = e.points[e.points.size() - 2];
                        const PIDPoint& q = e.points.back();
                        const double length = std::max(std::hypot(q.x - from.x, q.y - from.y), 1e-6);
                        const double ux = (q.x - from.x) / length, uy = (q.y - from.y) / length;
                        const double cx = q.x - 4 * e.width * ux, cy = q.y - 4 * e.width * uy;
                        const double b = 2 * e.width;
                        head.moveTo(q.x, q.y);
                        head.lineTo(cx - b * uy, cy + b * ux);
                        head.lineTo(cx + b * uy, cy - b * ux);
                        head.closeSubpath();
                    }
                } else {
                    return;
                }
                if (filled) area = path;
                stroker.setCapStyle(Qt::FlatCap);
                outline = stroker.createStroke(path).united(head);
            },
            drawing.elements[i].value);
        for (const Placed& t : texts) {
            const bool later = i > t.index;
            const bool struck = outline.intersects(t.box);
            const bool covered = later && area.intersects(t.box);
            if ((struck || covered) && !(line && acrossItsBubble(*line, t.box)))
                found.push_back("\"" + t.text + "\" under element " + std::to_string(i) + " " +
                                std::to_string(qRound(outline.boundingRect().x())) + "," +
                                std::to_string(qRound(outline.boundingRect().y())));
        }
    }
    return found;
}

TEST_F(PIDCanvasTest, ExampleDrawingsPaintNothingOverTheirTexts)
{
    QTemporaryDir folder;
    QString fontconfigFile;
    const QString family = bundledFontFor(folder, fontconfigFile);
    ASSERT_FALSE(family.isEmpty());
    const struct {
        const char* name;
        CycleLayout layout;
        CycleType type;
        bool fired;
    } cases[] = {
        {"simple", CycleLayout::simple, CycleType::brayton, false},
        {"recuperated", CycleLayout::recuperated, CycleType::brayton, false},
        {"recompression", CycleLayout::recompression, CycleType::brayton, false},
        {"fired", CycleLayout::recompression, CycleType::brayton, true},
        {"transcritical", CycleLayout::recompression, CycleType::transcritical, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CycleInputs inputs = CycleInputs::example();
        inputs.layout = c.layout;
        inputs.cycleType = c.type;
        // The longest title the sheet shows whole.
        inputs.project = "Northern Basin 700 °C fired recompression";
        inputs.customer = "Owner";
        if (c.type == CycleType::transcritical) inputs.T_cool_in = 288.15;
        if (c.fired) {
            inputs.P_max = 25e6;
            inputs.firedHeater = FiredHeaterSpec{};
            inputs.firedHeater->turbineInletTemperature = 973.15;
            inputs.heatSource = HeatSourceSpec::availableHeat(12e6);
        }
        CycleModel model;
        model.setResults(BraytonDesign::design(inputs, false));
        ASSERT_TRUE(model.pid());
        for (const std::string& problem : overlaps(*model.pid(), QFont(family))) ADD_FAILURE() << problem;
    }
}

} // namespace
