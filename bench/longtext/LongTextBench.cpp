// A text of many lines split over A4 pages (a report title that may break,
// stretched, one text object of LINES lines "Строка n"), built once a run
// by the XML report library or by the banded engine, real fonts. The whole
// process is timed from outside, the two side by side and at two lengths:
// the time grows with the length (it grew with its square: 20,000 lines
// took seconds).
//
//   build/bench/bench_longtext xml 20000
//   build/bench/bench_longtext banded 20000
//
// Each prints the number of pages it built.

#include "platform/classlib/Streams.h"
#include "reports/model/PreparedPages.h"
#include "reports/model/ReportComponent.h"
#include "reports/model/ReportLibrary.h"
#include "reports/model/ReportViews.h"
#include "script/Languages.h"
#include "script/Script.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QStringList lines(int n)
{
    QStringList out;
    out.reserve(n);
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("Строка %1").arg(i);
    return out;
}

int buildBanded(int n)
{
    using namespace reports;
    ReportLibrary lib;
    TfrReport report(lib);
    report.ShowProgress = false;
    auto page = std::make_unique<Page>(lib);
    page->ChangePaper(9, 2100, 2970, -1, 0);
    auto band = std::make_unique<BandView>(&lib);
    band->Name = QStringLiteral("Title");
    band->SetBandType(btReportTitle);
    band->SetBounds(0, 10, page->PaperWidthUnits(), 20);
    band->Flags = flBandStretched | flBandBreaked;
    page->Add(std::move(band));
    auto memo = std::make_unique<MemoView>(&lib);
    memo->Name = QStringLiteral("Text");
    memo->SetBounds(20, 10, 600, 20);
    memo->Flags |= flStretched;
    memo->Memo = lines(n);
    page->Add(std::move(memo));
    report.Pages.push_back(std::move(page));
    if (!report.PrepareReport())
        return -1;
    return report.EMFPages->Count();
}

int buildXml(int n)
{
    using namespace xmlreports;
    script::ScriptLibrary scripts;
    script::RegisterCoreModules(scripts);
    script::RegisterBuiltInLanguages(scripts);
    XmlReportLibrary library(scripts);
    LoadReportTexts(library);
    InitReportUnit(library);
    TfrxReport report(library);
    report.EngineOptions()->NewSilentMode = simSilent;
    report.ShowProgress = false;
    QByteArray text = lines(n).join(QStringLiteral("&#13;&#10;")).toUtf8();
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"3.20\"><TfrxReportPage Name=\"Page1\" "
        "PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
        "BottomMargin=\"10\"><TfrxReportTitle Name=\"Title\" Width=\"718\" Height=\"20\" AllowSplit=\"True\" "
        "Stretched=\"True\"><TfrxMemoView Name=\"Text\" Left=\"20\" Width=\"600\" Height=\"20\" "
        "StretchMode=\"smMaxHeight\" Text=\"" + text + "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
    platform::classlib::TMemoryStream stream(xml);
    report.LoadFromStream(stream);
    if (!report.BuildReport() || !report.PreviewPages()) {
        for (const QString &line : report.Errors())
            std::fprintf(stderr, "%s\n", qPrintable(line));
        return -1;
    }
    return report.PreviewPages()->PageCount();
}

} // namespace

int main(int argc, char **argv)
{
    const bool xml = argc == 3 && std::strcmp(argv[1], "xml") == 0;
    const int n = argc == 3 ? std::atoi(argv[2]) : 0;
    if (!(xml || (argc == 3 && std::strcmp(argv[1], "banded") == 0)) || n < 1) {
        std::fputs("usage: bench_longtext xml|banded LINES\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = xml ? buildXml(n) : buildBanded(n);
    if (pages < 0) {
        std::fputs("bench_longtext: the report was not built\n", stderr);
        return 1;
    }
    std::printf("%d pages\n", pages);
    return 0;
}
