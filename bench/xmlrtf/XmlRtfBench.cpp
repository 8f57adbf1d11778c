// The RTF export of a 1,000-page report by the XML report library beside
// the banded engine's RTF export (table mode) of the same report: a title
// with a heading, 16 rows of number, name and area on every page and a
// page number at the foot. The banded engine builds its report from the
// exports' test data; the library's prepared pages are made directly, page
// by page, as its engine would lay them out, and exported by the prepared
// pages.
//
//   bench_xmlrtf xml|banded [PAGES]
//
// Prints the export's own time in milliseconds and the file's size; run
// both modes side by side for the whole-process figures.

#include "reports/ExportFixture.h"
#include "xmlreports/ReportTestClasses.h"

#include "reports/export/RtfExport.h"
#include "xmlreports/Bands.h"
#include "xmlreports/MemoView.h"
#include "xmlreports/Pages.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/RtfExport.h"
#include "xmlreports/Views.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int xmlExport(int pageCount, const QString &file)
{
    using namespace xmlreports;
    xmltest::TestLibrary library;
    TfrxReport report(library);
    report.ReportOptions()->Name = QStringLiteral("Ведомость земельных участков");
    // One page template whose texts change from page to page, prepared as
    // the engine adds its pages: the page, then its bands.
    auto *page = new TfrxReportPage(&report);
    page->SetPaperWidth(210);
    page->SetPaperHeight(297);
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 10;
    auto memo = [](TfrxComponent *band, double x, double y, double w, double h, const QString &text) {
        auto *m = new TfrxMemoView(band);
        m->SetBounds(x, y, w, h);
        m->SetText(text);
        m->Font()->SetName(QStringLiteral("Arial"));
        m->Font()->SetSize(10);
        m->Frame()->Typ = ftLeft | ftRight | ftTop | ftBottom;
        return m;
    };
    auto *head = new TfrxPageHeader(page);
    head->SetBounds(0, 0, 718, 40);
    memo(head, 0, 0, 400, 20, QStringLiteral("Ведомость земельных участков"))->Font()->SetStyle(1);
    memo(head, 0, 20, 60, 20, QStringLiteral("№"));
    memo(head, 60, 20, 400, 20, QStringLiteral("Участок"));
    memo(head, 460, 20, 100, 20, QStringLiteral("Площадь"))->HAlign = haRight;
    auto *band = new TfrxMasterData(page);
    band->SetBounds(0, 40, 718, 18);
    TfrxMemoView *num = memo(band, 0, 0, 60, 18, QString());
    num->HAlign = haRight;
    TfrxMemoView *name = memo(band, 60, 0, 400, 18, QString());
    TfrxMemoView *area = memo(band, 460, 0, 100, 18, QString());
    area->HAlign = haRight;
    auto *foot = new TfrxPageFooter(page);
    foot->SetBounds(0, 1000, 718, 20);
    TfrxMemoView *sheet = memo(foot, 600, 0, 100, 20, QString());
    TfrxPreviewPages prepared(&report);
    prepared.AddSourcePage(page);
    int number = 1;
    for (int p = 0; p < pageCount; ++p) {
        prepared.AddPage(page);
        prepared.AddObject(head);
        for (int r = 0; r < 16; ++r, ++number) {
            band->SetTop(40 + r * 18);
            num->SetText(QString::number(number));
            name->SetText(QStringLiteral("Участок {%1}, Луговой").arg(number));
            area->SetText(QString::number(number * 1.25, 'f', 2));
            prepared.AddObject(band);
        }
        sheet->SetText(QStringLiteral("Лист %1").arg(p + 1));
        prepared.AddObject(foot);
    }
    QElapsedTimer timer;
    timer.start();
    TfrxRTFExport filter(library);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    filter.FileName = file;
    if (!prepared.Export(&filter))
        return 1;
    std::printf("xml export ms: %lld bytes: %lld\n", static_cast<long long>(timer.elapsed()),
                static_cast<long long>(QFileInfo(file).size()));
    return 0;
}

int bandedExport(int pageCount, const QString &file)
{
    reports::ReportLibrary lib;
    // 13 parcels on the first page, 16 on every other, 8 and the total on the last.
    exportfixture::ParcelReport r(lib, 13 + (pageCount - 2) * 16 + 8);
    if (!r.report.PrepareReport())
        return 1;
    QElapsedTimer timer;
    timer.start();
    reports::TfrRTFExport rtf(lib);
    rtf.ShowDialog = false;
    rtf.ConvertToTable = true;
    r.report.ExportTo(&rtf, file);
    std::printf("banded export ms: %lld pages: %d bytes: %lld\n", static_cast<long long>(timer.elapsed()),
                r.report.EMFPages->Count(), static_cast<long long>(QFileInfo(file).size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int pages = args.size() > 1 ? args[1].toInt() : 1000;
    if (args.isEmpty() || pages < 2) {
        std::fputs("usage: bench_xmlrtf xml|banded [PAGES]\n", stderr);
        return 2;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.rtf"));
    return args[0] == QLatin1String("xml") ? xmlExport(pages, file) : bandedExport(pages, file);
}
