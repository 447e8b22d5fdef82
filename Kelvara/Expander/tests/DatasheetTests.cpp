// The expander datasheet: its texts in both unit systems, the shared rows
// (first 18 dimensions, check marks), the sheet tab's rotor picture made
// once per design on a worker thread, and the one-page PDF read back by
// poppler.
#include "Kelvara/Expander/Datasheet.hpp"

#include "Kelvara/Common/DatasheetParts.hpp"
#include "Kelvara/Common/SaveDialog.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>

namespace {

using DatasheetParts::Row;

// Runs the designer once per kind, on default inputs apart from the kind, and keeps the result for
// the whole test program. A std::map does not move its entries when others are added, so a
// reference handed out for one kind stays valid while a later call designs another.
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

// Filled by hand instead of by the designer, so the expected texts can be worked out on paper.
// Inputs are SI: 2e7 Pa reads as 200.00 bar, 568.75 K as 295.6 °C, and 4 kg/s as 14400 kg/h.
TurbineDesign sample()
{
    TurbineDesign d;
    d.inputs.name = "X-101 expander";
    d.inputs.kind = TurbineKind::bucket;
    d.inputs.p01 = 2e7;
    d.inputs.T01 = 568.75;
    d.inputs.pExit = 8e6;
    d.inputs.massFlow = 4;
    // The two factors cancel, leaving 30000 rpm. That is 30000 · 2π / 60 = 3141.59 rad/s, so the
    // torque row must show 300000 W / 3141.59 = 95.5 N·m.
    d.rpm = 30000 / 3.14159265358979 * 3.14159265358979;  // ω = 1000π
    d.shaftPower = 300000;
    d.dhIsTS = 93450;
    d.etaTS = 0.8;
    d.etaTT = 0.82;
    d.specificSpeed = 0.4588;
    d.specificDiameter = 4.314;
    d.velocityRatio = 0.46;
    d.reaction = 0;
    d.exitVolumeFlow = 0.0388;
    // The closing 200 is the inlet density: 4 kg/s / 200 kg/m³ gives the inlet volume flow of
    // 0.0200 m³/s, while the exit value is taken from exitVolumeFlow.
    d.stations = {TurbineStation{0, "0 Inlet", 0, 2e7, 568, 0, 0, 200}};
    // One check passes and one does not, so both marks appear. The sheet rows carry only label and
    // value; the limit "450 m/s" and the text "note" are left out of them.
    d.checks = {{"Tip speed", "237 m/s", "450 m/s", true, ""}, {"Shaft diameter at rotor", "30.0 mm", "", false, "note"}};
    d.warnings = {"Check the nozzle."};
    return d;
}

// Returns what the command writes to standard output. The command goes through a shell, so callers
// quote their paths. Standard error and the exit status are not passed on, and a pipe that cannot
// be opened gives an empty string.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // A line longer than the buffer arrives in several pieces, which the appending joins
        // again.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class DatasheetTest : public AppTest {
protected:
    // The choosers set by the tests capture locals of the test body by reference, and those are
    // gone by now. Emptying the chooser keeps a later export from calling into them.
    void TearDown() override
    {
        setSaveChooser({});
        AppTest::TearDown();
    }
    // GoogleTest builds a new fixture for each test, so each gets its own empty folder, deleted
    // with its contents when the fixture goes.
    QTemporaryDir folder;
};

} // namespace

TEST_F(DatasheetTest, SheetTextsAndWhatTheUnitSystemChanges)
{
    const TurbineDesign d = sample();
    // The date is passed in, so the expected sheet does not depend on the day of the run. The
    // nullopt stands for the missing rotor picture.
    const auto si = Datasheet::sheet(d, UnitSystem::si, std::nullopt, QDate(2026, 12, 19));
    EXPECT_EQ(si.title, "Expander datasheet — X-101 expander");
    EXPECT_EQ(si.subtitle, "Bucket / impulse (Brenmoor) · meanline design (preliminary)");
    EXPECT_EQ(si.left.title, "Duty");
    // Whole row lists are compared, so a moved, added or missing row fails as well as a wrong
    // text.
    EXPECT_EQ(si.left.rows, (std::vector<Row>{{"Working fluid", "CO₂ (Span & Wagner)"},
                                               {"Inlet total pressure", "200.00 bar"},
                                               {"Inlet total temperature", "295.6 °C"},
                                               {"Exit static pressure", "80.000 bar"},
                                               {"Mass flow", "14400 kg/h"},
                                               {"Inlet / exit volume flow", "0.0200 / 0.0388 m³/s"},
                                               {"Isentropic drop (t-s)", "93.45 kJ/kg"}}));
    EXPECT_EQ(si.right.title, "Performance");
    EXPECT_EQ(si.right.rows, (std::vector<Row>{{"Shaft power", "300.0 kW"},
                                                {"Speed", "30000 rpm"},
                                                {"Torque", "95.5 N·m"},
                                                {"Efficiency total-to-static", "80.0 %"},
                                                {"Efficiency total-to-total", "82.0 %"},
                                                {"Specific speed / diameter", "0.459 / 4.31"},
                                                {"Velocity ratio · reaction", "0.46 · 0.00"}}));
    EXPECT_EQ(si.checksTitle, "Mechanical first checks");
    // U+FE0E after the warning sign asks for its plain text form instead of a colour emoji. It is
    // part of the string, so the comparison fails without it.
    EXPECT_EQ(si.checks, (std::vector<Row>{{"✓ Tip speed", "237 m/s"}, {"\u26A0\uFE0E Shaft diameter at rotor", "30.0 mm"}}));
    EXPECT_FALSE(si.note);
    EXPECT_EQ(si.warnings, std::vector<QString>{"Check the nozzle."});
    EXPECT_EQ(si.footnote, Datasheet::footnote);

    // US customary converts the pressures, temperature, flow and drop only.
    const auto us = Datasheet::sheet(d, UnitSystem::us, std::nullopt, QDate(2026, 12, 19));
    // Row 5, the volume flows, is left out here and must stay equal below. Row 0 names the fluid
    // and has no unit.
    for (std::size_t i : {1u, 2u, 3u, 4u, 6u}) EXPECT_NE(us.left.rows[i].value, si.left.rows[i].value) << i;
    EXPECT_EQ(us.left.rows[5].value, si.left.rows[5].value);
    EXPECT_EQ(us.right.rows, si.right.rows);
    // 93.45 kJ/kg divided by 2.326 kJ/kg per Btu/lb is 40.18.
    EXPECT_EQ(us.left.rows[6].value, "40.18 Btu/lb");

    // Torque is power over angular speed, so a standstill would divide 300000 W by zero. The row
    // has to read 0.0 instead of infinity.
    TurbineDesign still = d;
    still.rpm = 0;
    EXPECT_EQ(Datasheet::sheet(still, UnitSystem::si, std::nullopt).right.rows[2].value, "0.0 N·m");
}

TEST_F(DatasheetTest, NozzleLineEndingsAndTheFirstEighteenDimensions)
{
    NozzleResult nozzle;
    // Pressure is in Pa and area in m²: 1.1e7 becomes 110.0 bar, and 1.234e-4 · 1e6 becomes 123.4
    // mm². The ratio 0.5512 is rounded to 0.551.
    nozzle.criticalPressure = 1.1e7;
    nozzle.criticalPressureRatio = 0.5512;
    nozzle.throatArea = 1.234e-4;
    nozzle.supersonic = true;
    EXPECT_EQ(Datasheet::nozzleLine(&nozzle, UnitSystem::si),
              "Nozzle: critical pressure 110.0 bar (p*/p₀ = 0.551, real gas); throat area 123.4 mm²; supersonic exit "
              "— convergent–divergent passage.");
    // Only the flag changes, and with it the ending of the line. In US units the pressure turns
    // into psia, but the throat area stays in mm².
    nozzle.supersonic = false;
    EXPECT_TRUE(Datasheet::nozzleLine(&nozzle, UnitSystem::us)->endsWith("; subsonic exit — convergent passage."));
    EXPECT_TRUE(Datasheet::nozzleLine(&nozzle, UnitSystem::us)->contains("psia"));
    EXPECT_TRUE(Datasheet::nozzleLine(&nozzle, UnitSystem::us)->contains("123.4 mm²"));
    // Without a nozzle result there is no line at all, which differs from an empty text.
    EXPECT_FALSE(Datasheet::nozzleLine(nullptr, UnitSystem::si));

    // Thirty items exceed the limit of 18. Items 0, 5, 10 and so on are texts, shown as they are
    // with their number ignored; the others are lengths in metres.
    std::vector<GeometryItem> items;
    for (int i = 0; i < 30; ++i) {
        if (i % 5 == 0) items.push_back({"Layout", "Row " + std::to_string(i), 0, GeometryKind::text, "text " + std::to_string(i)});
        else items.push_back({"Rotor", "Row " + std::to_string(i), 0.001 * i, GeometryKind::length, ""});
    }
    const auto rows = DatasheetParts::dimensionRows(items, UnitSystem::si);
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0], (Row{"Layout: Row 0", "text 0"}));
    // Item 17 is the last one kept. 17 % 5 is 2, so it is a length: 0.017 m, or 17.00 mm.
    EXPECT_EQ(rows[17], (Row{"Rotor: Row 17", "17.00 mm"}));
    // A list shorter than the limit is returned at its own length, without filler rows.
    EXPECT_EQ(DatasheetParts::dimensionRows({items.begin(), items.begin() + 5}, UnitSystem::si).size(), 5u);
}

TEST_F(DatasheetTest, SectionsShowEveryRowAndTheSheetHasOneHeightEverywhere)
{
    // Two rows with one label are both there: two more lines of height.
    const DatasheetParts::Section one{"Duty", {{"Speed", "1 rpm"}}};
    const DatasheetParts::Section two{"Duty", {{"Speed", "1 rpm"}, {"Speed", "2 rpm"}}};
    // With a null painter the function only measures and returns the height. The step from one row
    // to two must equal the step from none to one; merging rows by label would make h2 equal to
    // h1.
    const double h1 = DatasheetParts::datasheetSection(nullptr, {}, 365, one);
    const double h2 = DatasheetParts::datasheetSection(nullptr, {}, 365, two);
    EXPECT_NEAR(h2 - h1, h1 - DatasheetParts::datasheetSection(nullptr, {}, 365, {"Duty", {}}), 1e-9);

    // Without a picture the figure row is still 240 high; the sheet measures
    // the same as it paints.
    const TurbineDesign& d = design(TurbineKind::radialInflow);
    EXPECT_DOUBLE_EQ(DatasheetParts::datasheetFigureRow(nullptr, {}, 760, d.profile, std::nullopt), 240);
    const auto sheet = Datasheet::sheet(d, UnitSystem::si, std::nullopt);
    // Sheets are laid out 760 wide. The same function is called with a painter and then with none,
    // and the two heights must agree because callers measure first and size the page from that.
    QImage image(760, 2000, QImage::Format_ARGB32);
    QPainter painter(&image);
    const double painted = DatasheetParts::machineSheet(&painter, sheet);
    painter.end();
    EXPECT_DOUBLE_EQ(painted, DatasheetParts::machineSheet(nullptr, sheet));
    // The height is a whole number, which the PDF test needs for its exact page size comparison.
    EXPECT_EQ(painted, std::ceil(painted));
}

TEST_F(DatasheetTest, TheSheetTabRendersThePictureOncePerDesign)
{
    DatasheetTab tab;
    tab.resize(900, 700);
    // The spy is attached before any content is set, so no signal can be missed.
    QSignalSpy pictures(&tab, &DatasheetTab::imageChanged);
    tab.setContent(design(TurbineKind::radialInflow), UnitSystem::si);
    EXPECT_FALSE(tab.rendering());  // nothing before the tab is shown
    tab.show();
    EXPECT_TRUE(tab.rendering());
    EXPECT_FALSE(tab.image());  // the sheet comes first, the picture after
    // Runs the event loop until the picture is delivered, for at most 30 s. The asserts after it
    // guard the dereferences of the optional image.
    ASSERT_TRUE(pictures.wait(30000));
    ASSERT_EQ(tab.renderCount(), 1);
    ASSERT_TRUE(tab.image());
    // This size does not come from the tab, although the tab is as large: rotorImage receives only
    // the design, and its image must equal this one.
    EXPECT_EQ(tab.image()->size(), QSize(900, 700));
    // Rendered on a worker thread, the same pixels as on this one.
    EXPECT_EQ(*tab.image(), *Datasheet::rotorImage(design(TurbineKind::radialInflow)));
    const double withPicture = tab.sheetView()->sheetHeight();

    // Another unit system: the same picture, no new render.
    tab.setContent(design(TurbineKind::radialInflow), UnitSystem::us);
    EXPECT_FALSE(tab.rendering());
    EXPECT_EQ(tab.renderCount(), 1);
    EXPECT_DOUBLE_EQ(tab.sheetView()->sheetHeight(), withPicture);

    // Another design keeps the old picture until the new one is stored.
    const QImage old = *tab.image();
    tab.setContent(design(TurbineKind::axial), UnitSystem::us);
    // Checked before the event loop runs again, so the new picture cannot have been delivered yet.
    ASSERT_TRUE(tab.image());
    EXPECT_EQ(*tab.image(), old);
    ASSERT_TRUE(pictures.wait(30000));
    EXPECT_EQ(tab.renderCount(), 2);
    EXPECT_EQ(tab.renderedKey(), DatasheetTab::imageKey(design(TurbineKind::axial)));
}

TEST_F(DatasheetTest, ThePictureOfADesignNoLongerShownIsDropped)
{
    DatasheetTab tab;
    tab.resize(900, 700);
    QSignalSpy pictures(&tab, &DatasheetTab::imageChanged);
    tab.setContent(design(TurbineKind::radialInflow), UnitSystem::si);
    tab.show();
    // A second design while the first picture renders: only its picture lands.
    tab.setContent(design(TurbineKind::axial), UnitSystem::si);
    // The event loop has not run since the first render began, so that result is still waiting
    // when the design changes. It must be dropped on arrival because its key no longer matches.
    ASSERT_TRUE(pictures.wait(30000));
    EXPECT_FALSE(tab.rendering());
    EXPECT_EQ(pictures.count(), 1);
    // The dropped picture adds neither a signal nor a count.
    EXPECT_EQ(tab.renderCount(), 1);
    EXPECT_EQ(tab.renderedKey(), DatasheetTab::imageKey(design(TurbineKind::axial)));
    EXPECT_EQ(*tab.image(), *Datasheet::rotorImage(design(TurbineKind::axial)));

    // Back to the stored design while another renders: the stored picture stays.
    QSignalSpy finished(&tab, &DatasheetTab::renderingFinished);
    tab.setContent(design(TurbineKind::radialInflow), UnitSystem::si);
    tab.setContent(design(TurbineKind::axial), UnitSystem::si);
    // The axial picture is already stored, but the radial inflow render that was started in
    // between still has to end.
    ASSERT_TRUE(tab.rendering());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(pictures.count(), 1);
    EXPECT_EQ(tab.renderedKey(), DatasheetTab::imageKey(design(TurbineKind::axial)));
}

TEST_F(DatasheetTest, PdfIsOnePageOfTheSheetsSizeWithItsTextAsText)
{
    const QString path = QDir(folder.path()).filePath("sheet.pdf");
    std::vector<SaveRequest> requests;
    // Takes the place of the file dialog: it records what the export asked for and answers with
    // the fixed path.
    setSaveChooser([&](QWidget*, const SaveRequest& request) {
        requests.push_back(request);
        return std::optional<QString>(path);
    });
    const TurbineDesign& d = design(TurbineKind::radialInflow);
    // The export returns a message on failure, so an empty result means success here. A cancelled
    // dialog gives an empty result too, which is why the file itself is checked next.
    EXPECT_FALSE(exportExpanderDatasheetPDF(d, UnitSystem::si, nullptr));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].proposedName, "Kelvara-expander-datasheet.pdf");
    ASSERT_TRUE(QFile::exists(path));
    // Measured with the rotor picture included, to match the sheet that is exported.
    const double sheetHeight =
        DatasheetParts::machineSheet(nullptr, Datasheet::sheet(d, UnitSystem::si, Datasheet::rotorImage(d)));
    // Skipping leaves the test body, so the steps below run only where poppler is installed.
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils not installed";
    const std::string info = run("pdfinfo '" + path.toStdString() + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
    std::smatch size;
    // The match keeps iterators into info, which must therefore outlive size. The groups are read
    // just below, hence the assert.
    ASSERT_TRUE(std::regex_search(info, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
    // 816 is the sheet's width of 760 plus 56, the same amount that is added to the height.
    EXPECT_DOUBLE_EQ(std::stod(size[1]), 816);
    EXPECT_DOUBLE_EQ(std::stod(size[2]), sheetHeight + 56);
    // The text is text (not a picture); ligatures are read back as letters.
    std::string text = run("pdftotext -layout '" + path.toStdString() + "' -");
    for (const auto& [ligature, letters] : std::vector<std::pair<std::string, std::string>>{
             {"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"}}) {
        // The search restarts at the beginning after each replacement and still ends, because the
        // letters put in contain no ligature. Lengths are in UTF-8 bytes: three for a ligature,
        // two for "ff".
        for (std::size_t at; (at = text.find(ligature)) != std::string::npos;) text.replace(at, ligature.size(), letters);
    }
    // The name in the title is the default of TurbineInputs, since design() sets nothing but the
    // kind.
    for (const char* expected : {"Expander datasheet — X-101 expander", "Main dimensions", "Mechanical first checks",
                                 "BRENMOOR LLC", "Radial inflow (RIT) · meanline design (preliminary)", "Daily & Nece"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    // A folder that cannot be written: the message, and no file.
    setSaveChooser([&](QWidget*, const SaveRequest&) {
        // The folder "missing" is never made, so the file cannot be opened for writing.
        return std::optional<QString>(QDir(folder.path()).filePath("missing/sheet.pdf"));
    });
    const auto failure = exportExpanderDatasheetPDF(d, UnitSystem::si, nullptr);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains("sheet.pdf"));
    // Cancel: nothing happens.
    setSaveChooser([&](QWidget*, const SaveRequest&) { return std::optional<QString>(); });
    EXPECT_FALSE(exportExpanderDatasheetPDF(d, UnitSystem::si, nullptr));

    // With the variable set, one PDF per kind and unit system is written for viewing; unset or
    // empty, nothing more happens.
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        for (TurbineKind kind : allTurbineKinds) {
            for (UnitSystem units : allUnitSystems) {
                const QString name = QStringLiteral("%1/datasheet-%2-%3.pdf")
                                         .arg(out).arg(static_cast<int>(kind)).arg(units == UnitSystem::si ? "SI" : "US");
                // The chooser holds name by reference, so it is set anew in each pass and used
                // before name goes out of scope.
                setSaveChooser([&](QWidget*, const SaveRequest&) { return std::optional<QString>(name); });
                exportExpanderDatasheetPDF(design(kind), units, nullptr);
            }
        }
    }
}
