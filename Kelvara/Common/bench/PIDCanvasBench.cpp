// Painting the recompression example's P&ID (the largest of the layouts)
// into a 1500-wide antialiased image, as the P&ID tab shows it.
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Common/PIDCanvas.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

QApplication& application()
{
    // Created at the first call and kept until the process ends. argc and argv are static because
    // QApplication refers to them for its whole life.
    static QApplication* app = [] {
        // Must come before the constructor, which picks the platform; a value already set in the
        // environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "PIDCanvasBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

PIDDrawing recompressionDrawing()
{
    CycleInputs inputs = CycleInputs::example();
    inputs.layout = CycleLayout::recompression;
    CycleModel model;
    model.setResults(BraytonDesign::design(inputs, false));
    // Returned by value, as the model it is read from ends with this function.
    return *model.pid();
}

} // namespace

static void PaintRecompressionPIDAt1500(benchmark::State& state)
{
    application();
    const PIDDrawing drawing = recompressionDrawing();
    const int width = 1500;
    // Keeps the drawing's proportions: one twice as wide as tall gets 750 rows.
    const int height = static_cast<int>(std::lround(width * drawing.height / drawing.width));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Clearing the image and opening and closing the painter are timed too; building the drawing
    // is not.
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PIDCanvas::paint(painter, drawing, QRectF(0, 0, width, height));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["elements"] = static_cast<double>(drawing.elements.size());
}
BENCHMARK(PaintRecompressionPIDAt1500)->Unit(benchmark::kMillisecond);
