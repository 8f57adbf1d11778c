// Filling the object inspector for a selection of 200 objects (text
// objects, pictures and lines mixed, so that the common rows are worked
// out): each object's property list built again, the common names, the
// values compared, the rows made and formatted in millimetres.

#include "reportdesigner/core/InspectorBinding.h"

#include <benchmark/benchmark.h>

namespace {

using namespace reportdesigner;

struct QuietHost : DesignerHost {
    std::optional<int> ChooseBandType(const BandTypeChoice &) override { return std::nullopt; }
};

void BM_FillInspectorFor200Objects(benchmark::State &state)
{
    reports::ReportLibrary lib;
    TfrReport report(lib);
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    lib.State.CurrentReport = &report;
    TfrPage &page = *report.Pages[0];
    for (int i = 0; i < 200; ++i) {
        const int kind = i % 10 == 9 ? gtPicture : i % 10 == 8 ? gtLine : gtMemo;
        TfrView *v = page.Add(reports::CreateViewOfType(kind, QString(), lib));
        v->SetBounds(10 + (i % 20) * 36, 10 + (i / 20) * 40, 32, 18);
        v->Memo = QStringList{QStringLiteral("Поле %1").arg(i)};
        v->Name = QStringLiteral("Object%1").arg(i + 1);
    }
    QuietHost host;
    DesignController controller(report, host, true);
    controller.Options().Units = ShownUnits::Millimetres;
    controller.SelectAll();
    InspectorRows rows;
    for (auto _ : state) {
        LoadInspector(rows, FillInspector(controller));
        benchmark::DoNotOptimize(rows.RowCount());
    }
    state.counters["rows"] = rows.RowCount();
    state.counters["selected"] = static_cast<double>(controller.SelectedObjects().size());
    lib.State.CurrentReport = nullptr;
}
BENCHMARK(BM_FillInspectorFor200Objects)->Unit(benchmark::kMillisecond);

} // namespace
