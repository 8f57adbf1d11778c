// One mouse-move step of dragging 100 objects over a page of 500: the marks
// erased, the objects moved and the page repainted where they were and are,
// the marks drawn again, on an offscreen back buffer.

#include "platform/gdi/Bitmap.h"
#include "reportdesigner/core/DesignController.h"
#include "reportdesigner/core/PagePainter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

using namespace reportdesigner;

namespace {

// The window stand-in: repaints go to the back buffer as the surface's would.
struct BufferHost : DesignerHost {
    gdi::Bitmap *buffer = nullptr;
    DesignController *controller = nullptr;
    std::optional<int> ChooseBandType(const BandTypeChoice &) override { return std::nullopt; }
    void RepaintPage(int limit, const QRegion &region) override
    {
        if (controller && buffer)
            PaintPage(buffer->canvas(), *controller->ShownPage(), controller->Options(),
                      controller->SurfaceSize(), limit, region);
    }
};

void BM_DragStepOf100Objects(benchmark::State &state)
{
    reports::ReportLibrary lib;
    TfrReport report(lib);
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    lib.State.CurrentReport = &report;
    TfrPage &page = *report.Pages[0];
    // 500 text objects in 25 rows of 20; the first 100 are dragged.
    for (int i = 0; i < 500; ++i) {
        TfrView *v = page.Add(reports::CreateViewOfType(gtMemo, QString(), lib));
        v->SetBounds(10 + (i % 20) * 36, 10 + (i / 20) * 40, 32, 18);
        v->Memo = QStringList{QStringLiteral("Поле %1").arg(i)};
        v->FrameTyp = 15;
        v->Name = QStringLiteral("Memo%1").arg(i + 1);
    }
    BufferHost host;
    DesignController controller(report, host, true);
    const QSize size = controller.SurfaceSize();
    gdi::Bitmap buffer(size.width(), size.height());
    host.buffer = &buffer;
    host.controller = &controller;
    PaintPage(buffer.canvas(), page, controller.Options(), size);
    controller.Options().GridAlign = false;
    // The first five rows (100 objects) caught with a rubber band, then
    // pressed on to drag.
    controller.MousePress({5, 5}, MouseButton::Left, CtrlModifier);
    controller.MouseMove({730, 190}, CtrlModifier, true, true);
    controller.MouseRelease({730, 190}, MouseButton::Left, CtrlModifier);
    controller.MouseMove({20, 15}, NoModifier);
    controller.MousePress({20, 15}, MouseButton::Left, NoModifier);
    Overlay shown;
    int x = 20, step = 1;
    for (auto _ : state) {
        gdi::Canvas &canvas = buffer.canvas();
        DrawOverlay(canvas, shown);
        x += step;
        if (x > 200 || x < 20)
            step = -step;
        controller.MouseMove({x, 15 + (x % 7)}, NoModifier, true, true);
        shown = controller.SelectionMarks();
        DrawOverlay(canvas, shown);
        buffer.releaseCanvas();
        benchmark::DoNotOptimize(buffer.pixels().constBits());
    }
    state.counters["selected"] = controller.SelectedCount();
    lib.State.CurrentReport = nullptr;
}
BENCHMARK(BM_DragStepOf100Objects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
