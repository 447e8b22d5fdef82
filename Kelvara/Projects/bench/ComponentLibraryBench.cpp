// Speed of the component library: reading a library file of 500 entries
// when the store is made, and one upsert with the save of the whole file.
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/LibraryCoding.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<LibraryItem> entries(int count)
{
    QList<LibraryItem> items;
    for (int i = 0; i < count; ++i) {
        // The built-in items are repeated in turn until `count` is reached. A new id and a
        // numbered name keep the copies distinct, and the cleared flag makes them user entries.
        LibraryItem item = builtInLibraryItems()[i % builtInLibraryItems().size()];
        item.id = QUuid::createUuid();
        item.name += QStringLiteral(" %1").arg(i);
        item.builtIn = false;
        items.push_back(item);
    }
    return items;
}

QString writeLibrary(const QTemporaryDir& root, int count)
{
    const QString folder = root.filePath(QStringLiteral("Kelvara Projects"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("Component Library.json")));
    file.open(QIODevice::WriteOnly);
    file.write(LibraryCoding::encode(entries(count)));
    return folder;
}

void BM_ReadLibrary500(benchmark::State& state)
{
    QTemporaryDir root;
    const QString folder = writeLibrary(root, 500);
    // The file is written once, before the timing; the store is made inside the loop because
    // making it is what reads the file.
    for (auto _ : state) {
        ComponentLibraryStore store(folder);
        benchmark::DoNotOptimize(store.userItems().size());
    }
}
BENCHMARK(BM_ReadLibrary500)->Unit(benchmark::kMillisecond);

void BM_UpsertAndSave500(benchmark::State& state)
{
    QTemporaryDir root;
    ComponentLibraryStore store(writeLibrary(root, 500));
    LibraryItem item = store.userItems()[250];
    int n = 0;
    for (auto _ : state) {
        // A new kind in each round means the entry really differs from the stored one, while its
        // id stays that of entry 250.
        item.kind = QStringLiteral("Edited %1").arg(++n);
        store.upsert(item);
    }
}
BENCHMARK(BM_UpsertAndSave500)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
void BM_EncodeLibrary500(benchmark::State& state)
{
    // Encodes in memory without touching the disk, so the result can be set against the upsert
    // above to see how much of a save is encoding.
    const QList<LibraryItem> items = entries(500);
    for (auto _ : state) benchmark::DoNotOptimize(LibraryCoding::encode(items).size());
}
BENCHMARK(BM_EncodeLibrary500)->Unit(benchmark::kMillisecond);
}
