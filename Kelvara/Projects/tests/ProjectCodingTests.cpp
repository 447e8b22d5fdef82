// Project records in their file form: file names, round trips, the value
// forms of ids, dates and integers, encoding failures, the limits of the
// reader, and bytes that do not depend on the locale.
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

#include "BraytonCycle/BraytonDesign.hpp"

#include <nlohmann/json.hpp>

#include <QLocale>
#include <QRegularExpression>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>

using namespace ProjectTests;

namespace {

// Every project made here has the same id, given in lower case. Its first eight digits, in upper
// case, are the 3F2A91C0 that the expected file names end with, so only the name part differs
// between cases.
Project named(const QString& name)
{
    Project p;
    p.id = uuid("3f2a91c0-5b7d-4e21-9c3a-0d6e8f1b2a44");
    p.name = name;
    return p;
}

TEST(ProjectFileName, KeepsLettersNumbersAndBlanksOfAnyScript)
{
    struct Case {
        QString name;
        QString stem;
    };
    // A plain e followed by the combining accent U+0301, not the single letter é. The expected
    // stem is this same string, so the name must come through without being composed into the
    // shorter form.
    const QString decomposed = QStringLiteral("Cafe") + QChar(0x0301);
    // A character that is no letter, number, blank, "_" or "-" turns into one "-", and neighbours
    // are not merged: ".." gives "--". Tab and newline count as such characters although they are
    // white space. Only the empty name falls back to "Project"; a name of one blank stays a blank.
    const Case cases[] = {
        {QStringLiteral("Plant A/B (rev C)"), QStringLiteral("Plant A-B -rev C-")},
        {QString(), QStringLiteral("Project")},
        {QStringLiteral(" "), QStringLiteral(" ")},
        {QStringLiteral("Café Überlingen_2-b"), QStringLiteral("Café Überlingen_2-b")},
        {decomposed, decomposed},  // e and its accent are one character, kept whole
        {QStringLiteral("Θερμικός κύκλος"), QStringLiteral("Θερμικός κύκλος")},
        {QStringLiteral("熱回収 ３号"), QStringLiteral("熱回収 ３号")},
        {QStringLiteral("a:b.c\\d"), QStringLiteral("a-b-c-d")},
        {QStringLiteral(".."), QStringLiteral("--")},
        {QStringLiteral("tab\there\nline"), QStringLiteral("tab-here-line")},
        {QStringLiteral("Plant 🔥"), QStringLiteral("Plant -")},
        // A family emoji is one character of five code points: one "-".
        {QStringLiteral("👨‍👩‍👧 x"), QStringLiteral("- x")},
        // Letters and numbers outside the basic plane, and number forms.
        {QStringLiteral("𝐀𝟏 Ⅻ ½"), QStringLiteral("𝐀𝟏 Ⅻ ½")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(named(c.name).fileName(), c.stem + QStringLiteral(" 3F2A91C0.kelvara")) << c.name.toStdString();
    }
}

TEST(ProjectFileName, LongNamesAreCutAtACharacterToFit255Bytes)
{
    // The tail takes 17 bytes: a blank, eight digits and the eight characters of the extension.
    // That leaves 255 - 17 = 238 bytes for the stem, and the tail itself is never shortened, so
    // the id stays readable in a long name.
    const QString tail = QStringLiteral(" 3F2A91C0.kelvara");
    struct Case {
        QString name;
        QString stem;
    };
    // Each stem fills the 238 bytes exactly: 238 letters of one byte, 119 letters of two bytes, or
    // 60 letters of two bytes (120) followed by 118 of one byte.
    const Case cases[] = {
        {QString(300, QLatin1Char('a')), QString(238, QLatin1Char('a'))},
        {QString(300, QChar(0x00E9)), QString(119, QChar(0x00E9))},   // 2 bytes each
        {QString(60, QChar(0x0398)) + QString(240, QLatin1Char('b')), QString(60, QChar(0x0398)) + QString(118, QLatin1Char('b'))},
    };
    for (const Case& c : cases) {
        const QString fileName = named(c.name).fileName();
        EXPECT_EQ(fileName, c.stem + tail);
        // The limit is counted in UTF-8 bytes, as Linux file systems do, and not in QChars. The
        // second case has only 136 QChars but already 255 bytes.
        EXPECT_LE(fileName.toUtf8().size(), 255);
    }
    // Letters of four bytes are never split: the cut falls before the first
    // one that does not fit whole (238 bytes hold 59 of them).
    const QString wide = named(QStringLiteral("𝐀").repeated(100)).fileName();
    // 59 letters take 236 bytes and a 60th would need 240, so this name ends at 253 bytes instead
    // of 255. Each letter is also two QChars, so a cut between QChars could leave half a letter
    // behind.
    EXPECT_EQ(wide, QStringLiteral("𝐀").repeated(59) + tail);
}

TEST(ProjectCoding, RoundTripGivesTheProjectBackInWholeSeconds)
{
    const Project original = sampleProject();
    const QByteArray text = projectEncoder().encode(original);
    const Project decoded = projectDecoder().decode<Project>(text);

    // The file form holds dates in whole seconds, so each date of the expected project is cut the
    // same way: created, modified and the date of every revision. A date field added to the
    // project later needs the same step here.
    Project expected = original;
    expected.created = wholeSeconds(original.created);
    expected.modified = wholeSeconds(original.modified);
    for (ProjectVariant& v : expected.variants) {
        for (ProjectRevision& r : v.revisions) r.date = wholeSeconds(r.date);
    }
    // The == of ProjectRevision passes over number, inputs and summary, so a comparison resting on
    // it would not notice when the file loses one of them.
    expectSameContent(decoded, expected);
    EXPECT_NE(decoded, original);  // the milliseconds are gone
    // Encoding again gives the same bytes.
    EXPECT_EQ(projectEncoder().encode(decoded), text);
}

TEST(ProjectCoding, DocumentFormIsSortedIndentedAndLeavesAbsentOptionalsOut)
{
    // The two optionals are emptied so that their keys must be missing from the document
    // altogether, not written as null.
    Project p = sampleProject();
    p.appVersion.reset();
    p.formatVersion.reset();
    const QString text = QString::fromUtf8(projectEncoder().encode(p));
    const nlohmann::json j = nlohmann::json::parse(text.toStdString());

    EXPECT_EQ(j.at("id"), uuidText(p.id).toStdString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(QString::fromStdString(j.at("id"))).hasMatch());
    EXPECT_EQ(j.at("created"), "2025-03-14T09:26:53Z");
    EXPECT_FALSE(j.contains("appVersion"));
    EXPECT_FALSE(j.contains("formatVersion"));
    // The first variant holds both forms of a missing value: its first revision has a summary
    // without the fuel figures, its second has no summary at all. The second variant is the fired
    // one, where the fuel figures must appear.
    const auto& base = j.at("variants").at(0).at("revisions");
    EXPECT_TRUE(base.at(0).contains("summary"));
    EXPECT_FALSE(base.at(0).at("summary").contains("fuelInput"));
    EXPECT_FALSE(base.at(0).at("summary").contains("fuelToElectric"));
    EXPECT_FALSE(base.at(1).contains("summary"));
    EXPECT_TRUE(j.at("variants").at(1).at("revisions").at(0).at("summary").contains("fuelToElectric"));
    EXPECT_EQ(base.at(0).at("inputs").at("heatSource"), nlohmann::json::parse(R"({"availableHeat":{"_0":4500000.0}})"));

    // Two-blank indentation, one member per line, keys in sorted order.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n  \"contact\": ")));
    // nlohmann::json sorts the keys of an object by itself, so the parsed document cannot show the
    // order in which they were written. The order is therefore taken from the lines of the text.
    QStringList topKeys;
    for (const QString& line : text.split(u'\n')) {
        // Exactly two blanks before the quote pick out the members of the outermost object; deeper
        // members are indented by four or more and do not match.
        const auto m = QRegularExpression(QStringLiteral("^  \"([^\"]+)\":")).match(line);
        if (m.hasMatch()) topKeys << m.captured(1);
    }
    EXPECT_EQ(topKeys, (QStringList{"contact", "created", "customer", "id", "modified", "name", "notes", "site", "variants"}));
}

TEST(ProjectCoding, ValueFormsOfIdsDatesAndIntegers)
{
    const QByteArray current = projectEncoder().encode(sampleProject());
    const nlohmann::json document = nlohmann::json::parse(current.toStdString());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        bool reads;
    };
    // The return type must be spelled out. Without it the lambda would return a copy of the
    // revision, and the edits below would change that copy and leave the document as it was.
    auto rev = [](nlohmann::json& j) -> nlohmann::json& { return j["variants"][0]["revisions"][0]; };
    // Each case changes one member of a document that otherwise reads. Ids may be in either letter
    // case but need the bare full form; dates need the "T" and a zone; an integer may be written
    // 2.0 but not 1.5, and 1e19 lies above the largest 64-bit integer, about 9.22e18. A null
    // optional reads as absent.
    const Case cases[] = {
        {"lower-case id", [](auto& j) { j["id"] = "3f2a91c0-5b7d-4e21-9c3a-0d6e8f1b2a44"; }, true},
        {"id in braces", [](auto& j) { j["id"] = "{3F2A91C0-5B7D-4E21-9C3A-0D6E8F1B2A44}"; }, false},
        {"id too short", [](auto& j) { j["id"] = "3F2A91C0-5B7D-4E21-9C3A"; }, false},
        {"date with offset", [](auto& j) { j["created"] = "2025-03-14T10:26:53+01:00"; }, true},
        {"date with fraction", [](auto& j) { j["created"] = "2025-03-14T09:26:53.5Z"; }, true},
        {"date without zone", [](auto& j) { j["created"] = "2025-03-14T09:26:53"; }, false},
        {"date with a blank", [](auto& j) { j["created"] = "2025-03-14 09:26:53Z"; }, false},
        {"impossible date", [](auto& j) { j["created"] = "2025-02-30T09:26:53Z"; }, false},
        {"date as number", [](auto& j) { j["created"] = 1741944413; }, false},
        {"number 2.0", [&](auto& j) { rev(j)["number"] = 2.0; }, true},
        {"number 1.5", [&](auto& j) { rev(j)["number"] = 1.5; }, false},
        {"number as text", [&](auto& j) { rev(j)["number"] = "2"; }, false},
        {"number beyond 64 bits", [&](auto& j) { rev(j)["number"] = 1e19; }, false},
        {"warnings 3.0", [&](auto& j) { rev(j)["summary"]["warnings"] = 3.0; }, true},
        {"formatVersion 1.5", [](auto& j) { j["formatVersion"] = 1.5; }, false},
        {"flag as number", [&](auto& j) { rev(j)["ui"]["useFiredHeater"] = 0; }, false},
        {"null optional", [](auto& j) { j["appVersion"] = nullptr; }, true},
    };
    for (const Case& c : cases) {
        nlohmann::json edited = document;
        c.edit(edited);
        const QByteArray bytes = QByteArray::fromStdString(edited.dump());
        // Only a DecodingError counts as a refusal. Another kind of exception leaves the loop and
        // fails the test.
        bool reads = true;
        try {
            (void)projectDecoder().decode<Project>(bytes);
        } catch (const DecodingError&) {
            reads = false;
        }
        EXPECT_EQ(reads, c.reads) << c.what;
    }

    // The table only tells whether a document reads. Here the values are checked as well: 10:26:53
    // at +01:00 is 09:26:53 in UTC, and 2.0 becomes the integer 2.
    nlohmann::json offset = document;
    offset["created"] = "2025-03-14T10:26:53+01:00";
    offset["variants"][0]["revisions"][0]["number"] = 2.0;
    const Project p = projectDecoder().decode<Project>(QByteArray::fromStdString(offset.dump()));
    EXPECT_EQ(p.created, utc("2025-03-14T09:26:53Z"));
    EXPECT_EQ(p.variants[0].revisions[0].number, 2);
}

TEST(ProjectCoding, NumbersThatAreNotFiniteFailTheEncoding)
{
    // JSON has no form for NaN or infinity, so the encoder has to throw. nlohmann::json left to
    // itself would write null, and the number would be lost without notice.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        std::function<void(Project&)> edit;
    };
    // The cases cover the separate parts of a revision: page settings, summary, an optional figure
    // of the fired variant, and inputs. The edits reach through summary->, so the sample revisions
    // they name must have a summary.
    const Case cases[] = {
        {"hotFlow", [&](Project& p) { p.variants[0].revisions[0].ui.hotFlow = nan; }},
        {"Q_cooler", [&](Project& p) { p.variants[0].revisions[0].summary->Q_cooler = inf; }},
        {"fuelToElectric", [&](Project& p) { p.variants[1].revisions[0].summary->fuelToElectric = -inf; }},
        {"P_max", [&](Project& p) { p.variants[0].revisions[1].inputs.P_max = nan; }},
    };
    for (const Case& c : cases) {
        Project p = sampleProject();
        c.edit(p);
        try {
            (void)projectEncoder().encode(p);
            ADD_FAILURE() << c.key << " was written";
        } catch (const EncodingError& e) {
            // The message has to name the member, so that the bad number can be found among the
            // many in a project.
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
}

TEST(ProjectCoding, InfiniteConductanceIsStoredAsAbsent)
{
    // Each of these solves to an infinite exchanger conductance; the project
    // still saves, without the total, and reads back the same.
    struct Case {
        const char* name;
        std::function<void(CycleInputs&)> edit;
    };
    const Case cases[] = {
        {"heater approach 0 K", [](CycleInputs& in) { in.approachHeater = 0; }},
        {"cooling flow 1e-300 kg/s", [](CycleInputs& in) { in.m_cool = 1e-300; }},
        {"cooling rise 1e300 K", [](CycleInputs& in) { in.coolRise = 1e300; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleInputs inputs = CycleInputs::example();
        c.edit(inputs);
        const CycleResults results = BraytonDesign::design(inputs, true);
        // This checks the premise of the case: with a finite sum, the absent total below would
        // prove nothing. The sum is grouped as in the summary's own UA_total, since the order of
        // floating-point additions can change the result.
        ASSERT_FALSE(std::isfinite((results.UA_heater + results.UA_recuperator) + results.UA_cooler));
        const RevisionSummary summary(results);
        // The summary drops the infinite total when it is built from the results. The encoder
        // would refuse an infinite number, as the test above shows, so without this step the whole
        // project could not be saved.
        EXPECT_FALSE(summary.UA_total);
        EXPECT_TRUE(std::isfinite(summary.W_net));

        Project p = sampleProject();
        p.variants[0].revisions[0].summary = summary;
        QByteArray bytes;
        ASSERT_NO_THROW(bytes = projectEncoder().encode(p));
        const auto json = nlohmann::json::parse(bytes.toStdString());
        const auto& written = json["variants"][0]["revisions"][0]["summary"];
        EXPECT_FALSE(written.contains("UA_total"));
        const Project back = projectDecoder().decode<Project>(bytes);
        ASSERT_TRUE(back.variants[0].revisions[0].summary);
        EXPECT_EQ(*back.variants[0].revisions[0].summary, summary);
    }
}

TEST(ProjectCoding, ReaderRefusesHugeAndDeeplyNestedDocuments)
{
    // It calls parse and not decode, so that bare arrays, which are no projects, can be used to
    // test the limits alone.
    const auto refused = [](const QByteArray& bytes) {
        try {
            (void)projectDecoder().parse(bytes);
            return false;
        } catch (const DecodingError&) {
            return true;
        }
    };
    // The limit is 64 open brackets at once: 64 levels are read, 65 are refused.
    EXPECT_TRUE(refused(QByteArray(65, '[') + QByteArray(65, ']')));
    EXPECT_FALSE(refused(QByteArray(64, '[') + QByteArray(64, ']')));
    // Brackets inside texts do not count.
    EXPECT_FALSE(refused("{\"a\": \"" + QByteArray(200, '[') + "\\\"[\"}"));
    // The brackets and quotes add four bytes to a text that already fills the limit. The document
    // is valid JSON one level deep, so only its size can be the reason for refusing it.
    QByteArray huge = "[\"" + QByteArray(ProjectCoding::maxDocumentBytes, 'x') + "\"]";
    EXPECT_TRUE(refused(huge));
}

TEST(ProjectCoding, BytesDoNotDependOnTheLocale)
{
    const Project p = sampleProject();
    const QByteArray plain = projectEncoder().encode(p);
    // German writes a decimal comma, so number formatting that follows the locale would give
    // 612000,5 here. The reference bytes are encoded before the switch. Where the locale is not
    // installed, setlocale returns null and changes nothing.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray german = projectEncoder().encode(p);
    const Project back = projectDecoder().decode<Project>(german);
    // Both settings hold for the whole process and would otherwise carry over into the tests that
    // run later.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(german, plain);
    EXPECT_TRUE(german.contains("612000.5"));
    EXPECT_EQ(back.variants[0].revisions[0].summary, p.variants[0].revisions[0].summary);
}

TEST(ProjectCoding, PythonReadsTheDocument)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("North loop 3F2A91C0.kelvara"));
    // The quotes and the backslash must be escaped and the accented letters must be proper UTF-8.
    // A round trip through the project's own coder could hide a mistake made alike on both sides,
    // which a second reader would show.
    writeFile(path, projectEncoder().encode(sampleProject(QStringLiteral("Ünïcode \"quoted\" \\ name"))));
    EXPECT_PYTHON_READS_JSON(path);
}

TEST(ProjectEquality, RevisionsCompareByIdDateAndNoteOnly)
{
    ProjectRevision a = sampleRevision(1, "2025-03-14T09:26:53Z", sampleSummary(false));
    ProjectRevision b = a;
    // Number, inputs and summary all differ from a's, yet the revisions still count as equal. Code
    // that must notice such a change cannot rely on ==.
    b.number = 7;
    b.inputs.P_max = 2e7;
    b.summary.reset();
    EXPECT_EQ(a, b);
    b.note = QStringLiteral("Other");
    EXPECT_NE(a, b);

    CycleUIState ui;
    CycleUIState withNaN = ui;
    withNaN.hotFlow = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so page settings that hold one never equal even their own copy.
    EXPECT_NE(withNaN, withNaN);
    EXPECT_EQ(ui, CycleUIState{});

    Project p = sampleProject();
    Project q = p;
    q.appVersion = QStringLiteral("2.0 (1)");
    EXPECT_NE(p, q);
    // q starts again from p, so the note is the only difference left.
    q = p;
    q.variants[0].revisions[0].note = QStringLiteral("Changed");
    EXPECT_NE(p, q);
}

} // namespace
