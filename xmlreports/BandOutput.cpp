// How the engine prints one band. For now the plain path only: the band is
// prepared, moves to the next column or page when it does not fit, and is
// written whole at the current position; stretching, splitting, bands
// running across and subreports follow.

#include "xmlreports/Report.h"
#include "xmlreports/ReportEngine.h"

namespace xmlreports {

void TfrxEngine::ShowBand(TfrxBand *band)
{
    if (!band)
        return;
    DoShowBand(band);
    if (TfrxChild *child = band->Child(); child && (band->Visible() || band->PrintChildIfInvisible))
        ShowBand(child);
    if (dynamic_cast<TfrxDataBand *>(band))
        aggregatesAddValue(band, 0);
}

void TfrxEngine::DoShowBand(TfrxBand *band)
{
    const bool isData = dynamic_cast<TfrxDataBand *>(band) || dynamic_cast<TfrxGroupHeader *>(band);
    if (!reprintingHeaders_ && band->Visible() && band->StartNewPage && (!isData || band->LineThrough != 1)) {
        pageBreakBand_ = band;
        NewPage();
        pageBreakBand_ = nullptr;
    }
    PrepareBand(band);
    try {
        if (band->Visible()) {
            const bool isNull = dynamic_cast<TfrxNullBand *>(band) != nullptr;
            if (!isNull && !dynamic_cast<TfrxOverlay *>(band) && FreeSpace() < band->Height())
                NewColumn();
            if (!isNull) {
                band->SetLeft(CurX);
                band->SetTop(CurY);
            }
            if (!reprintingHeaders_ || !PreviewPages->BandExists(band))
                PreviewPages->AddObject(band);
            CurY += band->Height();
        }
    } catch (...) {
        FinishBand(band);
        throw;
    }
    FinishBand(band);
    if (dynamic_cast<TfrxFooter *>(band) || dynamic_cast<TfrxGroupFooter *>(band) ||
        dynamic_cast<TfrxPageFooter *>(band) || dynamic_cast<TfrxReportSummary *>(band))
        aggregatesReset(band);
}

void TfrxEngine::PrepareBand(TfrxBand *band)
{
    totalsBand_ = band;
    TfrxReport *report = Report();
    band->PrePrint();
    report->HandleBeforePrint(band);
    for (TfrxComponent *object : band->Objects()) {
        auto *view = dynamic_cast<TfrxReportComponent *>(object);
        if (!view)
            continue;
        view->PrePrint();
        if (band->Visible()) {
            report->HandleBeforePrint(view);
            if (view->Visible())
                view->FetchData();
        }
    }
}

void TfrxEngine::FinishBand(TfrxBand *band)
{
    TfrxReport *report = Report();
    for (TfrxComponent *object : band->Objects())
        if (auto *view = dynamic_cast<TfrxReportComponent *>(object)) {
            if (band->Visible())
                report->HandleAfterPrint(view);
            view->PostPrint();
        }
    report->HandleAfterPrint(band);
    band->PostPrint();
}

void TfrxEngine::BuildShiftTree(TfrxBand *) {}
void TfrxEngine::ShiftObjects(TfrxComponent *, double) {}
void TfrxEngine::SplitBand(TfrxBand *) {}
void TfrxEngine::PrepareVerticalBands(TfrxBand *) {}
void TfrxEngine::RunVerticalDataBands(const std::vector<TfrxBand *> &) {}
void TfrxEngine::ShowVerticalBand(TfrxBand *) {}
void TfrxEngine::ShowCrossBand(TfrxBand *, const std::vector<int> &) {}
void TfrxEngine::ShowSubreports(TfrxBand *) {}
void TfrxEngine::ShowSubreportsOnParent(TfrxBand *) {}
void TfrxEngine::MoveCrossObjects(TfrxBand *, const std::vector<TfrxBand *> &) {}

} // namespace xmlreports
