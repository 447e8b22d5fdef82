// Speed of the project store: reading a folder of 200 project files at start
// and one save (write, then look for older files of the project).
#include "Kelvara/Projects/ProjectCoding.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A project of typical size: two variants with four revisions in all, each
// with its inputs, page settings and summary.
Project typicalProject(int n)
{
    Project p;
    p.id = QUuid::createUuid();
    p.name = QStringLiteral("Heat recovery unit %1").arg(n);
    // The remainder makes customers repeat: 200 projects share 17 names. Creation dates go back
    // one day per project, so no two projects have the same age.
    p.customer = QStringLiteral("Customer %1").arg(n % 17);
    p.created = QDateTime::currentDateTimeUtc().addDays(-n);
    p.modified = p.created.addSecs(3600);
    p.formatVersion = 1;
    p.appVersion = QStringLiteral("1.0 (1)");
    for (int v = 0; v < 2; ++v) {
        ProjectVariant variant;
        variant.id = QUuid::createUuid();
        variant.name = v == 0 ? QStringLiteral("Base case") : QStringLiteral("High pressure");
        for (int r = 1; r <= 2; ++r) {
            ProjectRevision rev;
            rev.id = QUuid::createUuid();
            rev.number = r;
            rev.date = p.created.addSecs(60 * r);
            rev.note = QStringLiteral("Updated");
            rev.inputs = CycleInputs::example();
            // Revision 1 gets 1e5 more than the example and revision 2 gets 2e5 more, so the
            // inputs within a variant differ.
            rev.inputs.P_max += 1e5 * r;
            // The summary needs a value before the next line can write through it.
            rev.summary = RevisionSummary{};
            rev.summary->W_net = 1.234567e6 + r;
            variant.revisions.push_back(rev);
        }
        p.variants.push_back(variant);
    }
    return p;
}

void writeFolder(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const Project p = typicalProject(i);
        // The name comes from the project itself, and the same project is encoded into the file,
        // so name and content belong together.
        QFile file(QDir(folder).filePath(p.fileName()));
        file.open(QIODevice::WriteOnly);
        file.write(projectEncoder().encode(p));
    }
}

void BM_LoadAll200(benchmark::State& state)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Kelvara Projects"));
    writeFolder(folder, 200);
    // Each round makes a new store on the same folder, so all 200 files are read again; writing
    // them stays outside the timing.
    for (auto _ : state) {
        ProjectStore store(folder);
        benchmark::DoNotOptimize(store.projects().size());
    }
}
BENCHMARK(BM_LoadAll200)->Unit(benchmark::kMillisecond);

void BM_SaveIn200(benchmark::State& state)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Kelvara Projects"));
    writeFolder(folder, 200);
    ProjectStore store(folder);
    // A copy and not a reference into the store's list, so the argument stays valid whatever
    // save() does to that list.
    const Project project = store.projects().constFirst();
    // The same unchanged project is saved in each round. The result goes to DoNotOptimize so that
    // the call counts as used.
    for (auto _ : state) benchmark::DoNotOptimize(store.save(project));
}
BENCHMARK(BM_SaveIn200)->Unit(benchmark::kMillisecond);

} // namespace
