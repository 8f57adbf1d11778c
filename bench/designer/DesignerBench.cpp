// Opening the report designer on a template of 20 pages, each with its bands
// and 60 text objects: the window made, set up for showing (settings, page
// tabs, the first page painted into the surface's picture) and shown once.
// The modal loop is left at once: the window is answered as soon as it is
// on the screen. Closing it (its settings written) is not timed.

#include "platform/UserAnswers.h"
#include "reportdesigner/DesignSurface.h"
#include "reportdesigner/DesignerForm.h"
#include "reportdesigner/DesignerUnit.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace reports;

void fillTemplate(TfrReport &report, int pages)
{
    for (int p = 0; p < pages; ++p) {
        auto page = std::make_unique<Page>(report.Library());
        page->Name = QStringLiteral("Page%1").arg(p + 1);
        int top = 40;
        for (int type : {btReportTitle, btPageHeader, btMasterData, btPageFooter}) {
            auto band = std::make_unique<BandView>();
            band->Name = QStringLiteral("Band%1_%2").arg(p).arg(type);
            band->SetBandType(type);
            band->SetBounds(0, top, 700, 200);
            page->Add(std::move(band));
            for (int k = 0; k < 15; ++k) {
                auto memo = std::make_unique<MemoView>();
                memo->Name = QStringLiteral("Memo%1_%2_%3").arg(p).arg(type).arg(k);
                memo->SetBounds(40 + (k % 5) * 120, top + 8 + (k / 5) * 60, 110, 40);
                memo->Memo = {QStringLiteral("[frQuerySQL.\"Number\"] участок %1").arg(k)};
                memo->FrameTyp = 15;
                page->Add(std::move(memo));
            }
            top += 220;
        }
        report.Pages.push_back(std::move(page));
    }
}

// Shows the window it is given, lets it paint and answers OK.
class ShowOnce : public platform::UnattendedAnswers {
public:
    int runModal(QDialog &dialog) override
    {
        dialog.show();
        QApplication::processEvents();
        return platform::mrOk;
    }
};

// The library main() makes for the run.
ReportLibrary *runLibrary = nullptr;

void BM_OpenDesigner20Pages(benchmark::State &state)
{
    ReportLibrary &library = *runLibrary;
    TfrReport report(library);
    fillTemplate(report, 20);
    library.State.CurrentReport = &report;
    ShowOnce answers;
    platform::ScopedService<platform::UserAnswers> installed(answers);
    for (auto _ : state) {
        auto window = std::make_unique<reportdesigner::TfrDesignerForm>(true, library);
        window->resize(1280, 900);
        benchmark::DoNotOptimize(window->ShowModal());
        benchmark::DoNotOptimize(window->DesignSurface->BackBuffer().constBits());
        // Closing (the settings written) is not opening.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    library.State.CurrentReport = nullptr;
}
BENCHMARK(BM_OpenDesigner20Pages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reports::ReportLibrary reportLibrary;
    runLibrary = &reportLibrary;
    reportdesigner::InitDesignerUnit(reportLibrary);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
