// The map window's print commands without a template: "Карта", the view on
// one page shown in the report preview, and "Рисунок", the view straight
// onto the printer's printable area.

#include "app/FTolvane.h"
#include "app/MapPrinter.h"
#include "app/ReportPicture.h"
#include "mapengine/RenderJob.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"
#include "mapreports/MapPage.h"
#include "reports/output/PrinterJob.h"

void TTolvane::N33Click()
{
    app::MapPrinter &printer = Services().mapPrinter();
    if (!printer.SetupDialog(2))
        return;
    TMapVyk &map = *MapImage;
    // The paper as the set-up left it, taken before the page (whose making
    // gives the printer a paper of its own) exists.
    const double horz = printer.HorzSize(), vert = printer.VertSize();
    reports::MapPagePaper paper = reports::MapPagePaperOf(horz, vert, printer.Orientation() == 2);
    paper.Code = printer.PaperSize();
    paper.SheetWidth = printer.PhysicalWidth();
    paper.SheetHeight = printer.PhysicalHeight();
    paper.OffsetX = printer.OffsetX();
    paper.OffsetY = printer.OffsetY();
    {
        // The window's view is left as it is; a failed redraw shows its
        // error and no page on a stale or missing "map.wmf".
        const QSizeF picture = reports::MapPagePictureSize(horz, vert);
        DrawMapPicture(picture.width(), picture.height(), 0);
    }
    if (!FMapPrint)
        FMapPrint = std::make_unique<reports::TMapPrint>(Services().reportLibrary());
    FMapPrint->SetPaper(paper);
    FMapPrint->Show(platform::resolvePath(map.Store().ProgramDir()));
}

void TTolvane::N52Click()
{
    if (!Services().mapPrinter().SetupDialog(2))
        return;
    TMapVyk &map = *MapImage;
    reports::PrinterJob job;
    if (!job.BeginDoc(QStringLiteral("Рисунок"))) {
        platform::answers().messageDlg(QStringLiteral("Печать невозможна: принтер недоступен."),
                                       platform::MsgType::Error, platform::mbOK);
        return;
    }
    platform::gdi::Canvas &canvas = *job.Canvas();
    const platform::gdi::DeviceMetrics device = canvas.deviceMetrics();
    try {
        // Rendered at the printable size and drawn over the printable area
        // at that size: the printed map keeps the view's scale.
        const mapengine::RenderedMap picture =
            drawReportPicture(*this, mapengine::mapPictureView(map.View(), device.horzSize * 100.0,
                                                               device.vertSize * 100.0, 0));
        canvas.drawMetafile(picture.picture, reports::PicturePrintTarget(device));
    } catch (...) {
        job.Abort();
        throw;
    }
    job.EndDoc();
}
