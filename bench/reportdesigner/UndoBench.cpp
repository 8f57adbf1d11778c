// Undo and redo of one change to 500 objects (every object of the page
// moved): the reverse step saved with a copy of each object, then the 500
// saved copies assigned back.

#include "reportdesigner/core/Undo.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace reportdesigner;

namespace {

void BM_UndoRedoOf500ObjectChange(benchmark::State &state)
{
    reports::ReportLibrary lib;
    TfrReport report(lib);
    report.Pages.push_back(std::make_unique<TfrPage>(lib));
    lib.State.CurrentReport = &report;
    TfrPage &page = *report.Pages[0];
    std::vector<TfrView *> all;
    for (int i = 0; i < 500; ++i) {
        TfrView *v = page.Add(reports::CreateViewOfType(gtMemo, QString(), lib));
        v->SetBounds(10 + (i % 20) * 36, 10 + (i / 20) * 40, 32, 18);
        v->Memo = QStringList{QStringLiteral("Поле %1").arg(i), QStringLiteral("[Table1.\"Name\"]")};
        v->FrameTyp = 15;
        v->Name = QStringLiteral("Memo%1").arg(i + 1);
        all.push_back(v);
    }
    UndoHistory history;
    history.Record(UndoKind::Changed, page, 0, all);
    for (TfrView *v : all)
        v->Left += 8;
    for (auto _ : state) {
        // One undo (the change taken back), one redo (made again): each
        // saves 500 copies and assigns 500.
        history.Undo(page, 0);
        history.Redo(page, 0);
    }
    state.counters["objects"] = static_cast<double>(page.Objects.size());
    lib.State.CurrentReport = nullptr;
}
BENCHMARK(BM_UndoRedoOf500ObjectChange)->Unit(benchmark::kMillisecond);

} // namespace
