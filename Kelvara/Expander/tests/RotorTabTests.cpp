// The "Rotor 3D" tab: its key and caption, and the PNG, STL and STEP exports
// through a scripted save dialog, each file read back (the STL also by
// admesh where it is installed). Setting ROTOR_SCREENSHOT_DIR writes a
// screenshot of the tab for every kind.
#include "Kelvara/Expander/RotorExports.hpp"
#include "Kelvara/Expander/RotorTab.hpp"

#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Common/SaveDialog.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>


#include <gtest/gtest.h>

#include <map>

namespace {

// Solves each kind on first use and keeps it for the whole process, with default inputs apart from
// the kind. Map elements do not move, so returned references stay valid; tests that change a
// design work on a copy.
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

class RotorTabTest : public AppTest {
protected:
    // The chooser captures this fixture, so it has to be dropped before the fixture is destroyed.
    void TearDown() override { setSaveChooser({}); }

    // Answers every save dialog with `path` (or cancels) and counts them.
    void answerWith(std::optional<QString> path)
    {
        // The path is captured by value, so the caller's string may go away. A later answerWith()
        // replaces the answer but keeps the requests recorded so far.
        setSaveChooser([this, path](QWidget*, const SaveRequest& request) {
            requests.push_back(request);
            return path;
        });
    }

    // Gives an empty array when the file cannot be opened, so a missing file fails the content
    // checks.
    QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::vector<SaveRequest> requests;
    QTemporaryDir folder;
};

} // namespace

TEST_F(RotorTabTest, CaptionNamesKindDiameterAndBladeCounts)
{
    TurbineDesign d;
    d.inputs.kind = TurbineKind::radialInflow;
    d.referenceDiameter = 0.12;
    // Three rows to choose from: the caption must take the rotor's blade count, 13, and neither
    // the nozzle's 17 vanes nor the rotor's blade height. The diameter is in metres, so 0.12 is
    // written as 120.0 mm.
    d.geometry = {{"Rotor", "Blade count", 13, GeometryKind::count, ""},
                  {"Nozzle", "Vane count", 17, GeometryKind::count, ""},
                  {"Rotor", "Blade height", 0.01, GeometryKind::length, ""}};
    const QString caption = RotorTab::caption(d);
    EXPECT_TRUE(caption.startsWith(
        QStringLiteral("Drag to rotate; use the slider to zoom. Model generated from the meanline geometry: "
                       "Radial inflow (RIT), 120.0 mm reference diameter, blade count 13. Blade shapes")));
    EXPECT_TRUE(caption.endsWith(QStringLiteral("it is a visual and layout model, not a manufacturing surface.")));

    d.geometry.clear();
    // Without a blade count row the number is left blank, while the words around it stay.
    EXPECT_NE(RotorTab::caption(d).indexOf(QStringLiteral("diameter, blade count . Blade")), -1);
}

TEST_F(RotorTabTest, KeyFollowsKindSpeedPowerAndDiameter)
{
    TurbineDesign a = design(TurbineKind::radialInflow);
    TurbineDesign b = a;
    EXPECT_EQ(RotorTab::key(a), RotorTab::key(b));
    // The plus sign turns each lambda into a plain function pointer, giving the list one common
    // type. Each change is applied alone to a fresh copy, and the diameter step of 1e-4 m is 0.1
    // mm, so the key must not round that away.
    for (auto change : {+[](TurbineDesign& d) { d.rpm += 1; }, +[](TurbineDesign& d) { d.shaftPower += 1; },
                        +[](TurbineDesign& d) { d.referenceDiameter += 1e-4; },
                        +[](TurbineDesign& d) { d.inputs.kind = TurbineKind::axial; }}) {
        TurbineDesign c = a;
        change(c);
        EXPECT_NE(RotorTab::key(c), RotorTab::key(a));
    }
}

TEST_F(RotorTabTest, PngIsRenderedWhiteAt1600By1200)
{
    const QString path = folder.filePath(QStringLiteral("rotor.png"));
    answerWith(path);
    EXPECT_FALSE(exportRotorPNG(design(TurbineKind::radialOutflow), nullptr));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].proposedName, QStringLiteral("Kelvara-rotor.png"));
    QImage image;
    ASSERT_TRUE(image.load(path, "PNG"));
    EXPECT_EQ(image.size(), QSize(1600, 1200));
    // Opposite corners lie outside the rotor and show the background. QColor compares alpha too,
    // so a transparent background would fail.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1599, 1199), QColor(Qt::white));
}

TEST_F(RotorTabTest, StlCarriesItsHeaderAndIsAClosedMesh)
{
    const QString path = folder.filePath(QStringLiteral("rotor.stl"));
    answerWith(path);
    const TurbineDesign& d = design(TurbineKind::radialOutflow);
    EXPECT_FALSE(exportRotorSTL(d, nullptr));
    EXPECT_EQ(requests.at(0).proposedName, QStringLiteral("Kelvara-rotor.stl"));
    const QByteArray bytes = read(path);
    // A binary STL opens with an 80-byte header and a 4-byte facet count, so more than 84 bytes
    // means facet data follows.
    ASSERT_GT(bytes.size(), 84);
    EXPECT_EQ(rotorStlHeader(d), QStringLiteral("Brenmoor Kelvara Radial outflow (Brenmoor ROT) rotor, mm"));
    // The text is padded with null bytes to 80, and would be cut there if it were longer, which
    // keeps the count at its fixed offset.
    EXPECT_EQ(bytes.left(80), rotorStlHeader(d).toUtf8().leftJustified(80, '\0', true));

    const QString admesh = QStandardPaths::findExecutable(QStringLiteral("admesh"));
    // The header checks have already run by now; the skip leaves out just the mesh check.
    if (admesh.isEmpty()) GTEST_SKIP() << "admesh is not installed";
    QProcess process;
    process.start(admesh, {path});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString report = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_NE(report.indexOf(QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*\\d+"))), -1) << report.toStdString();
    // The word boundary keeps the 0 from matching as the first digit of a longer number.
    EXPECT_NE(report.indexOf(QRegularExpression(QStringLiteral("Backwards edges\\s*:\\s*0\\b"))), -1) << report.toStdString();
}

TEST_F(RotorTabTest, StepNamesTheFileAsChosen)
{
    const QString path = folder.filePath(QStringLiteral("my wheel.step"));
    answerWith(path);
    EXPECT_FALSE(exportRotorSTEP(design(TurbineKind::radialInflow), nullptr));
    EXPECT_EQ(requests.at(0).proposedName, QStringLiteral("Kelvara-rotor.step"));
    const QByteArray text = read(path);
    EXPECT_TRUE(text.startsWith("ISO-10303-21;"));
    // The name chosen in the dialog, space included, goes into the file, not the proposed name.
    EXPECT_NE(text.indexOf("'my wheel.step'"), -1);
}

TEST_F(RotorTabTest, CancelOrNoRotorWritesNothing)
{
    answerWith(std::nullopt);
    const TurbineDesign& d = design(TurbineKind::axial);
    EXPECT_FALSE(exportRotorPNG(d, nullptr));
    EXPECT_FALSE(exportRotorSTL(d, nullptr));
    EXPECT_FALSE(exportRotorSTEP(d, nullptr));
    // Cancelling still opens one dialog per export, so the empty folder is due to the answer and
    // not to exports that never asked.
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // Without a rotor no dialog opens at all.
    requests.clear();
    // A default design has no rotor to build, and the exports must find that out before asking for
    // a file name.
    const TurbineDesign noRotor;
    EXPECT_FALSE(exportRotorPNG(noRotor, nullptr));
    EXPECT_FALSE(exportRotorSTL(noRotor, nullptr));
    EXPECT_FALSE(exportRotorSTEP(noRotor, nullptr));
    EXPECT_TRUE(requests.empty());
}

TEST_F(RotorTabTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    // A file that stands where a folder should be: no write can succeed.
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("old");
    blocker.close();
    answerWith(folder.filePath(QStringLiteral("not-a-folder/rotor.stl")));
    const auto failure = exportRotorSTL(design(TurbineKind::bucket), nullptr);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Could not save \u201Crotor.stl\u201D: ")));
    // The blocker's text is untouched, so the failed export did not write over what stood in its
    // way.
    EXPECT_EQ(read(blocker.fileName()), QByteArray("old"));

    // The tab shows the reason on its message line.
    RotorTab tab(design(TurbineKind::bucket));
    answerWith(folder.filePath(QStringLiteral("not-a-folder/rotor.png")));
    // Found by object name, which must stay "PNG" for this lookup to work.
    auto* png = tab.view()->findChild<QPushButton*>(QStringLiteral("PNG"));
    ASSERT_TRUE(png);
    EXPECT_TRUE(tab.message().isEmpty());
    png->click();
    EXPECT_TRUE(tab.message().startsWith(QStringLiteral("Could not save \u201Crotor.png\u201D: ")));
    EXPECT_EQ(read(blocker.fileName()), QByteArray("old"));
}

TEST_F(RotorTabTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("ROTOR_SCREENSHOT_DIR");
    // The folder must already exist, as saving an image does not create it.
    if (shots.isEmpty()) GTEST_SKIP() << "set ROTOR_SCREENSHOT_DIR to write screenshots";
    for (TurbineKind kind : allTurbineKinds) {
        RotorTab tab(design(kind));
        tab.resize(900, 640);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        // Asked first because the spy sees just the signals sent after it is made: if rendering
        // were already over, the wait would run its full 30 seconds and fail.
        if (tab.view()->rendering()) {
            QSignalSpy finished(tab.view(), &RotorModelView::renderingFinished);
            ASSERT_TRUE(finished.wait(30000));
        }
        // The number in the name is the kind's enum value, so reordering the enum renames the
        // pictures.
        tab.grab().save(QDir(shots).filePath(QStringLiteral("rotor-tab-%1.png").arg(static_cast<int>(kind))));
    }
}
