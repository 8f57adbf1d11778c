// The preview of a 500-page report: opening it (taking the pages and laying
// them out) and then showing page 400 (scrolling there and drawing what the
// surface shows). Pages are never built again for the view.

#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "reports/ui/PreviewForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace reports;

namespace {

// Each of the `count` pages starts as a copy of one empty page and gets 40 memos, added between
// ObjectsToPage(p) and PageToObjects(p) for that page's index. The memos stand 25 apart from a top
// of 60, so the last one's top is 60 + 39 * 25 = 1035.
void fillPages(TfrReport &report, int count)
{
    Page templatePage(report.Library());
    for (int p = 0; p < count; ++p) {
        report.EMFPages->Add(templatePage);
        report.EMFPages->ObjectsToPage(p);
        for (int row = 0; row < 40; ++row) {
            auto memo = std::make_unique<MemoView>(&report.Library());
            memo->Name = QStringLiteral("Memo%1").arg(row);
            memo->SetBounds(40, 60 + row * 25, 600, 20);
            // The third number counts memos over all pages: page 3 (p = 2), row 5 (row = 4) gives
            // 2 * 40 + 4 = 84.
            memo->Memo = {QStringLiteral("Участок %1, строка %2: кадастровый номер 50:21:0%3").arg(p + 1).arg(row + 1).arg(p * 40 + row)};
            (*report.EMFPages)[p].Page->Add(std::move(memo));
        }
        report.EMFPages->PageToObjects(p);
    }
}

// Every run times a new form: connecting, laying out, showing and drawing page 400. It is
// disconnected before it goes out of scope.
void BM_OpenAndShowPage400(benchmark::State &state)
{
    reports::ReportLibrary lib;
    TfrReport report(lib);
    report.ModalPreview = false;
    fillPages(report, 500);
    for (auto _ : state) {
        TfrPreviewForm form(lib);
        form.resize(1024, 768);
        form.Connect(report);
        form.ResetView(true);
        form.show();
        form.GotoPage(400);
        form.PBox->repaint();
        benchmark::DoNotOptimize(form.ShownPage);
        form.Disconnect();
    }
}
BENCHMARK(BM_OpenAndShowPage400)->Unit(benchmark::kMillisecond);

// From an open preview: going to page 400 and drawing it.
void BM_ShowPage400(benchmark::State &state)
{
    reports::ReportLibrary lib;
    TfrReport report(lib);
    fillPages(report, 500);
    TfrPreviewForm form(lib);
    form.resize(1024, 768);
    form.Connect(report);
    form.ResetView(true);
    form.show();
    // Pending events are handled before timing, so the first run does not pay for the form's first
    // show.
    QApplication::processEvents();
    int page = 400;
    for (auto _ : state) {
        form.GotoPage(page);
        form.PBox->repaint();
        // Alternating between 400 and 100 makes every run change the page shown.
        page = page == 400 ? 100 : 400;
    }
    form.GotoPage(400);
    form.PBox->repaint();
    // HeldPages is zero-based: with page 400 shown, entry 399 must be visible and the first page
    // must not be.
    if (!(*form.HeldPages)[399].Visible || (*form.HeldPages)[0].Visible)
        state.SkipWithError("page 400 was not drawn");
    form.Disconnect();
}
BENCHMARK(BM_ShowPage400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform must be set before the application is made, so the benchmark runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reports::ReportLibrary lib;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
