// Speed of the CFD page's work on the GUI thread: rebuilding the meshes of the
// example expander with the most blade rows at the fine resolution, and
// drawing a normal row's contour, three passages, into an antialiased image
// the size of the page's plot.
#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/CFD/PassagePlot.hpp"

#include "CFD/CFDPlan.hpp"
#include "CFD/SU2Writer.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The example design (default inputs of a kind) whose plan has the most rows.
const TurbineDesign& largestDesign()
{
    static const TurbineDesign design = [] {
        TurbineDesign best;
        size_t rows = 0;
        for (TurbineKind kind : allTurbineKinds) {
            TurbineInputs inputs;
            inputs.kind = kind;
            try {
                const TurbineDesign d = TurbineDesigner::design(inputs);
                const size_t n = CFDPlan::build(d).rows.size();
                if (n > rows) rows = n, best = d;
            } catch (const std::exception&) {
                // the bucket kind has no plan
            }
        }
        return best;
    }();
    return design;
}

void rebuildMeshesFine(benchmark::State& state)
{
    CFDModel model;
    model.setResolutionName(CFDModel::fineName);
    model.updatePlan(largestDesign());
    model.applyResolution();
    state.counters["rows"] = static_cast<double>(model.plan()->rows.size());
    for (auto _ : state) {
        model.rebuildMeshes();
        benchmark::DoNotOptimize(model.meshes());
    }
}
BENCHMARK(rebuildMeshesFine)->Unit(benchmark::kMillisecond);

void normalContour(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "CFDPageBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);

    const CFDPlan plan = CFDPlan::build(largestDesign());
    const CFDRow& row = plan.rows.front();
    CFDSettings settings;
    const PassageMesh mesh =
        SU2Writer::makeCase(row, settings, {row.meanInletP0, row.meanInletT0, row.meanInletAlpha, row.meanExitP}).mesh;
    // A smooth field over the passage, as a solved row would have.
    std::vector<double> values(static_cast<size_t>(mesh.pointCount()));
    for (size_t p = 0; p < values.size(); ++p) values[p] = 100 + 20 * std::sin(mesh.x[p] * 40) * std::cos(mesh.y[p] * 30);
    QImage image(1000, 420, QImage::Format_ARGB32_Premultiplied);
    state.counters["cells"] = static_cast<double>(mesh.cellCount() * 3);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawPassage(painter, image.width(), image.height(), mesh, &values, 3, Qt::gray);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(normalContour)->Unit(benchmark::kMillisecond);

} // namespace
