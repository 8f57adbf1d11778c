// The XML report library's preview of a 500-page prepared report: opening
// the ".fp3" in the preview window and showing page 400 (scrolling there
// and drawing what the workspace shows), beside the banded preview's
// benchmark of the same (bench_preview). With --write FILE it only writes
// the 500-page file.

#include "script/ScriptLibrary.h"
#include "xmlreports/PreviewPages.h"
#include "xmlreports/Report.h"
#include "xmlreports/ui/Preview.h"
#include "xmlreports/ui/Startup.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace xmlreports;
using namespace xmlreports::ui;

namespace {

struct ShowOnlyEngine : TfrxCustomEngine {
    using TfrxCustomEngine::TfrxCustomEngine;
    bool Run() override { return false; }
    platform::Variant GetAggregateValue(const QString &, const QString &, TfrxComponent *, int) override
    {
        return {};
    }
};

// 500 A4 pages of 40 rows each, every row a band with one text object.
QByteArray preparedReport(int pages)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><preparedreport><previewpages>";
    for (int p = 0; p < pages; ++p) {
        xml += "<page0>";
        for (int row = 0; row < 40; ++row)
            xml += QStringLiteral("<b1 t=\"%1\"><m1 u=\"Ділянка %2, рядок %3: кадастровий номер 50:21:0%4\"/></b1>")
                       .arg(60 + row * 25)
                       .arg(p + 1)
                       .arg(row + 1)
                       .arg(p * 40 + row)
                       .toUtf8();
        xml += "</page0>";
    }
    xml += "</previewpages><sourcepages><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
           "<TfrxMasterData Name=\"MasterData1\" Height=\"20\"><TfrxMemoView Name=\"Memo1\" Left=\"40\" "
           "Width=\"600\" Height=\"20\"/></TfrxMasterData></TfrxReportPage></sourcepages><dictionary>"
           "<b1 name=\"Page0.MasterData1\"/><m1 name=\"Page0.Memo1\"/></dictionary></preparedreport>";
    return xml;
}

QString &fileName()
{
    static QString name;
    return name;
}

// The bench's report library, made and started by main.
XmlReportLibrary *library = nullptr;

struct Opened {
    TfrxReport report{*library};
    TfrxPreviewForm form{*library};
    Opened()
    {
        auto pages = std::make_unique<TfrxPreviewPages>(&report);
        TfrxPreviewPages *prepared = pages.get();
        report.AttachEngine(std::make_unique<ShowOnlyEngine>(&report), std::move(pages));
        prepared->LoadFromFile(fileName(), true);
        report.PreviewOptions()->Maximized = false;
        form.resize(1024, 768);
        form.Preview->SetReport(&report);
        form.ApplyPreviewOptions();
        form.show();
    }
};

void BM_OpenAndShowPage400(benchmark::State &state)
{
    for (auto _ : state) {
        Opened opened;
        opened.form.Preview->SetPageNo(400);
        opened.form.Preview->Workspace->viewport()->repaint();
        benchmark::DoNotOptimize(opened.form.Preview->PageNo());
    }
}
BENCHMARK(BM_OpenAndShowPage400)->Unit(benchmark::kMillisecond);

// From an open preview: going to page 400 and drawing it.
void BM_ShowPage400(benchmark::State &state)
{
    Opened opened;
    QApplication::processEvents();
    int page = 400;
    for (auto _ : state) {
        opened.form.Preview->SetPageNo(page);
        opened.form.Preview->Workspace->viewport()->repaint();
        page = page == 400 ? 100 : 400;
    }
    opened.form.Preview->SetPageNo(400);
    if (opened.form.Preview->PageCount() != 500 || opened.form.Preview->PageNo() != 400)
        state.SkipWithError("page 400 of 500 was not shown");
}
BENCHMARK(BM_ShowPage400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's start, with a script library of the benchmark's own.
    script::ScriptLibrary scripts;
    XmlReportLibrary started(scripts);
    StartReportLibraries(started);
    library = &started;
    const QByteArray xml = preparedReport(500);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        return out.open(QIODevice::WriteOnly) && out.write(xml) == xml.size() ? 0 : 1;
    }
    QTemporaryDir dir;
    fileName() = dir.filePath(QStringLiteral("pages500.fp3"));
    QFile out(fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size())
        return 1;
    out.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
