#pragma once
// Shared pieces of the project tests: sample records, the fixture files, a
// private projects folder with its own Trash, and Python's json module as an
// independent reader of every file written.
#include "Kelvara/Projects/ProjectCoding.hpp"
#include "Kelvara/Common/ProjectRecords.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace ProjectTests {

inline QUuid uuid(const char* text) { return QUuid::fromString(QLatin1String(text)); }

inline QDateTime utc(const char* text) { return QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs); }

inline RevisionSummary sampleSummary(bool fired)
{
    RevisionSummary s;
    s.layout = QStringLiteral("Recuperated");
    s.expander = QStringLiteral("Radial inflow turbine");
    s.W_net = 612000.5;
    s.W_electricNet = 560000.25;
    s.efficiency = 0.2113;
    s.efficiencyElectric = 0.1931;
    s.P_hi = 25e6;
    s.P_lo = 7.9e6;
    s.m_co2 = 14.2;
    s.Q_heater = 2.9e6;
    s.Q_recuperator = 5.1e6;
    s.Q_cooler = 2.29e6;
    s.heatUsedPct = 64.4;
    s.T_turbineIn = 568.7;
    s.T_compressorIn = 309.8;
    s.UA_total = 810000.125;
    if (fired) {
        s.fuelInput = 3.4e6;
        s.fuelToElectric = 0.1647;
    }
    s.warnings = 2;
    return s;
}

inline ProjectRevision sampleRevision(std::int64_t number, const char* date, std::optional<RevisionSummary> summary)
{
    ProjectRevision r;
    r.id = QUuid::createUuid();
    r.number = number;
    r.date = utc(date);
    r.note = number == 1 ? QStringLiteral("Initial") : QStringLiteral("Updated");
    r.inputs = CycleInputs::example();
    r.inputs.T_hot_return = 453.15;
    r.inputs.heatSource = HeatSourceSpec::availableHeat(4.5e6);
    r.ui.heatMode = QStringLiteral("Available heat");
    r.ui.hotFlow = 2.52;
    r.ui.availableHeat = 4.5e6;
    r.ui.useReturnTemperature = true;
    r.ui.returnTemperature = 453.15;
    r.ui.fuelInput = 1.5e6;
    r.summary = std::move(summary);
    return r;
}

// Two variants, revisions with and without summaries, a fired one, dates
// with milliseconds (the file keeps whole seconds).
inline Project sampleProject(const QString& name = QStringLiteral("North loop"))
{
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.customer = QStringLiteral("Acme Heat");
    p.site = QStringLiteral("Plant 2");
    p.contact = QStringLiteral("R. Imre");
    p.notes = QStringLiteral("Line one\nLine \"two\" — ünïcode");
    p.created = utc("2025-03-14T09:26:53.250Z");
    p.modified = utc("2025-03-15T10:00:00.900Z");
    ProjectVariant base;
    base.id = QUuid::createUuid();
    base.name = QStringLiteral("Base case");
    base.revisions = {sampleRevision(1, "2025-03-14T09:26:53.250Z", sampleSummary(false)),
                      sampleRevision(2, "2025-03-15T10:00:00Z", std::nullopt)};
    ProjectVariant firedVariant;
    firedVariant.id = QUuid::createUuid();
    firedVariant.name = QStringLiteral("Fired");
    ProjectRevision fired = sampleRevision(1, "2025-03-15T09:00:00Z", sampleSummary(true));
    fired.inputs.firedHeater = FiredHeaterSpec{};
    fired.ui.useFiredHeater = true;
    firedVariant.revisions = {fired};
    p.variants = {base, firedVariant};
    p.formatVersion = 1;
    p.appVersion = QStringLiteral("1.4 (112)");
    return p;
}

inline QDateTime wholeSeconds(const QDateTime& t)
{
    return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
}

// Everything of two projects, the revisions' content included (their own
// equality looks at id, date and note only).
inline void expectSameContent(const Project& actual, const Project& expected)
{
    EXPECT_EQ(actual, expected);
    ASSERT_EQ(actual.variants.size(), expected.variants.size());
    for (qsizetype v = 0; v < actual.variants.size(); ++v) {
        const auto& a = actual.variants[v].revisions;
        const auto& e = expected.variants[v].revisions;
        ASSERT_EQ(a.size(), e.size());
        for (qsizetype r = 0; r < a.size(); ++r) {
            EXPECT_EQ(a[r].number, e[r].number);
            EXPECT_EQ(a[r].inputs, e[r].inputs);
            EXPECT_EQ(a[r].ui, e[r].ui);
            EXPECT_EQ(a[r].summary, e[r].summary);
        }
    }
}

// The fixture file's bytes, from the source tree.
inline QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(KELVARA_SOURCE_DIR "/Kelvara/Projects/tests/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name.toStdString();
        return {};
    }
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Runs Python's json module on the file: empty when it read the file,
// otherwise its error text. None when there is no python3.
inline std::optional<QString> pythonJsonError(const QString& path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import json, sys\n"
                                          "with open(sys.argv[1], encoding='utf-8') as f: json.load(f)"),
                           path});
    process.waitForFinished(30000);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return QString();
    return QString::fromUtf8(process.readAllStandardError());
}

#define EXPECT_PYTHON_READS_JSON(path)                                                              \
    do {                                                                                            \
        const std::optional<QString> error = ProjectTests::pythonJsonError(path);                   \
        if (!error) GTEST_SKIP() << "python3 not installed";                                        \
        EXPECT_TRUE(error->isEmpty()) << (path).toStdString() << ": " << error->toStdString();      \
    } while (false)

// A projects folder and a Trash of its own, on one file system, so files
// moved to the Trash can be looked for. XDG_DATA_HOME points at the Trash's
// parent for the life of the object.
class ProjectsFolder {
public:
    ProjectsFolder()
    {
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toUtf8());
        QDir().mkpath(m_root.filePath(QStringLiteral("data")));
        QDir().mkpath(path());
    }
    ~ProjectsFolder() { qputenv("XDG_DATA_HOME", m_previousDataHome); }

    QString path() const { return m_root.filePath(QStringLiteral("Kelvara Projects")); }
    QString root() const { return m_root.path(); }
    QString file(const QString& name) const { return QDir(path()).filePath(name); }
    QStringList files() const { return QDir(path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Names of the files in the Trash.
    QStringList trashed() const
    {
        return QDir(m_root.filePath(QStringLiteral("data/Trash/files"))).entryList(QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_root;
    QByteArray m_previousDataHome;
};

} // namespace ProjectTests
