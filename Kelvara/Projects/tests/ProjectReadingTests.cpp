// Reading project files of this and earlier versions: the strict reading,
// the two tolerant passes and the merge they are built on, on small fixture
// files (see fixtures/make_fixtures.py).
#include "Kelvara/Projects/ProjectReading.hpp"
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

using namespace ProjectTests;
using ProjectReading::Pass;
using json = nlohmann::json;

namespace {

std::optional<ProjectReading::ReadProject> readFixture(const char* name)
{
    return ProjectReading::read(fixture(QString::fromLatin1(name)));
}

QList<ProjectRevision> revisionsOf(const Project& p)
{
    QList<ProjectRevision> all;
    for (const ProjectVariant& v : p.variants) all += v.revisions;
    return all;
}

TEST(ProjectReading, CurrentDocumentReadsStrictlyAndKeepsEverything)
{
    const auto read = readFixture("current.kelvara");
    ASSERT_TRUE(read);
    const Project& p = read->project;
    EXPECT_FALSE(read->idFromReader);
    EXPECT_EQ(p.id, uuid("3F2A91C0-5B7D-4E21-9C3A-0D6E8F1B2A44"));
    EXPECT_EQ(p.appVersion, QStringLiteral("1.4 (112)"));
    EXPECT_EQ(p.formatVersion, 1);
    EXPECT_EQ(p.site, QStringLiteral("Plant 2"));
    ASSERT_EQ(p.variants.size(), 2);
    const auto revisions = revisionsOf(p);
    ASSERT_EQ(revisions.size(), 3);
    EXPECT_TRUE(revisions[0].summary);
    EXPECT_FALSE(revisions[1].summary);
    ASSERT_TRUE(revisions[2].summary);
    EXPECT_EQ(revisions[2].summary->fuelInput, 3.4e6);
    EXPECT_TRUE(revisions[2].inputs.firedHeater);
    // "+01:00" is read as the moment it names.
    EXPECT_EQ(revisions[2].date, utc("2025-03-15T08:00:00Z"));
    EXPECT_EQ(revisions[0].ui.heatMode, QStringLiteral("Available heat"));
    EXPECT_EQ(revisions[0].inputs.recompressionSplit, 0.3);
}

TEST(ProjectReading, OlderAndDamagedFiles)
{
    const Project current = readFixture("current.kelvara")->project;
    const auto currentRevisions = revisionsOf(current);

    {   // Revisions without page settings: first pass, defaults for the
        // settings, summaries kept.
        const auto read = readFixture("no-ui.kelvara");
        ASSERT_TRUE(read);
        for (const ProjectRevision& r : revisionsOf(read->project)) {
            EXPECT_EQ(r.ui, CycleUIState::readerDefaults());
            EXPECT_EQ(r.ui.heatMode, QStringLiteral("flow"));
            EXPECT_EQ(r.ui.hotFlow, 2.52);
        }
        EXPECT_TRUE(revisionsOf(read->project)[0].summary);
        EXPECT_TRUE(revisionsOf(read->project)[2].summary);
        EXPECT_FALSE(read->project.appVersion);  // not a member of the defaults
        EXPECT_EQ(read->project.id, current.id);
    }
    {   // One summary lacks a newer figure: second pass, no summaries at all.
        const auto read = readFixture("short-summary.kelvara");
        ASSERT_TRUE(read);
        for (const ProjectRevision& r : revisionsOf(read->project)) EXPECT_FALSE(r.summary);
        EXPECT_EQ(revisionsOf(read->project)[0].inputs, currentRevisions[0].inputs);
        EXPECT_EQ(revisionsOf(read->project)[0].ui, currentRevisions[0].ui);
    }
    {   // Inputs lack a newer member: its default; the file's optional inputs
        // and its heat source survive.
        const auto read = readFixture("missing-input.kelvara");
        ASSERT_TRUE(read);
        const auto revisions = revisionsOf(read->project);
        for (qsizetype i = 0; i < revisions.size(); ++i) {
            CycleInputs expected = currentRevisions[i].inputs;
            expected.coolRise = CycleInputs{}.coolRise;
            EXPECT_EQ(revisions[i].inputs, expected) << i;
        }
        EXPECT_EQ(revisions[0].inputs.heatSource, HeatSourceSpec::availableHeat(4.5e6));
        EXPECT_TRUE(revisions[2].inputs.firedHeater);
        EXPECT_TRUE(revisions[0].summary);
        EXPECT_FALSE(read->project.appVersion);
    }
    {
        const auto read = readFixture("variants-not-array.kelvara");
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->project.variants.isEmpty());
        EXPECT_EQ(read->project.name, QStringLiteral("North loop"));
    }
    {   // Without an id the reader makes one, a new one at every reading.
        const auto first = readFixture("no-id.kelvara");
        const auto second = readFixture("no-id.kelvara");
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(first->idFromReader);
        EXPECT_FALSE(first->project.id.isNull());
        EXPECT_NE(first->project.id, second->project.id);
        EXPECT_EQ(revisionsOf(first->project).size(), 3);
    }
    {   // Members that are not fields are ignored by the strict reading.
        const auto read = readFixture("unknown-keys.kelvara");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->project.appVersion, QStringLiteral("1.4 (112)"));
    }
    {   // A newer format number is kept as read; a save writes 1 again.
        const auto read = readFixture("format-2.kelvara");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->project.formatVersion, 2);
    }
    for (const char* unreadable : {"truncated.kelvara", "wrong-types.kelvara"}) {
        EXPECT_FALSE(readFixture(unreadable)) << unreadable;
    }
    for (const QByteArray& bytes : {QByteArray("[1, 2]"), QByteArray("not json"), QByteArray(), QByteArray("\"text\"")}) {
        EXPECT_FALSE(ProjectReading::read(bytes)) << bytes.toStdString();
    }
}

// What a tolerant pass could not carry over is named, so the user can be told
// before a save writes the project without it. Members the file lacks and the
// defaults fill in are no loss.
TEST(ProjectReading, TolerantReadsNameWhatTheyCouldNotRead)
{
    const struct {
        const char* fixture;
        bool tolerant;
        QStringList unread;
    } cases[] = {
        {"current.kelvara", false, {}},
        {"unknown-keys.kelvara", false, {}},
        {"no-ui.kelvara", true, {}},
        {"missing-input.kelvara", true, {}},
        {"no-id.kelvara", true, {}},
        {"revision-not-object.kelvara", true, {"the revisions of “Base case”"}},
        {"summary-text.kelvara", true, {"summary of revision 1 of “Base case”", "summary of revision 1 of “Fired”"}},
        {"short-summary.kelvara", true, {"summary of revision 1 of “Base case”", "summary of revision 1 of “Fired”"}},
        {"methane-text.kelvara", true, {"inputs.firedHeater of revision 1 of “Fired”"}},
        {"variants-not-array.kelvara", true, {"the variants"}},
    };
    for (const auto& c : cases) {
        const auto read = readFixture(c.fixture);
        ASSERT_TRUE(read) << c.fixture;
        EXPECT_EQ(read->tolerant, c.tolerant) << c.fixture;
        EXPECT_EQ(read->unread, c.unread) << c.fixture << ": " << read->unread.join(u'|').toStdString();
    }
}

TEST(ProjectReading, MergeDictionariesKeepsExactlyTheBaseMembers)
{
    struct Case {
        const char* base;
        const char* overlay;
        const char* merged;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"({"a":5,"c":9})", R"({"a":5,"b":2})"},
        {R"({"o":{"x":1,"y":2}})", R"({"o":{"y":3,"z":4}})", R"({"o":{"x":1,"y":3}})"},
        {R"({"o":{"x":1}})", R"({"o":7})", R"({"o":7})"},
        {R"({"n":1})", R"({"n":{"x":1}})", R"({"n":{"x":1}})"},
        {R"({"e":{"flow":{"_0":2.5}}})", R"({"e":{"availableHeat":{"_0":9}}})", R"({"e":{"flow":{"_0":2.5}}})"},
        {R"({"a":[1,2]})", R"({"a":"text"})", R"({"a":"text"})"},
        {R"({})", R"({"a":1})", R"({})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectReading::mergeDictionaries(json::parse(c.base), json::parse(c.overlay)), json::parse(c.merged))
            << c.base << " + " << c.overlay;
    }
}

TEST(ProjectReading, MergeProjectDefaultsRebuildsVariantsAndRevisions)
{
    const json projectDefaults = json::parse(R"({"id":"P","name":"","variants":[]})");
    const json variantDefaults = json::parse(R"({"id":"V","name":"","revisions":[]})");
    const json revisionDefaults = json::parse(R"({"id":"R","number":1,"inputs":{},"ui":{}})");
    const json inputsDefaults = json::parse(R"({"coolRise":10,"heatSource":{"flow":{"_0":2.52}}})");
    const json uiDefaults = json::parse(R"({"heatMode":"flow","hotFlow":2.52})");
    const json file = json::parse(R"({
        "name": "Old", "extra": 1,
        "variants": [{"name": "A", "revisions": [
            {"number": 3, "inputs": {"T_hot_return": 450, "heatSource": {"availableHeat": {"_0": 9e5}}},
             "summary": {"W_net": 1}},
            {"number": 4, "inputs": {"heatSource": {"flow": {"_0": 1}, "availableHeat": {"_0": 2}}},
             "ui": 5, "summary": {"W_net": 2}}]}]})");

    const json first = ProjectReading::mergeProjectDefaults(Pass::first, file, projectDefaults, variantDefaults,
                                                            revisionDefaults, inputsDefaults, uiDefaults);
    EXPECT_EQ(first["name"], "Old");
    EXPECT_FALSE(first.contains("extra"));
    EXPECT_EQ(first["id"], "P");
    const json& revisions = first["variants"][0]["revisions"];
    ASSERT_EQ(revisions.size(), 2u);
    EXPECT_EQ(revisions[0]["id"], "R");
    EXPECT_EQ(revisions[0]["number"], 3);
    // The optional input and the heat source decode on their own: kept.
    EXPECT_EQ(revisions[0]["inputs"], json::parse(R"({"coolRise":10,"T_hot_return":450,"heatSource":{"availableHeat":{"_0":9e5}}})"));
    // Two cases make no heat source: the default's flow stays.
    EXPECT_EQ(revisions[1]["inputs"]["heatSource"], json::parse(R"({"flow":{"_0":1}})"));
    EXPECT_EQ(revisions[1]["ui"], uiDefaults);  // not an object: the defaults
    EXPECT_EQ(revisions[0]["summary"], json::parse(R"({"W_net":1})"));

    const json second = ProjectReading::mergeProjectDefaults(Pass::second, file, projectDefaults, variantDefaults,
                                                             revisionDefaults, inputsDefaults, uiDefaults);
    for (const json& r : second["variants"][0]["revisions"]) EXPECT_FALSE(r.contains("summary"));

    json mixed = file;
    mixed["variants"].push_back(3);
    const json none = ProjectReading::mergeProjectDefaults(Pass::first, mixed, projectDefaults, variantDefaults,
                                                           revisionDefaults, inputsDefaults, uiDefaults);
    EXPECT_EQ(none["variants"], json::array());
}

} // namespace
